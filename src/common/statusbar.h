#pragma once

#include "common/uiscale.h"

#include <QLabel>
#include <QStatusBar>

#include <array>

namespace sv {

// The nine panels of the main window's status bar. Widths are the design's, scaled to the UI font;
// when the window is too narrow for all of them, wide panels give way down to their text, so every
// text stays readable as long as the texts fit at all.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    enum Panel {
        Spacer = 0,
        Message = 1,
        Mode = 2,
        BarsToLoad = 3,
        PositionSizing = 4,
        Created = 5,
        LoadTime = 6,
        SaveTime = 7,
        AllocationMemory = 8,
        PanelCount = 9
    };

    explicit StatusBar(QWidget* parent = nullptr, UiScale scale = UiScale::ofApplicationFont());

    void setPanelText(Panel panel, const QString& text);
    [[nodiscard]] QString panelText(Panel panel) const;
    [[nodiscard]] int panelWidth(Panel panel) const;

    // Panels 3 and 4 follow the window: (width - 520) / 2, at least 120, in design pixels.
    void followWindowWidth(int windowWidth);
    [[nodiscard]] static int rangePanelWidth(int windowWidth, UiScale scale = UiScale());
    [[nodiscard]] UiScale scale() const { return m_scale; }

    // The process's resident memory in whole kilobytes, or -1 when it cannot be read.
    [[nodiscard]] static qint64 residentKilobytes();
    void updateMemoryPanel();

private:
    UiScale m_scale;
    std::array<QLabel*, PanelCount> m_panels{};
};

} // namespace sv
