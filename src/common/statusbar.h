#pragma once

#include "common/uiscale.h"

#include <QLabel>
#include <QStatusBar>

#include <array>
#include <span>
#include <vector>

namespace sv {

// The nine panels of the main window's status bar. Widths are the design's, scaled to the UI font,
// and never less than their texts at the bar's font. When the bar is too narrow for all of them,
// panels first give up the room their texts do not use; when even the texts do not fit in one row,
// the panels wrap into as few rows as hold them, the rows as even as they can be, so every text stays
// whole. The panels never hold the window open.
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
    // The row of each panel, in order: the fewest rows in which the texts (`needed`, `gap` apart) fit
    // `room`, split so that the fullest row is as empty as it can be. A text wider than the room alone
    // gets a row of its own.
    [[nodiscard]] static std::vector<int> panelRows(std::span<const int> needed, int gap, int room);
    // The rows the panels take now.
    [[nodiscard]] int rowCount() const { return m_rowCount; }
    // What the panel needs to show its whole text.
    [[nodiscard]] int textWidth(Panel panel) const;

    // The process's resident memory in whole kilobytes, or -1 when it cannot be read.
    [[nodiscard]] static qint64 residentKilobytes();
    void updateMemoryPanel();

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PanelRows;
    void fitPanels();
    [[nodiscard]] std::vector<int> rowsFor(int room) const;
    [[nodiscard]] int rowHeight() const;
    [[nodiscard]] int heightOfRows(int rows) const;

    UiScale m_scale;
    QWidget* m_row = nullptr;
    std::array<QLabel*, PanelCount> m_panels{};
    int m_rowCount = 1;
};

} // namespace sv
