#include "browse/reportbrowser.h"

#include "common/commandguard.h"
#include "common/messagebox.h"
#include "common/statusbar.h"
#include "common/tracelog.h"
#include "common/waitcursor.h"
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/reportsession.h"
#include "store/reporttable.h"
#include "store/storedreport.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace sv::browse {

using store::kMetricCount;
using store::kMetrics;

namespace {

bool isChecked(const QAction* action) {
    return !action || action->isChecked();
}

// The load sequence: each part, the page whose tab must be visible for it (none for the note),
// and the progress shown once the part is done.
struct LoadStep {
    ReportPart part;
    std::optional<Page> tab;
    const char* log;
    const char* progressAfter;
};

constexpr LoadStep kLoadSteps[] = {
    {ReportPart::Performance, Page::Performance, "Read performance", "Loading Report 20%"},
    {ReportPart::Trades, Page::Trades, "Read trades", "Loading Report 40%"},
    {ReportPart::Script, Page::Script, "Read script", "Loading Report 60%"},
    {ReportPart::Note, std::nullopt, "Read note", "Loading Report 80%"},
    {ReportPart::Profit, Page::Profit, "Read profit", nullptr},
};

const QVariant& blobOf(ReportPart part, const LoadedReport& report) {
    switch (part) {
    case ReportPart::Performance:
        return report.perfBlob;
    case ReportPart::Trades:
        return report.tradesBlob;
    case ReportPart::Script:
        return report.scriptBlob;
    case ReportPart::Note:
        return report.noteBlob;
    case ReportPart::Profit:
        break;
    }
    return report.equityBlob;
}

} // namespace

ReportBrowser::ReportBrowser(store::DatabaseFolder& database, store::ReportSession& session,
                             StatusBar& status, PageTabs& tabs, LoadOptionActions loadOptions,
                             QObject* parent)
    : QObject(parent), m_database(database), m_session(session), m_status(status), m_tabs(tabs),
      m_loadOptions(loadOptions), m_treeModel(this) {
    m_treeScript = new ReportTableView;
    m_treeScript->setObjectName(QStringLiteral("TreeScript"));
    m_treeScript->setModel(&m_treeModel);
    m_treeScript->setRootIsDecorated(true);
    m_treeScript->setItemsExpandable(true);
    // Names sit three levels deep; a narrow first column would show none of them.
    m_treeScript->setIndentation(14);
    m_treeScript->header()->resizeSection(0, 150);
    connect(m_treeScript->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { runCommand([&] { selectNode(current); }); });
    m_treeModel.setNoteHeadline([this](qint64 id) { return noteHeadline(id); });
    m_filterLine = new ReportFilterLine;
    connect(m_filterLine, &ReportFilterLine::filterChanged, this, &ReportBrowser::applyFilter);
    addPage(m_performance);

    // Edits go into the database they were typed for, while it is still the open one. An error
    // goes back through the session to the command that changes the database.
    connect(&session, &store::ReportSession::aboutToLeaveDatabase, this, [this] {
        try {
            SaveReportEdits();
        } catch (...) {
            m_session.refuseChange(std::current_exception());
        }
    });
    connect(&session, &store::ReportSession::databaseClosed, this, &ReportBrowser::databaseClosed);
    connect(&session, &store::ReportSession::databaseOpened, this, &ReportBrowser::databaseOpened);
    connect(&session, &store::ReportSession::reportAdded, this,
            [this](const store::ReportSummary& row) { runCommand([&] { reportAdded(row); }); });
}

void ReportBrowser::databaseOpened(const QString& tableName) {
    try {
        LoadReportTree(tableName);
    } catch (...) {
        m_session.refuseChange(std::current_exception());
    }
}

void ReportBrowser::databaseClosed() {
    ClearData(ClearKind::ClearAll);
    forgetReport();
}

void ReportBrowser::reportAdded(const ReportRow& row) {
    {
        // One repaint for the node and the groups it may bring.
        m_treeScript->setUpdatesEnabled(false);
        const auto repaint = qScopeGuard([this] { m_treeScript->setUpdatesEnabled(true); });
        AddReportNode(row);
    }
    if (m_selectAdded)
        selectReport(row.id);
}

