#include "shell/formmain.h"

#include "common/commandguard.h"
#include "common/messagebox.h"
#include "common/programfolder.h"
#include "common/programversion.h"
#include "common/statusbar.h"
#include "options/keysequence.h"
#include "shell/aboutbox.h"
#include "shell/memorysampler.h"
#include "browse/profit/profitpage.h"
#include "browse/scriptnoteview.h"
#include "browse/trades/treetrades.h"
#include "capture/capturereport.h"
#include "capture/hostaccess.h"
#include "capture/desktop/remotedesktop.h"
#include "compare/diff.h"
#include "highlight/attributes.h"
#include "highlight/tsynsamplesyn.h"
#include "store/database.h"
#include "store/databasecontroller.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QPainter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/utsname.h>

namespace sv::shell {

namespace {

struct PageSpec {
    const char* caption;
    const char* pageName;
};

constexpr PageSpec kPages[] = {
    {"  Performance  ", "PagePerf"},   {"  Trades  ", "PageTrades"},         {"  Profit  ", "PageProfit"},
    {"  Script  ", "PageScript"},      {"  Comparison  ", "PageComparison"},
};

qint64 availableMemoryKilobytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    // /proc files report size 0, so read them whole rather than line by line.
    for (const QByteArray& line : meminfo.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QString kernelRelease()
{
    utsname name{};
    return uname(&name) == 0 ? QString::fromLocal8Bit(name.release) : QString();
}

} // namespace

QString freeMemoryLogLine(qint64 availableKilobytes)
{
    return QString::asprintf("Free Mem %0.0f ", double(availableKilobytes) / 1024.0) + QChar(0x041C) +
           QLatin1Char('b');
}

QString osLogLine(const QString& release)
{
    static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
    const auto match = numbers.match(release);
    return QStringLiteral("OS %1.%2.%3")
        .arg(match.captured(1).toInt())
        .arg(match.captured(2).toInt())
        .arg(match.captured(3).toInt());
}

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), m_actions(this)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Stratovault "));
    resize(696, 564);
    m_status = new TStatusBar(this);
    setStatusBar(m_status);
    buildToolbars();
    buildLayout();
    m_actions.buildMainMenu(menuBar());
    connectActions();
}

TFormMain::~TFormMain()
{
    if (m_memoryThread) {
        m_memoryThread->requestInterruption();
        m_memoryThread->wait();
    }
    // Disconnect the database.
    m_databases = nullptr;
    m_database.reset();

    // Empty the export scratch folder; files that cannot be deleted stay.
    QDir temp(programFile(QStringLiteral("temp")));
    for (const QString& file : temp.entryList(QDir::Files | QDir::Hidden))
        temp.remove(file);

    writeLog(QStringLiteral("Close application"));
    installTraceLog(nullptr);
    m_log.close();
}

QString TFormMain::CurrentTableName() const
{
    return m_databases ? m_databases->currentTableName() : QString();
}

void TFormMain::ShowStatus(const QString& text) { m_status->setPanelText(TStatusBar::Message, text); }

