/*
 * Shows every report of the current table in one sortable, filterable list docked beside the
 * browser, and opens equity overlays and a parameter map from it. RankingView passes activation on
 * as the report's Id and sorts by the current column on Alt+S. RankingDock owns the RankingModel
 * and keeps it in step with the browser's tree model: a tree reset marks the list stale and
 * rebuilds it from the table once the dock is visible, while inserted and removed tree rows are
 * added or dropped one at a time. The parameter columns follow the script that all shown rows
 * share, read through the m_parameters cache, which the row handlers invalidate. layoutState
 * gathers widths, sort, window bounds and the map choice, and restoreLayout applies them and keeps
 * them in m_restored for windows opened later.
 */
#include "browse/rankingview.h"

#include "browse/overlay/overlaywindow.h"
#include "browse/params/parametermapwindow.h"
#include "browse/params/parameterreadfeedback.h"
#include "browse/reportbrowser.h"
#include "common/commandguard.h"
#include "common/waitcursor.h"
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/reportsession.h"
#include "store/reporttable.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace sv::browse {

RankingView::RankingView(QWidget* parent) : ReportTableView(parent) {
    setObjectName(QStringLiteral("TreeRanking"));
    setAccessibleName(QStringLiteral("Ranking of reports"));
    setAccessibleDescription(
        QStringLiteral("Every report of the database; Enter opens one, Alt+S sorts by the current column"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Activation passes on the Id from kIdRole rather than the row number, because rows move with
    // every sort and filter.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT reportOpened(index.data(RankingModel::kIdRole).toLongLong());
    });
}

QList<qint64> RankingView::selectedIds() const {
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // selectedRows lists rows in the order they were selected; sorting by row returns the Ids top
    // to bottom as shown, so selecting row 5 and then row 2 yields row 2's Id first.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const QModelIndex& index : rows)
        ids << index.data(RankingModel::kIdRole).toLongLong();
    return ids;
}

void RankingView::keyPressEvent(QKeyEvent* event) {
    // The modifiers must be exactly Alt, so Alt+Shift+S falls through to the base view; the sort
    // uses the current cell's column, as a header click would.
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::AltModifier && currentIndex().isValid()) {
        sortByHeaderClick(header()->logicalIndex(header()->visualIndex(currentIndex().column())));
        // The sort moves the current row, so the view scrolls back to it.
        scrollTo(currentIndex());
        return;
    }
    ReportTableView::keyPressEvent(event);
}

RankingDock::RankingDock(store::DatabaseFolder& database, const store::ReportSession& session,
                         ReportBrowser& browser, QWidget* parent)
    : QDockWidget(QStringLiteral("Ranking"), parent), m_database(database), m_session(session),
      m_browser(browser), m_model(this) {
    setObjectName(QStringLiteral("DockRanking"));
    setAccessibleName(QStringLiteral("Ranking"));
    m_view = new RankingView(this);
    m_view->setModel(&m_model);
    m_view->setPlaceholderText(QStringLiteral("No reports"));
    // Figure columns start 80 pixels wide; restoreLayout may later replace every built-in width.
    for (int column = RankingModel::FirstMetric; column < RankingModel::kColumnCount; ++column)
        m_view->header()->resizeSection(column, 80);
    setWidget(m_view);
    setFocusProxy(m_view);
    toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    // Shown from the keyboard, the list takes the keys at once.
    connect(toggleViewAction(), &QAction::triggered, this, [this](bool shown) {
        if (shown)
            m_view->setFocus();
    });

    ReportTreeModel& tree = browser.treeModel();
    m_model.applySettings(tree.settings());
    // The tree announces new figure settings with its header.
    connect(&tree, &QAbstractItemModel::headerDataChanged, this,
            [this] { m_model.applySettings(m_browser.treeModel().settings()); });
    // Any reset of the tree marks the whole list stale; refresh rebuilds it now if the dock is
    // shown, or the visibility handler does so when it is next shown.
    connect(&tree, &QAbstractItemModel::modelReset, this, [this] {
        m_stale = true;
        refresh();
    });
    connect(&tree, &QAbstractItemModel::rowsInserted, this, &RankingDock::treeRowsInserted);
    connect(&tree, &QAbstractItemModel::rowsAboutToBeRemoved, this, &RankingDock::treeRowsRemoved);
    // The two filterChanged receivers run in the order they were connected: the model picks its
    // shown rows first, so updateParameters then sees the new shown script.
    connect(browser.filterLine(), &ReportFilterLine::filterChanged, &m_model, &RankingModel::setFilter);
    connect(browser.filterLine(), &ReportFilterLine::filterChanged, this,
            [this] { runCommand([this] { updateParameters(); }); });
    // A filter already typed applies to the list from the start.
    m_model.setFilter(browser.filterLine()->filter());
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            runCommand([this] { refresh(); });
    });
    connect(m_view, &RankingView::reportOpened, this,
            [this](qint64 id) { runCommand([&] { openReport(id); }); });
    // The list's own commands, on its menu and on keys while it has the focus.
    m_equityAction = new QAction(QStringLiteral("&Equity Side by Side"), this);
    m_equityAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    connect(m_equityAction, &QAction::triggered, this,
            [this] { runCommand([this] { showEquitySideBySide(); }); });
    m_mapAction = new QAction(QStringLiteral("Parameter &Map..."), this);
    m_mapAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    connect(m_mapAction, &QAction::triggered, this, [this] { runCommand([this] { showParameterMap(); }); });
    // With WidgetWithChildrenShortcut and the actions added to the view, the shortcuts fire only
    // while the focus is within the view.
    for (QAction* action : {m_equityAction, m_mapAction}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_view->addAction(action);
    }
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &RankingDock::showMenu);
}

