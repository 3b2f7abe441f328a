/*
 * Holds the shared parts of HostDesktop: a throttled wait hook that keeps the caller's event loop
 * turning while calls wait, and the UTF-8 cutting and copying used to hand texts back through
 * fixed buffers.
 */
#include "capture/desktop/hostdesktop.h"

#include "wire/wirecodec.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace sv::capture {

void HostDesktop::keepWaiting(qint64 intervalMs) {
    if (!m_waitHook || m_inWaitHook)
        return;
    // The monotonic clock in milliseconds. Because m_lastWaitHookMs starts at 0, the first call
    // runs the hook.
    const qint64 now = QDeadlineTimer::current().deadline();
    if (now - m_lastWaitHookMs < intervalMs)
        return;
    m_inWaitHook = true;
    m_waitHook();
    m_inWaitHook = false;
    // The interval is counted from the end of the hook, so a slow hook does not run back to back.
    m_lastWaitHookMs = QDeadlineTimer::current().deadline();
}

void HostDesktop::pause(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        keepWaiting();
        // Sleeping at most 2 ms per turn keeps the hook within a few milliseconds of its 10 ms
        // interval. pause(0) returns at once.
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 0, 2)));
    }
}

QByteArray cutUtf8(const QString& text, qsizetype maxBytes) {
    QByteArray bytes = text.toUtf8();
    if (maxBytes <= 0)
        return {};
    bytes.truncate(qsizetype(
        wire::utf8CutSize(std::string_view(bytes.constData(), size_t(bytes.size())), size_t(maxBytes))));
    return bytes;
}

qint64 copyToLocalBuffer(const QByteArray& text, std::span<char> buffer) {
    if (buffer.empty())
        return 0;
    // The last byte is kept for the terminating zero: with a 4-byte buffer and 6 bytes of text, 3
    // bytes are copied. An empty buffer gets nothing, not even the zero.
    const auto n = std::min<size_t>(size_t(text.size()), buffer.size() - 1);
    std::copy_n(text.constData(), n, buffer.data());
    buffer[n] = '\0';
    return qint64(n);
}

} // namespace sv::capture
