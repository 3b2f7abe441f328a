#pragma once

#include "browse/perfmodel.h"
#include "browse/reporttreemodel.h"
#include "browse/views/reporttableview.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;

namespace sv {
class TStatusBar;
}
namespace sv::store {
class Database;
class TDatabaseController;
} // namespace sv::store

namespace sv::browse {

enum class ReportMode { ChartScript, Simulator, NoReport };
enum class ClearKind { ClearChart, ClearReport, ClearAll };
enum class Page { Performance, Trades, Profit, Script, Comparison };

// The checks that decide which parts of a report are read.
struct LoadOptionActions {
    QAction* perf = nullptr;
    QAction* trades = nullptr;
    QAction* equity = nullptr;
    QAction* equityTable = nullptr;
    QAction* script = nullptr;
};

// The parts of the loaded report that the other pages show.
struct LoadedReport {
    qint64 id = -1;
    bool simulator = false;
    QString posSizing;
    QVariant perfBlob;
    QVariant tradesBlob;
    QVariant equityBlob;
    QVariant scriptBlob;
    QVariant noteBlob;
};

// What the browser needs from the window and from the pages that other classes own.
struct BrowserHooks {
    std::function<bool(Page)> isTabVisible;
    std::function<void()> updateScriptTabs;
    std::function<void()> restoreScriptTabs; // ClearAll: Script and Comparison tabs back and enabled
    std::function<void(const QString&)> setCaption;
    std::function<void()> saveReportEdits;
    std::function<void(ClearKind)> clearPages; // trades, profit, script and note pages
    // Fill a page from the loaded report; each returns after the page is filled.
    std::function<void(const LoadedReport&)> loadTrades;
    std::function<void(const LoadedReport&)> loadScript;
    std::function<void(const LoadedReport&)> loadNote;
    std::function<void(const LoadedReport&, bool chart, bool table)> loadProfit;
    std::function<void(bool simulator)> setChartLegendMode;
    std::function<void()> afterReportLoaded; // comparison follow-up
};

// The reports tree and the loading of one report into the pages: current-report state, the tree,
// the Performance page, deletion, and the load sequence that drives the other pages.
class TReportBrowser : public QObject {
    Q_OBJECT

public:
    TReportBrowser(store::Database& database, store::TDatabaseController& databases, TStatusBar& status,
                   LoadOptionActions loadOptions, QObject* parent = nullptr);

    BrowserHooks hooks;

    [[nodiscard]] ReportTableView* treeScript() const { return m_treeScript; }
    [[nodiscard]] ReportTableView* treePerf() const { return m_treePerf; }
    [[nodiscard]] TReportTreeModel& treeModel() { return m_treeModel; }
    [[nodiscard]] TPerfModel& perfModel() { return m_perfModel; }

    // Current-report state.
    qint64 CurrentReportId = -1;
    QString CurrentReportName;
    ReportMode reportMode = ReportMode::NoReport;
    bool LoadingReport = false;

    void LoadReportTree(const QString& tableName);
    QModelIndex AddReportNode(const ReportRow& row);
    // Makes the report the tree's only selection with its symbol and script nodes expanded; the
    // selection loads it as a click would. False when the tree has no such report.
    bool selectReport(qint64 id);
    void LoadReport(qint64 id);
    void ClearData(ClearKind kind);
    void deleteFocusedNode();
    void expandAll();
    void collapseAll();

    // Reacts to the tree's current node as a user's selection does.
    void selectNode(const QModelIndex& index);

    void setCaptionLists(const QStringList& bold, const QStringList& colored);

private:
    void progress(const QString& text);
    [[nodiscard]] bool tabVisible(Page page) const;

    store::Database& m_database;
    store::TDatabaseController& m_databases;
    TStatusBar& m_status;
    LoadOptionActions m_loadOptions;
    TReportTreeModel m_treeModel;
    TPerfModel m_perfModel;
    QPointer<ReportTableView> m_treeScript;
    QPointer<ReportTableView> m_treePerf;
    // A selection that arrived while a report was loading; loaded when that load ends.
    std::optional<std::pair<qint64, QString>> m_pendingSelection;
    bool m_ignoreSelection = false;
};

} // namespace sv::browse
