#pragma once

#include "store/metrictable.h"

#include <QString>

#include <cmath>
#include <limits>

namespace sv::browse {

struct ReportTreeSettings;

// The tree keeps most figures in 32 bits: a float stands for the number that its shortest decimal
// text reads as. A stored value that this does not give back exactly is kept beside the tree.

// The number the shortest decimal text of a float reads as: 19442.12f gives 19442.12, not
// 19442.119140625.
[[nodiscard]] double decimalOf(float value);

// Whether decimalOf(compactFigure(value)) is exactly the value.
[[nodiscard]] bool carriedByFloat(double value);

// The float kept for a value: the nearest one, the largest finite one beyond the float range.
[[nodiscard]] float compactFigure(double value);

// A figure the host left undefined ("N/A", stored as NULL): NaN for values, the smallest count for
// counts. It shows as "N/A", sorts after every number in both directions and meets no condition.
inline constexpr qint32 kUndefinedCount = std::numeric_limits<qint32>::min();
[[nodiscard]] inline bool isUndefinedFigure(double value) {
    return std::isnan(value);
}

// The one text of a figure in the reports tree and wherever its figures are shown beside it: the
// value rounded to the format's decimals, whole numbers for counts, "N/A" for an undefined one.
[[nodiscard]] QString figureText(double value, store::MetricFormat format,
                                 const ReportTreeSettings& settings);

} // namespace sv::browse
