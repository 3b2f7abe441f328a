/*
 * Saves and restores the main window's arrangement. LayoutPersistence turns the live window, its
 * MainWindowLayout, the command checks and the profit and ranking views into a LayoutState and
 * back again. readLayoutState and writeLayoutState move that state to and from the settings file.
 * Column widths of the four table views are stored separately, one file per view, named by
 * kColumnFiles in the order of LayoutViews::tables. At start-up scaleBuiltInColumns runs before
 * loadColumns, and loadSettings creates the floating window before applying the state;
 * fitOnScreens keeps every restored window rectangle on one of the available screens.
 */
#include "shell/layoutpersistence.h"

#include "browse/profit/profitpage.h"
#include "browse/rankingview.h"
#include "browse/tables/reporttableview.h"
#include "common/tracelog.h"
#include "options/columnfiles.h"
#include "options/inifile.h"
#include "shell/firstrun.h"
#include "shell/floatingwindow.h"
#include "shell/mainwindowlayout.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

#include <cmath>

namespace sv::shell {

namespace {

using browse::ChartSeries;

// Stored toolbar order -> index in the toolbar dock (menu bar first, then the built-in order).
constexpr int kDockIndex[kLayoutToolbarCount] = {4, 3, 1, 5, 2, 6};
// Each toolbar's show command, in the same stored order as kDockIndex, so index i pairs a saved
// toolbar place with the check that mirrors its visibility.
constexpr Command kToolbarCommands[kLayoutToolbarCount] = {
    Command::AToolbar_Database,   Command::AToolbar_SelectDB,        Command::AToolbar_Report,
    Command::AToolbar_Comparison, Command::AToolbar_LoadSaveOptions, Command::AToolbar_Panels};
// Index i matches LayoutState::addOptions[i]; applyState and currentState copy the checks one to
// one, so reordering either list swaps the saved flags.
constexpr Command kAddOptions[] = {Command::ASaveOpt_Perf, Command::ASaveOpt_Trades, Command::ASaveOpt_Equity,
                                   Command::ASaveOpt_Script};
// Same pairing with LayoutState::loadOptions: five checks for five stored flags.
constexpr Command kLoadOptions[] = {Command::ALoadOpt_Perf, Command::ALoadOpt_Trades,
                                    Command::ALoadOpt_Equity, Command::ALoadOpt_EquityTable,
                                    Command::ALoadOpt_Script};
// Chart series in the order of LayoutState::chartSeries, paired by index in applyState and
// currentState.
constexpr ChartSeries kSeries[] = {ChartSeries::Equity, ChartSeries::Cash, ChartSeries::BuyAndHold,
                                   ChartSeries::Long, ChartSeries::Short};

// Gap in pixels between two rectangles, 0 when they overlap. Each axis takes the larger one-sided
// gap, or 0 when the ranges meet; QRect's right() and bottom() are the last pixel inside. Example:
// bounds x 2000..2099 against a screen x 0..1919 gives dx = max(0, 0-2099, 2000-1919) = 81; with
// the rows overlapping dy = 0, so the distance is 81.
int distance(const QRect& bounds, const QRect& screen) {
    const int dx = std::max({0, screen.left() - bounds.right(), bounds.left() - screen.right()});
    const int dy = std::max({0, screen.top() - bounds.bottom(), bounds.top() - screen.bottom()});
    return int(std::hypot(dx, dy));
}

} // namespace

QRect fitOnScreens(const QRect& bounds, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return bounds;
    // The screen with the largest overlap wins. best starts at -1, so the first screen is taken
    // even with no overlap. While every overlap so far is zero, a nearer zero-overlap screen
    // replaces it. Equal positive overlaps keep the earlier screen.
    const QRect* target = &screens.front();
    int best = -1;
    for (const QRect& screen : screens) {
        const QRect common = bounds.intersected(screen);
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > best || (best == 0 && area == 0 && distance(bounds, screen) < distance(bounds, *target))) {
            best = area;
            target = &screen;
        }
    }
    // The size is never larger than the chosen screen, which also keeps the clamp ranges below
    // valid, with the low end never above the high end.
    QRect fitted = bounds;
    fitted.setWidth(std::min(bounds.width(), target->width()));
    fitted.setHeight(std::min(bounds.height(), target->height()));
    // Only the top edge is corrected on this path; the left, right and bottom edges may still hang
    // off the screen.
    if (best > 0) {
        // Partly on the screen, but never with its top edge (and the caption) above it.
        fitted.moveTop(std::max(fitted.top(), target->top()));
        return fitted;
    }
    // Off every screen: onto the nearest one, as close to where it was as fits.
    fitted.moveLeft(std::clamp(fitted.left(), target->left(), target->right() + 1 - fitted.width()));
    // Example: a screen at 0,0 of 1920x1080 and bounds at 2500,100 of 800x600. Left clamps to
    // 1920-800 = 1120, and top stays 100 within 0..480, giving 1120,100 at 800x600.
    fitted.moveTop(std::clamp(fitted.top(), target->top(), target->bottom() + 1 - fitted.height()));
    return fitted;
}

