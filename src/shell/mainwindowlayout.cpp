/*
 * Builds the main window's regions and the view commands that rearrange them. The constructor runs
 * three steps in order: toolbars (including the menu bar hosted in a toolbar), then panes, then
 * command wiring. The panes are a splitter holding the reports pane and the data pane; the data
 * pane holds a vertical splitter with the page tabs and stacked pages above the note. Pages are
 * tied to tabs only by caption text, so any tab order the user drags still shows the right page.
 * The pane and view methods share m_edge, m_mode, m_paneSize, m_remembered and m_noteHeight.
 * m_paneSize keeps a width for left/right docking and a height for top/bottom docking, so each
 * survives a change of edge.
 */
#include "shell/mainwindowlayout.h"

#include "browse/noteeditor.h"
#include "shell/floatingwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv::shell {

namespace {

// The caption of a page's tab; pages follow their tabs by it.
QString tabCaption(const browse::PageInfo& page) {
    // Used both to label tabs and to find them again (selectPage, pagesFollowTabs, tabIndexOf), so
    // the padding must stay identical everywhere and page names must differ.
    return QStringLiteral("  ") + QLatin1String(page.name) + QStringLiteral("  ");
}

// The page tabs: each caption with two blanks' room either side while the bar has the width; on a
// narrower bar that room shrinks evenly down to the style's own margins, and a bar narrower still
// scrolls whole tabs instead of cutting a caption short.
class PageTabBar : public QTabBar {
public:
    // No eliding and no stretching, with scroll buttons: a bar too narrow for all tabs scrolls
    // rather than shortening captions.
    explicit PageTabBar(QWidget* parent) : QTabBar(parent) {
        setElideMode(Qt::ElideNone);
        setExpanding(false);
        setUsesScrollButtons(true);
    }

protected:
    // Adds back four space widths (two blanks each side) to the trimmed caption's size; with a 4
    // px space that is 16 px beyond captionHint.
    QSize tabSizeHint(int index) const override {
        return captionHint(index) + QSize(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')), 0);
    }
    // The caption within the style's margins: below that the bar scrolls.
    QSize minimumTabSizeHint(int index) const override { return captionHint(index); }

    // The base class paints first; the covering below is drawn on top of its output.
    void paintEvent(QPaintEvent* event) override {
        QTabBar::paintEvent(event);
        // A tab that reaches under a scroll button is not shown at all, so that no cut caption
        // reads as another word; the buttons scroll it into view whole.
        const QRect shown = shownArea();
        // With no scroll button showing, the shown area is the whole bar and no tab can be cut.
        if (shown == rect())
            return;
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            const QRect tab = tabRect(i);
            // Only a visible tab that overlaps the shown area without fitting inside it is
            // covered, and only its overlapping part is filled with the window colour.
            if (isTabVisible(i) && tab.intersects(shown) && !shown.contains(tab))
                painter.fillRect(tab.intersected(shown), palette().window());
        }
    }

private:
    // The tab's size for its caption without the blanks either side, which the room above stands
    // for. A caption wider than its tab is drawn centred, so only blanks fall outside.
    QSize captionHint(int index) const {
        // The blanks are the width difference between the padded and trimmed caption. For "
        // Trades  " that is the width of the four spaces.
        const QString caption = tabText(index);
        const int blanks = fontMetrics().size(Qt::TextShowMnemonic, caption).width() -
                           fontMetrics().size(Qt::TextShowMnemonic, caption.trimmed()).width();
        // Subtracting from the style's hint keeps the style's own margins around the bare caption.
        return QTabBar::tabSizeHint(index) - QSize(blanks, 0);
    }
    // The bar between the scroll buttons that show.
    QRect shownArea() const {
        QRect area = rect();
        // The bar's direct tool-button children are its scroll buttons; each shown one narrows the
        // area from the side it sits on.
        for (const QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->isHidden())
                continue;
            const QRect place = button->geometry();
            // Which side a button narrows is judged by its centre against the bar's midline.
            if (place.center().x() < width() / 2)
                area.setLeft(std::max(area.left(), place.right() + 1));
            else
                area.setRight(std::min(area.right(), place.left() - 1));
        }
        return area;
    }
};

