/*
 * Builds and runs the main window. The constructor sets the size, status bar, layout and report
 * session and wires the window-level commands. create() then does the rest of startup in a fixed
 * order: log, settings, memory sampler, database folder and controller, report browser, pages,
 * tray, saved layout, options, capture and export. Commands reach their handlers through QActions,
 * each wrapped by guarded(), and all parts share the one session and database. Closing stores
 * pending edits and stops running work; the destructor saves the layout, joins the memory thread
 * and releases the database before closing the log.
 */
#include "shell/formmain.h"

#include "browse/profit/figuretable.h"
#include "browse/profit/profitpage.h"
#include "browse/profit/statisticsview.h"
#include "browse/rankingview.h"
#include "browse/scriptnotepage.h"
#include "browse/trades/tradespage.h"
#include "capture/capturereport.h"
#include "capture/desktop/remotedesktop.h"
#include "capture/hostaccess.h"
#include "capture/signalsound.h"
#include "common/commandguard.h"
#include "common/messagebox.h"
#include "common/programfolder.h"
#include "common/statusbar.h"
#include "common/uiscale.h"
#include "compare/comparisonpage.h"
#include "exporting/documentfiles.h"
#include "exporting/exportactions.h"
#include "highlight/attributes.h"
#include "options/formoptions.h"
#include "options/hotkeymanager.h"
#include "options/keysequence.h"
#include "options/x11hotkeys.h"
#include "shell/aboutbox.h"
#include "shell/exportbindings.h"
#include "shell/figurecolumns.h"
#include "shell/firstrun.h"
#include "shell/layoutpersistence.h"
#include "shell/mainwindowlayout.h"
#include "shell/memorysampler.h"
#include "shell/optionsmapping.h"
#include "shell/startuplog.h"
#include "shell/trayicon.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/reportsession.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QUrl>

namespace sv::shell {

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), m_actions(this) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Stratovault "));
    // One scale for every design size: the UI font is read once.
    const UiScale scale = UiScale::ofApplicationFont();
    // The built-in size, grown with the UI font but never larger than the screen.
    const QSize builtIn(scale.px(696), scale.px(564));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the scaled size is used as it is; otherwise each dimension is capped
    // separately, so a scaled 1392 by 1128 on a 1280 by 1000 available area opens at 1280 by 1000.
    resize(screen ? builtIn.boundedTo(screen->availableGeometry().size()) : builtIn);
    m_status = new StatusBar(this, scale);
    setStatusBar(m_status);
    m_layout = new MainWindowLayout(*this, m_actions, scale);
    // Before anything that can fail, so that the error handler can always clear its busy flags.
    m_session = new store::ReportSession(this);
    // Only window-level commands are wired here; browser, page, database and capture commands are
    // wired in create() once those objects exist.
    connectWindowCommands();
}

TFormMain::~TFormMain() {
    // Saving comes first, while the layout objects and settings still exist; saveLayout returns
    // early if create() never built them.
    saveLayout();
    // requestInterruption only asks the thread to stop; wait blocks until it has finished, so no
    // sample arrives while the window is torn down.
    if (m_memoryThread) {
        m_memoryThread->requestInterruption();
        m_memoryThread->wait();
    }
    // Disconnect the database.
    m_databases = nullptr;
    m_database.reset();

    // Files that cannot be deleted stay.
    exporting::emptyTempFolder();

    writeLog(QStringLiteral("Close application"));
    // The trace log is uninstalled before m_log closes, the reverse of the order in which create()
    // installs and opens it.
    installTraceLog(nullptr);
    m_log.close();
}

QString TFormMain::CurrentTableName() const {
    return m_session->CurrentTableName();
}

QSystemTrayIcon* TFormMain::trayIcon() const {
    // Null until create() has built the tray.
    return m_tray ? m_tray->icon() : nullptr;
}

void TFormMain::ShowStatus(const QString& text) {
    m_status->setPanelText(StatusBar::Message, text);
}

void TFormMain::connectWindowCommands() {
    // Each wired action is enabled and its slot wrapped by guarded; the window is the context
    // object, so the connection ends with the window.
    auto wire = [this](Command command, auto slot) {
        QAction* action = m_actions[command];
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, guarded(slot));
    };
    wire(Command::AForm_Close, [this] { close(); });
    wire(Command::AHelp_About, [this] { showAbout(); });
    wire(Command::AHelp_SVHelp, [this] { openHelp(); });
    wire(Command::AOptions_Options, [this] { AOptions_Options(); });
    wire(Command::AHelp_HomePage, [this] { openHomePage(); });
}

