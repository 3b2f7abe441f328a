#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <stdexcept>

class QIODevice;

namespace sv::exporting {

// A file that could not be written; the message names the file and the reason.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The user stopped the export in its progress window.
class ExportCancelled : public std::runtime_error {
public:
    ExportCancelled() : std::runtime_error("Export cancelled") {}
};

// Buffered output to a device; a failed write throws ExportError. Texts go in as UTF-8 straight
// into the buffer, so writers append their pieces without building lines first.
class OutputBuffer {
public:
    explicit OutputBuffer(QIODevice& device) : m_device(device) {}
    ~OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void append(QStringView text) {
        appendUtf8(m_buffer, text);
        spill();
    }
    void append(const QString& text) { append(QStringView(text)); }
    void append(QLatin1StringView text) {
        m_buffer += QByteArrayView(text.data(), text.size());
        spill();
    }
    void append(char c) {
        m_buffer += c;
        spill();
    }
    void appendBytes(QByteArrayView bytes) {
        m_buffer += bytes;
        spill();
    }
    // Writes what is buffered; call at the end.
    void flush();

private:
    void spill() {
        if (m_buffer.size() >= kChunk)
            flush();
    }
    static void appendUtf8(QByteArray& out, QStringView text);
    static constexpr qsizetype kChunk = 1 << 16;
    QIODevice& m_device;
    QByteArray m_buffer;
};

// Why an export must not replace what is at `path`, or an empty text when it may: a folder, a
// device, a FIFO or anything else that is not a regular file; a database (any SQLite file, so the
// open one too, and its journals); or the same file as one of `inputs` (links followed).
[[nodiscard]] QString refusedTarget(const QString& path, const QStringList& inputs = {});

// Writes a file under its final name only when the whole content was written: the content goes
// to a temporary file beside it, which is renamed at the end. On any error (or ExportCancelled)
// nothing is left under `path` and an existing file there stays as it was. A target that
// refusedTarget() refuses throws ExportError before anything is written.
void writeFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write,
                         const QStringList& inputs = {});

} // namespace sv::exporting
