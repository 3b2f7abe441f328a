#include "shell/mainwindowlayout.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace sv::shell {

namespace {

struct PageSpec {
    browse::Page page;
    const char* caption;
    const char* pageName;
};

// In built-in tab order, which is also the order of browse::Page.
constexpr PageSpec kPages[] = {
    {browse::Page::Performance, "  Performance  ", "PagePerf"},
    {browse::Page::Trades, "  Trades  ", "PageTrades"},
    {browse::Page::Profit, "  Profit  ", "PageProfit"},
    {browse::Page::Script, "  Script  ", "PageScript"},
    {browse::Page::Comparison, "  Comparison  ", "PageComparison"},
};

QToolBar* addToolbar(QMainWindow& window, const char* title, const char* name) {
    QToolBar* bar = window.addToolBar(QString::fromLatin1(title));
    bar->setObjectName(QString::fromLatin1(name));
    bar->setFloatable(false);
    return bar;
}

} // namespace

MainWindowLayout::MainWindowLayout(QMainWindow& window, const ActionList& actions)
    : QObject(&window), m_actions(actions) {
    buildToolbars(window);
    buildPanes(window);
    m_actions.buildMainMenu(window.menuBar());
    m_actions[Command::AView_Note]->setEnabled(true);
    connect(m_actions[Command::AView_Note], &QAction::triggered, m_panelNote,
            [note = m_panelNote] { note->setVisible(!note->isVisible()); });
}

void MainWindowLayout::wireToggle(Command command, QWidget* region) {
    QAction* action = m_actions[command];
    action->setEnabled(true);
    connect(action, &QAction::triggered, region, [region] { region->setVisible(!region->isVisible()); });
}

void MainWindowLayout::buildToolbars(QMainWindow& window) {
    QToolBar* report = addToolbar(window, "Report", "tbReport");
    report->addActions({m_actions[Command::ASave_Execute], m_actions[Command::AReport_Delete]});
    wireToggle(Command::AToolbar_Report, report);

    QToolBar* loadSave = addToolbar(window, "Load/Add Options", "tbLoadSaveOptions");
    auto dropDown = [&](const QString& text, std::initializer_list<MenuItem> entries) {
        auto* menu = new QMenu(text, &window);
        m_actions.addTo(menu, entries);
        loadSave->addAction(menu->menuAction());
    };
    dropDown(QStringLiteral("Load"),
             {Command::ALoadOpt_Perf, Command::ALoadOpt_Trades, Command::ALoadOpt_Equity,
              Command::ALoadOpt_EquityTable, Command::ALoadOpt_Script});
    dropDown(QStringLiteral("Add "), {Command::ASaveOpt_Perf, Command::ASaveOpt_Trades,
                                      Command::ASaveOpt_Equity, Command::ASaveOpt_Script});
    wireToggle(Command::AToolbar_LoadSaveOptions, loadSave);

    QToolBar* selectDatabase = addToolbar(window, "Select Database", "tbSelectDatabase");
    selectDatabase->addWidget(new QLabel(QStringLiteral(" Database: "), &window));
    m_comboTable = new QComboBox(&window);
    m_comboTable->setObjectName(QStringLiteral("ComboTable"));
    m_comboTable->setFixedWidth(150);
    selectDatabase->addWidget(m_comboTable);
    wireToggle(Command::AToolbar_SelectDB, selectDatabase);

    QToolBar* database = addToolbar(window, "Database", "tbDatabase");
    database->addActions({m_actions[Command::ADatabase_Load], m_actions[Command::ADatabase_Add],
                          m_actions[Command::ADatabase_Delete]});
    wireToggle(Command::AToolbar_Database, database);

    QToolBar* comparison = addToolbar(window, "Comparison", "tbComparison");
    comparison->addActions({m_actions[Command::ACompare_Compare], m_actions[Command::ACompare_First],
                            m_actions[Command::ACompare_Second], m_actions[Command::ACompare_PrevDiff],
                            m_actions[Command::ACompare_NextDiff]});
    wireToggle(Command::AToolbar_Comparison, comparison);

    QToolBar* panes = addToolbar(window, "Panes", "tbPanels");
    panes->addActions({m_actions[Command::AView_ReportsPanel], m_actions[Command::AView_DataPanel],
                       m_actions[Command::AView_ReportsAndDataPanel]});
    wireToggle(Command::AToolbar_Panels, panes);
}

