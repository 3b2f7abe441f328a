#pragma once

#include <QFont>

namespace sv {

// Pixel sizes of the window design were chosen for an 8-point UI font whose line is 13 pixels
// high. Scaled by the real font's line height, panels and columns keep showing their whole texts
// with larger fonts and on high-density screens.
class UiScale {
public:
    static constexpr int kDesignLineHeight = 13;

    explicit UiScale(double factor = 1.0) : m_factor(factor) {}
    // The scale of the application's UI font.
    [[nodiscard]] static UiScale ofApplicationFont();
    [[nodiscard]] static UiScale ofFont(const QFont& font);

    [[nodiscard]] double factor() const { return m_factor; }
    // A design size in real pixels, rounded.
    [[nodiscard]] int px(int designPixels) const;

private:
    double m_factor;
};

} // namespace sv