// The object is a child of layout, so Qt deletes it with the layout. The equity height starts at
// 57 scaled pixels until a splitter drag or applyState replaces it.
LayoutPersistence::LayoutPersistence(QMainWindow& window, MainWindowLayout& layout, const ActionList& actions,
                                     LayoutViews views, QString programFolder)
    : QObject(&layout), m_window(window), m_layout(layout), m_actions(actions), m_views(views),
      m_folder(std::move(programFolder)), m_equityHeight(layout.scale().px(57)) {
    if (m_views.profit) {
        QSplitter* splitter = m_views.profit->splitter();
        // The splitter's second pane holds the equity view. Its height is copied into
        // m_equityHeight on each drag, because currentState saves this value rather than reading
        // the splitter. sizes().value(1) gives 0 if the splitter has fewer than two panes.
        connect(splitter, &QSplitter::splitterMoved, this,
                [this, splitter] { m_equityHeight = splitter->sizes().value(1); });
    }
}

// index is the table's position in LayoutViews::tables, 0 to 3; the file name is appended to the
// program folder as the folder string stands.
QString LayoutPersistence::columnFile(int index) const {
    return m_folder + QLatin1String(kColumnFiles[std::size_t(index)]);
}

// Multiplies each section's current width by the UI scale. A second call, or a call after
// loadColumns, would therefore scale the widths again. Null views are skipped.
void LayoutPersistence::scaleBuiltInColumns() {
    const UiScale scale = m_layout.scale();
    for (browse::ReportTableView* view : m_views.tables) {
        if (!view)
            continue;
        QHeaderView* header = view->header();
        header->setFixedHeight(scale.px(browse::ReportTableView::kHeaderHeight));
        for (int c = 0; c < header->count(); ++c)
            header->resizeSection(c, scale.px(header->sectionSize(c)));
    }
}

void LayoutPersistence::loadColumns() {
    writeLog(QStringLiteral("Load columns"));
    for (int i = 0; i < int(m_views.tables.size()); ++i) {
        browse::ReportTableView* view = m_views.tables[std::size_t(i)];
        if (!view)
            continue;
        // A missing, damaged or foreign file leaves the view its built-in columns.
        QString problem;
        // The view's column count is passed so that a file for a different number of columns is
        // refused. A failure that leaves problem empty is not logged.
        if (const auto state = options::columnfiles::read(columnFile(i), view->header()->count(), &problem))
            view->restoreColumnState(*state);
        else if (!problem.isEmpty())
            writeLog(QStringLiteral("Column file %1 ignored: %2")
                         .arg(QLatin1String(kColumnFiles[std::size_t(i)]), problem));
    }
}

