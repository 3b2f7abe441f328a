#pragma once

#include <QString>

#include <functional>

namespace sv::browse {

// Hears how far a read of a script's parameters has come.
class ParameterReadListener {
public:
    virtual ~ParameterReadListener() = default;
    // `done` of `total` reports read: 0 before the first, `total` after the last.
    virtual void progressed(const QString& script, int done, int total) = 0;
};

// For its lifetime, the parameter reads of this thread are told to `listener`; an inner scope
// takes over from an outer one until it ends. Reads outside any scope tell nobody.
class ParameterReadScope {
public:
    explicit ParameterReadScope(ParameterReadListener& listener);
    ~ParameterReadScope();
    ParameterReadScope(const ParameterReadScope&) = delete;
    ParameterReadScope& operator=(const ParameterReadScope&) = delete;

    [[nodiscard]] static ParameterReadListener* current();

private:
    ParameterReadListener* m_outer;
};

// Lets a progress step through only when `interval` milliseconds have passed since the start or the
// last step let through, and the whole per cent it shows has changed: repainting costs, reading does not.
class ProgressThrottle {
public:
    using Clock = std::function<qint64()>; // milliseconds from any fixed point

    // Without a clock, a monotonic one.
    explicit ProgressThrottle(qint64 interval = 50, Clock clock = {});

    void start();
    [[nodiscard]] bool pass(int done, int total);
    [[nodiscard]] static int percent(int done, int total);

private:
    qint64 m_interval;
    Clock m_clock;
    qint64 m_last = 0;
    int m_shownPercent = -1;
};

} // namespace sv::browse