void TFormMain::updatePlaceholders() {
    // Returns early until createBrowser has run, since every placeholder belongs to a view built
    // then or later.
    if (!m_browser)
        return;
    // A database counts as open when the session names a current table.
    const bool databaseOpen = !CurrentTableName().isEmpty();
    const QString choose = QStringLiteral("Choose a database");
    m_browser->treeScript()->setPlaceholderText(databaseOpen ? QString() : choose);
    // Three states for the pages: a report is shown, so there is no placeholder; a database is
    // open without a report, so the user is asked to select one; no database is open, so the user
    // is asked to choose one. The reports tree distinguishes only the last case.
    const QString page = m_session->hasReport() ? QString()
                         : databaseOpen         ? QStringLiteral("Select a report")
                                                : choose;
    m_browser->treePerf()->setPlaceholderText(page);
    // The later pages are checked for null because session signals connected in createBrowser can
    // fire before those pages are built.
    if (m_treeTrades)
        m_treeTrades->setPlaceholderText(page);
    if (m_profitPage) {
        m_profitPage->chart()->setPlaceholderText(page);
        m_profitPage->treeEquity()->setPlaceholderText(page);
    }
    if (m_scriptNote) {
        m_scriptNote->editScript()->setPlaceholderText(page);
        m_scriptNote->editNote()->setPlaceholderText(page);
    }
}

void TFormMain::addPage(browse::ReportPage& page) {
    // Every page goes through here to both the layout and the browser; the trades, profit, script
    // and comparison pages all use it.
    m_layout->placePage(page);
    m_browser->addPage(page);
}

void TFormMain::createBrowser() {
    const browse::LoadOptionActions loadOptions{
        m_actions[Command::ALoadOpt_Perf], m_actions[Command::ALoadOpt_Trades],
        m_actions[Command::ALoadOpt_Equity], m_actions[Command::ALoadOpt_EquityTable],
        m_actions[Command::ALoadOpt_Script]};
    // The browser needs m_database, so this runs only after create() has made it; the browser is
    // handed references to the database, session, status bar and window.
    m_browser = new browse::ReportBrowser(*m_database, *m_session, *m_status, *this, loadOptions, this);
    m_layout->placeReportsTree(m_browser->filterLine());
    m_layout->placeReportsTree(m_browser->treeScript());
    m_layout->placePage(m_browser->performancePage());
    // The ranking docks below the panes, hidden until View › Ranking shows it.
    auto* ranking = new browse::RankingDock(*m_database, *m_session, *m_browser, this);
    addDockWidget(Qt::BottomDockWidgetArea, ranking);
    ranking->hide();
    // The View menu is reached as the parent of the reports pane's menu; if that parent is not a
    // QMenu, the ranking toggle is not added.
    if (auto* view = qobject_cast<QMenu*>(m_layout->reportsPaneMenu()->parent()))
        view->addAction(ranking->toggleViewAction());
    // The browser's caption becomes the window title.
    connect(m_browser, &browse::ReportBrowser::captionChanged, this, &QWidget::setWindowTitle);
    // The caption changes whenever a report is shown or forgotten.
    connect(m_browser, &browse::ReportBrowser::captionChanged, this, &TFormMain::updatePlaceholders);
    connect(m_session, &store::ReportSession::databaseOpened, this, &TFormMain::updatePlaceholders);
    connect(m_session, &store::ReportSession::databaseClosed, this, &TFormMain::updatePlaceholders);

    auto wire = [this](Command command, auto slot) {
        QAction* action = m_actions[command];
        action->setEnabled(true);
        // Here the browser is the context object, so these connections end with it.
        connect(action, &QAction::triggered, m_browser, guarded(slot));
    };
    wire(Command::AReport_Delete, [this] { m_browser->deleteFocusedNode(); });
    wire(Command::AView_Expanded, [this] { m_browser->expandAll(); });
    wire(Command::AView_Collapsed, [this] { m_browser->collapseAll(); });

    QTreeView* tree = m_browser->treeScript();
    // The window filters the tree's events; eventFilter turns a plain Delete key into the delete
    // command.
    tree->installEventFilter(this);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
        QMenu menu(this);
        m_actions.addTo(&menu, {Command::ASave_Execute, Command::AReport_Delete, separator,
                                Command::AEditorReports_CopyAll, Command::AEditorReports_CopySelected,
                                separator, Command::AView_Expanded, Command::AView_Collapsed, separator});
        m_actions.addCommands(menu.addMenu(QStringLiteral("Export")),
                              exporting::exportMenuCommands(exporting::ExportMenu::ReportsTree));
        // The tree reports the click in viewport coordinates, hence the viewport's mapToGlobal;
        // exec blocks until the stack-allocated menu closes.
        menu.exec(tree->viewport()->mapToGlobal(pos));
    });
}