void TFormMain::buildToolbars()
{
    m_tbReport = addToolBar(QStringLiteral("Report"));
    m_tbReport->setObjectName(QStringLiteral("tbReport"));
    m_tbReport->addAction(m_actions["ASave_Execute"]);
    m_tbReport->addAction(m_actions["AReport_Delete"]);

    m_tbLoadSaveOptions = addToolBar(QStringLiteral("Load/Add Options"));
    m_tbLoadSaveOptions->setObjectName(QStringLiteral("tbLoadSaveOptions"));
    auto dropDown = [this](const QString& text, std::initializer_list<const char*> names) {
        auto* menu = new QMenu(text, this);
        m_actions.addTo(menu, names);
        QAction* holder = menu->menuAction();
        m_tbLoadSaveOptions->addAction(holder);
    };
    dropDown(QStringLiteral("Load"),
             {"ALoadOpt_Perf", "ALoadOpt_Trades", "ALoadOpt_Equity", "ALoadOpt_EquityTable", "ALoadOpt_Script"});
    dropDown(QStringLiteral("Add "), {"ASaveOpt_Perf", "ASaveOpt_Trades", "ASaveOpt_Equity", "ASaveOpt_Script"});

    m_tbSelectDatabase = addToolBar(QStringLiteral("Select Database"));
    m_tbSelectDatabase->setObjectName(QStringLiteral("tbSelectDatabase"));
    m_tbSelectDatabase->addWidget(new QLabel(QStringLiteral(" Database: "), this));
    m_comboTable = new QComboBox(this);
    m_comboTable->setObjectName(QStringLiteral("ComboTable"));
    m_comboTable->setFixedWidth(150);
    m_tbSelectDatabase->addWidget(m_comboTable);

    m_tbDatabase = addToolBar(QStringLiteral("Database"));
    m_tbDatabase->setObjectName(QStringLiteral("tbDatabase"));
    for (const char* name : {"ADatabase_Load", "ADatabase_Add", "ADatabase_Delete"})
        m_tbDatabase->addAction(m_actions[name]);

    m_tbComparison = addToolBar(QStringLiteral("Comparison"));
    m_tbComparison->setObjectName(QStringLiteral("tbComparison"));
    for (const char* name : {"ACompare_Compare", "ACompare_First", "ACompare_Second", "ACompare_PrevDiff",
                             "ACompare_NextDiff"})
        m_tbComparison->addAction(m_actions[name]);

    m_tbPanels = addToolBar(QStringLiteral("Panes"));
    m_tbPanels->setObjectName(QStringLiteral("tbPanels"));
    for (const char* name : {"AView_ReportsPanel", "AView_DataPanel", "AView_ReportsAndDataPanel"})
        m_tbPanels->addAction(m_actions[name]);

    for (QToolBar* bar : {m_tbReport, m_tbLoadSaveOptions, m_tbSelectDatabase, m_tbDatabase, m_tbComparison, m_tbPanels})
        bar->setFloatable(false);
}

void TFormMain::buildLayout()
{
    auto* splitter1 = new QSplitter(Qt::Horizontal, this);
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
    }
    reportsLayout->addWidget(m_pageTabs);
    reportsLayout->addWidget(m_pages, 1);
    connect(m_pageTabs, &QTabBar::currentChanged, this, &TFormMain::selectPage);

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
    setCentralWidget(splitter1);
}

void TFormMain::selectPage(int tabIndex)
{
    // Pages follow the tabs by caption, whatever order the user dragged the tabs into.
    const QString caption = m_pageTabs->tabText(tabIndex);
    for (int i = 0; i < int(std::size(kPages)); ++i)
        if (caption == QLatin1String(kPages[i].caption))
            m_pages->setCurrentIndex(i);
}

void TFormMain::toggleToolbar(const char* actionName, QToolBar* toolbar)
{
    QAction* action = m_actions[actionName];
    action->setEnabled(true);
    connect(action, &QAction::triggered, toolbar, [toolbar] { toolbar->setVisible(!toolbar->isVisible()); });
}

void TFormMain::connectActions()
{
    auto wire = [this](const char* name, auto slot) {
        QAction* action = m_actions[name];
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, guarded(slot));
    };
    wire("AForm_Close", [this] { close(); });
    wire("AHelp_About", [this] { showAbout(); });
    wire("AHelp_SVHelp", [this] { openHelp(); });
    wire("ADatabase_Load", [this] { m_databases->execLoadDialog(); });
    wire("ADatabase_Add", [this] { m_databases->execCreateDialog(); });
    wire("ADatabase_Delete", [this] { m_databases->DeleteDatabase(); });
    wire("AView_Note", [this] { m_panelNote->setVisible(!m_panelNote->isVisible()); });

    toggleToolbar("AToolbar_Report", m_tbReport);
    toggleToolbar("AToolbar_Database", m_tbDatabase);
    toggleToolbar("AToolbar_SelectDB", m_tbSelectDatabase);
    toggleToolbar("AToolbar_LoadSaveOptions", m_tbLoadSaveOptions);
    toggleToolbar("AToolbar_Comparison", m_tbComparison);
    toggleToolbar("AToolbar_Panels", m_tbPanels);

    // Database commands need a connected database.
    for (const char* name : {"ADatabase_Load", "ADatabase_Add", "ADatabase_Delete"})
        m_actions[name]->setEnabled(false);
}

