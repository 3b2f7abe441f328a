/*
 * Picks row tints that stay readable on the palette's base colour, judging a colour dark by an HSL
 * lightness below one half.
 */
#include "browse/tables/tablecolors.h"

namespace sv::browse {

bool isDarkBase(const QColor& base) {
    return base.lightnessF() < 0.5;
}

QColor tintOnBase(const QColor& tint, const QColor& base) {
    if (!isDarkBase(base) || tint.lightnessF() < 0.5)
        return tint;
    // Moves a quarter of the way from base to tint: a base channel of 40 and a tint channel of 240
    // give 90.
    auto mix = [](int from, int to) { return from + (to - from) / 4; };
    return {mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue())};
}

QColor signTint(bool negative, const QColor& base) {
    if (isDarkBase(base))
        return negative ? QColor(80, 38, 38) : QColor(34, 70, 34);
    return negative ? QColor(255, 224, 224) : QColor(224, 248, 224);
}

} // namespace sv::browse
