#pragma once

#include <QLocale>
#include <QString>

#include <vector>

namespace sv::browse {

// The ticks of a value axis: round values 1, 2 or 5 times a power of ten apart, every multiple of
// the step from min to max, and the decimals their labels need.
struct AxisTicks {
    double step = 1;
    int decimals = 0;
    std::vector<double> values;
};

// The smallest round step that keeps the ticks of [min, max] to at most maxCount intervals (at least
// one); an empty or broken range gets the ticks of [min - 1, min + 1].
[[nodiscard]] AxisTicks axisTicks(double min, double max, int maxCount);

// A tick's label: fixed point with the ticks' decimals and the locale's thousands grouping ("-4,000").
[[nodiscard]] QString tickLabel(double value, int decimals, const QLocale& locale);

} // namespace sv::browse