QStringList TFormMain::readCaptionList(const QString& fileName)
{
    QFile file(programFile(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        writeLog(QStringLiteral("Cannot read ") + fileName);
        return {};
    }
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).remove(QLatin1Char('\r'));
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

void TFormMain::create()
{
    const QString folder = programFolder();
    m_log.setEnabled(true);
    m_format = FormatSnapshot::fromLocale(QLocale::system());
    m_log.setTimeSeparator(m_format.timeSeparator.isEmpty() ? QLatin1Char(':') : m_format.timeSeparator.front());
    m_log.open(folder + QStringLiteral("log.txt"));
    installTraceLog(&m_log);
    m_settings = std::make_unique<options::IniFile>(folder + QStringLiteral("sb.ini"));

    writeLog(QStringLiteral("Stratovault version ") + programVersion());
    writeLog(QStringLiteral("Path ") + folder);
    writeLog(osLogLine(kernelRelease()));
    writeLog(freeMemoryLogLine(availableMemoryKilobytes()));

    writeLog(QStringLiteral("Create allocation memory thread"));
    m_memoryThread = new TThAllocationMemory(this);
    connect(m_memoryThread, &TThAllocationMemory::sample, m_status, &TStatusBar::updateMemoryPanel);
    m_memoryThread->start();

    writeLog(QStringLiteral("Read local format settings"));
    for (const QString& line : m_format.localeLogLines())
        writeLog(line);
    m_format.wldCurrencySymbol = readHostCurrencySymbol(hostUserRegistryPath());
    writeLog(QStringLiteral("WLDCurrencySymbol ") + m_format.wldCurrencySymbol);

    writeLog(QStringLiteral("Open database"));
    m_database = std::make_unique<store::Database>(folder + QStringLiteral("db"));
    m_databases = new store::TDatabaseController(*m_database, folder + QStringLiteral("dictionary"), m_comboTable, this);
    connect(m_databases, &store::TDatabaseController::statusMessage, this, &TFormMain::ShowStatus);
    for (const char* name : {"ADatabase_Load", "ADatabase_Add", "ADatabase_Delete"})
        m_actions[name]->setEnabled(true);
    createBrowser();
    m_databases->RefreshTableList();
    createTradesAndProfitPages();

    writeLog(QStringLiteral("Load syntax highlighting"));
    createScriptPage();

    m_keyNames = options::systemKeyboardNames();
    m_options = options::ReadOptions(*m_settings);
    ApplyOptions();

    m_browser->CurrentReportId = -1;
    CapturingReport = false;
    m_diff = new compare::TDiff(this);
    m_browser->LoadingReport = false;
    stlBold = readCaptionList(QStringLiteral("stlbold"));
    stlColor = readCaptionList(QStringLiteral("stlcolor"));
    m_browser->setCaptionLists(stlBold, stlColor);

    m_browser->treeScript()->setFocus();
    m_pageTabs->setCurrentIndex(0);
    createTrayIcon();
    createCapture();
    writeLog(QStringLiteral("Initialization of the application is completed"));
    m_browser->reportMode = browse::ReportMode::NoReport;
    UpdateScriptTabs();
}

void TFormMain::createBrowser()
{
    const browse::LoadOptionActions loadOptions{m_actions["ALoadOpt_Perf"], m_actions["ALoadOpt_Trades"],
                                                m_actions["ALoadOpt_Equity"], m_actions["ALoadOpt_EquityTable"],
                                                m_actions["ALoadOpt_Script"]};
    m_browser = new browse::TReportBrowser(*m_database, *m_databases, *m_status, loadOptions, this);
    m_panelLeft->layout()->addWidget(m_browser->treeScript());
    m_pages->findChild<QWidget*>(QStringLiteral("PagePerf"))->layout()->addWidget(m_browser->treePerf());

    browse::BrowserHooks& hooks = m_browser->hooks;
    hooks.isTabVisible = [this](browse::Page page) { return m_pageTabs->isTabVisible(tabIndexOf(page)); };
    hooks.updateScriptTabs = [this] { UpdateScriptTabs(); };
    hooks.restoreScriptTabs = [this] { setScriptTabs(true, false); };
    hooks.setCaption = [this](const QString& caption) { setWindowTitle(caption); };
    m_databases->clearAll = [this] { m_browser->ClearData(browse::ClearKind::ClearAll); };
    m_databases->loadReportTree = [this](const QString& name) { m_browser->LoadReportTree(name); };
    m_databases->resetReport = [this] { m_browser->CurrentReportId = -1; };

    auto wire = [this](const char* name, auto slot) {
        QAction* action = m_actions[name];
        action->setEnabled(true);
        connect(action, &QAction::triggered, m_browser, guarded(slot));
    };
    wire("AReport_Delete", [this] { m_browser->deleteFocusedNode(); });
    wire("AView_Expanded", [this] { m_browser->expandAll(); });
    wire("AView_Collapsed", [this] { m_browser->collapseAll(); });

    QTreeView* tree = m_browser->treeScript();
    tree->installEventFilter(this);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
        QMenu menu(this);
        m_actions.addTo(&menu, {"ASave_Execute", "AReport_Delete", "-", "AEditorTree_CopyAll",
                                "AEditorTree_CopySelected", "-", "AView_Expanded", "AView_Collapsed", "-"});
        m_actions.addTo(menu.addMenu(QStringLiteral("Export")), {"AExportPopup_xls", "AExportPopup_csv",
                                                                 "AExportPopup_txt", "AExportPopup_tab",
                                                                 "AExportPopup_html"});
        menu.exec(tree->viewport()->mapToGlobal(pos));
    });
}

