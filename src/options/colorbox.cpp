/*
 * A combo box lists the standard colours by name with a swatch each, then a custom entry whose
 * swatch follows the current value. setColor stores the value and selects the matching standard
 * entry or else the custom one. choose runs on each activation: it applies a standard colour
 * directly, or asks the chooser shared by every box and, on cancel, returns to the earlier entry.
 */
#include "options/colorbox.h"

#include "options/keysequence.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace sv::options {

namespace {

struct NamedColor {
    const char* name;
    ColorValue value; // 0x00BBGGRR
};

constexpr NamedColor kStandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};
// Index of the custom entry, right after the last standard colour.
constexpr int customIndex = static_cast<int>(std::size(kStandardColors));

QIcon swatch(ColorValue value) {
    QPixmap pixmap(16, 12);
    pixmap.fill(toQColor(value));
    QPainter(&pixmap).drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

std::optional<QColor> systemColorDialog(const QColor& current, QWidget* parent) {
    const QColor color = QColorDialog::getColor(current, parent);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

ColorBox::ColorChooser& chooser() {
    static ColorBox::ColorChooser instance;
    return instance;
}

} // namespace

ColorBox::ColorBox(QWidget* parent) : QComboBox(parent) {
    for (const NamedColor& c : kStandardColors)
        addItem(swatch(c.value), QLatin1String(c.name));
    addItem(QLatin1String(kCustomName));
    setMaxVisibleItems(customIndex + 1);
    connect(this, &QComboBox::activated, this, &ColorBox::choose);
    setColor(0);
}

void ColorBox::setColor(ColorValue value) {
    m_value = value;
    // A value that matches no standard entry leaves the index at the custom entry.
    int index = customIndex;
    for (int i = 0; i < customIndex; ++i) {
        if (kStandardColors[i].value == value)
            index = i;
    }
    setItemIcon(customIndex, swatch(value));
    setCurrentIndex(index);
    m_lastIndex = index;
}

void ColorBox::setColorChooser(ColorChooser newChooser) {
    chooser() = std::move(newChooser);
}

void ColorBox::choose(int index) {
    if (index >= 0 && index < customIndex) {
        setColor(kStandardColors[index].value);
        return;
    }
    const ColorChooser& ask = chooser();
    const std::optional<QColor> picked =
        ask ? ask(toQColor(m_value), this) : systemColorDialog(toQColor(m_value), this);
    if (picked)
        setColor(fromQColor(*picked));
    else
        setCurrentIndex(m_lastIndex);
}

} // namespace sv::options