// Indexed by the PaneEdge value, so the order must match that enum; kPanesCommands likewise
// follows PanesMode.
constexpr Command kEdgeCommands[] = {Command::AView_Left, Command::AView_Top, Command::AView_Right,
                                     Command::AView_Bottom};
constexpr Command kPanesCommands[] = {Command::AView_ReportsPanel, Command::AView_DataPanel,
                                      Command::AView_ReportsAndDataPanel};

// The least size of the reports pane along its splitter: smaller drags are refused.
constexpr int kMinPaneExtent = 3;
// The least size of the data pane's contents in design pixels; a smaller pane clips them. Squeezed
// further, the word-wrapped note would be narrower than its own scroll bar: with the bar shown the
// text has no width left and fits unwrapped, so the bar goes; without it the text wraps at every
// character and needs the bar again, one posted event after another, for ever.
constexpr int kMinContentExtent = 48;

} // namespace

// Default pane size is 201×150 design pixels and the note 110, both scaled. The remembered size
// starts equal to the pane size, so the first return to both panes has a usable size.
MainWindowLayout::MainWindowLayout(QMainWindow& window, const ActionList& actions, UiScale scale)
    : QObject(&window), m_window(window), m_actions(actions), m_scale(scale), m_toolbars(window),
      m_paneSize(scale.px(201), scale.px(150)), m_remembered(m_paneSize), m_noteHeight(scale.px(110)) {
    buildToolbars(window);
    buildPanes(window);
    wireCommands();
}

MainWindowLayout::~MainWindowLayout() = default;

// Flips the region's own hidden flag, not its on-screen state. Because the region is the
// connection's context, the connection ends when the region is destroyed.
void MainWindowLayout::wireToggle(Command command, QWidget* region) {
    QAction* action = m_actions[command];
    action->setEnabled(true);
    connect(action, &QAction::triggered, region, [region] { region->setVisible(region->isHidden()); });
}