void TFormMain::createScriptPage()
{
    m_highlight = new highlight::HighlightAttributes(this);
    auto* editScript = new browse::TCodeEditor;
    m_pages->findChild<QWidget*>(QStringLiteral("PageScript"))->layout()->addWidget(editScript);
    new highlight::TSynSampleSyn(*m_highlight, editScript->document());

    const browse::EditorActions actions{m_actions["AEditor_Cut"], m_actions["AEditor_Copy"],
                                        m_actions["AEditor_Paste"], m_actions["AEditor_SelectAll"],
                                        m_actions["AEditor_Clipboard"], m_actions["AEditor_Txt"],
                                        m_actions["AEditor_Rtf"], m_actions["AEditor_Html"]};
    m_scriptNote = new browse::TScriptNoteView(editScript, m_editNote, actions, this);

    browse::BrowserHooks& hooks = m_browser->hooks;
    hooks.saveReportEdits = [this] {
        m_scriptNote->SaveReportEdits(*m_database, CurrentTableName(), m_browser->CurrentReportId);
    };
    hooks.loadScript = [this](const browse::LoadedReport& report) {
        m_scriptNote->loadScript(report.scriptBlob.toByteArray());
    };
    hooks.loadNote = [this](const browse::LoadedReport& report) { m_scriptNote->loadNote(report.noteBlob.toByteArray()); };
    hooks.clearPages = [this](browse::ClearKind kind) {
        if (kind != browse::ClearKind::ClearReport)
            m_profitPage->clearChart();
        if (kind != browse::ClearKind::ClearChart) {
            m_treeTrades->clear();
            m_profitPage->clearTable();
            m_scriptNote->clear();
        }
    };
}

void TFormMain::createTradesAndProfitPages()
{
    m_treeTrades = new browse::TreeTrades;
    m_pages->findChild<QWidget*>(QStringLiteral("PageTrades"))->layout()->addWidget(m_treeTrades);
    m_profitPage = new browse::ProfitPage;
    m_pages->findChild<QWidget*>(QStringLiteral("PageProfit"))->layout()->addWidget(m_profitPage);

    browse::BrowserHooks& hooks = m_browser->hooks;
    hooks.loadTrades = [this](const browse::LoadedReport& report) {
        m_treeTrades->setTrades(report.tradesBlob.toByteArray());
    };
    hooks.loadProfit = [this](const browse::LoadedReport& report, bool chart, bool table) {
        m_profitPage->load(report.equityBlob.toByteArray(), report.simulator, report.posSizing, chart, table);
    };
    hooks.setChartLegendMode = [this](bool simulator) { m_profitPage->setReportMode(simulator); };

    QAction* copyChart = m_actions["AChart_Copy"];
    copyChart->setEnabled(true);
    connect(copyChart, &QAction::triggered, m_profitPage->chart(),
            guarded([chart = m_profitPage->chart()] { chart->copyToClipboard(); }));
    m_profitPage->chart()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_profitPage->chart(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        m_actions.addTo(&menu, {"AChart_Copy", "-"});
        m_actions.addTo(menu.addMenu(QStringLiteral("Export")), {"AExport_Bmp"});
        menu.exec(m_profitPage->chart()->mapToGlobal(pos));
    });
}

