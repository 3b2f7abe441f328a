#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace sv::browse {

// How far the equity sits below its running peak, bar by bar, with the deepest point and the
// longest time spent below a peak.
struct Drawdown {
    // In percent of the peak for an account value (a curve starting above 0); in money for a profit
    // curve starting at 0 or below, where a share of a peak near nothing would mean nothing.
    bool inPercent = true;
    std::vector<double> depth; // per bar, 0 at a new peak, negative below it
    double maxDepth = 0;       // the deepest value of depth (0 when the equity never fell)
    qsizetype maxBar = -1;     // bar of the deepest point, -1 when the equity never fell
    qsizetype maxPeakBar = -1; // the peak that deepest point is measured from
    // The longest stretch below a peak: from the peak's bar to the bar that reaches it again, or to
    // the last bar when the equity never did (recovered false). -1 when the equity never fell.
    qsizetype recoveryStart = -1;
    qsizetype recoveryEnd = -1;
    bool recovered = false;
};

// The depth below the running peak, bar by bar. The recovery length is measured in days when both ends carry
// a date, in bars otherwise; of two equal lengths the earlier wins.
[[nodiscard]] Drawdown computeDrawdown(std::span<const double> oleDates, std::span<const float> equity);

} // namespace sv::browse