void MainWindowLayout::buildPanes(QMainWindow& window) {
    auto* splitter1 = new QSplitter(Qt::Horizontal, &window);
    splitter1->setObjectName(QStringLiteral("Splitter1"));
    splitter1->setHandleWidth(5);

    m_panelLeft = new QFrame(splitter1);
    m_panelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto* leftLayout = new QVBoxLayout(m_panelLeft);
    leftLayout->setContentsMargins(4, 4, 4, 4);

    auto* panelInfo = new QWidget(splitter1);
    panelInfo->setObjectName(QStringLiteral("PanelInfo"));
    auto* infoLayout = new QVBoxLayout(panelInfo);
    infoLayout->setContentsMargins(4, 4, 4, 4);
    auto* splitter2 = new QSplitter(Qt::Vertical, panelInfo);
    splitter2->setObjectName(QStringLiteral("Splitter2"));
    splitter2->setHandleWidth(5);
    infoLayout->addWidget(splitter2);

    auto* panelReports = new QWidget(splitter2);
    panelReports->setObjectName(QStringLiteral("PanelReports"));
    auto* reportsLayout = new QVBoxLayout(panelReports);
    reportsLayout->setContentsMargins(0, 0, 0, 0);
    reportsLayout->setSpacing(0);
    m_pageTabs = new QTabBar(panelReports);
    m_pageTabs->setObjectName(QStringLiteral("JvTabBar1"));
    m_pageTabs->setMovable(true);
    m_pageTabs->setExpanding(false);
    m_pages = new QStackedWidget(panelReports);
    m_pages->setObjectName(QStringLiteral("PageReports"));
    m_pages->setFrameShape(QFrame::StyledPanel);
    for (const PageSpec& spec : kPages) {
        m_pageTabs->addTab(QString::fromLatin1(spec.caption));
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString::fromLatin1(spec.pageName));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_pages->addWidget(page);
        m_pageWidgets[size_t(spec.page)] = page;
    }
    reportsLayout->addWidget(m_pageTabs);
    reportsLayout->addWidget(m_pages, 1);
    connect(m_pageTabs, &QTabBar::currentChanged, this, &MainWindowLayout::selectPage);

    m_panelNote = new QWidget(splitter2);
    m_panelNote->setObjectName(QStringLiteral("PanelNote"));
    auto* noteLayout = new QVBoxLayout(m_panelNote);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(0);
    auto* noteTabs = new QTabBar(m_panelNote);
    noteTabs->addTab(QStringLiteral("  Note  "));
    m_editNote = new QPlainTextEdit(m_panelNote);
    m_editNote->setObjectName(QStringLiteral("EditNote"));
    noteLayout->addWidget(noteTabs);
    noteLayout->addWidget(m_editNote, 1);

    splitter2->setStretchFactor(0, 1);
    splitter2->setSizes({400, 110});
    splitter1->setStretchFactor(1, 1);
    splitter1->setSizes({201, 480});
    window.setCentralWidget(splitter1);
}

void MainWindowLayout::placeReportsTree(QWidget* tree) {
    m_panelLeft->layout()->addWidget(tree);
}

void MainWindowLayout::placePage(browse::ReportPage& page) {
    m_pageWidgets[size_t(page.page())]->layout()->addWidget(page.pageWidget());
}

void MainWindowLayout::selectPage(int tabIndex) {
    // Pages follow the tabs by caption, whatever order the user dragged the tabs into.
    const QString caption = m_pageTabs->tabText(tabIndex);
    for (const PageSpec& spec : kPages) {
        if (caption == QLatin1String(spec.caption)) {
            m_pages->setCurrentWidget(m_pageWidgets[size_t(spec.page)]);
            m_currentPage = spec.page;
            Q_EMIT pageSelected(spec.page);
        }
    }
}

int MainWindowLayout::tabIndexOf(browse::Page page) const {
    const QLatin1String caption(kPages[size_t(page)].caption);
    for (int i = 0; i < m_pageTabs->count(); ++i)
        if (m_pageTabs->tabText(i) == caption)
            return i;
    return -1;
}

} // namespace sv::shell