void LayoutPersistence::saveColumns() {
    writeLog(QStringLiteral("Save columns"));
    for (int i = 0; i < int(m_views.tables.size()); ++i) {
        const browse::ReportTableView* view = m_views.tables[std::size_t(i)];
        // Null views are skipped without a log line; a failed write of one file does not stop the
        // others.
        if (view && !options::columnfiles::write(columnFile(i), view->header()->count(), view->columnState()))
            writeLog(QStringLiteral("Cannot write ") + QLatin1String(kColumnFiles[std::size_t(i)]));
    }
}

// These are the fallbacks readLayoutState uses for keys the settings file lacks: the remembered
// pane size, the Panels toolbar's current dock place found through kDockIndex, and the UI scale
// for the pixel defaults.
LayoutDefaults LayoutPersistence::currentDefaults() const {
    LayoutDefaults defaults;
    defaults.rememberedPane = m_layout.rememberedPaneSize();
    defaults.panelsToolbar =
        m_layout.toolbars().places()[std::size_t(kDockIndex[int(LayoutToolbar::Panels)])];
    defaults.scale = m_layout.scale();
    return defaults;
}

void LayoutPersistence::loadSettings(const options::IniFile& ini, QMenu* popup) {
    writeLog(QStringLiteral("Load settings"));
    // applyState moves and shows the floating window only if it exists, so the window is made
    // first.
    if (!m_layout.floatingWindow())
        m_layout.createFloatingWindow(popup);
    applyState(readLayoutState(ini.read(), currentDefaults()));
}