void MainWindowLayout::buildToolbars(QMainWindow& window) {
    // The main menu lives as a QMenuBar widget inside a movable toolbar at row 0, position 5.
    QToolBar* menu = m_toolbars.add(QStringLiteral("Menu"), QStringLiteral("tbMainMenu"), {true, 0, 5});
    menu->setMovable(true);
    auto* menuBar = new QMenuBar(menu);
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    m_actions.buildMainMenu(menuBar);
    menu->addWidget(menuBar);
    // Found by object name among the menus buildMainMenu created. It stays null if there is no
    // such menu, and showPanes and restorePanes check for that.
    m_reportsPaneMenu = menuBar->findChild<QMenu*>(QStringLiteral("MenuReportsPane"));

    QToolBar* report = m_toolbars.add(QStringLiteral("Report"), QStringLiteral("tbReport"), {true, 1, 0});
    report->addActions({m_actions[Command::ASave_Execute], m_actions[Command::AReport_Delete]});
    wireToggle(Command::AToolbar_Report, report);

    QToolBar* loadSave = m_toolbars.add(QStringLiteral("Load/Add Options"),
                                        QStringLiteral("tbLoadSaveOptions"), {true, 1, 63});
    // Each drop-down is a menu parented to the window, shown on the toolbar through its menu
    // action.
    auto dropDown = [&](const QString& text, std::initializer_list<MenuItem> entries) {
        auto* popup = new QMenu(text, &window);
        m_actions.addTo(popup, entries);
        loadSave->addAction(popup->menuAction());
    };
    dropDown(QStringLiteral("Load"),
             {Command::ALoadOpt_Perf, Command::ALoadOpt_Trades, Command::ALoadOpt_Equity,
              Command::ALoadOpt_EquityTable, Command::ALoadOpt_Script});
    dropDown(QStringLiteral("Add "), {Command::ASaveOpt_Perf, Command::ASaveOpt_Trades,
                                      Command::ASaveOpt_Equity, Command::ASaveOpt_Script});
    wireToggle(Command::AToolbar_LoadSaveOptions, loadSave);

    QToolBar* selectDatabase =
        m_toolbars.add(QStringLiteral("Select Database"), QStringLiteral("tbSelectDatabase"), {true, 1, 186});
    auto* databaseLabel = new QLabel(QStringLiteral(" Database: "), &window);
    selectDatabase->addWidget(databaseLabel);
    m_comboTable = new QComboBox(&window);
    m_comboTable->setObjectName(QStringLiteral("ComboTable"));
    // The label names the chooser for screen readers.
    databaseLabel->setBuddy(m_comboTable);
    m_comboTable->setFixedWidth(m_scale.px(150));
    selectDatabase->addWidget(m_comboTable);
    wireToggle(Command::AToolbar_SelectDB, selectDatabase);

    QToolBar* database =
        m_toolbars.add(QStringLiteral("Database"), QStringLiteral("tbDatabase"), {true, 1, 398});
    database->addActions({m_actions[Command::ADatabase_Load], m_actions[Command::ADatabase_Add],
                          m_actions[Command::ADatabase_Delete]});
    wireToggle(Command::AToolbar_Database, database);

    QToolBar* comparison =
        m_toolbars.add(QStringLiteral("Comparison"), QStringLiteral("tbComparison"), {true, 1, 453});
    comparison->addActions({m_actions[Command::ACompare_Compare], m_actions[Command::ACompare_First],
                            m_actions[Command::ACompare_Second], m_actions[Command::ACompare_PrevDiff],
                            m_actions[Command::ACompare_NextDiff]});
    wireToggle(Command::AToolbar_Comparison, comparison);

    QToolBar* panes = m_toolbars.add(QStringLiteral("Panes"), QStringLiteral("tbPanels"), {true, 1, 580});
    panes->addActions({m_actions[Command::AView_ReportsPanel], m_actions[Command::AView_DataPanel],
                       m_actions[Command::AView_ReportsAndDataPanel]});
    wireToggle(Command::AToolbar_Panels, panes);

    // The same seven places as the add calls above, listed in the order the toolbars were added:
    // main menu, Report, Load/Add Options, Select Database, Database, Comparison, Panes.
    m_toolbars.arrange({{true, 0, 5},
                        {true, 1, 0},
                        {true, 1, 63},
                        {true, 1, 186},
                        {true, 1, 398},
                        {true, 1, 453},
                        {true, 1, 580}});
}