void TFormMain::createCapture()
{
    m_hostDesktop = std::make_unique<capture::RemoteDesktop>();
    m_hostAccess = std::make_unique<capture::HostAccess>(*m_hostDesktop);
    capture::CaptureContext context{
        *m_hostAccess,
        *m_database,
        [this] { return CurrentTableName(); },
        m_format,
        *m_status,
        [this]() -> const options::Options& { return m_options; },
        {m_actions["ASaveOpt_Perf"], m_actions["ASaveOpt_Script"], m_actions["ASaveOpt_Trades"],
         m_actions["ASaveOpt_Equity"]},
        CapturingReport,
        [this](const capture::CapturedReport& report) {
            QTreeView* tree = m_browser->treeScript();
            tree->setUpdatesEnabled(false);
            m_browser->AddReportNode({report.simulator, report.script, report.symbol, report.test, report.id,
                                      report.metrics});
            tree->setUpdatesEnabled(true);
        },
        [this](const capture::CapturedReport& report) { m_browser->selectReport(report.id); },
        m_tray,
        {}};
    m_capture = new capture::TReportCapture(std::move(context), this);
    QAction* add = m_actions["ASave_Execute"];
    add->setEnabled(true);
    connect(add, &QAction::triggered, m_capture, guarded([capture = m_capture] { capture->ASave_Execute(); }));
}