void LayoutPersistence::applyFirstRun(const QRect& available) {
    const QRect bounds = firstRunBounds(available);
    // Minimised and maximised are cleared so the window is in its normal state at the moved and
    // resized bounds.
    m_window.setWindowState(m_window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    m_window.move(bounds.topLeft());
    m_window.resize(bounds.size());
    const browse::ReportTableView* tree = m_views.tables[0];
    if (!tree)
        return;
    // Three figures beside the names; the pages keep more than half of the window.
    constexpr int kFigures = 3;
    const QMargins margins =
        m_layout.panelLeft()->contentsMargins() + m_layout.panelLeft()->layout()->contentsMargins();
    // Horizontal space beside the columns: both frame edges, a vertical scroll bar's width, and
    // the left and right margins of the panel and of its layout.
    const int extra = 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                      margins.left() + margins.right();
    // The columns' width is capped at 45% of the window, e.g. 720 pixels for a window 1600 wide.
    // The pane only grows; it never shrinks below its present width.
    const int width = leadingColumnsWidth(*tree->header(), kFigures, extra, bounds.width() * 45 / 100);
    m_layout.setPaneSize(QSize(std::max(width, m_layout.paneSize().width()), m_layout.paneSize().height()));
}

void LayoutPersistence::saveSettings(options::IniFile& ini) {
    writeLog(QStringLiteral("Save settings"));
    // The state is taken before the file update so the callback only writes. Nothing is caught
    // here, so a write failure reaches the caller.
    const LayoutState state = currentState();
    ini.update([&](options::IniDocument& document) { writeLayoutState(document, state); });
}

void LayoutPersistence::applyState(const LayoutState& s) {
    // availableGeometry leaves out reserved areas such as task bars, so restored windows fit the
    // usable part of each screen.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QRect bounds = fitOnScreens(s.bounds, screens);
    m_window.move(bounds.topLeft());
    m_window.resize(bounds.size());
    // Only the minimised and maximised flags are replaced: stored 1 means minimised, 2 means
    // maximised, and any other value means normal. Other state flags, full screen included, stay
    // as they were.
    Qt::WindowStates state = m_window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (s.windowState == 1)
        state |= Qt::WindowMinimized;
    else if (s.windowState == 2)
        state |= Qt::WindowMaximized;
    m_window.setWindowState(state);

    // A value outside 0 to 3 leaves the dock edge as it is.
    if (s.panelAlign >= 0 && s.panelAlign <= 3)
        m_layout.dock(PaneEdge(s.panelAlign));

    m_layout.setNoteHeight(s.panelNoteHeight);
    // Set directly, because m_equityHeight otherwise changes only on a splitter drag.
    m_equityHeight = s.treeEquityHeight;
    if (m_views.profit)
        m_views.profit->splitter()->setSizes({1, s.treeEquityHeight});
    m_layout.setNoteShown(s.panelNoteVisible);

    m_layout.setRememberedPaneSize(s.rememberedPane);
    // Only panes modes 0 to 2 are applied; any other value leaves the panes as they are.
    if (s.panels >= 0 && s.panels <= 2)
        m_layout.restorePanes(PanesMode(s.panels), s.paneSize);

    // Entry 0 of the dock places is the main menu, which is always shown. The six toolbars go to
    // the entries kDockIndex names, e.g. the first stored toolbar goes to entry 4. Entries nothing
    // maps to keep a default ToolbarPlace.
    std::vector<ToolbarPlace> places(std::size_t(m_layout.toolbars().count()));
    places[0] = s.mainMenu;
    places[0].visible = true;
    for (int i = 0; i < kLayoutToolbarCount; ++i)
        places[std::size_t(kDockIndex[i])] = s.toolbars[std::size_t(i)];
    m_layout.toolbars().arrange(places);
    // The show commands are checked to match, so their state agrees with the toolbars just
    // arranged.
    for (int i = 0; i < kLayoutToolbarCount; ++i)
        m_actions[kToolbarCommands[i]]->setChecked(s.toolbars[std::size_t(i)].visible);

    for (std::size_t i = 0; i < std::size(kAddOptions); ++i)
        m_actions[kAddOptions[i]]->setChecked(s.addOptions[i]);
    for (std::size_t i = 0; i < std::size(kLoadOptions); ++i)
        m_actions[kLoadOptions[i]]->setChecked(s.loadOptions[i]);

    // Every tab is moved to its saved index, in kPages order, before any tab is hidden.
    for (const browse::PageInfo& info : browse::kPages)
        m_layout.moveTab(info.page, s.pagesIndex[std::size_t(info.page)]);
    for (const browse::PageInfo& info : browse::kPages)
        m_layout.setTabShown(info.page, s.pagesVisible[std::size_t(info.page)]);

    // Stored 1 selects view mode; any other value selects file mode.
    m_actions[s.exportMode == 1 ? Command::AExport_ModeView : Command::AExport_ModeFile]->setChecked(true);

    if (m_views.profit) {
        for (std::size_t i = 0; i < std::size(kSeries); ++i)
            m_views.profit->chart()->setSeriesActive(kSeries[i], s.chartSeries[i]);
        m_views.profit->underwater()->setDrawdownActive(s.drawdownVisible);
        m_views.profit->showPeriods(s.periodsShown);
    }

    QAction* floating = m_actions[Command::AView_FloatingWindow];
    if (TFormFloating* window = m_layout.floatingWindow()) {
        window->move(s.floatingPos);
        floating->setChecked(s.floatingVisible);
        // Also when the check did not change, so the command's toggle did not run.
        window->setVisible(s.floatingVisible);
    }
    applyRanking(s, screens);
}

// Docks the ranking view in its saved area first, then floats it if it was floating. Only floating
// bounds are fitted and applied, since a docked widget takes its place from its area.
void LayoutPersistence::applyRanking(const LayoutState& s, const QList<QRect>& screens) {
    browse::RankingDock* dock = m_views.ranking;
    if (!dock)
        return;
    m_window.addDockWidget(Qt::DockWidgetArea(s.rankingArea), dock);
    dock->setFloating(s.rankingFloating);
    if (s.rankingFloating) {
        const QRect bounds = fitOnScreens(s.rankingBounds, screens);
        dock->move(bounds.topLeft());
        dock->resize(bounds.size());
    }
    dock->setVisible(s.rankingVisible);
    // Windows from a larger or removed monitor come back onto a screen.
    browse::RankingLayout ranking = s.ranking;
    for (QRect* bounds : {&ranking.overlayBounds, &ranking.mapBounds})
        if (!bounds->isEmpty())
            *bounds = fitOnScreens(*bounds, screens);
    dock->restoreLayout(ranking);
}

// The inverse of applyState, read from the live widgets, the layout and the command checks.
LayoutState LayoutPersistence::currentState() const {
    LayoutState s;
    s.bounds = QRect(m_window.pos(), m_window.size());
    const Qt::WindowStates state = m_window.windowState();
    // Minimised takes precedence. Maximised and full screen both store 2, so a full-screen window
    // comes back maximised.
    s.windowState = state & Qt::WindowMinimized                            ? 1
                    : state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? 2
                                                                           : 0;
    s.panelAlign = int(m_layout.paneEdge());
    s.paneSize = m_layout.paneSize();
    s.panelNoteHeight = m_layout.noteHeight();
    s.treeEquityHeight = m_equityHeight;
    // Taken from the Note command's check, not from the widget.
    s.panelNoteVisible = m_actions[Command::AView_Note]->isChecked();
    s.panels = int(m_layout.panesMode());
    s.rememberedPane = m_layout.rememberedPaneSize();

    // Entry 0 is the main menu; its visibility is stored as true whatever it shows.
    const std::vector<ToolbarPlace> places = m_layout.toolbars().places();
    s.mainMenu = places[0];
    s.mainMenu.visible = true;
    for (int i = 0; i < kLayoutToolbarCount; ++i)
        s.toolbars[std::size_t(i)] = places[std::size_t(kDockIndex[i])];

    for (std::size_t i = 0; i < std::size(kAddOptions); ++i)
        s.addOptions[i] = m_actions[kAddOptions[i]]->isChecked();
    for (std::size_t i = 0; i < std::size(kLoadOptions); ++i)
        s.loadOptions[i] = m_actions[kLoadOptions[i]]->isChecked();
    // The checks, not the tabs: a tab hidden for a Simulator report is still wanted.
    for (const browse::PageInfo& info : browse::kPages) {
        s.pagesVisible[std::size_t(info.page)] = m_actions[info.showCommand]->isChecked();
        // The tab's current position, which writeLayoutState also uses to order the keys.
        s.pagesIndex[std::size_t(info.page)] = m_layout.tabIndexOf(info.page);
    }
    // Stores 0, file mode, whenever the view mode is unchecked.
    s.exportMode = m_actions[Command::AExport_ModeView]->isChecked() ? 1 : 0;
    // Without a profit page, the series and profit view flags keep LayoutState's initial values.
    if (m_views.profit) {
        for (std::size_t i = 0; i < std::size(kSeries); ++i)
            s.chartSeries[i] = m_views.profit->chart()->isSeriesActive(kSeries[i]);
        s.drawdownVisible = m_views.profit->underwater()->isDrawdownActive();
        s.periodsShown = m_views.profit->isShowingPeriods();
    }
    s.floatingVisible = m_actions[Command::AView_FloatingWindow]->isChecked();
    if (const TFormFloating* window = m_layout.floatingWindow())
        s.floatingPos = window->pos();
    if (browse::RankingDock* dock = m_views.ranking) {
        s.rankingVisible = !dock->isHidden();
        s.rankingArea = int(m_window.dockWidgetArea(dock));
        s.rankingFloating = dock->isFloating();
        // Bounds are recorded only for a floating dock; readLayoutState turns Floating off when no
        // bounds were saved.
        if (dock->isFloating())
            s.rankingBounds = QRect(dock->pos(), dock->size());
        s.ranking = dock->layoutState();
    }
    return s;
}

} // namespace sv::shell
