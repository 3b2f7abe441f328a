/*
 * Drives the host's windows for the Add command from tables. hostStep picks the kSteps row for a
 * window kind and report part. openStep shows that row's tab of the results page control, which
 * findResults locates, and returns the row's control. requestCopy then posts each copy's menu
 * routes to that control, so openStep has to run first. hostTextForm and isHostText recognise a
 * copied text by its header line and supply the trace messages for its wait, and readTestNames
 * reads the script, symbol and parameters from a Simulator or a ChartScript window, logging each
 * stage.
 */
#include "capture/hostscript.h"

#include "common/tracelog.h"
#include "store/blobs.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sv::capture {

namespace {

using L = QLatin1StringView;

// Class of a page control; used both for the results and for a Simulator's settings inside its
// panel.
const QString kPageControlClass = QStringLiteral("TPageControl");
// List control class that the Trades and Equity rows work on; the Equity rows take both their
// copies from it.
const QString kListClass = QStringLiteral("TListViewPro");

// Indexed by HostText.
const std::array<HostTextForm, 5> kTextForms{{
    {{L("Performance")},
     QStringLiteral("Receive performance"),
     QStringLiteral("Processing performance"),
     QStringLiteral("Performance - Timeout while Performance data transfer.")},
    {{},
     QStringLiteral("Receive script"),
     QStringLiteral("Processing script"),
     QStringLiteral("Script - Timeout while Script transfer.")},
    {{L("Position")},
     QStringLiteral("Receive Trades"),
     QStringLiteral("Processing trades"),
     QStringLiteral("Trades - Timeout while Trades data transfer")},
    {{L("Date")},
     QStringLiteral("Receive equity"),
     QStringLiteral("Processing equity"),
     QStringLiteral("Equity - Timeout while Equity data transfer")},
    {{L("Date"), L("Time")},
     QStringLiteral("Receive close"),
     QStringLiteral("Processing close"),
     QStringLiteral("Price Data - Timeout while Price Data transfer")},
}};

// The host's results, tab by tab. A ChartScript shows performance on tab 1, the trades list (last
// list of the results, also the source of equity and prices) on tab 2 and the script on tab 5; a
// Simulator shows performance on tab 0 and its trades on tab 1, and has no script.
const std::vector<HostStep> kSteps{
    {HostWindowKind::ChartScript,
     SavedPart::Performance,
     1,
     false,
     {QStringLiteral("&Performance"), {}},
     {{HostText::Performance, {HostMenuPath::Performance}}}},
    {HostWindowKind::Simulator,
     SavedPart::Performance,
     0,
     false,
     {QStringLiteral("&Performance"), {}},
     {{HostText::Performance, {HostMenuPath::Performance}}}},
    // Select All, then Copy: both are posted before the wait.
    {HostWindowKind::ChartScript,
     SavedPart::Script,
     5,
     true,
     {{}, QStringLiteral("TSynMemo")},
     {{HostText::Script, {HostMenuPath::ScriptStep1, HostMenuPath::ScriptStep2}, true}}},
    {HostWindowKind::ChartScript,
     SavedPart::Trades,
     2,
     false,
     {{}, kListClass},
     {{HostText::Trades, {HostMenuPath::Trades}}}},
    {HostWindowKind::Simulator,
     SavedPart::Trades,
     1,
     false,
     {QStringLiteral("&Trades"), kListClass},
     {{HostText::Trades, {HostMenuPath::Trades}}}},
    {HostWindowKind::ChartScript,
     SavedPart::Equity,
     2,
     false,
     {{}, kListClass},
     {{HostText::Equity, {HostMenuPath::ChartScriptEquity}},
      {HostText::PriceData, {HostMenuPath::ChartScriptPriceData}}},
     true},
    {HostWindowKind::Simulator,
     SavedPart::Equity,
     1,
     false,
     {QStringLiteral("&Trades"), kListClass},
     {{HostText::Equity, {HostMenuPath::SimulatorEquity}}},
     true},
};

// A Simulator's settings tab sheet; a sheet exists once it has been shown. Tab -1: always there.
struct SettingsSheet {
    // Matched against the caption of a TTabSheet child of the settings page control.
    QString caption;
    // Tab to show when the sheet is not found yet; a negative tab means no switch is tried, and a
    // missing sheet comes back as handle 0.
    int tab;
};
// Never switched to, so reading it never changes the visible tab.
const SettingsSheet kPosSizingSheet{QStringLiteral("Pos Sizing"), -1};
const SettingsSheet kPeriodSheet{QStringLiteral("Period"), 1};
const SettingsSheet kScaleSheet{QStringLiteral("Scale"), 2};

// The script name comes from the window caption. Position sizing, bar range and scale come from
// sheets of the settings page control inside the TPanel. The symbol is the selected data-source
// tree item, a blank and the scale text.
TestNames readSimulatorNames(HostAccess& host, const ActiveHostChild& child) {
    TestNames names;
    writeLog(QStringLiteral("Receive simulator test parameters"));
    names.script = HostAccess::ParseSimulatorCaption(child.caption);
    const WindowHandle panel = host.FindChildWindow(child.window, QStringLiteral("TPanel"), std::nullopt);
    const WindowHandle settings = host.FindChildWindow(panel, kPageControlClass, std::nullopt);
    // Kept so that the tab the user sees can be shown again after sheets were forced into
    // existence.
    const int savedTab = host.GetTabFocus(settings);
    bool switched = false;
    // Looks a sheet up by caption. When it is missing and has a tab, shows that tab so the host
    // makes the sheet, then looks again; switched records that the visible tab changed.
    const auto sheet = [&](const SettingsSheet& wanted) {
        const QString sheetClass = QStringLiteral("TTabSheet");
        WindowHandle found = host.FindChildWindow(settings, sheetClass, wanted.caption);
        if (found == 0 && wanted.tab >= 0) {
            switched = true;
            host.SetTabFocus(settings, wanted.tab);
            found = host.FindChildWindow(settings, sheetClass, wanted.caption);
        }
        return found;
    };
    names.posSizing = host.ReadPositionSizing(sheet(kPosSizingSheet));
    names.barsToLoad = host.ReadBarRange(sheet(kPeriodSheet));
    // Only the handle is kept here; a sheet stays once made, so its scale can be read after the
    // tree lookup.
    const WindowHandle scale = sheet(kScaleSheet);
    writeLog(QStringLiteral("Receive simulator name and symbol"));
    const WindowHandle tree =
        host.FindChildWindow(panel, QStringLiteral("TDataSourceTreeView"), std::nullopt);
    // Example: tree item "ABC" and scale "Daily" give the symbol "ABC Daily".
    names.symbol = host.ReadSelectedTreeItemText(tree) + QLatin1Char(' ') + host.ReadScale(scale);
    // Restored only after a switch, so a window whose sheets all existed sees no tab change.
    if (switched)
        host.SetTabFocus(settings, savedTab);
    return names;
}

// The script name and symbol both come from the window caption; the two parameters are the texts
// of a TMMEdit and a TBarRangeEdit found anywhere below the window.
TestNames readChartScriptNames(HostAccess& host, const ActiveHostChild& child) {
    TestNames names;
    writeLog(QStringLiteral("Receive chartscript name and symbol"));
    const ChartScriptCaption caption = HostAccess::ParseChartScriptCaption(child.caption);
    names.script = caption.scriptName;
    names.symbol = caption.symbol;
    writeLog(QStringLiteral("Receive chartscript test parameters"));
    const auto edit = [&](const QString& className) {
        return host.ReadControlText(host.FindDescendantByClass(child.window, className));
    };
    names.posSizing = edit(QStringLiteral("TMMEdit"));
    names.barsToLoad = edit(QStringLiteral("TBarRangeEdit"));
    return names;
}

} // namespace

