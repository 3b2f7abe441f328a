#include "common/uiscale.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace sv {

UiScale UiScale::ofFont(const QFont& font) {
    // Smaller fonts than the design's do not shrink the layout: the design is the least it needs.
    return UiScale(std::max(1.0, double(QFontMetrics(font).height()) / kDesignLineHeight));
}

UiScale UiScale::ofApplicationFont() {
    return ofFont(QApplication::font());
}

int UiScale::px(int designPixels) const {
    return int(std::lround(designPixels * m_factor));
}

} // namespace sv