void ReportBrowser::addPage(ReportPage& page) {
    m_pages.push_back(&page);
}

void ReportBrowser::progress(const QString& text) {
    m_status.setPanelText(StatusBar::Message, text);
    m_status.repaint();
}

void ReportBrowser::setCaptionLists(const QStringList& bold, const QStringList& colored) {
    m_performance.perfModel().setCaptionLists(bold, colored);
}

void ReportBrowser::forgetReport() {
    m_session.forgetReport();
    m_pendingSelection.reset();
    ClearData(ClearKind::ClearReport);
    ClearData(ClearKind::ClearChart);
    Q_EMIT captionChanged(QStringLiteral("Stratovault "));
    for (StatusBar::Panel panel : {StatusBar::BarsToLoad, StatusBar::PositionSizing, StatusBar::Created,
                                   StatusBar::Mode, StatusBar::LoadTime})
        m_status.setPanelText(panel, QString());
    m_tabs.UpdateScriptTabs();
}

void ReportBrowser::SaveReportEdits() {
    for (ReportPage* page : m_pages)
        page->saveEdits(m_database, m_session.CurrentTableName(), m_session.CurrentReportId());
}

QString ReportBrowser::noteHeadline(qint64 id) {
    const QString table = m_session.CurrentTableName();
    if (table.isEmpty())
        return {};
    // A tooltip must never throw into the view; a broken row simply shows none.
    try {
        return store::firstVisibleLine(
            store::ReportTable(m_database, table).readField(id, QStringLiteral("NoteBlob")).toByteArray());
    } catch (const std::exception&) {
        return {};
    }
}

// ---- reports tree -----------------------------------------------------------------------------