void TFormMain::createTradesAndProfitPages() {
    m_treeTrades = new browse::TradesPage;
    addPage(*m_treeTrades);
    m_profitPage = new browse::ProfitPage;
    addPage(*m_profitPage);

    QAction* copyChart = m_actions[Command::AChart_Copy];
    copyChart->setEnabled(true);
    // The chart is both captured and used as the context object, so the connection cannot outlive
    // it.
    connect(copyChart, &QAction::triggered, m_profitPage->chart(),
            guarded([chart = m_profitPage->chart()] { chart->copyToClipboard(); }));
    m_profitPage->chart()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_profitPage->chart(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        m_actions.addTo(&menu, {Command::AChart_Copy, separator});
        m_actions.addCommands(menu.addMenu(QStringLiteral("Export")),
                              exporting::exportMenuCommands(exporting::ExportMenu::Chart));
        // Unlike the tree, the chart's click position is mapped from the chart itself.
        menu.exec(m_profitPage->chart()->mapToGlobal(pos));
    });
}

void TFormMain::createScriptPage() {
    m_highlight = new highlight::HighlightAttributes(this);
    auto* editScript = new browse::CodeEditor;
    // Rows are coloured as they come into view, and the text is built only when the page is shown:
    // a long script costs nothing to load while another page is in front.
    editScript->highlightLazily(*m_highlight);
    editScript->setFillWhenShown(true);

    const browse::EditorActions actions{
        m_actions[Command::AEditor_Cut],       m_actions[Command::AEditor_Copy],
        m_actions[Command::AEditor_Paste],     m_actions[Command::AEditor_SelectAll],
        m_actions[Command::AEditor_Clipboard], m_actions[Command::AEditor_Txt],
        m_actions[Command::AEditor_Rtf],       m_actions[Command::AEditor_Html]};
    // The script editor is made here and the note editor comes from the layout; the page is a
    // child of the window.
    m_scriptNote = new browse::ScriptNotePage(editScript, m_layout->editNote(), actions, this);
    addPage(*m_scriptNote);
    // The tree's note mark follows what was written.
    connect(m_scriptNote, &browse::ScriptNotePage::noteStored, this,
            [this](qint64 id, bool hasNote) { m_browser->treeModel().setHasNote(id, hasNote); });
}

void TFormMain::createComparisonPage() {
    // Needs m_highlight, so this must follow createScriptPage; the comparison editors share the
    // script page's highlight attributes.
    m_comparison = new compare::ComparisonPage(*m_highlight);
    addPage(*m_comparison);
    // The picker runs each time an action needs it and snapshots the current report: its name, the
    // script editor's lines, figures from its tree node when one is found, and its tree path.
    const auto picked = [this] {
        compare::PickedScript script{
            m_session->CurrentReportName(), m_scriptNote->editScript()->lines(), {}, {}};
        const QModelIndex index = m_browser->treeModel().indexOfId(m_session->CurrentReportId());
        // When the current id has no node, the figures stay empty, but the path is still asked for
        // that index.
        if (const browse::ReportNode* node = m_browser->treeModel().node(index))
            script.figures = compare::figuresOf(m_browser->treeModel(), *node);
        script.path = m_browser->treeModel().path(index);
        return script;
    };
    m_comparison->bindActions({m_actions[Command::ACompare_First], m_actions[Command::ACompare_Second],
                               m_actions[Command::ACompare_Compare], m_actions[Command::ACompare_NextDiff],
                               m_actions[Command::ACompare_PrevDiff], m_actions[Command::ACompare_ModeManual],
                               m_actions[Command::ACompare_ModeAuto],
                               m_actions[Command::ACompare_ModeRotate]},
                              picked);
    connect(m_comparison, &compare::ComparisonPage::comparisonTabRequested, this, [this] {
        QTabBar* tabs = m_layout->pageTabs();
        const int index = m_layout->tabIndexOf(browse::Page::Comparison);
        // The tab is switched to only when it is neither hidden by its View command nor disabled
        // for the report mode; see setPageTabs.
        if (tabs->isTabVisible(index) && tabs->isTabEnabled(index))
            tabs->setCurrentIndex(index);
    });
    // Both comparison editors get the script page's popup menu.
    m_scriptNote->attachPopup(m_comparison->script1());
    m_scriptNote->attachPopup(m_comparison->script2());
    QAction* figures = m_actions[Command::AView_CompareFigures];
    figures->setEnabled(true);
    // Connected to toggled rather than triggered, so the figures follow the checked state whenever
    // it changes, not only on a click.
    connect(figures, &QAction::toggled, m_comparison, &compare::ComparisonPage::setMetricsVisible);
}

