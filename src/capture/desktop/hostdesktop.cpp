#include "capture/desktop/hostdesktop.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace sv::capture {

void HostDesktop::keepWaiting(qint64 intervalMs) {
    if (!m_waitHook || m_inWaitHook)
        return;
    const qint64 now = QDeadlineTimer::current().deadline();
    if (now - m_lastWaitHookMs < intervalMs)
        return;
    m_inWaitHook = true;
    m_waitHook();
    m_inWaitHook = false;
    m_lastWaitHookMs = QDeadlineTimer::current().deadline();
}

void HostDesktop::pause(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        keepWaiting();
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 0, 2)));
    }
}

} // namespace sv::capture