void RankingDock::showMenu(const QPoint& pos) {
    // On the menu, the equity command is usable only with a selection and the map only with
    // reports loaded.
    m_equityAction->setEnabled(!m_view->selectedIds().isEmpty());
    m_mapAction->setEnabled(m_model.reportCount() > 0);
    QMenu menu(this);
    menu.addActions({m_equityAction, m_mapAction});
    // Receivers may add their own entries to the menu before it opens.
    Q_EMIT menuAboutToShow(&menu);
    menu.exec(m_view->viewport()->mapToGlobal(pos));
    // The keys reach the commands whatever the menu last saw; each command checks its own input.
    m_equityAction->setEnabled(true);
    m_mapAction->setEnabled(true);
}

void RankingDock::showEquitySideBySide() {
    // One prepared statement is reset and rebound for each Id, in the top-to-bottom order of the
    // selection.
    const QList<qint64> ids = m_view->selectedIds();
    const QString tableName = m_session.CurrentTableName();
    if (ids.isEmpty() || tableName.isEmpty())
        return;
    const WaitCursor wait;
    store::ReportTable table(m_database, tableName);
    store::Statement select(
        table.connection(),
        QStringLiteral("SELECT Un1, Script, SymbolName, Test, EquityBlob FROM Reports WHERE Id = ?1"));
    std::vector<OverlayCurve> curves;
    for (const qint64 id : ids) {
        select.reset();
        select.bindInt(1, id);
        // An Id no longer in the table is skipped, so the overlay may hold fewer curves than rows
        // selected.
        if (!select.step())
            continue;
        // For example, script Alpha, symbol EURUSD and test 3 give "Alpha / EURUSD / test 3".
        const QString label = QStringLiteral("%1 / %2 / test %3")
                                  .arg(select.columnText(1), select.columnText(2))
                                  .arg(select.columnInt(3));
        curves.push_back(
            overlayCurve(select.columnBlob(4), store::isSimulatorKind(select.columnValue(0)), label));
    }
    // The overlay is built once and reused; its first placement takes the bounds from the restored
    // layout.
    if (!m_overlay) {
        m_overlay = new OverlayWindow(this);
        placeWindow(*m_overlay, m_restored.overlayBounds);
        Q_EMIT overlayCreated(m_overlay);
    }
    m_overlay->setCurves(std::move(curves));
    m_overlay->show();
    m_overlay->raise();
}

const ScriptParameters& RankingDock::scriptParameters(const QString& script) {
    // Each call opens the current table and hands the lookup to the m_parameters cache, whose
    // result the map window receives by reference.
    store::ReportTable table(m_database, m_session.CurrentTableName());
    return m_parameters.parameters(table.connection(), script);
}

