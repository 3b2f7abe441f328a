/*
 * Keeps a per-thread pointer to the current parameter-read listener, which ParameterReadScope
 * objects push and pop in nesting order. ProgressThrottle decides when a progress step is worth
 * showing. Scopes must end in the reverse order of their creation, since each destructor restores
 * the pointer it saved.
 */
#include "browse/params/parameterprogress.h"

#include <QElapsedTimer>

namespace sv::browse {

namespace {
thread_local ParameterReadListener* t_listener = nullptr;
} // namespace

ParameterReadScope::ParameterReadScope(ParameterReadListener& listener) : m_outer(t_listener) {
    t_listener = &listener;
}

ParameterReadScope::~ParameterReadScope() {
    t_listener = m_outer;
}

ParameterReadListener* ParameterReadScope::current() {
    return t_listener;
}

ProgressThrottle::ProgressThrottle(qint64 interval, Clock clock)
    : m_interval(interval), m_clock(std::move(clock)) {
    if (!m_clock) {
        // A shared pointer lets every copy of the clock share one started timer.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void ProgressThrottle::start() {
    m_last = m_clock();
    m_shownPercent = -1;
}

int ProgressThrottle::percent(int done, int total) {
    // qint64 keeps done * 100 from overflowing int; a zero or negative total counts as finished,
    // 100.
    return total > 0 ? int(qint64(done) * 100 / total) : 100;
}

bool ProgressThrottle::pass(int done, int total) {
    const int shown = percent(done, total);
    if (shown == m_shownPercent)
        return false;
    const qint64 now = m_clock();
    if (now - m_last < m_interval)
        return false;
    m_last = now;
    m_shownPercent = shown;
    return true;
}

} // namespace sv::browse