// Indexes by the enum's ordinal, so kTextForms must keep the HostText order; its five rows match
// the five enumerators.
const HostTextForm& hostTextForm(HostText text) {
    return kTextForms[size_t(text)];
}

// Only a prefix of the first line is compared, cell by cell and case-sensitively, so extra cells
// are allowed. A first line "Date\tTime\tHigh" passes for PriceData ({Date, Time}) and also for
// Equity ({Date}). An empty copy has no first line and fails, except for Script, whose empty
// header accepts anything.
bool isHostText(HostText text, QStringView copied) {
    const QList<QLatin1StringView>& header = hostTextForm(text).header;
    if (header.isEmpty())
        return true;
    store::TextLines lines(copied);
    QStringView first;
    if (!lines.next(first))
        return false;
    std::vector<QStringView> cells;
    store::splitCellViews(first, cells);
    // Fewer cells than header entries cannot match, and this check also keeps std::equal inside
    // cells.
    if (cells.size() < size_t(header.size()))
        return false;
    return std::equal(header.begin(), header.end(), cells.begin());
}

// Linear scan returning the first matching row. A Simulator has no Script row, so that pair gives
// null.
const HostStep* hostStep(HostWindowKind window, SavedPart part) {
    for (const HostStep& step : kSteps)
        if (step.window == window && step.part == part)
            return &step;
    return nullptr;
}

// Returns the control that requestCopy is to be given for the step's copies.
WindowHandle openStep(HostAccess& host, WindowHandle results, const HostStep& step) {
    const auto find = [&] {
        const ControlPlace& place = step.control;
        if (place.tabCaption.isEmpty())
            return host.FindDescendantByClass(results, place.className);
        // Looked up by caption alone, whatever its class.
        const WindowHandle tab = host.FindChildWindow(results, std::nullopt, place.tabCaption);
        if (place.className.isEmpty())
            return host.desktop().firstChild(tab);
        return host.FindChildWindow(tab, place.className, std::nullopt);
    };
    // Shows the tab and clicks the page control before searching, because this control exists only
    // once its tab is shown. In kSteps only the ChartScript Script row (tab 5, TSynMemo) does
    // this.
    if (step.showTabFirst) {
        host.SetTabFocus(results, step.tab);
        host.postLeftClick(results);
        return find();
    }
    // Otherwise the control already exists, so it is found first and its tab shown afterwards.
    const WindowHandle control = find();
    host.SetTabFocus(results, step.tab);
    return control;
}

void requestCopy(HostAccess& host, const HostCopy& copy, WindowHandle control, WindowHandle mainWindow) {
    // Routes are posted in table order with no wait between them, e.g. ScriptStep1 then
    // ScriptStep2 for the script.
    for (const HostMenuPath route : copy.routes)
        host.RequestHostCopy(route, control, mainWindow);
}

WindowHandle findResults(HostAccess& host, WindowHandle child) {
    return host.FindChildWindow(child, kPageControlClass, std::nullopt);
}

// Any kind other than Simulator, None included, is read as a ChartScript.
TestNames readTestNames(HostAccess& host, const ActiveHostChild& child, HostWindowKind kind) {
    return kind == HostWindowKind::Simulator ? readSimulatorNames(host, child)
                                             : readChartScriptNames(host, child);
}

} // namespace sv::capture