void RankingDock::showParameterMap() {
    if (m_session.CurrentTableName().isEmpty())
        return;
    // The map is built once; its sources are callbacks into the model and the cache, so each
    // reload sees the current reports.
    const bool opening = !m_map;
    if (opening) {
        ParameterMapWindow::Sources sources;
        sources.scripts = [this] { return m_model.scripts(); };
        sources.parameters = [this](const QString& script) -> const ScriptParameters& {
            return scriptParameters(script);
        };
        sources.figures = [this](int metric) { return m_model.figures(metric); };
        m_map = new ParameterMapWindow(std::move(sources), this);
        connect(m_map, &ParameterMapWindow::reportOpened, this,
                [this](qint64 id) { runCommand([&] { openReport(id); }); });
        placeWindow(*m_map, m_restored.mapBounds);
        Q_EMIT parameterMapCreated(m_map);
    }
    const WaitCursor wait;
    // Each showing reloads with the script the shown rows share, or an empty one when they are
    // mixed.
    m_map->reload(m_model.shownScript());
    // The first opening picks what was chosen before the restart, where it still exists.
    if (opening)
        m_map->restoreChoice(
            {m_restored.mapScript, m_restored.mapAcross, m_restored.mapDown, m_restored.mapFigure});
    m_map->show();
    m_map->raise();
}

RankingLayout RankingDock::layoutState() const {
    // Starting from m_restored keeps the saved bounds and choice of a window that was never opened
    // in this run.
    RankingLayout layout = m_restored;
    const QHeaderView* header = m_view->header();
    layout.sortColumn = header->sortIndicatorSection();
    layout.sortOrder = header->sortIndicatorOrder();
    layout.columnWidths.clear();
    // Only the built-in columns' widths are saved; parameter columns come and go with the script.
    for (int column = 0; column < RankingModel::kColumnCount; ++column)
        layout.columnWidths << header->sectionSize(column);
    if (m_overlay)
        layout.overlayBounds = QRect(m_overlay->pos(), m_overlay->size());
    if (m_map) {
        layout.mapBounds = QRect(m_map->pos(), m_map->size());
        const ParameterMapWindow::Choice choice = m_map->choice();
        layout.mapScript = choice.script;
        layout.mapAcross = choice.across;
        layout.mapDown = choice.down;
        layout.mapFigure = choice.figure;
    }
    return layout;
}

void RankingDock::restoreLayout(const RankingLayout& layout) {
    m_restored = layout;
    QHeaderView* header = m_view->header();
    // Widths apply only when the saved count matches kColumnCount, so a list saved with another
    // number of figures keeps its default widths.
    if (layout.columnWidths.size() == RankingModel::kColumnCount) {
        for (int column = 0; column < RankingModel::kColumnCount; ++column)
            header->resizeSection(column, layout.columnWidths[column]);
    }
    // Parameter columns come and go with the shown script; only a built-in column sorts at start.
    if (layout.sortColumn >= 0 && layout.sortColumn < RankingModel::kColumnCount) {
        // A header click flips the direction: a second click when the first gave the other one.
        m_view->sortByHeaderClick(layout.sortColumn);
        if (header->sortIndicatorOrder() != layout.sortOrder)
            m_view->sortByHeaderClick(layout.sortColumn);
    }
    // Windows already open move now; ones opened later take their bounds from m_restored.
    if (m_overlay)
        placeWindow(*m_overlay, layout.overlayBounds);
    if (m_map)
        placeWindow(*m_map, layout.mapBounds);
}

void RankingDock::placeWindow(QWidget& window, const QRect& bounds) {
    // An empty rectangle, such as the default of a layout that never saved this window, leaves the
    // window where it is.
    if (bounds.isEmpty())
        return;
    window.move(bounds.topLeft());
    window.resize(bounds.size());
}

void RankingDock::refresh() {
    // The list is rebuilt only when it is stale and the dock is shown; m_stale is cleared before
    // reading, so a read that throws is not repeated on the next show.
    if (!m_stale || isHidden())
        return;
    m_stale = false;
    // Cached parameters are dropped along with the old rows, since the rebuild reads the table
    // afresh.
    m_parameters.clear();
    m_model.clearParameters();
    const QString tableName = m_session.CurrentTableName();
    // An empty tree or no current table just empties the list without opening anything.
    if (tableName.isEmpty() || m_browser.treeModel().reportCount() == 0) {
        m_model.clear();
        return;
    }
    const WaitCursor wait;
    store::ReportTable table(m_database, tableName);
    RankingModel::Builder builder;
    // Reserving the table's record count keeps the row vector from regrowing while it is read.
    builder.reserve(table.recordCount());
    // What was read before an error is still shown.
    try {
        builder.addTable(table);
    } catch (...) {
        m_model.reset(std::move(builder));
        // The error goes on to the caller, so updateParameters does not run for a partial list.
        throw;
    }
    m_model.reset(std::move(builder));
    updateParameters();
}