// Splitter1 starts with the reports pane first and the data pane second, matching the default left
// edge.
void MainWindowLayout::buildPanes(QMainWindow& window) {
    m_splitter1 = new QSplitter(Qt::Horizontal, &window);
    m_splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_splitter1->setHandleWidth(5);
    // Together with the 3-pixel minimum sizes, no drag can collapse a pane to nothing.
    m_splitter1->setChildrenCollapsible(false);

    m_panelLeft = new QFrame(m_splitter1);
    m_panelLeft->setObjectName(QStringLiteral("PanelLeft"));
    m_panelLeft->setMinimumSize(kMinPaneExtent, kMinPaneExtent);
    auto* leftLayout = new QVBoxLayout(m_panelLeft);
    leftLayout->setContentsMargins(4, 4, 4, 4);

    m_panelInfo = new QWidget(m_splitter1);
    m_panelInfo->setObjectName(QStringLiteral("PanelInfo"));
    // The panes' contents do not hold the window open: a small saved window stays small, and the
    // pages are clipped rather than the reports pane squeezed.
    m_panelInfo->setMinimumSize(kMinPaneExtent, kMinPaneExtent);
    auto* infoLayout = new QVBoxLayout(m_panelInfo);
    infoLayout->setContentsMargins(4, 4, 4, 4);
    m_splitter2 = new QSplitter(Qt::Vertical, m_panelInfo);
    m_splitter2->setObjectName(QStringLiteral("Splitter2"));
    m_splitter2->setHandleWidth(5);
    // Scaled design pixels, so at scale 1 the data pane's contents never go below 48×48; the
    // reason is at kMinContentExtent.
    m_splitter2->setMinimumSize(m_scale.px(kMinContentExtent), m_scale.px(kMinContentExtent));
    infoLayout->addWidget(m_splitter2);

    auto* panelReports = new QWidget(m_splitter2);
    panelReports->setObjectName(QStringLiteral("PanelReports"));
    panelReports->setMinimumSize(kMinPaneExtent, kMinPaneExtent);
    auto* reportsLayout = new QVBoxLayout(panelReports);
    reportsLayout->setContentsMargins(0, 0, 0, 0);
    reportsLayout->setSpacing(0);
    m_pageTabs = new PageTabBar(panelReports);
    m_pageTabs->setObjectName(QStringLiteral("JvTabBar1"));
    m_pageTabs->setMovable(true);
    m_pageTabs->setAccessibleName(QStringLiteral("Report pages"));
    m_pages = new QStackedWidget(panelReports);
    m_pages->setObjectName(QStringLiteral("PageReports"));
    m_pages->setFrameShape(QFrame::StyledPanel);
    // One tab and one stacked page per kPages entry, in the same order, so tab i starts out
    // showing stack index i. m_pageWidgets is indexed by the Page value, not by position.
    for (const browse::PageInfo& info : browse::kPages) {
        m_pageTabs->addTab(tabCaption(info));
        auto* page = new QWidget(m_pages);
        page->setObjectName(QLatin1String(info.objectName));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_pages->addWidget(page);
        m_pageWidgets[size_t(info.page)] = page;
    }
    reportsLayout->addWidget(m_pageTabs);
    reportsLayout->addWidget(m_pages, 1);
    // Selecting a tab picks its page by caption, and dragging a tab reorders the stack to match.
    connect(m_pageTabs, &QTabBar::currentChanged, this, &MainWindowLayout::selectPage);
    connect(m_pageTabs, &QTabBar::tabMoved, this, &MainWindowLayout::pagesFollowTabs);
    m_pageTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup offers every page's show command, hidden tabs included, so a hidden tab can be
    // brought back from here.
    connect(m_pageTabs, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu popup;
        for (const browse::PageInfo& info : browse::kPages)
            popup.addAction(m_actions[info.showCommand]);
        popup.exec(m_pageTabs->mapToGlobal(pos));
    });

    m_panelNote = new QWidget(m_splitter2);
    m_panelNote->setObjectName(QStringLiteral("PanelNote"));
    m_panelNote->setMinimumSize(kMinPaneExtent, kMinPaneExtent);
    auto* noteLayout = new QVBoxLayout(m_panelNote);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(0);
    auto* noteTabs = new QTabBar(m_panelNote);
    noteTabs->addTab(QStringLiteral("  Note  "));
    noteTabs->setAccessibleName(QStringLiteral("Note pages"));
    m_editNote = new browse::NoteEditor(m_panelNote);
    m_editNote->setObjectName(QStringLiteral("EditNote"));
    m_editNote->setAccessibleName(QStringLiteral("Note"));
    noteLayout->addWidget(noteTabs);
    noteLayout->addWidget(m_editNote, 1);

    // The note and the reports pane keep their sizes when the window resizes, while the pages and
    // the data pane take up the change.
    m_splitter2->setStretchFactor(0, 1);
    m_splitter2->setStretchFactor(1, 0);
    m_splitter1->setStretchFactor(0, 0);
    m_splitter1->setStretchFactor(1, 1);
    window.setCentralWidget(m_splitter1);
    // The user's drags are what the layout remembers; window resizes leave the pane and the note
    // their size.
    connect(m_splitter1, &QSplitter::splitterMoved, this,
            [this] { (isHorizontal() ? m_paneSize.rwidth() : m_paneSize.rheight()) = paneExtent(); });
    // Index 1 of Splitter2 is always the note panel, which was added second.
    connect(m_splitter2, &QSplitter::splitterMoved, this, [this] { m_noteHeight = m_splitter2->sizes()[1]; });
    // Applies the constructor's default sizes to both splitters.
    applyPaneExtent();
    setNoteHeight(m_noteHeight);
}

