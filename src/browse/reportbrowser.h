#pragma once

#include "browse/performancepage.h"
#include "browse/reportfilterline.h"
#include "browse/reportpage.h"
#include "browse/reporttreemodel.h"
#include "browse/tables/reporttableview.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QAction;

namespace sv {
class StatusBar;
}
namespace sv::store {
class DatabaseFolder;
class ReportSession;
} // namespace sv::store

namespace sv::browse {

// The checks that decide which parts of a report are read.
struct LoadOptionActions {
    QAction* perf = nullptr;
    QAction* trades = nullptr;
    QAction* equity = nullptr;
    QAction* equityTable = nullptr;
    QAction* script = nullptr;
};

// What the browser asks of the window that shows the pages.
class PageTabs {
public:
    virtual ~PageTabs() = default;
    [[nodiscard]] virtual bool isTabVisible(Page page) const = 0;
    // The Script and Comparison tabs for the current report mode.
    virtual void UpdateScriptTabs() = 0;
    // Every page tab visible (where its page command is checked) and enabled again.
    virtual void restoreScriptTabs() = 0;
};

// The reports tree and the loading of one report into the pages: the tree, deletion, and the load
// sequence that hands each part of a report to the registered pages. The session holds which
// report is shown; the browser follows its database and shows the reports it is told of.
class ReportBrowser : public QObject {
    Q_OBJECT

public:
    ReportBrowser(store::DatabaseFolder& database, store::ReportSession& session, StatusBar& status,
                  PageTabs& tabs, LoadOptionActions loadOptions, QObject* parent = nullptr);

    [[nodiscard]] store::ReportSession& session() const { return m_session; }

    [[nodiscard]] ReportTableView* treeScript() const { return m_treeScript; }
    // The filter line, placed above the tree by the window.
    [[nodiscard]] ReportFilterLine* filterLine() const { return m_filterLine; }
    [[nodiscard]] ReportTableView* treePerf() const { return m_performance.treePerf(); }
    [[nodiscard]] ReportTreeModel& treeModel() { return m_treeModel; }
    [[nodiscard]] PerformanceModel& perfModel() { return m_performance.perfModel(); }
    [[nodiscard]] PerformancePage& performancePage() { return m_performance; }

    // Pages register in tab order; the Performance page is registered from the start.
    void addPage(ReportPage& page);
    [[nodiscard]] const std::vector<ReportPage*>& pages() const { return m_pages; }

    void LoadReportTree(const QString& tableName);
    QModelIndex AddReportNode(const ReportRow& row);
    // Whether a report the session is told of is also selected, and so shown.
    void setSelectAddedReports(bool select) { m_selectAdded = select; }
    // Makes the report the tree's only selection with its symbol and script nodes expanded; the
    // selection loads it as a click would. False when the tree has no such report.
    bool selectReport(qint64 id);
    void LoadReport(qint64 id);
    void ClearData(ClearKind kind);
    // Deletes the focused report, or every report below the focused group once the user agreed.
    void deleteFocusedNode();
    void expandAll();
    void collapseAll();

    // Reacts to the tree's current node as a user's selection does.
    void selectNode(const QModelIndex& index);

    // Hides the tree rows the filter does not match (an empty filter shows all) and counts the
    // matching reports in the status bar.
    void applyFilter(const ReportFilter& filter);

    void setCaptionLists(const QStringList& bold, const QStringList& colored);

    // Pending script and note edits of the shown report go into its row.
    void SaveReportEdits();
    // No report is shown any more: empty pages, plain caption, empty report panels.
    void forgetReport();

Q_SIGNALS:
    void captionChanged(const QString& caption);

private:
    // The session's database came or went.
    void databaseOpened(const QString& tableName);
    void databaseClosed();
    // A report was stored into the open database: its node is added, and selected when wanted.
    void reportAdded(const ReportRow& row);
    // The tooltip of a report with a note: the first visible line of its stored note.
    [[nodiscard]] QString noteHeadline(qint64 id);
    // "Delete 37 reports of MA Crossover?"
    [[nodiscard]] QString groupDeleteQuestion(const QModelIndex& group, qsizetype reports) const;
    void progress(const QString& text);
    [[nodiscard]] bool wanted(ReportPart part, const LoadedReport& report) const;
    void loadPart(ReportPart part, const LoadedReport& report);
    void showMatches(const QModelIndex& parent, const FilterMatch& match);

    store::DatabaseFolder& m_database;
    store::ReportSession& m_session;
    StatusBar& m_status;
    PageTabs& m_tabs;
    LoadOptionActions m_loadOptions;
    ReportTreeModel m_treeModel;
    QPointer<ReportTableView> m_treeScript;
    QPointer<ReportFilterLine> m_filterLine;
    ReportFilter m_filter;
    PerformancePage m_performance;
    std::vector<ReportPage*> m_pages;
    // A selection that arrived while a report was loading; loaded when that load ends.
    std::optional<std::pair<qint64, QString>> m_pendingSelection;
    bool m_ignoreSelection = false;
    bool m_selectAdded = true;
};

} // namespace sv::browse
