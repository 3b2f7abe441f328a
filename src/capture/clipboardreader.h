#pragma once

#include "capture/desktop/hostdesktop.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace sv::capture {

// What one read of the system clipboard found.
struct ClipboardCopy {
    // The system process that owns the clipboard; 0 when there is no owner or it cannot be told.
    quint32 owner = 0;
    // True when the text was handed over; false when the owner is no process of the source asked for
    // (the text is then not read), did not answer in time, or changed during the read.
    bool read = false;
    QString text;
};

// Reads the system clipboard without blocking its caller: a read runs on a thread of its own and
// gives up at its deadline, so an owner that never answers costs nothing but that time.
class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;

    // Starts a read of the clipboard's text, taken only from an owner that isClipboardSource accepts
    // for `source`. A read still running is left to finish on its own.
    virtual void start(const ClipboardSource& source, qint64 timeoutMs) = 0;
    // The started read's result once it has finished (only once); nullopt while it runs.
    [[nodiscard]] virtual std::optional<ClipboardCopy> take() = 0;
    // Called, possibly on another thread, as soon as a started read has a result to take, so the
    // caller need not poll for it. A reader that never calls it is polled.
    void setFinishedNotice(std::function<void()> notice) { m_finishedNotice = std::move(notice); }

protected:
    [[nodiscard]] const std::function<void()>& finishedNotice() const { return m_finishedNotice; }

private:
    std::function<void()> m_finishedNotice;
};

// The reader of this platform's clipboard: on X11 the owner is found through the X-Resource
// extension; elsewhere the owner cannot be told and the text is read through Qt.
[[nodiscard]] std::unique_ptr<ClipboardReader> makeSystemClipboardReader();

} // namespace sv::capture