void MainWindowLayout::wireCommands() {
    QAction* note = m_actions[Command::AView_Note];
    note->setEnabled(true);
    // The note command flips the note panel and keeps the command's check mark in step, through
    // setNoteShown.
    connect(note, &QAction::triggered, this, [this] { setNoteShown(!isNoteShown()); });

    for (int edge = 0; edge < 4; ++edge)
        connect(m_actions[kEdgeCommands[edge]], &QAction::triggered, this,
                [this, edge] { dock(PaneEdge(edge)); });
    for (int mode = 0; mode < 3; ++mode)
        connect(m_actions[kPanesCommands[mode]], &QAction::triggered, this,
                [this, mode] { showPanes(PanesMode(mode)); });

    connect(m_actions[Command::AView_FullScreen], &QAction::triggered, this,
            &MainWindowLayout::setFullScreen);
    connect(m_actions[Command::AView_FloatingWindow], &QAction::toggled, this, [this](bool on) {
        if (m_floating)
            m_floating->setVisible(on);
    });

    for (const browse::PageInfo& info : browse::kPages) {
        // The show command flips the tab's visibility. The tab's position is looked up each time
        // because the user may have moved it.
        connect(m_actions[info.showCommand], &QAction::triggered, this, [this, page = info.page] {
            const int index = tabIndexOf(page);
            setTabShown(page, !m_pageTabs->isTabVisible(index));
        });
        // Select commands are enabled unconditionally; whether they act is decided when they
        // trigger.
        QAction* select = m_actions[info.selectCommand];
        select->setEnabled(true);
        // Not in any menu: the window carries them so that their keys work.
        m_window.addAction(select);
        connect(select, &QAction::triggered, this, [this, page = info.page] {
            const int index = tabIndexOf(page);
            // A hidden or disabled tab is never selected by its key.
            if (m_pageTabs->isTabVisible(index) && m_pageTabs->isTabEnabled(index))
                m_pageTabs->setCurrentIndex(index);
        });
    }
}

void MainWindowLayout::placeReportsTree(QWidget* tree) {
    m_panelLeft->layout()->addWidget(tree);
}

void MainWindowLayout::placePage(browse::ReportPage& page) {
    m_pageWidgets[size_t(page.page())]->layout()->addWidget(page.pageWidget());
}

// A tab index of -1 (no current tab) has empty text, matches no caption, and leaves the page and
// m_currentPage unchanged.
void MainWindowLayout::selectPage(int tabIndex) {
    // Pages follow the tabs by caption, whatever order the user dragged the tabs into.
    const QString caption = m_pageTabs->tabText(tabIndex);
    for (const browse::PageInfo& info : browse::kPages) {
        if (caption == tabCaption(info)) {
            m_pages->setCurrentWidget(m_pageWidgets[size_t(info.page)]);
            m_currentPage = info.page;
            Q_EMIT pageSelected(info.page);
        }
    }
}

// Walks the tabs in order and moves each page to its tab's index. Example: dragging Trades from
// tab 1 to tab 0 finds Trades at stack index 1 when i is 0, so it is removed and inserted at 0.
void MainWindowLayout::pagesFollowTabs() {
    for (int i = 0; i < m_pageTabs->count(); ++i) {
        for (const browse::PageInfo& info : browse::kPages) {
            QWidget* page = m_pageWidgets[size_t(info.page)];
            if (m_pageTabs->tabText(i) == tabCaption(info) && m_pages->indexOf(page) != i) {
                m_pages->removeWidget(page);
                m_pages->insertWidget(i, page);
            }
        }
    }
    // Removing and reinserting can change the stack's current widget, so the page of the selected
    // tab is shown again.
    m_pages->setCurrentWidget(m_pageWidgets[size_t(m_currentPage)]);
}

// Searches by caption because tab positions change when the user drags tabs.
int MainWindowLayout::tabIndexOf(browse::Page page) const {
    const QString caption = tabCaption(browse::pageInfo(page));
    for (int i = 0; i < m_pageTabs->count(); ++i)
        if (m_pageTabs->tabText(i) == caption)
            return i;
    return -1;
}

