/*
 * Computes, bar by bar, how far equity sits below its running peak: in percent when the first
 * value is positive, in equity units otherwise. It also finds the deepest point and the longest
 * stretch below a peak. A stretch runs from its peak bar to the bar that regains the peak, or to
 * the last bar if none does. Its length is in date units when both ends carry a nonzero date, else
 * in bars.
 */
#include "browse/profit/drawdown.h"

namespace sv::browse {

namespace {

double stretchLength(std::span<const double> dates, qsizetype from, qsizetype to) {
    // A zero date or a bar beyond the dates falls back to counting bars.
    const bool dated = to < qsizetype(dates.size()) && dates[size_t(from)] != 0 && dates[size_t(to)] != 0;
    return dated ? dates[size_t(to)] - dates[size_t(from)] : double(to - from);
}

} // namespace

Drawdown computeDrawdown(std::span<const double> oleDates, std::span<const float> equity) {
    Drawdown result;
    const auto n = qsizetype(equity.size());
    result.depth.assign(size_t(n), 0.0);
    if (n == 0)
        return result;
    result.inPercent = equity[0] > 0;

    // Starting at -1 keeps the first stretch closed even at length 0; a tie keeps the earlier
    // stretch.
    double bestLength = -1;
    auto closeStretch = [&](qsizetype peakBar, qsizetype end, bool recovered) {
        const double length = stretchLength(oleDates, peakBar, end);
        if (length > bestLength) {
            bestLength = length;
            result.recoveryStart = peakBar;
            result.recoveryEnd = end;
            result.recovered = recovered;
        }
    };

    double peak = equity[0];
    qsizetype peakBar = 0;
    bool below = false;
    for (qsizetype i = 1; i < n; ++i) {
        const double value = equity[size_t(i)];
        // A value equal to the peak counts as recovery and moves the peak bar forward; such bars
        // keep depth 0.
        if (value >= peak) {
            if (below)
                closeStretch(peakBar, i, true);
            below = false;
            peak = value;
            peakBar = i;
            continue;
        }
        below = true;
        // A peak of 200 and a value of 150 give -25 percent.
        const double depth = result.inPercent ? (value - peak) / peak * 100.0 : value - peak;
        result.depth[size_t(i)] = depth;
        if (depth < result.maxDepth) {
            result.maxDepth = depth;
            result.maxBar = i;
            result.maxPeakBar = peakBar;
        }
    }
    if (below)
        closeStretch(peakBar, n - 1, false);
    return result;
}

} // namespace sv::browse