void ReportBrowser::LoadReportTree(const QString& tableName) {
    writeLog(QStringLiteral("Load table ") + tableName);
    const WaitCursor wait;
    QElapsedTimer timer;
    timer.start();

    store::ReportTable table(m_database, tableName);
    // A database of an older program gets the index of noted reports once; a read-only one is read
    // without it (see ReportTable::notedIds).
    if (!table.hasNoteIndex()) {
        progress(QStringLiteral("Indexing the notes"));
        table.ensureNoteIndex();
    }
    const qint64 count = table.recordCount();
    // The tree shown so far goes before the new one is built: never both in memory at once.
    m_treeModel.clear();
    ReportTreeModel::Builder builder;
    builder.reserve(count);
    int shownPercent = -1;
    // Repainting the status bar costs about a millisecond: at most one every 50 ms.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    // Whatever was read before an error is still shown.
    auto publish = [&] {
        m_treeModel.reset(std::move(builder));
        for (int r = 0; r < m_treeModel.rowCount(); ++r)
            m_treeScript->expand(m_treeModel.index(r, 0));
        // A reset forgets the hidden rows.
        if (!m_filter.isEmpty())
            applyFilter(m_filter);
    };
    try {
        builder.addTable(table, [&] {
            // Progress repaints only when the shown percentage changes, and not more often than that.
            const int percent = int(builder.reportCount() * 100 / count);
            if (percent != shownPercent && sinceRepaint.elapsed() >= 50) {
                sinceRepaint.restart();
                shownPercent = percent;
                progress(QStringLiteral("Reading Database %1%").arg(percent));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
    } catch (...) {
        publish();
        throw;
    }
    publish();

    progress(QStringLiteral("Reading Database 100%"));
    m_session.forgetReport();
    m_tabs.UpdateScriptTabs();
    writeLog(QStringLiteral("Duration load table %1 ms").arg(timer.elapsed()));
}

QModelIndex ReportBrowser::AddReportNode(const ReportRow& row) {
    const QModelIndex added = m_treeModel.addReport(row);
    if (!m_filter.isEmpty())
        applyFilter(m_filter);
    return added;
}

void ReportBrowser::applyFilter(const ReportFilter& filter) {
    m_filter = filter;
    const FilterMatch match = m_treeModel.match(filter);
    showMatches(QModelIndex(), match);
    const qint64 total = m_treeModel.reportCount();
    m_status.setPanelText(StatusBar::Message,
                          filter.isEmpty()
                              ? QStringLiteral("%1 reports").arg(total)
                              : QStringLiteral("%1 of %2 reports shown").arg(match.reports).arg(total));
}

void ReportBrowser::showMatches(const QModelIndex& parent, const FilterMatch& match) {
    const bool all = m_filter.isEmpty();
    const int rows = m_treeModel.rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = m_treeModel.index(r, 0, parent);
        const bool shown = all || match.shown[size_t(ReportTreeModel::nodeIndex(index))];
        if (m_treeScript->isRowHidden(r, parent) == shown)
            m_treeScript->setRowHidden(r, parent, !shown);
        // Rows below a hidden group are set when the group shows again.
        if (shown && m_treeModel.node(index)->level < 3)
            showMatches(index, match);
    }
}

bool ReportBrowser::selectReport(qint64 id) {
    const QModelIndex index = m_treeModel.indexOfId(id);
    if (!index.isValid())
        return false;
    m_treeScript->selectionModel()->clearSelection();
    m_treeScript->expand(index.parent());
    m_treeScript->expand(index.parent().parent());
    m_treeScript->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    m_treeScript->scrollTo(index);
    return true;
}

void ReportBrowser::expandAll() {
    m_treeScript->expandAll();
}

void ReportBrowser::collapseAll() {
    m_treeScript->collapseAll();
}

void ReportBrowser::selectNode(const QModelIndex& index) {
    if (m_ignoreSelection)
        return;
    const ReportNode* node = m_treeModel.node(index);
    const qint64 id = node ? node->id : 0;
    if (m_session.LoadingReport()) {
        // The pages still show the report being loaded; this choice is loaded when it ends.
        if (id != 0)
            m_pendingSelection = std::make_pair(id, node->nameView().toString());
        return;
    }
    SaveReportEdits();
    if (id == 0 || id == m_session.CurrentReportId())
        return;
    // The kind stays the one shown until the report has been read.
    m_session.showReport(id, node->nameView().toString(), m_session.reportMode());
    LoadReport(id);
}

QString ReportBrowser::groupDeleteQuestion(const QModelIndex& group, qsizetype reports) const {
    const QModelIndex at = group.siblingAtColumn(0);
    QString name = at.data().toString();
    // A symbol's name alone may stand under several scripts.
    if (m_treeModel.node(at)->level == 2)
        name = QStringLiteral("%1 in %2").arg(name, at.parent().data().toString());
    return QStringLiteral("Delete %1 reports of %2?").arg(reports).arg(name);
}

void ReportBrowser::deleteFocusedNode() {
    const QModelIndex focused = m_treeScript->currentIndex();
    if (!m_session.hasDatabase() || !focused.isValid())
        return;
    // One key press never takes a whole group unasked.
    const QList<qint64> ids = m_treeModel.reportIds(focused);
    if (ids.size() > 1 &&
        !showMessage(m_treeScript, MessageKind::Confirmation, groupDeleteQuestion(focused, ids.size())))
        return;
    const WaitCursor wait;
    writeLog(QStringLiteral("Delete report"));
    // Edits of the shown report are stored before anything goes; afterwards nothing is selected and
    // no report is shown.
    SaveReportEdits();
    store::ReportTable table(m_database, m_session.CurrentTableName());
    table.remove(ids);
    forgetReport();
    m_session.tellReportsDeleted(ids);
    {
        // Removing the node moves the view's current row; that is no choice of the user's. Nothing
        // stays selected, so the tree never seems to show a report the pages do not.
        const QScopedValueRollback<bool> quiet(m_ignoreSelection, true);
        m_treeModel.removeNode(focused.siblingAtColumn(0));
        m_treeScript->selectionModel()->clear();
    }
    m_status.setPanelText(StatusBar::Message, QStringLiteral("Report is deleted"));
}

// ---- report loading ---------------------------------------------------------------------------

void ReportBrowser::ClearData(ClearKind kind) {
    writeLog(QStringLiteral("Clear data"));
    if (kind == ClearKind::ClearAll) {
        m_tabs.restoreScriptTabs();
        m_treeModel.clear();
    }
    for (ReportPage* page : m_pages)
        page->clearPage(kind);
}

bool ReportBrowser::wanted(ReportPart part, const LoadedReport& report) const {
    const LoadStep& step = kLoadSteps[int(part)];
    if (blobOf(part, report).isNull() || (step.tab && !m_tabs.isTabVisible(*step.tab)))
        return false;
    switch (part) {
    case ReportPart::Performance:
        return isChecked(m_loadOptions.perf);
    case ReportPart::Trades:
        return isChecked(m_loadOptions.trades);
    case ReportPart::Script:
        return isChecked(m_loadOptions.script);
    case ReportPart::Note:
        return true;
    case ReportPart::Profit:
        break;
    }
    return report.fillChart || report.fillEquityTable;
}

void ReportBrowser::loadPart(ReportPart part, const LoadedReport& report) {
    for (ReportPage* page : m_pages) {
        const auto parts = page->parts();
        if (std::find(parts.begin(), parts.end(), part) != parts.end())
            page->loadPart(part, report);
    }
}

void ReportBrowser::LoadReport(qint64 id) {
    if (m_session.LoadingReport() || id == -1)
        return;
    writeLog(QStringLiteral("Load report"));
    QElapsedTimer timer;
    timer.start();
    {
        const store::ReportSession::BusyScope loading = m_session.beginLoading();
        const WaitCursor wait;
        ClearData(ClearKind::ClearReport);
        progress(QStringLiteral("Loading Report 0%"));
        QCoreApplication::processEvents();

        store::ReportTable table(m_database, m_session.CurrentTableName());
        std::optional<store::StoredReport> stored = store::readStoredReport(table, id);
        if (!stored) {
            // The report is gone: empty pages and nobody's edits to store.
            m_session.forgetReport();
            Q_EMIT captionChanged(QStringLiteral("Stratovault "));
            progress(QStringLiteral("Report is not found"));
            return;
        }
        LoadedReport report{std::move(*stored)};
        report.fillChart = isChecked(m_loadOptions.equity);
        report.fillEquityTable = isChecked(m_loadOptions.equityTable);
        progress(QStringLiteral("Loading Report 10%"));

        Q_EMIT captionChanged(
            QStringLiteral("Stratovault  [%1   %2   %3]").arg(report.script, report.symbolName, report.test));
        m_status.setPanelText(StatusBar::BarsToLoad, report.barsToLoad);
        m_status.setPanelText(StatusBar::PositionSizing, report.posSizing);
        const QDateTime created = QDateTime::fromString(report.created, Qt::ISODateWithMs);
        m_status.setPanelText(StatusBar::Created,
                              created.isValid() ? QLocale::system().toString(created, QLocale::ShortFormat)
                                                : report.created);

        const ReportMode mode = report.simulator ? ReportMode::Simulator : ReportMode::ChartScript;
        m_session.setReportMode(mode);
        m_status.setPanelText(StatusBar::Mode,
                              report.simulator ? QStringLiteral("Simulator") : QStringLiteral("ChartScript"));
        for (ReportPage* page : m_pages)
            page->setReportMode(mode);
        m_tabs.UpdateScriptTabs();

        for (const LoadStep& step : kLoadSteps) {
            if (wanted(step.part, report)) {
                writeLog(QLatin1String(step.log));
                loadPart(step.part, report);
            }
            if (step.progressAfter)
                progress(QLatin1String(step.progressAfter));
        }
        if (!report.fillChart || report.equityBlob.isNull())
            ClearData(ClearKind::ClearChart);
        for (ReportPage* page : m_pages)
            page->reportLoaded(report);
        progress(QStringLiteral("Loading Report 100%"));
    }
    m_status.setPanelText(StatusBar::LoadTime, QStringLiteral("%1 ms").arg(timer.elapsed()));

    // A report chosen while this one was loading is loaded now.
    if (m_pendingSelection) {
        const auto [pendingId, pendingName] = *m_pendingSelection;
        m_pendingSelection.reset();
        if (pendingId != m_session.CurrentReportId()) {
            SaveReportEdits();
            m_session.showReport(pendingId, pendingName, m_session.reportMode());
            LoadReport(pendingId);
        }
    }
}

} // namespace sv::browse
