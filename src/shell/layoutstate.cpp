/*
 * Converts a LayoutState to and from an options::IniDocument, one section per area of the window.
 * The areas are: form geometry and panes, toolbar places, the Save and Load option checks, page
 * visibility and order, export mode, chart series, the floating window, profit views, and the
 * ranking dock with its side-by-side and parameter-map windows. readLayoutState gives each missing
 * key a built-in fallback or one taken from LayoutDefaults, and checks a few values for range as
 * they are read. writeLayoutState writes every field except empty bounds. The key tables here
 * index the same LayoutState arrays as the command tables in layoutpersistence.cpp, so their
 * orders must stay in step.
 */
#include "shell/layoutstate.h"

#include "options/inifile.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace sv::shell {

namespace {

// Section names. A value is read back only under the name it was written with, so renaming a
// section sends saved layouts back to the defaults.
const QString kForm = QStringLiteral("Form");
const QString kToolbars = QStringLiteral("Toolbars");
const QString kSave = QStringLiteral("Save");
const QString kLoad = QStringLiteral("Load");
const QString kPages = QStringLiteral("Pages");
const QString kPagesIndex = QStringLiteral("PagesIndex");
const QString kExport = QStringLiteral("Export");
const QString kChartSeries = QStringLiteral("ChartSeries");
const QString kProfitViews = QStringLiteral("ProfitViews");
const QString kFloating = QStringLiteral("FloatingWindow");
const QString kRanking = QStringLiteral("Ranking");
const QString kEquitySideBySide = QStringLiteral("EquitySideBySide");
const QString kParameterMap = QStringLiteral("ParameterMap");

// A page's key is its tab caption without blanks.
constexpr PerPage<const char*> kPageKeys = [] {
    // Filled by page value rather than by position in kPages, so kPageKeys[p] lines up with
    // pagesVisible[p] and pagesIndex[p].
    PerPage<const char*> keys{};
    for (const browse::PageInfo& page : browse::kPages)
        keys[std::size_t(page.page)] = page.name;
    return keys;
}();
// These keys share indexes with LayoutState::addOptions; the third key, Profit, holds the flag of
// the ASaveOpt_Equity command.
constexpr std::array kAddOptionKeys{"Performance", "Trades", "Profit", "Script"};
// These keys share indexes with LayoutState::loadOptions; Profit and ProfitTable hold the equity
// and equity-table checks.
constexpr std::array kLoadOptionKeys{"Performance", "Trades", "Profit", "ProfitTable", "Script"};
// These keys share indexes with LayoutState::chartSeries; BHSeries holds the buy-and-hold series
// flag.
constexpr std::array kSeriesKeys{"Equity", "Cash", "BHSeries", "Long", "Short"};
// Indexed by LayoutToolbar; each name is the prefix of three keys ending in Visible, Top and Left.
constexpr std::array kToolbarNames{"tbDatabase",   "tbSelectDatabase",  "tbReport",
                                   "tbComparison", "tbLoadSaveOptions", "tbPanels"};
// A toolbar added to the count without a name here stops the build.
static_assert(kToolbarNames.size() == kLayoutToolbarCount);

// Every flag missing from the file defaults to true, so a key the file does not yet have turns its
// page, series or check on.
template <std::size_t N>
void readFlags(const options::IniDocument& ini, const QString& section,
               const std::array<const char*, N>& keys, std::array<bool, N>& flags) {
    for (std::size_t i = 0; i < N; ++i)
        flags[i] = ini.readBool(section, QLatin1String(keys[i]), true);
}

template <std::size_t N>
void writeFlags(options::IniDocument& ini, const QString& section, const std::array<const char*, N>& keys,
                const std::array<bool, N>& flags) {
    for (std::size_t i = 0; i < N; ++i)
        ini.writeBool(section, QLatin1String(keys[i]), flags[i]);
}

// A window's bounds under Left, Top, Width and Height; a missing or damaged key gives empty bounds.
QRect readBounds(const options::IniDocument& ini, const QString& section) {
    // The smallest int marks a missing key, since zero and negative positions are real on screens
    // left of or above the primary one, e.g. Left = -1920.
    constexpr int kMissing = std::numeric_limits<int>::min();
    const int left = ini.readInteger(section, QStringLiteral("Left"), kMissing);
    const int top = ini.readInteger(section, QStringLiteral("Top"), kMissing);
    const int width = ini.readInteger(section, QStringLiteral("Width"), 0);
    const int height = ini.readInteger(section, QStringLiteral("Height"), 0);
    // A missing position or a size that is not positive rejects the whole rectangle.
    if (left == kMissing || top == kMissing || width <= 0 || height <= 0)
        return {};
    return {left, top, width, height};
}

// Empty bounds are not written: the window keeps its own place.
void writeBounds(options::IniDocument& ini, const QString& section, const QRect& bounds) {
    if (bounds.isEmpty())
        return;
    ini.writeInteger(section, QStringLiteral("Left"), bounds.left());
    ini.writeInteger(section, QStringLiteral("Top"), bounds.top());
    ini.writeInteger(section, QStringLiteral("Width"), bounds.width());
    ini.writeInteger(section, QStringLiteral("Height"), bounds.height());
}

// Column widths as "80,120,..."; anything but positive whole numbers gives none.
QList<int> readWidths(const options::IniDocument& ini, const QString& section, const QString& key) {
    // One bad part discards the whole list. "80, 120" gives {80, 120} after trimming, while
    // "80,x,120", "80,0" or an empty value give none.
    QList<int> widths;
    const QString text = ini.readString(section, key, QString());
    if (text.isEmpty())
        return widths;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        if (!ok || width <= 0)
            return {};
        widths << width;
    }
    return widths;
}

