#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace sv::browse {

// How far the equity sits below its running peak, bar by bar, with the deepest point and the
// longest time spent below a peak.
struct Drawdown {
    std::vector<double> percent; // per bar, 0 at a new peak, negative below it
    double maxPercent = 0;       // the deepest value of percent (0 when the equity never fell)
    qsizetype maxBar = -1;       // bar of the deepest point, -1 when the equity never fell
    qsizetype maxPeakBar = -1;   // the peak that deepest point is measured from
    // The longest stretch below a peak: from the peak's bar to the bar that reaches it again, or to
    // the last bar when the equity never did (recovered false). -1 when the equity never fell.
    qsizetype recoveryStart = -1;
    qsizetype recoveryEnd = -1;
    bool recovered = false;
};

// Percent below the running peak. A peak of 0 or less gives no percentage (0), since a drop from
// nothing has no proportion. The recovery length is measured in days when both ends carry a date,
// in bars otherwise; of two equal lengths the earlier wins.
[[nodiscard]] Drawdown computeDrawdown(std::span<const double> oleDates, std::span<const float> equity);

} // namespace sv::browse
