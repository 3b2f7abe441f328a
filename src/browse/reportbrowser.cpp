#include "browse/reportbrowser.h"

#include "common/commandguard.h"
#include "common/statusbar.h"
#include "common/tracelog.h"
#include "common/waitcursor.h"
#include "store/blobs.h"
#include "store/database.h"
#include "store/databasecontroller.h"
#include "store/reporttable.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScopedValueRollback>

namespace sv::browse {

using store::kMetricCount;
using store::kMetrics;

namespace {

QString fieldOf(const store::Metric& metric) { return store::metricText(metric.field); }

QStringList treeFields()
{
    QStringList fields{QStringLiteral("Id"), QStringLiteral("Un1"), QStringLiteral("Script"),
                       QStringLiteral("SymbolName"), QStringLiteral("Test")};
    for (const store::Metric& metric : kMetrics)
        fields << fieldOf(metric);
    return fields;
}

bool isChecked(const QAction* action) { return !action || action->isChecked(); }

} // namespace

TReportBrowser::TReportBrowser(store::Database& database, store::TDatabaseController& databases, TStatusBar& status,
                               LoadOptionActions loadOptions, QObject* parent)
    : QObject(parent), m_database(database), m_databases(databases), m_status(status), m_loadOptions(loadOptions),
      m_treeModel(this), m_perfModel(this)
{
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

    m_treePerf = new ReportTableView;
    m_treePerf->setObjectName(QStringLiteral("TreePerf"));
    m_treePerf->setModel(&m_perfModel);
    // The performance rows keep the host's order.
    m_treePerf->setSortable(false);
    m_treePerf->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treePerf->header()->resizeSection(0, 180);
}

bool TReportBrowser::tabVisible(Page page) const { return !hooks.isTabVisible || hooks.isTabVisible(page); }

void TReportBrowser::progress(const QString& text)
{
    m_status.setPanelText(TStatusBar::Message, text);
    m_status.repaint();
}

void TReportBrowser::setCaptionLists(const QStringList& bold, const QStringList& colored)
{
    m_perfModel.setCaptionLists(bold, colored);
}

// ---- reports tree -----------------------------------------------------------------------------

void TReportBrowser::LoadReportTree(const QString& tableName)
{
    writeLog(QStringLiteral("Load table ") + tableName);
    const WaitCursor wait;
    QElapsedTimer timer;
    timer.start();
    m_databases.ensureCurrentSchema(tableName);

    store::ReportTable table(m_database, tableName);
    const qint64 count = table.recordCount();
    TReportTreeModel::Builder builder;
    std::array<double, kMetricCount> metrics{};
    int shownPercent = -1;
    // Whatever was read before an error is still shown.
    auto publish = [&] {
        m_treeModel.reset(std::move(builder));
        for (int r = 0; r < m_treeModel.rowCount(); ++r)
            m_treeScript->expand(m_treeModel.index(r, 0));
    };
    try {
        table.scan(treeFields(), store::ReportTable::Order::Tree, [&](const store::Statement& s) {
            for (int m = 0; m < kMetricCount; ++m)
                metrics[size_t(m)] = s.columnDouble(5 + m);
            builder.add(s.columnInt(1) == 1, s.columnUtf8(2), s.columnUtf8(3), qint32(s.columnInt(4)), s.columnInt(0),
                        metrics);
            // Progress repaints only when the shown percentage changes.
            const int percent = int(builder.reportCount() * 100 / count);
            if (percent != shownPercent) {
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
    CurrentReportId = -1;
    reportMode = ReportMode::NoReport;
    if (hooks.updateScriptTabs)
        hooks.updateScriptTabs();
    writeLog(QStringLiteral("Duration load table %1 ms").arg(timer.elapsed()));
}

QModelIndex TReportBrowser::AddReportNode(const ReportRow& row) { return m_treeModel.addReport(row); }

bool TReportBrowser::selectReport(qint64 id)
{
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

void TReportBrowser::expandAll() { m_treeScript->expandAll(); }

void TReportBrowser::collapseAll() { m_treeScript->collapseAll(); }

void TReportBrowser::selectNode(const QModelIndex& index)
{
    if (m_ignoreSelection)
        return;
    const ReportNode* node = m_treeModel.node(index);
    const qint64 id = node ? node->id : 0;
    if (LoadingReport) {
        // The pages still show the report being loaded; this choice is loaded when it ends.
        if (id != 0)
            m_pendingSelection = std::make_pair(id, node->nameView().toString());
        return;
    }
    if (hooks.saveReportEdits)
        hooks.saveReportEdits();
    if (id == 0 || id == CurrentReportId)
        return;
    CurrentReportId = id;
    CurrentReportName = node->nameView().toString();
    LoadReport(id);
}

void TReportBrowser::deleteFocusedNode()
{
    const QModelIndex focused = m_treeScript->currentIndex();
    if (m_databases.currentTableName().isEmpty() || !focused.isValid())
        return;
    const WaitCursor wait;
    writeLog(QStringLiteral("Delete report"));
    store::ReportTable table(m_database, m_databases.currentTableName());
    table.remove(m_treeModel.reportIds(focused));
    // Pending edits belong to a report that is gone: nothing may be written on the next selection.
    CurrentReportId = -1;
    {
        // Removing the node moves the view's current row; that is no choice of the user's.
        const QScopedValueRollback<bool> quiet(m_ignoreSelection, true);
        m_treeModel.removeNode(focused.siblingAtColumn(0));
        m_treeScript->selectionModel()->clearCurrentIndex();
    }
    m_status.setPanelText(TStatusBar::Message, QStringLiteral("Report is deleted"));
}

// ---- report loading ---------------------------------------------------------------------------

void TReportBrowser::ClearData(ClearKind kind)
{
    writeLog(QStringLiteral("Clear data"));
    if (kind == ClearKind::ClearAll) {
        if (hooks.restoreScriptTabs)
            hooks.restoreScriptTabs();
        m_treeModel.clear();
    }
    if (kind != ClearKind::ClearChart)
        m_perfModel.clear();
    if (hooks.clearPages)
        hooks.clearPages(kind);
}

void TReportBrowser::LoadReport(qint64 id)
{
    if (LoadingReport || id == -1)
        return;
    writeLog(QStringLiteral("Load report"));
    LoadingReport = true;
    QElapsedTimer timer;
    timer.start();
    {
        const WaitCursor wait;
        ClearData(ClearKind::ClearReport);
        progress(QStringLiteral("Loading Report 0%"));
        QCoreApplication::processEvents();

        store::ReportTable table(m_database, m_databases.currentTableName());
        const auto fields = table.read(id, {QStringLiteral("Script"), QStringLiteral("SymbolName"), QStringLiteral("Test"),
                                            QStringLiteral("Created"), QStringLiteral("PosSizing"),
                                            QStringLiteral("BarsToLoad"), QStringLiteral("Un1"), QStringLiteral("PerfBlob"),
                                            QStringLiteral("TradesBlob"), QStringLiteral("ScriptBlob"),
                                            QStringLiteral("NoteBlob"), QStringLiteral("EquityBlob")});
        if (!fields) {
            // The report is gone: empty pages and nobody's edits to store.
            CurrentReportId = -1;
            reportMode = ReportMode::NoReport;
            if (hooks.setCaption)
                hooks.setCaption(QStringLiteral("Stratovault "));
            progress(QStringLiteral("Report is not found"));
            LoadingReport = false;
            return;
        }
        auto value = [&](int i) { return fields->at(i).second; };
        progress(QStringLiteral("Loading Report 10%"));

        if (hooks.setCaption)
            hooks.setCaption(QStringLiteral("Stratovault  [%1   %2   %3]")
                                 .arg(value(0).toString(), value(1).toString(), value(2).toString()));
        m_status.setPanelText(TStatusBar::BarsToLoad, value(5).toString());
        m_status.setPanelText(TStatusBar::PositionSizing, value(4).toString());
        const QDateTime created = QDateTime::fromString(value(3).toString(), Qt::ISODateWithMs);
        m_status.setPanelText(TStatusBar::Created, created.isValid()
                                                       ? QLocale::system().toString(created, QLocale::ShortFormat)
                                                       : value(3).toString());

        LoadedReport report;
        report.id = id;
        report.simulator = store::isSimulatorKind(value(6));
        report.posSizing = value(4).toString();
        report.perfBlob = value(7);
        report.tradesBlob = value(8);
        report.scriptBlob = value(9);
        report.noteBlob = value(10);
        report.equityBlob = value(11);

        reportMode = report.simulator ? ReportMode::Simulator : ReportMode::ChartScript;
        m_status.setPanelText(TStatusBar::Mode, report.simulator ? QStringLiteral("Simulator") : QStringLiteral("ChartScript"));
        if (hooks.setChartLegendMode)
            hooks.setChartLegendMode(report.simulator);
        if (hooks.updateScriptTabs)
            hooks.updateScriptTabs();

        if (!report.perfBlob.isNull() && isChecked(m_loadOptions.perf) && tabVisible(Page::Performance)) {
            writeLog(QStringLiteral("Read performance"));
            m_perfModel.setRows(report.perfBlob.toByteArray());
        }
        progress(QStringLiteral("Loading Report 20%"));
        if (!report.tradesBlob.isNull() && isChecked(m_loadOptions.trades) && tabVisible(Page::Trades) && hooks.loadTrades) {
            writeLog(QStringLiteral("Read trades"));
            hooks.loadTrades(report);
        }
        progress(QStringLiteral("Loading Report 40%"));
        if (!report.scriptBlob.isNull() && isChecked(m_loadOptions.script) && tabVisible(Page::Script) && hooks.loadScript) {
            writeLog(QStringLiteral("Read script"));
            hooks.loadScript(report);
        }
        progress(QStringLiteral("Loading Report 60%"));
        if (!report.noteBlob.isNull() && hooks.loadNote) {
            writeLog(QStringLiteral("Read note"));
            hooks.loadNote(report);
        }
        progress(QStringLiteral("Loading Report 80%"));
        const bool chart = isChecked(m_loadOptions.equity);
        const bool equityTable = isChecked(m_loadOptions.equityTable);
        if (!report.equityBlob.isNull() && (chart || equityTable) && tabVisible(Page::Profit) && hooks.loadProfit) {
            writeLog(QStringLiteral("Read profit"));
            hooks.loadProfit(report, chart, equityTable);
        }
        if (!chart || report.equityBlob.isNull())
            ClearData(ClearKind::ClearChart);
        if (hooks.afterReportLoaded)
            hooks.afterReportLoaded();
        progress(QStringLiteral("Loading Report 100%"));
    }
    LoadingReport = false;
    m_status.setPanelText(TStatusBar::LoadTime, QStringLiteral("%1 ms").arg(timer.elapsed()));

    // A report chosen while this one was loading is loaded now.
    if (m_pendingSelection) {
        const auto [pendingId, pendingName] = *m_pendingSelection;
        m_pendingSelection.reset();
        if (pendingId != CurrentReportId) {
            if (hooks.saveReportEdits)
                hooks.saveReportEdits();
            CurrentReportId = pendingId;
            CurrentReportName = pendingName;
            LoadReport(pendingId);
        }
    }
}

} // namespace sv::browse
