#pragma once

#include "wire/wirecodec.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The window-server protocol for the Qt programs: Qt containers over the plain rules of wirecodec.h.
namespace sv::capture::wire {

struct Frame {
    quint32 serial = 0;
    quint8 code = 0;
    QByteArray body;
};

[[nodiscard]] QByteArray encodeFrame(quint32 serial, quint8 code, const QByteArray& body);

// Collects bytes from a stream and cuts them into frames. A length outside the limits breaks the
// stream for good: the peer is not speaking this protocol.
class FrameReader {
public:
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    [[nodiscard]] std::optional<Frame> next();
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

class Writer {
public:
    Writer& u8(quint8 v);
    Writer& u32(quint32 v);
    Writer& u64(quint64 v);
    Writer& i64(qint64 v);
    Writer& bytes(const QByteArray& v); // u32 count, then the bytes
    Writer& text(const QString& v) { return bytes(v.toUtf8()); }
    [[nodiscard]] const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// Reads fields in order; any shortfall or oversize makes it fail, and `finish` demands that the body
// was used exactly.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data), m_reader(view(m_data)) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    quint8 u8() { return m_reader.u8(); }
    quint32 u32() { return m_reader.u32(); }
    quint64 u64() { return m_reader.u64(); }
    qint64 i64() { return m_reader.i64(); }
    QByteArray bytes(quint32 maxSize);
    // UTF-8 text; invalid UTF-8 fails the read.
    QString text(quint32 maxSize);
    [[nodiscard]] bool finish() const { return m_reader.finish(); }
    [[nodiscard]] bool ok() const { return m_reader.ok(); }

private:
    static std::string_view view(const QByteArray& a) { return {a.constData(), size_t(a.size())}; }

    const QByteArray m_data;
    BasicReader m_reader;
};

} // namespace sv::capture::wire
