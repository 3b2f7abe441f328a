#pragma once

#include <QColor>

namespace sv::browse {

// Whether text in the palette's text colour needs a dark background (a dark desktop palette).
[[nodiscard]] bool isDarkBase(const QColor& base);

// A row tint as it reads on a base colour: itself on a light base; on a dark base a light tint keeps
// its hue but is mixed a quarter into the base, so the palette's light text stays readable.
[[nodiscard]] QColor tintOnBase(const QColor& tint, const QColor& base);

// A built-in tint for rows of a sign: pale green or pale red on a light base, deep ones on a dark base.
[[nodiscard]] QColor signTint(bool negative, const QColor& base);

} // namespace sv::browse