void MainWindowLayout::moveTab(browse::Page page, int index) {
    const int from = tabIndexOf(page);
    // Out-of-range targets are clamped; with six tabs, index 9 becomes 5 and -2 becomes 0.
    const int to = std::clamp(index, 0, m_pageTabs->count() - 1);
    if (from >= 0 && from != to)
        m_pageTabs->moveTab(from, to);
}

void MainWindowLayout::setTabShown(browse::Page page, bool shown) {
    m_pageTabs->setTabVisible(tabIndexOf(page), shown);
    // Keeps the page's show command checked in step with the tab's visibility, whatever changed
    // it.
    m_actions[browse::pageInfo(page).showCommand]->setChecked(shown);
}

bool MainWindowLayout::isHorizontal() const {
    return m_edge == PaneEdge::Left || m_edge == PaneEdge::Right;
}

// Reads the reports pane's size at its current splitter index, which dock changes; QList::value
// gives 0 if it is absent.
int MainWindowLayout::paneExtent() const {
    return m_splitter1->sizes().value(m_splitter1->indexOf(m_panelLeft));
}

// The live splitter size replaces the stored dimension only while both panes show and the splitter
// is visible. Otherwise the splitter's sizes do not reflect the pane.
QSize MainWindowLayout::paneSize() const {
    QSize size = m_paneSize;
    if (m_mode == PanesMode::Both && m_splitter1->isVisible())
        (isHorizontal() ? size.rwidth() : size.rheight()) = paneExtent();
    return size;
}

void MainWindowLayout::setPaneSize(QSize size) {
    m_paneSize = size;
    applyPaneExtent();
}

// Does nothing while either pane is hidden, so hidden-mode layouts never overwrite the splitter.
// The extent is at least kMinPaneExtent.
void MainWindowLayout::applyPaneExtent() {
    if (m_panelLeft->isHidden() || m_panelInfo->isHidden())
        return;
    const int extent = std::max(kMinPaneExtent, isHorizontal() ? m_paneSize.width() : m_paneSize.height());
    // The data pane stretches over whatever length the splitter has, now or once it is laid out.
    const bool paneFirst = m_splitter1->indexOf(m_panelLeft) == 0;
    // Passes the extent for the reports pane and 1 for the data pane. Example: docked right with
    // width 201 gives the list {1, 201}.
    m_splitter1->setSizes(paneFirst ? QList<int>{extent, 1} : QList<int>{1, extent});
}

// The live extent is saved before m_edge changes, because isHorizontal, and so the dimension
// written, depends on the old edge.
void MainWindowLayout::dock(PaneEdge edge) {
    if (m_mode == PanesMode::Both && m_splitter1->isVisible())
        (isHorizontal() ? m_paneSize.rwidth() : m_paneSize.rheight()) = paneExtent();
    m_edge = edge;
    // The splitter's handle always sits between its two widgets, so the pane's side decides the
    // order and the handle ends up on the pane's inner side.
    m_splitter1->setOrientation(isHorizontal() ? Qt::Horizontal : Qt::Vertical);
    const bool paneFirst = edge == PaneEdge::Left || edge == PaneEdge::Top;
    // insertWidget on a widget already in the splitter moves it to that index.
    m_splitter1->insertWidget(paneFirst ? 0 : 1, m_panelLeft);
    // Stretch factors belong to indexes, so they are set again after the pane may have changed
    // places.
    m_splitter1->setStretchFactor(m_splitter1->indexOf(m_panelLeft), 0);
    m_splitter1->setStretchFactor(m_splitter1->indexOf(m_panelInfo), 1);
    // Checks the edge's command; this also keeps the checked edge in step when dock is called
    // directly rather than from its command.
    m_actions[kEdgeCommands[int(edge)]]->setChecked(true);
    applyPaneExtent();
}

