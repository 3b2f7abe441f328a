#pragma once

#include "options/options.h"

#include <QComboBox>

#include <functional>
#include <optional>

namespace sv::options {

// A drop-down of the standard colours by name and one custom entry. A colour that is not standard
// shows as the custom entry and is kept as it is, flag bits included; choosing the custom entry
// asks for a colour.
class ColorBox : public QComboBox {
    Q_OBJECT

public:
    // Asks the user for a colour, starting at `current`; nothing when the user cancels.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current, QWidget* parent)>;

    explicit ColorBox(QWidget* parent = nullptr);

    [[nodiscard]] ColorValue color() const { return m_value; }
    void setColor(ColorValue value);

    // The system colour dialog unless another chooser is set; an empty one restores it.
    static void setColorChooser(ColorChooser chooser);

    static constexpr const char* kCustomName = "Custom...";

private:
    void choose(int index);

    ColorValue m_value = 0;
    int m_lastIndex = 0;
};

} // namespace sv::options