void TFormMain::createExport() {
    // The current page and the editor background are callbacks, so export reads them when it runs,
    // not now.
    ExportSources sources{m_browser, m_scriptNote, m_treeTrades, m_profitPage, m_highlight,
                          [this] { return m_layout->currentPage(); },
                          // The editor's own base when no background is chosen.
                          [this] { return m_scriptNote->editScript()->palette().color(QPalette::Base); }};
    // The ranking dock is found among the window's children because createBrowser keeps no pointer
    // to it; this is null if no dock is found.
    sources.ranking = findChild<browse::RankingDock*>();
    m_export = new ExportBindings(m_actions, std::move(sources), this);
    connect(m_layout, &MainWindowLayout::pageSelected, m_export, &ExportBindings::pageSelected);
    // Called once by hand so the bindings start from the page shown now.
    m_export->pageSelected(m_layout->currentPage());
}

void TFormMain::createCapture() {
    m_hostDesktop = std::make_unique<capture::RemoteDesktop>();
    m_hostAccess = std::make_unique<capture::HostAccess>(*m_hostDesktop);
    // m_format is passed after create() has filled in the currency symbol; capture needs the
    // database and session, so it is built late.
    m_capture = new capture::ReportCapture({*m_hostAccess, *m_database, *m_session, m_format}, this);
    connect(m_capture, &capture::ReportCapture::progressed, this, [this](const QString& text, int percent) {
        ShowStatus(text);
        // The capture goes on before the event loop turns again: the step shows now.
        if (percent < 100)
            m_status->repaint();
    });
    connect(m_capture, &capture::ReportCapture::failed, this,
            [](const QString& text) { showProgramError(text); });
    connect(m_capture, &capture::ReportCapture::finished, this,
            [this](const std::optional<store::ReportSummary>& report, qint64 elapsedMs) {
                // An empty result means nothing was stored, so nothing is announced.
                if (!report)
                    return;
                m_status->setPanelText(StatusBar::SaveTime, QStringLiteral("%1 ms").arg(elapsedMs));
                // The balloon needs the tray icon; without it the hint is skipped.
                if (m_options.blMainHint && trayIcon())
                    trayIcon()->showMessage(QStringLiteral("Stratovault"), QStringLiteral("Report is added."),
                                            QSystemTrayIcon::Information, 5000);
                if (m_options.blMainSignal) {
                    // The sound is loaded on the first signal and then kept as a child of the
                    // window.
                    if (!m_signalSound)
                        m_signalSound =
                            new capture::SignalSound(resourceFile(QStringLiteral("signal.wav")), this);
                    // Without a sound device nothing plays; that is no error.
                    m_signalSound->play();
                }
            });
    QAction* add = m_actions[Command::ASave_Execute];
    add->setEnabled(true);
    connect(add, &QAction::triggered, m_capture, guarded([this] {
                // The four save options are read from their checkable actions at each click.
                const auto checked = [this](Command option) { return m_actions[option]->isChecked(); };
                m_capture->ASave_Execute({checked(Command::ASaveOpt_Perf), checked(Command::ASaveOpt_Script),
                                          checked(Command::ASaveOpt_Trades),
                                          checked(Command::ASaveOpt_Equity)});
            }));
}