// An empty list writes an empty value, which readWidths reads back as no widths.
void writeWidths(options::IniDocument& ini, const QString& section, const QString& key,
                 const QList<int>& widths) {
    QStringList parts;
    for (const int width : widths)
        parts << QString::number(width);
    ini.writeString(section, key, parts.join(QLatin1Char(',')));
}

// Only the four single dock areas pass; combined flags and NoDockWidgetArea fail, because
// addDockWidget takes one area.
bool isDockArea(int area) {
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ||
           area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

} // namespace

// toolbar must be a LayoutToolbar value below kLayoutToolbarCount, since it indexes the array
// unchecked.
QString toolbarName(LayoutToolbar toolbar) {
    return QLatin1String(kToolbarNames[std::size_t(toolbar)]);
}

LayoutState readLayoutState(const options::IniDocument& ini, const LayoutDefaults& defaults) {
    LayoutState s;
    auto integer = [&](const QString& section, const char* key, int fallback) {
        return ini.readInteger(section, QLatin1String(key), fallback);
    };
    // The form bounds are not checked here; applyState moves them onto a screen with fitOnScreens.
    s.bounds.setRect(integer(kForm, "Left", 100), integer(kForm, "Top", 500), integer(kForm, "Width", 500),
                     integer(kForm, "Height", 300));
    s.windowState = integer(kForm, "State", 0);
    s.panelAlign = integer(kForm, "PanelAlign", 0);
    const UiScale& scale = defaults.scale;
    // Pixel fallbacks go through the UI scale so that they grow with the font, like the built-in
    // column widths.
    s.panelNoteHeight = integer(kForm, "PanelNoteHeight", scale.px(100));
    s.treeEquityHeight = integer(kForm, "TreeEquityHeight", scale.px(50));
    s.panelNoteVisible = ini.readBool(kForm, QStringLiteral("PanelNoteVisible"), true);
    s.rememberedPane = QSize(integer(kForm, "PlWidth", defaults.rememberedPane.width()),
                             integer(kForm, "PlHeight", defaults.rememberedPane.height()));
    // Panels falls back to 2; applyState ignores values outside 0 to 2.
    s.panels = integer(kForm, "Panels", 2);
    s.paneSize =
        QSize(integer(kForm, "PanelWidth", scale.px(150)), integer(kForm, "PanelHeight", scale.px(150)));

    // The main menu has no Visible key; applyState always shows it.
    s.mainMenu.row = integer(kToolbars, "tbMainMenuTop", 0);
    s.mainMenu.position = integer(kToolbars, "tbMainMenuLeft", 0);
    for (int i = 0; i < kLayoutToolbarCount; ++i) {
        const QString name = QLatin1String(kToolbarNames[i]);
        // Only the Panels toolbar falls back to its current place from LayoutDefaults; the other
        // toolbars fall back to a default ToolbarPlace.
        const ToolbarPlace fallback =
            LayoutToolbar(i) == LayoutToolbar::Panels ? defaults.panelsToolbar : ToolbarPlace{};
        ToolbarPlace& place = s.toolbars[std::size_t(i)];
        place.visible = ini.readBool(kToolbars, name + QStringLiteral("Visible"), fallback.visible);
        place.row = ini.readInteger(kToolbars, name + QStringLiteral("Top"), fallback.row);
        place.position = ini.readInteger(kToolbars, name + QStringLiteral("Left"), fallback.position);
    }

    readFlags(ini, kSave, kAddOptionKeys, s.addOptions);
    readFlags(ini, kLoad, kLoadOptionKeys, s.loadOptions);
    readFlags(ini, kPages, kPageKeys, s.pagesVisible);
    // A missing index keeps the page at its built-in position, its own page number. Stored indexes
    // are passed on as read.
    for (std::size_t page = 0; page < browse::kPageCount; ++page)
        s.pagesIndex[page] = ini.readInteger(kPagesIndex, QLatin1String(kPageKeys[page]), int(page));
    s.exportMode = integer(kExport, "Mode", 0);
    readFlags(ini, kChartSeries, kSeriesKeys, s.chartSeries);
    s.floatingVisible = ini.readBool(kFloating, QStringLiteral("Visible"), true);
    s.floatingPos = QPoint(integer(kFloating, "Left", 200), integer(kFloating, "Top", 200));
    s.drawdownVisible = ini.readBool(kProfitViews, QStringLiteral("Drawdown"), true);
    s.periodsShown = ini.readBool(kProfitViews, QStringLiteral("Periods"), false);

    s.rankingVisible = ini.readBool(kRanking, QStringLiteral("Visible"), false);
    const int area = integer(kRanking, "Area", Qt::BottomDockWidgetArea);
    // An area that is not a single dock side falls back to the bottom.
    s.rankingArea = isDockArea(area) ? area : int(Qt::BottomDockWidgetArea);
    s.rankingBounds = readBounds(ini, kRanking);
    // Floating needs bounds to float in; without them the dock docks.
    s.rankingFloating =
        ini.readBool(kRanking, QStringLiteral("Floating"), false) && !s.rankingBounds.isEmpty();
    browse::RankingLayout& r = s.ranking;
    // Stored values below -1 become -1.
    r.sortColumn = std::max(-1, integer(kRanking, "SortColumn", -1));
    // Only 1 means descending; any other value gives ascending order.
    r.sortOrder = integer(kRanking, "SortOrder", 0) == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    r.columnWidths = readWidths(ini, kRanking, QStringLiteral("Widths"));
    r.overlayBounds = readBounds(ini, kEquitySideBySide);
    r.mapBounds = readBounds(ini, kParameterMap);
    r.mapScript = ini.readString(kParameterMap, QStringLiteral("Script"), QString());
    r.mapAcross = ini.readString(kParameterMap, QStringLiteral("Across"), QString());
    r.mapDown = ini.readString(kParameterMap, QStringLiteral("Down"), QString());
    r.mapFigure = ini.readString(kParameterMap, QStringLiteral("Figure"), QString());
    return s;
}

