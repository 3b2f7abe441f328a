/*
 * Chooses round tick steps for a value axis and formats tick labels with the locale's thousands
 * grouping. axisTicks repairs the range, takes the step from the range divided by the wanted
 * count, and lists each multiple of the step inside the range.
 */
#include "browse/profit/axisticks.h"

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

// A step of 1, 2 or 5 times a power of ten, at least `raw`.
double roundStep(double raw) {
    // For raw 230 the power is 100; 100 and 200 fall short, so the step is 500. The 1e-9 lets a
    // raw of 200.0000001 still take 200.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= raw * (1 - 1e-9))
            return m * power;
    return 10 * power;
}

} // namespace

AxisTicks axisTicks(double min, double max, int maxCount) {
    if (!std::isfinite(min))
        min = 0;
    // Equal or non-finite ends widen around min: min 5 gives the range [4, 6].
    if (!std::isfinite(max) || !(max - min > 1e-12 * std::max(1.0, std::abs(min)))) {
        max = min + 1;
        min -= 1;
    }
    AxisTicks ticks;
    ticks.step = roundStep((max - min) / std::max(1, maxCount));
    // A step of 0.05 gives ceil(1.30) = 2 decimals, at most 9.
    ticks.decimals = ticks.step < 1 ? std::min(9, int(std::ceil(-std::log10(ticks.step) - 1e-9))) : 0;
    const double first = std::ceil(min / ticks.step - 1e-9);
    const double last = std::floor(max / ticks.step + 1e-9);
    // The cap of 1000 values bounds the loop for extreme ranges.
    for (double k = first; k <= last && ticks.values.size() < 1000; ++k) {
        const double v = k * ticks.step;
        ticks.values.push_back(k == 0 ? 0.0 : v); // no "-0"
    }
    return ticks;
}

QString tickLabel(double value, int decimals, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(value, 'f', decimals);
}

} // namespace sv::browse
