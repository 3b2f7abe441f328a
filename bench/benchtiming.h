#pragma once

#include <QElapsedTimer>

#include <algorithm>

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
