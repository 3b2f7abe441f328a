#pragma once

#include "common/uiscale.h"

#include <QLabel>
#include <QStatusBar>

#include <array>
#include <span>
#include <vector>

namespace sv {

// The nine panels of the main window's status bar. Widths are the design's, scaled to the UI font.
// When the bar is too narrow for all of them, panels first give up the room their texts do not use,
// so every text stays readable as long as the texts fit at all; the panels never hold the window
// open.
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
    // The panel's own width: the design's, or the window rule's for panels 3 and 4, or its text's
    // when that is wider.
    [[nodiscard]] int panelWidth(Panel panel) const;
    // The width the panel is shown with now.
    [[nodiscard]] int shownWidth(Panel panel) const;

    // Panels 3 and 4 follow the window: (width - 520) / 2, at least 120, in design pixels.
    void followWindowWidth(int windowWidth);
    [[nodiscard]] static int rangePanelWidth(int windowWidth, UiScale scale = UiScale());
    [[nodiscard]] UiScale scale() const { return m_scale; }

    // Widths within `room`: the preferred ones when they fit; else each panel gives up part of what
    // it has beyond its text, in proportion; only when the texts alone do not fit are they cut.
    [[nodiscard]] static std::vector<int> fitWidths(std::span<const int> preferred,
                                                    std::span<const int> needed, int room);

    // The process's resident memory in whole kilobytes, or -1 when it cannot be read.
    [[nodiscard]] static qint64 residentKilobytes();
    void updateMemoryPanel();

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitPanels();

    UiScale m_scale;
    QWidget* m_row = nullptr;
    std::array<QLabel*, PanelCount> m_panels{};
};

} // namespace sv