void RankingDock::updateParameters() {
    const QString script = m_model.shownScript();
    const QString tableName = m_session.CurrentTableName();
    if (script.isEmpty() || tableName.isEmpty()) {
        m_model.clearParameters();
        return;
    }
    // Nothing is read again while the model already shows this script's parameters and the cache
    // still holds them.
    if (script == m_model.parameterScript() && m_parameters.contains(script))
        return;
    const WaitCursor wait;
    // A slow read of a script's parameters tells how far it is in the status bar.
    const ParameterReadFeedback feedback(ParameterReadFeedback::inStatusBar(this));
    store::ReportTable table(m_database, tableName);
    m_model.setParameters(script, m_parameters.parameters(table.connection(), script));
    // Shown right after the names, where the eye looks for what tells the tests apart.
    QHeaderView* header = m_view->header();
    // Parameter columns are appended after the kColumnCount built-in ones; parameter p moves to
    // visual position FirstMetric + p, so with two parameters they take positions 5 and 6 and the
    // figures shift right.
    for (int p = 0; p < m_model.parameterCount(); ++p)
        header->moveSection(header->visualIndex(RankingModel::kColumnCount + p),
                            RankingModel::FirstMetric + p);
}

void RankingDock::treeRowsInserted(const QModelIndex& parent, int first, int last) {
    // While stale, the next refresh reads everything anyway, so single rows are ignored.
    if (m_stale)
        return;
    const ReportTreeModel& tree = m_browser.treeModel();
    for (int r = first; r <= last; ++r) {
        const QModelIndex index = tree.index(r, 0, parent);
        const ReportNode* node = tree.node(index);
        // Only nodes of level 3 become rows; other nodes in the inserted range are skipped.
        if (!node || node->level != 3)
            continue;
        const ReportPath path = tree.path(index);
        ReportRow row;
        row.simulator = path.kind == QLatin1String("Simulator");
        row.script = path.script;
        row.symbolName = path.symbol;
        row.test = node->test;
        row.id = node->id;
        for (int m = 0; m < store::kMetricCount; ++m)
            row.metrics[size_t(m)] = tree.figure(*node, m);
        // The row keeps kUnknownCreated unless the read below sets a date.
        qint64 created = RankingModel::kUnknownCreated;
        // The tree holds no dates: the one new row's is read here.
        runCommand([&] {
            const QVariant stored = store::ReportTable(m_database, m_session.CurrentTableName())
                                        .readField(node->id, QStringLiteral("Created"));
            created = RankingModel::createdFromIso(stored.toString().toUtf8());
        });
        m_model.addReport(row, created);
        // The script's cached parameters are dropped so that the new report's values are read next
        // time.
        m_parameters.invalidate(row.script);
    }
    // One parameter update follows the whole inserted range rather than each row.
    runCommand([this] { updateParameters(); });
}

void RankingDock::treeRowsRemoved(const QModelIndex& parent, int first, int last) {
    if (m_stale)
        return;
    const ReportTreeModel& tree = m_browser.treeModel();
    QList<qint64> ids;
    for (int r = first; r <= last; ++r) {
        const QModelIndex index = tree.index(r, 0, parent);
        // reportIds gives every report under the index, so removing a script or symbol node drops
        // all of its reports in one call.
        ids << tree.reportIds(index);
        // Any level names its script except a kind, whose scripts all go.
        const QString script = tree.path(index).script;
        if (script.isEmpty())
            m_parameters.clear();
        else
            m_parameters.invalidate(script);
    }
    // This runs on rowsAboutToBeRemoved, while the tree still holds the nodes, which is why Ids
    // and scripts can be read here.
    m_model.removeReports(ids);
    // The parameters are read again once the tree has dropped the rows.
    QMetaObject::invokeMethod(
        this, [this] { runCommand([this] { updateParameters(); }); }, Qt::QueuedConnection);
}

void RankingDock::openReport(qint64 id) {
    // Opening a report hands its Id to the browser, which selects it there.
    m_browser.selectReport(id);
}

} // namespace sv::browse
