#pragma once

#include <QLabel>
#include <QStatusBar>

#include <array>

namespace sv {

// The nine panels of the main window's status bar.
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

    explicit StatusBar(QWidget* parent = nullptr);

    void setPanelText(Panel panel, const QString& text);
    [[nodiscard]] QString panelText(Panel panel) const;
    [[nodiscard]] int panelWidth(Panel panel) const;

    // Panels 3 and 4 follow the window: (width - 520) / 2, at least 120.
    void followWindowWidth(int windowWidth);
    [[nodiscard]] static int rangePanelWidth(int windowWidth);

    // The process's resident memory in whole kilobytes, or -1 when it cannot be read.
    [[nodiscard]] static qint64 residentKilobytes();
    void updateMemoryPanel();

private:
    std::array<QLabel*, PanelCount> m_panels{};
};

} // namespace sv
