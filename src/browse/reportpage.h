#pragma once

#include "options/commands.h"
#include "store/reportsession.h"
#include "store/storedreport.h"

#include <array>
#include <cstddef>
#include <span>

class QWidget;

namespace sv::store {
class DatabaseFolder;
}

namespace sv::browse {

using ReportMode = store::ReportMode;
enum class ClearKind { ClearChart, ClearReport, ClearAll };
// The report pages in the tabs' built-in order.
enum class Page { Performance, Trades, Profit, Script, Comparison };

// Everything the window keeps per page, one row per page.
struct PageInfo {
    Page page;
    // The tab's caption between blanks, and the page's key in the settings file.
    const char* name;
    // The object name of the page under the tab.
    const char* objectName;
    // The commands that show or hide the tab, and that select it.
    options::Command showCommand;
    options::Command selectCommand;
    // The page shows the script instead of a table: its exports write the script, and a Simulator
    // report, which has none, disables it.
    bool showsScript;
    // The page shows the profit chart, which exports as a bitmap.
    bool showsChart;
};

// In the order of Page.
inline constexpr std::array kPages{
    PageInfo{Page::Performance, "Performance", "PagePerf", options::Command::APages_Performance,
             options::Command::AViewTabs_Performance, false, false},
    PageInfo{Page::Trades, "Trades", "PageTrades", options::Command::APages_Trades,
             options::Command::AViewTabs_Trades, false, false},
    PageInfo{Page::Profit, "Profit", "PageProfit", options::Command::APages_Profit,
             options::Command::AViewTabs_Profit, false, true},
    PageInfo{Page::Script, "Script", "PageScript", options::Command::APages_Script,
             options::Command::AViewTabs_Script, true, false},
    PageInfo{Page::Comparison, "Comparison", "PageComparison", options::Command::APages_Comparison,
             options::Command::AViewTabs_Comparison, true, false},
};
inline constexpr std::size_t kPageCount = kPages.size();

[[nodiscard]] constexpr const PageInfo& pageInfo(Page page) {
    return kPages[static_cast<std::size_t>(page)];
}

namespace detail {
constexpr bool pagesInOrder() {
    for (std::size_t i = 0; i < kPageCount; ++i)
        if (kPages[i].page != Page(i))
            return false;
    return true;
}
} // namespace detail
static_assert(detail::pagesInOrder(), "one row per page, in the order of Page");
// The parts of a report, in the order a load fills them.
enum class ReportPart { Performance, Trades, Script, Note, Profit };

// A report being loaded: the stored row and which parts the load options want shown.
struct LoadedReport : store::StoredReport {
    bool fillChart = true;
    bool fillEquityTable = true;
};

// One page of the report pages. The report browser clears every registered page, hands each part
// of a loaded report to the pages that show it, and asks them to store their edits.
class ReportPage {
public:
    virtual ~ReportPage() = default;

    [[nodiscard]] virtual Page page() const = 0;
    [[nodiscard]] virtual QWidget* pageWidget() = 0;
    // The parts of a report this page shows.
    [[nodiscard]] virtual std::span<const ReportPart> parts() const = 0;

    virtual void loadPart(ReportPart part, const LoadedReport& report) = 0;
    virtual void clearPage(ClearKind kind) = 0;

    // The loaded report's kind, set before its parts arrive (and NoReport when a tree is rebuilt).
    virtual void setReportMode(ReportMode mode) { (void)mode; }
    // Every part has been loaded.
    virtual void reportLoaded(const LoadedReport& report) { (void)report; }
    // Writes pending edits of the shown report into its row (nothing when reportId is -1).
    virtual void saveEdits(const store::DatabaseFolder& database, const QString& tableName, qint64 reportId) {
        (void)database, (void)tableName, (void)reportId;
    }
};

} // namespace sv::browse