void MainWindowLayout::showPanes(PanesMode mode) {
    // The reports-pane menu is usable only while both panes show.
    m_actions[kPanesCommands[int(mode)]]->setChecked(true);
    if (m_reportsPaneMenu)
        m_reportsPaneMenu->menuAction()->setEnabled(mode == PanesMode::Both);
    switch (mode) {
    case PanesMode::ReportsOnly:
        m_panelLeft->show();
        // The size is remembered while both panes are still laid out, before the data pane hides,
        // so paneSize can read the live extent. Coming from ReportsOnly keeps the earlier
        // remembered size.
        if (m_mode != PanesMode::ReportsOnly)
            m_remembered = paneSize();
        m_panelInfo->hide();
        break;
    case PanesMode::DataOnly:
        // The same rule as above: save the size before the reports pane hides, unless coming from
        // ReportsOnly.
        if (m_mode != PanesMode::ReportsOnly)
            m_remembered = paneSize();
        m_panelLeft->hide();
        m_panelInfo->show();
        break;
    case PanesMode::Both: {
        // Redocks at whichever edge command is checked, reapplying orientation and widget order
        // before the panes reappear.
        for (int edge = 0; edge < 4; ++edge)
            if (m_actions[kEdgeCommands[edge]]->isChecked())
                dock(PaneEdge(edge));
        // Example: a remembered size of 3×150 becomes 50×150, so a pane squeezed to almost nothing
        // comes back visible.
        auto raised = [](int extent) { return extent < 5 ? 50 : extent; };
        m_paneSize = QSize(raised(m_remembered.width()), raised(m_remembered.height()));
        m_panelLeft->show();
        m_panelInfo->show();
        break;
    }
    }
    m_mode = mode;
    applyPaneExtent();
}

// Unlike showPanes, it leaves m_remembered alone and does not redock, so the restored values are
// taken exactly as saved.
void MainWindowLayout::restorePanes(PanesMode mode, QSize paneSize) {
    m_actions[kPanesCommands[int(mode)]]->setChecked(true);
    if (m_reportsPaneMenu)
        m_reportsPaneMenu->menuAction()->setEnabled(mode == PanesMode::Both);
    m_mode = mode;
    m_panelLeft->setVisible(mode != PanesMode::DataOnly);
    m_panelInfo->setVisible(mode != PanesMode::ReportsOnly);
    if (mode == PanesMode::Both)
        setPaneSize(paneSize);
}

// Tests the panel's own hidden flag, so the answer is right even before the window is shown.
bool MainWindowLayout::isNoteShown() const {
    return !m_panelNote->isHidden();
}

void MainWindowLayout::setNoteShown(bool shown) {
    m_panelNote->setVisible(shown);
    m_actions[Command::AView_Note]->setChecked(shown);
    if (shown)
        setNoteHeight(m_noteHeight);
}

// The height is kept even while the note is hidden, so setNoteShown(true) brings it back at that
// height.
void MainWindowLayout::setNoteHeight(int height) {
    m_noteHeight = height;
    if (m_panelNote->isHidden())
        return;
    // The report area stretches over the rest.
    m_splitter2->setSizes({1, height});
}

// The command's check mark is set first, so it stays in step even when the state already matches.
void MainWindowLayout::setFullScreen(bool on) {
    m_actions[Command::AView_FullScreen]->setChecked(on);
    if (on == isFullScreen())
        return;
    if (on) {
        // A stored bounds value is what isFullScreen reports, so the dereference below only runs
        // after this branch has run.
        m_fullScreenBounds = QRect(m_window.pos(), m_window.size());
        m_window.setWindowState(m_window.windowState() | Qt::WindowFullScreen);
        return;
    }
    const QRect bounds = *m_fullScreenBounds;
    m_fullScreenBounds.reset();
    // Maximized is cleared too, so the window returns exactly to the stored position and size.
    m_window.setWindowState(m_window.windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
    m_window.move(bounds.topLeft());
    m_window.resize(bounds.size());
}

void MainWindowLayout::setStayOnTop(bool on) {
    // Does nothing when the hint already matches, which avoids hiding and reshowing the window.
    if (bool(m_window.windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = m_window.isVisible();
    m_window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the style hides a shown window.
    if (shown)
        m_window.show();
}

void MainWindowLayout::createFloatingWindow(QMenu* popup) {
    // The floating window shares the Save command and the given popup; it is owned here, and a
    // second call replaces the first window.
    m_floating = std::make_unique<TFormFloating>(m_actions[Command::ASave_Execute], popup, m_scale);
}

} // namespace sv::shell
