#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// The best of `rounds` runs of `f` in milliseconds: the least disturbed by the rest of the machine.
template <typename F> double bestMs(int rounds, F&& f) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        f();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The middle of the values (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
