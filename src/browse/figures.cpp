/*
 * Converts stored doubles into the floats the tree keeps, and back, and formats figures.
 * carriedByFloat combines compactFigure and decimalOf to test whether a value survives that round
 * trip.
 */
#include "browse/figures.h"

#include "browse/reporttreemodel.h"
#include "common/numberformat.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sv::browse {

double decimalOf(float value) {
    char text[32];
    // std::to_chars with no format writes the shortest text that reads back as the same float,
    // such as "19442.12".
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    // Parsing as a double gives the decimal value, not the float's binary one; if parsing fails,
    // result keeps the float's own value.
    std::from_chars(text, written.ptr, result);
    return result;
}

float compactFigure(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    // Values beyond the float range become plus or minus the largest float instead of infinity.
    return float(std::clamp(value, -kLargest, kLargest));
}

bool carriedByFloat(double value) {
    // NaN is counted as carried because NaN never equals itself, so the comparison alone would
    // reject every undefined figure.
    return isUndefinedFigure(value) || decimalOf(compactFigure(value)) == value;
}

QString figureText(double value, store::MetricFormat format, const ReportTreeSettings& settings) {
    if (isUndefinedFigure(value))
        return QStringLiteral("N/A");
    switch (format) {
    case store::MetricFormat::Count:
        // Counts are rounded to the nearest whole number.
        return QString::number(qRound64(value));
    case store::MetricFormat::Percent:
        return formatFixed(value, settings.percentDecimals, settings.decimalSeparator);
    case store::MetricFormat::Float:
        break;
    }
    return formatFixed(value, settings.floatDecimals, settings.decimalSeparator);
}

} // namespace sv::browse
