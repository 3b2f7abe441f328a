#pragma once

#include "browse/rankingview.h"
#include "browse/reportpage.h"
#include "common/uiscale.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace sv::options {
class IniDocument;
}

namespace sv::shell {

// Where the reports pane is docked; the values are the stored ones.
enum class PaneEdge { Left = 0, Top = 1, Right = 2, Bottom = 3 };
// Which panes are shown; the values are the stored ones.
enum class PanesMode { ReportsOnly = 0, DataOnly = 1, Both = 2 };

// The six toolbars whose visibility is kept, in the order they are stored.
enum class LayoutToolbar { Database, SelectDatabase, Report, Comparison, LoadSaveOptions, Panels };
inline constexpr int kLayoutToolbarCount = 6;
// The object name of a toolbar ("tbDatabase"), which is also the start of its keys.
[[nodiscard]] QString toolbarName(LayoutToolbar toolbar);

// A toolbar's dock row and its place within the row, in pixels from the row's start.
struct ToolbarPlace {
    bool visible = true;
    int row = 0;
    int position = 0;
    friend bool operator==(const ToolbarPlace&, const ToolbarPlace&) = default;
};

// One value for every page, indexed by browse::Page.
template <typename T> using PerPage = std::array<T, browse::kPageCount>;

template <typename T> [[nodiscard]] constexpr PerPage<T> forEveryPage(T value) {
    PerPage<T> values{};
    values.fill(value);
    return values;
}

// Each page's index in the tabs' built-in order.
[[nodiscard]] constexpr PerPage<int> builtInPageOrder() {
    PerPage<int> order{};
    for (std::size_t page = 0; page < browse::kPageCount; ++page)
        order[page] = int(page);
    return order;
}

// Everything of the window's layout that survives a restart, as stored in the settings file.
// Arrays follow the stored key order: pages and load options Performance, Trades, Profit, (Profit
// Table,) Script, (Comparison); add options Performance, Trades, Profit, Script; chart series
// Equity, Cash, BHSeries, Long, Short.
struct LayoutState {
    QRect bounds{100, 500, 500, 300};
    int windowState = 0; // 0 normal, 1 minimized, 2 maximized
    int panelAlign = 0;  // a PaneEdge; other values dock nowhere
    int panelNoteHeight = 100;
    int treeEquityHeight = 50;
    bool panelNoteVisible = true;
    QSize rememberedPane;
    int panels = 2; // a PanesMode
    QSize paneSize{150, 150};
    ToolbarPlace mainMenu{true, 0, 0};
    std::array<ToolbarPlace, kLayoutToolbarCount> toolbars{};
    std::array<bool, 4> addOptions{true, true, true, true};
    std::array<bool, 5> loadOptions{true, true, true, true, true};
    PerPage<bool> pagesVisible = forEveryPage(true);
    PerPage<int> pagesIndex = builtInPageOrder();
    int exportMode = 0; // 1 View, anything else File
    std::array<bool, 5> chartSeries{true, true, true, true, true};
    bool floatingVisible = true;
    // The Profit page's own views: the underwater chart's area and the monthly returns.
    bool drawdownVisible = true;
    bool periodsShown = false;
    QPoint floatingPos{200, 200};
    // The ranking dock: shown or not, its dock area (a Qt::DockWidgetArea) or its floating bounds,
    // and its sort, columns and windows.
    bool rankingVisible = false;
    int rankingArea = Qt::BottomDockWidgetArea;
    bool rankingFloating = false;
    QRect rankingBounds{};
    browse::RankingLayout ranking{};

    friend bool operator==(const LayoutState&, const LayoutState&) = default;
};

// Defaults that are not constants: the window's current remembered pane size and the panes
// toolbar's current place, and the scale of the UI font, which the default pane and note sizes
// follow.
struct LayoutDefaults {
    QSize rememberedPane;
    ToolbarPlace panelsToolbar;
    UiScale scale;
};

// Reads the layout sections; a missing or malformed key gives its default.
[[nodiscard]] LayoutState readLayoutState(const options::IniDocument& ini, const LayoutDefaults& defaults);
// Writes every key of the layout sections; other sections and lines stay as they are.
void writeLayoutState(options::IniDocument& ini, const LayoutState& state);

} // namespace sv::shell