void TFormMain::createTrayIcon()
{
    // A small drawn vault mark: the program ships no icon files.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(30, 90, 160));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawPolyline(QPolygon({QPoint(7, 22), QPoint(13, 14), QPoint(18, 18), QPoint(25, 8)}));
    }
    const QIcon icon(pixmap);
    setWindowIcon(icon);
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(QStringLiteral("Stratovault"));
    auto* menu = new QMenu(this);
    m_actions.addTo(menu, {"ASave_Execute"});
    m_actions.addTo(menu->addMenu(QStringLiteral("Add Options")),
                    {"ASaveOpt_Perf", "ASaveOpt_Trades", "ASaveOpt_Equity", "ASaveOpt_Script"});
    menu->addSeparator();
    menu->addAction(QStringLiteral("Load Database..."), m_actions["ADatabase_Load"], &QAction::trigger);
    menu->addSeparator();
    menu->addAction(m_actions["AView_FloatingWindow"]);
    menu->addSeparator();
    menu->addAction(m_actions["AHelp_About"]);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Exit"), m_actions["AForm_Close"], &QAction::trigger);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
            return;
        if (isMinimized() || !isVisible()) {
            showNormal();
            activateWindow();
        } else {
            showMinimized();
        }
    });
    // No tray on this desktop is no error.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key deletes the focused node while the reports tree has the focus.
    if (m_browser && watched == m_browser->treeScript() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        m_actions["AReport_Delete"]->trigger();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

int TFormMain::tabIndexOf(browse::Page page) const
{
    const QLatin1String caption(kPages[int(page)].caption);
    for (int i = 0; i < m_pageTabs->count(); ++i)
        if (m_pageTabs->tabText(i) == caption)
            return i;
    return -1;
}

void TFormMain::setScriptTabs(bool enabled, bool hidden)
{
    const std::pair<browse::Page, const char*> tabs[] = {{browse::Page::Script, "APages_Script"},
                                                         {browse::Page::Comparison, "APages_Comparison"}};
    for (const auto& [page, actionName] : tabs) {
        const int index = tabIndexOf(page);
        QAction* action = m_actions[actionName];
        m_pageTabs->setTabVisible(index, !hidden && action->isChecked());
        m_pageTabs->setTabEnabled(index, enabled);
        action->setEnabled(!hidden);
    }
}

void TFormMain::UpdateScriptTabs()
{
    if (m_browser && m_browser->reportMode == browse::ReportMode::Simulator)
        setScriptTabs(false, m_options.blMainHideInactiveTabs);
    else
        setScriptTabs(true, false);
}

void TFormMain::clearBusyFlags()
{
    CapturingReport = false;
    if (m_browser)
        m_browser->LoadingReport = false;
}

void TFormMain::ApplyOptions()
{
    using options::toQColor;
    m_log.setEnabled(m_options.blMainLog);

    auto grid = [this](options::GridView view) {
        const options::GridOptions g = options::gridOptions(m_options, view);
        return browse::TableGridSettings{g.horizontalLines, g.verticalLines, g.dotted ? 1 : 0,
                                         g.rowHeight,       g.boldHeader,    g.banded};
    };
    if (m_browser) {
        browse::ReportTreeSettings tree;
        tree.floatDecimals = m_options.frtTreeScriptFloat;
        tree.percentDecimals = m_options.frtTreeScriptPct;
        tree.fontPositive = toQColor(m_options.clrTreeScriptFontPos);
        tree.fontNegative = toQColor(m_options.clrTreeScriptFontNeg);
        tree.boldRootNames = m_options.blTreeScriptBoldFontRootNodes;
        tree.decimalSeparator = m_format.decimalSeparator.isEmpty() ? QLatin1Char('.') : m_format.decimalSeparator.front();
        m_browser->treeModel().applySettings(tree);
        m_browser->treeScript()->applyGrid(grid(options::GridView::ReportsTree));
        m_browser->perfModel().applySettings({toQColor(m_options.clrTreePerfFontPos), toQColor(m_options.clrTreePerfFontNeg)});
        m_browser->treePerf()->applyGrid(grid(options::GridView::Performance));
    }
    if (m_treeTrades) {
        m_treeTrades->apply({toQColor(m_options.clrTreeTradesFontPos), toQColor(m_options.clrTreeTradesFontNeg),
                             toQColor(m_options.clrTreeTradesBackPos), toQColor(m_options.clrTreeTradesBackNeg),
                             m_options.frtTreeTradesFloat, m_options.frtTreeTradesPct,
                             grid(options::GridView::Trades)});
    }
    if (m_profitPage) {
        m_profitPage->applyChartSettings({toQColor(m_options.clrChartEquityPos), toQColor(m_options.clrChartEquityNeg),
                                          toQColor(m_options.clrChartEquityCash), toQColor(m_options.clrChartEquityBuyHold),
                                          m_options.intChartEquityTransparency, m_options.intChartEquityLoad,
                                          toQColor(m_options.clrChartLong), toQColor(m_options.clrChartShort)});
        m_profitPage->applyTableSettings({m_options.frtTreeEquityFloat, grid(options::GridView::Equity)});
    }

    if (m_highlight) {
        auto style = [this](options::HighlightGroup group) {
            const options::TextStyleOptions o = options::highlightStyle(m_options, group);
            return highlight::AttributeSettings{highlight::Rgb::fromColorRef(o.color), {o.bold, o.italic, o.underline}};
        };
        using G = options::HighlightGroup;
        m_highlight->applyStyle({style(G::Identifier), style(G::WLFunction), style(G::Keywords), style(G::Constant),
                                 style(G::Comment), style(G::Strings), style(G::Symbols), style(G::Numbers),
                                 style(G::Include)});
    }
    if (m_scriptNote) {
        m_scriptNote->editScript()->setEditorFont(m_options.strScriptFontName, m_options.intScriptFontSize);
        m_scriptNote->editScript()->setEditorBackground(toQColor(m_options.clrScriptBackGround));
    }

    options::applyCommandShortcuts(*this, m_options, m_keyNames, options::CommandShortcuts::AddCommand);
    options::applyCommandShortcuts(*this, m_options, m_keyNames, options::CommandShortcuts::OtherCommands);
    UpdateScriptTabs();
}

void TFormMain::restoreFromMinimized()
{
    if (!isMinimized())
        return;
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    showNormal();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    writeLog(QStringLiteral("Terminate allocation memory thread"));
    if (m_memoryThread)
        m_memoryThread->requestInterruption();
    event->accept();
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_status->followWindowWidth(width());
}

void TFormMain::openHelp()
{
    const QString help = programFile(QStringLiteral("Stratovault Help.html"));
    if (!QFile::exists(help)) {
        QMessageBox::information(this, QStringLiteral("Stratovault"), QStringLiteral("Stratovault Help not found."));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TFormMain::showAbout()
{
    writeLog(QStringLiteral("Open about"));
    TFormAbout about(this);
    about.exec();
}

} // namespace sv::shell
