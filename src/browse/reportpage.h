#pragma once

#include "store/storedreport.h"

#include <span>

class QWidget;

namespace sv::store {
class DatabaseFolder;
}

namespace sv::browse {

enum class ReportMode { ChartScript, Simulator, NoReport };
enum class ClearKind { ClearChart, ClearReport, ClearAll };
// The report pages in the tabs' built-in order.
enum class Page { Performance, Trades, Profit, Script, Comparison };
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