QStringList TFormMain::readCaptionList(const QString& fileName) {
    // A missing or unreadable file is logged and yields an empty list.
    QFile file(resourceFile(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        writeLog(QStringLiteral("Cannot read ") + fileName);
        return {};
    }
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Lines are split on newline and every carriage return is removed, so both LF and CRLF
        // files work; empty lines are dropped, including the one after a final newline. For
        // example, "a\r\nb\r\n" gives ["a", "b"].
        const QString text = QString::fromUtf8(line).remove(QLatin1Char('\r'));
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

void TFormMain::create() {
    const QString folder = programFolder();
    // Logging is on during startup whatever the options say; ApplyOptions later sets it from
    // blMainLog.
    m_log.setEnabled(true);
    m_format = FormatSnapshot::fromLocale(QLocale::system());
    // The log uses the first character of the locale's time separator, or ':' when the separator
    // is empty.
    m_log.setTimeSeparator(m_format.timeSeparator.isEmpty() ? QLatin1Char(':')
                                                            : m_format.timeSeparator.front());
    installTraceLog(&m_log);
    // A log that cannot be opened only brings a warning; startup goes on.
    if (!m_log.open(folder + QStringLiteral("log.txt")))
        showMessage(this, MessageKind::Warning, m_log.problem());
    const QString settingsPath = folder + QStringLiteral("sb.ini");
    // No settings file at all: nothing was ever saved here, so the layout suits a newcomer.
    const bool firstRun = !QFileInfo::exists(settingsPath);
    m_settings = std::make_unique<options::IniFile>(settingsPath);
    if (m_settings->isOversized()) {
        // Far too large for settings: likely not ours. It is left alone and the defaults apply.
        writeLog(QStringLiteral("Settings file is too large, defaults are used"));
        showMessage(
            this, MessageKind::Warning,
            QStringLiteral("The settings file sb.ini is larger than 1 MB. Stratovault uses its default "
                           "settings and leaves the file as it is."));
    }

    writeStartupLog(folder);

    writeLog(QStringLiteral("Create allocation memory thread"));
    // The thread is a child of the window and its samples feed the status bar's memory panel;
    // closeEvent asks it to stop and the destructor waits for it.
    m_memoryThread = new TThAllocationMemory(this);
    connect(m_memoryThread, &TThAllocationMemory::sample, m_status, &StatusBar::updateMemoryPanel);
    m_memoryThread->start();

    // The currency symbol read from the host's per-user registry path replaces the one taken from
    // the system locale.
    m_format.wldCurrencySymbol = readHostCurrencySymbol(hostUserRegistryPath());
    writeFormatLog(m_format);

    writeLog(QStringLiteral("Open database"));
    m_database = std::make_unique<store::DatabaseFolder>(folder + QStringLiteral("db"));
    // The controller fills the table combo box and works through the session; its status messages
    // go to the status bar.
    m_databases = new store::DatabaseController(*m_database, resourceFile(QStringLiteral("dictionary")),
                                                *m_session, m_layout->comboTable(), this);
    connect(m_databases, &store::DatabaseController::statusMessage, this, &TFormMain::ShowStatus);
    auto wire = [this](Command command, auto slot) {
        QAction* action = m_actions[command];
        action->setEnabled(true);
        connect(action, &QAction::triggered, m_databases, guarded(slot));
    };
    wire(Command::ADatabase_Load, [this] { m_databases->execLoadDialog(); });
    wire(Command::ADatabase_Add, [this] { m_databases->execCreateDialog(); });
    wire(Command::ADatabase_Delete, [this] { m_databases->deleteDatabase(); });
    // The browser is built first so that its session connections exist before the table list is
    // refreshed.
    createBrowser();
    m_databases->RefreshTableList();
    createTradesAndProfitPages();

    writeLog(QStringLiteral("Load syntax highlighting"));
    createScriptPage();
    // Built before the options are applied, so that they reach its editors too.
    createComparisonPage();

    // The tray must exist before loadLayout, which passes its menu to the settings load.
    m_tray = new TrayIcon(*this, m_actions);
    setWindowIcon(m_tray->icon()->icon());
    loadLayout();

    m_keyNames = options::layoutKeyboardNames();
    // The hot key manager must exist before ApplyOptions, whose applyShortcuts registers the
    // add-report key.
    createHotKeys();
    m_options = options::ReadOptions(*m_settings);
    ApplyOptions();
    // After the options, which set the columns' figure widths that the reports pane is sized by.
    if (firstRun && screen())
        m_layoutPersistence->applyFirstRun(screen()->availableGeometry());

    // The options dialog can change these lists and then hands them to the browser again through
    // its second callback.
    stlBold = readCaptionList(QStringLiteral("stlbold"));
    stlColor = readCaptionList(QStringLiteral("stlcolor"));
    m_browser->setCaptionLists(stlBold, stlColor);

    m_browser->treeScript()->setFocus();
    m_layout->pageTabs()->setCurrentIndex(0);
    createCapture();
    createExport();
    updatePlaceholders();
    writeLog(QStringLiteral("Initialization of the application is completed"));
    UpdateScriptTabs();
    nameViews();
    // openDemoDatabase returns quietly if the demo table is missing.
    if (firstRun)
        openDemoDatabase();
}

void TFormMain::nameViews() {
    // Screen readers announce a view by its name; the pages' views say what they show.
    const std::pair<QWidget*, const char*> names[] = {
        {m_browser->filterLine(), "Filter reports"},
        {m_browser->treeScript(), "Reports"},
        {m_browser->treePerf(), "Performance"},
        {m_treeTrades, "Trades"},
        {m_profitPage->treeEquity(), "Profit table"},
        {m_profitPage->chart(), "Profit chart"},
        {m_profitPage->underwater(), "Drawdown chart"},
        {m_profitPage->periodsView(), "Returns by period"},
        {m_profitPage->statisticsView(), "Statistics"},
        {m_scriptNote->editScript(), "Script"},
        {m_scriptNote->editNote(), "Note"},
        {m_comparison->script1(), "First script"},
        {m_comparison->script2(), "Second script"},
    };
    // Entries whose view is null are skipped.
    for (const auto& [widget, name] : names)
        if (widget)
            widget->setAccessibleName(QLatin1String(name));
    // The statistics tables are named by their titles.
    for (browse::ReportTableView* table : m_profitPage->statisticsView()->tables())
        if (const auto* model = qobject_cast<const browse::FigureTableModel*>(table->model()))
            table->setAccessibleName(model->title());
}

void TFormMain::openDemoDatabase() {
    const QString demo = QLatin1String(kDemoDatabase);
    if (!m_database->tableExists(demo))
        return;
    writeLog(QStringLiteral("Open the demo database"));
    // Choosing it opens it, as the user's own choice would.
    QComboBox* chooser = m_layout->comboTable();
    // findText gives -1 when there is no exact, case-sensitive match, and setting -1 leaves the
    // combo box with no current item.
    chooser->setCurrentIndex(chooser->findText(demo, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // The Delete key deletes the focused node while the reports tree has the focus.
    if (m_browser && watched == m_browser->treeScript() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Going through the action gives the Delete key the same guarded path as the menu command;
        // returning true keeps the tree from handling the key too.
        m_actions[Command::AReport_Delete]->trigger();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFormMain::isTabVisible(browse::Page page) const {
    return m_layout->pageTabs()->isTabVisible(m_layout->tabIndexOf(page));
}

void TFormMain::setPageTabs(bool enabledForMode, bool hideDisabled) {
    // A Simulator report has no script.
    for (const browse::PageInfo& page : browse::kPages) {
        // Only pages that show the script are touched; the other tabs keep their state.
        if (!page.showsScript)
            continue;
        const int index = m_layout->tabIndexOf(page.page);
        QAction* action = m_actions[page.showCommand];
        // A tab is visible only when hiding is off and its View command is checked. In Simulator
        // mode with hiding on, every script tab is hidden and its show command disabled; with
        // hiding off, the tab stays as its command says but is disabled.
        m_layout->pageTabs()->setTabVisible(index, !hideDisabled && action->isChecked());
        m_layout->pageTabs()->setTabEnabled(index, enabledForMode);
        action->setEnabled(!hideDisabled);
    }
}

void TFormMain::restoreScriptTabs() {
    setPageTabs(true, false);
}

void TFormMain::UpdateScriptTabs() {
    // Any other mode shows and enables the script tabs as their commands say.
    if (m_session->reportMode() == store::ReportMode::Simulator)
        setPageTabs(false, m_options.blMainHideInactiveTabs);
    else
        setPageTabs(true, false);
}

void TFormMain::ApplyOptions() {
    m_log.setEnabled(m_options.blMainLog);
    // Each target is checked for null, so this works at any point after the constructor.
    if (m_browser) {
        const browse::ReportTreeSettings tree = reportTreeSettings(m_options, m_format);
        m_browser->treeModel().applySettings(tree);
        // The figure columns are widened to fit the number format in the tree settings.
        widenFigureColumns(*m_browser->treeScript(), tree);
        m_browser->treeScript()->applyGrid(gridSettings(m_options, options::GridView::ReportsTree));
        m_browser->perfModel().applySettings(performanceSettings(m_options));
        m_browser->treePerf()->applyGrid(gridSettings(m_options, options::GridView::Performance));
        m_browser->setSelectAddedReports(m_options.blMainSelectReport);
    }
    if (m_treeTrades)
        m_treeTrades->apply(tradesSettings(m_options));
    if (m_profitPage) {
        m_profitPage->applyChartSettings(chartSettings(m_options));
        m_profitPage->applyTableSettings(equityTableSettings(m_options));
    }
    if (m_highlight)
        m_highlight->applyStyle(highlightStyle(m_options));
    if (m_comparison) {
        m_comparison->applyStyle(comparisonStyle(m_options));
        // The comparison uses the same number settings as the reports tree.
        m_comparison->setNumberSettings(reportTreeSettings(m_options, m_format));
    }
    if (m_scriptNote) {
        const ScriptEditorSettings editor = scriptEditorSettings(m_options);
        m_scriptNote->editScript()->setEditorFont(editor.fontName, editor.fontSize);
        m_scriptNote->editScript()->setEditorBackground(editor.background);
    }
    // Runs after the editor background is set, so the highlight colours follow the new base.
    followEditorBase();

    // Shortcuts and tabs come last and read the options just applied.
    applyShortcuts();
    UpdateScriptTabs();
}

void TFormMain::followEditorBase() {
    if (!m_highlight || !m_scriptNote)
        return;
    // Default colours are kept readable against the background the script is really shown on.
    const QColor base = m_scriptNote->editScript()->palette().color(QPalette::Base);
    // The base colour is reduced to 8-bit RGB; alpha is dropped.
    m_highlight->setEditorBase(
        highlight::Rgb{std::uint8_t(base.red()), std::uint8_t(base.green()), std::uint8_t(base.blue())});
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A palette change also changes the editor's base colour, so the highlight follows it.
    if (event->type() == QEvent::PaletteChange)
        followEditorBase();
}

void TFormMain::createHotKeys() {
    // The grabber is chosen for the platform; presses arrive through OnHotKeyPressed with the id
    // RegisterSystemKey returned.
    HotKeyManager1 = new options::THotKeyManager(options::createSystemKeyGrabber(), this);
    connect(HotKeyManager1, &options::THotKeyManager::OnHotKeyPressed, this, &TFormMain::hotKeyPressed);
}

void TFormMain::applyShortcuts() {
    const options::CommandActions actionOf = [this](Command command) { return m_actions[command]; };
    applyWindowOptions();
    // The add command's shortcut is set first, then the system hot key is registered again, then
    // all other commands get theirs.
    options::applyCommandShortcuts(actionOf, m_options, m_keyNames, options::CommandShortcuts::AddCommand);
    if (HotKeyManager1) {
        // The old key is released before the new one is taken, even when both are the same.
        HotKeyManager1->UnregisterAllKeys();
        AddReportHotKeyId = HotKeyManager1->RegisterSystemKey(
            options::ParseHotKey(m_options.strHotKeysSaveReports, m_keyNames));
    }
    options::applyCommandShortcuts(actionOf, m_options, m_keyNames, options::CommandShortcuts::OtherCommands);
}

void TFormMain::hotKeyPressed(quint32, quint16 index) {
    // Only an index equal to the stored add-report id triggers the add command.
    if (index == AddReportHotKeyId)
        m_actions[Command::ASave_Execute]->trigger();
}

void TFormMain::AOptions_Options() {
    writeLog(QStringLiteral("Open options"));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog gets the options, settings, caption lists, their file paths and key names, plus
    // two callbacks: one reapplies the options, the other hands the caption lists to the browser
    // again.
    auto* dialog = new options::TFormOptions(
        {m_options, *m_settings, stlBold, stlColor, programFile(QStringLiteral("stlbold")),
         programFile(QStringLiteral("stlcolor")), m_keyNames, [this] { ApplyOptions(); },
         [this] {
             if (m_browser)
                 m_browser->setCaptionLists(stlBold, stlColor);
         }},
        this);
    QGuiApplication::restoreOverrideCursor();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog opens on the page it was last left on; OptionsPageIndex is updated when it
    // finishes.
    dialog->selectPage(OptionsPageIndex);
    connect(dialog, &QDialog::finished, this, [this, dialog] { OptionsPageIndex = dialog->pageIndex(); });
    // open() shows it window-modal and returns at once; WA_DeleteOnClose lets the dialog delete
    // itself when it closes.
    dialog->open();
}

void TFormMain::restoreFromMinimized() {
    if (!isMinimized())
        return;
    // The minimised flag is cleared while the other state bits are kept, and activation is
    // requested.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    showNormal();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // Edits typed since the last selection are stored before anything shuts down; a failed
    // write is shown and the window still closes.
    if (m_browser)
        runCommand([this] { m_browser->SaveReportEdits(); });
    // A capture still waiting for the host ends quietly: nothing stored, nothing shown.
    if (m_capture)
        m_capture->abort();
    // So does a comparison that is still running.
    if (m_comparison)
        m_comparison->cancelComparison();
    writeLog(QStringLiteral("Terminate allocation memory thread"));
    // Only asked here; the destructor waits for the thread to end.
    if (m_memoryThread)
        m_memoryThread->requestInterruption();
    // Accepted in every case: nothing here keeps the window open.
    event->accept();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The status bar's panels follow the new width.
    m_status->followWindowWidth(width());
}

void TFormMain::openHelp() {
    const QString help = resourceFile(QStringLiteral("Stratovault Help.html"));
    // A missing help file is reported in a box instead of being opened.
    if (!QFile::exists(help)) {
        QMessageBox::information(this, QStringLiteral("Stratovault"),
                                 QStringLiteral("Stratovault Help not found."));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TFormMain::openHomePage() {
    // The address is a setting, so a moved site needs no new program.
    const QString address = m_settings->readString(QStringLiteral("Help"), QStringLiteral("HomePage"),
                                                   QStringLiteral("https://stratovault.org/"));
    // Whatever string the setting holds is opened as given.
    QDesktopServices::openUrl(QUrl(address));
}

void TFormMain::loadLayout() {
    LayoutViews views;
    // These four tables have their columns saved and restored.
    views.tables = {m_browser->treeScript(), m_browser->treePerf(), m_treeTrades, m_profitPage->treeEquity()};
    views.profit = m_profitPage;
    views.ranking = findChild<browse::RankingDock*>();
    m_layoutPersistence = new LayoutPersistence(*this, *m_layout, m_actions, views, programFolder());
    // Built-in column widths are scaled first, then saved widths are loaded over them, then the
    // window settings together with the tray menu.
    m_layoutPersistence->scaleBuiltInColumns();
    m_layoutPersistence->loadColumns();
    m_layoutPersistence->loadSettings(*m_settings, m_tray->menu());
}

void TFormMain::saveLayout() {
    // Only a layout that was read is written back: a start that failed earlier keeps the saved one.
    if (!m_layoutPersistence || !m_settings)
        return;
    // Columns are saved outside the try; only exceptions from saveSettings are logged and
    // swallowed, so the destructor does not throw from that call.
    m_layoutPersistence->saveColumns();
    try {
        m_layoutPersistence->saveSettings(*m_settings);
    } catch (const std::exception& error) {
        writeLog(QStringLiteral("Error ") + QString::fromUtf8(error.what()));
    }
}

void TFormMain::applyWindowOptions() {
    // Minimise-to-tray applies only once the tray exists.
    if (m_tray)
        m_tray->setMinimizeToTray(m_options.blMainMinimizeToTray);
    m_layout->setStayOnTop(m_options.blMainStayOnTop);
}

void TFormMain::showAbout() {
    writeLog(QStringLiteral("Open about"));
    // Modal and on the stack; exec returns when the box is closed.
    TFormAbout about(this);
    about.exec();
}

} // namespace sv::shell