void writeLayoutState(options::IniDocument& ini, const LayoutState& s) {
    auto integer = [&](const QString& section, const char* key, int value) {
        ini.writeInteger(section, QLatin1String(key), value);
    };
    integer(kForm, "Top", s.bounds.top());
    integer(kForm, "Left", s.bounds.left());
    integer(kForm, "Width", s.bounds.width());
    integer(kForm, "Height", s.bounds.height());
    integer(kForm, "State", s.windowState);
    integer(kForm, "PanelAlign", s.panelAlign);
    integer(kForm, "PanelWidth", s.paneSize.width());
    integer(kForm, "PanelHeight", s.paneSize.height());
    integer(kForm, "PanelNoteHeight", s.panelNoteHeight);
    integer(kForm, "TreeEquityHeight", s.treeEquityHeight);
    ini.writeBool(kForm, QStringLiteral("PanelNoteVisible"), s.panelNoteVisible);
    integer(kForm, "Panels", s.panels);
    integer(kForm, "PlWidth", s.rememberedPane.width());
    integer(kForm, "PlHeight", s.rememberedPane.height());

    integer(kToolbars, "tbMainMenuTop", s.mainMenu.row);
    integer(kToolbars, "tbMainMenuLeft", s.mainMenu.position);
    for (int i = 0; i < kLayoutToolbarCount; ++i) {
        const QString name = QLatin1String(kToolbarNames[i]);
        const ToolbarPlace& place = s.toolbars[std::size_t(i)];
        ini.writeBool(kToolbars, name + QStringLiteral("Visible"), place.visible);
        ini.writeInteger(kToolbars, name + QStringLiteral("Top"), place.row);
        ini.writeInteger(kToolbars, name + QStringLiteral("Left"), place.position);
    }

    writeFlags(ini, kSave, kAddOptionKeys, s.addOptions);
    writeFlags(ini, kLoad, kLoadOptionKeys, s.loadOptions);
    writeFlags(ini, kPages, kPageKeys, s.pagesVisible);
    // In the tabs' current order, each with its index.
    PerPage<int> byIndex = builtInPageOrder();
    std::stable_sort(byIndex.begin(), byIndex.end(), [&](int a, int b) {
        return s.pagesIndex[std::size_t(a)] < s.pagesIndex[std::size_t(b)];
    });
    for (int page : byIndex)
        ini.writeInteger(kPagesIndex, QLatin1String(kPageKeys[page]), s.pagesIndex[std::size_t(page)]);
    integer(kExport, "Mode", s.exportMode);
    writeFlags(ini, kChartSeries, kSeriesKeys, s.chartSeries);
    ini.writeBool(kFloating, QStringLiteral("Visible"), s.floatingVisible);
    integer(kFloating, "Left", s.floatingPos.x());
    integer(kFloating, "Top", s.floatingPos.y());
    // Views of our own after the classic sections, so those keep their order.
    ini.writeBool(kProfitViews, QStringLiteral("Drawdown"), s.drawdownVisible);
    ini.writeBool(kProfitViews, QStringLiteral("Periods"), s.periodsShown);

    ini.writeBool(kRanking, QStringLiteral("Visible"), s.rankingVisible);
    integer(kRanking, "Area", s.rankingArea);
    // Floating is written as it is; readLayoutState turns it off again if no Ranking bounds were
    // saved.
    ini.writeBool(kRanking, QStringLiteral("Floating"), s.rankingFloating);
    writeBounds(ini, kRanking, s.rankingBounds);
    const browse::RankingLayout& r = s.ranking;
    integer(kRanking, "SortColumn", r.sortColumn);
    // Descending is stored as 1 and ascending as 0, the pair readLayoutState expects.
    integer(kRanking, "SortOrder", r.sortOrder == Qt::DescendingOrder ? 1 : 0);
    writeWidths(ini, kRanking, QStringLiteral("Widths"), r.columnWidths);
    writeBounds(ini, kEquitySideBySide, r.overlayBounds);
    writeBounds(ini, kParameterMap, r.mapBounds);
    // The parameter-map names are written even when empty; an empty value reads back as an empty
    // string.
    ini.writeString(kParameterMap, QStringLiteral("Script"), r.mapScript);
    ini.writeString(kParameterMap, QStringLiteral("Across"), r.mapAcross);
    ini.writeString(kParameterMap, QStringLiteral("Down"), r.mapDown);
    ini.writeString(kParameterMap, QStringLiteral("Figure"), r.mapFigure);
}

} // namespace sv::shell
