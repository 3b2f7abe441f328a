#include "capture/capturereport.h"

#include "common/formatsnapshot.h"
#include "common/messagebox.h"
#include "common/programfolder.h"
#include "common/statusbar.h"
#include "common/tracelog.h"
#include "common/waitcursor.h"
#include "options/options.h"
#include "store/database.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace sv::capture {

namespace {

const QString kStratovault = QStringLiteral("Stratovault");

// Sets the busy flag for a capture and clears it however the capture ends, also when an error
// leaves it early.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

// The state of one capture.
struct TReportCapture::Run {
    QString tableName;
    std::unique_ptr<store::ReportTable> table; // the work table, through which the row is written
    std::optional<WaitCursor> cursor;
    QElapsedTimer started;
    HostWindowKind kind = HostWindowKind::None;
    WindowHandle main = 0;
    WindowHandle results = 0; // the results page control
    int savedResultsTab = 0;
    bool tabRestored = false;
};

TReportCapture::TReportCapture(CaptureContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {
    // The monitor runs for the program's whole life; a capture clears the flag before each request.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TReportCapture::onClipboardChanged);
}

TReportCapture::~TReportCapture() = default;

void TReportCapture::onClipboardChanged() {
    m_clipboardChanged = true;
}

void TReportCapture::ASave_Execute() {
    if (m_context.capturingReport)
        return;
    const QString tableName = m_context.currentTableName ? m_context.currentTableName() : QString();
    if (tableName.isEmpty()) {
        showError(QStringLiteral("Database is not selected."));
        return;
    }
    Run run;
    run.tableName = tableName;
    BusyFlag busy(m_context.capturingReport);
    run.cursor.emplace();
    run.started.start();
    run.table = std::make_unique<store::ReportTable>(m_context.database, tableName);
    writeLog(QStringLiteral("*"));
    writeLog(QStringLiteral("Start save report"));
    capture(run);
}

void TReportCapture::capture(Run& run) {
    HostAccess& host = m_context.host;

    run.main = host.FindHostWindow();
    if (run.main == 0) {
        writeLog(QStringLiteral("Wealth-Lab Developer is not running."));
        fail(run, QStringLiteral("Wealth-Lab Developer/Pro is not running."));
        return;
    }
    const ActiveHostChild child = host.GetActiveHostChild(run.main);
    run.kind = HostAccess::ClassifyHostChild(child.caption);
    if (run.kind == HostWindowKind::None) {
        writeLog(QStringLiteral("ChartScript or Simulator does not exist or is not active"));
        fail(run, QStringLiteral("ChartScript or Simulator does not exist or is not active."));
        return;
    }
    const bool simulator = run.kind == HostWindowKind::Simulator;

    CaptureDraft::Names names;
    names.simulator = simulator;
    if (simulator) {
        writeLog(QStringLiteral("Receive simulator test parameters"));
        names.script = HostAccess::ParseSimulatorCaption(child.caption);
        const WindowHandle panel = host.FindChildWindow(child.window, QStringLiteral("TPanel"), std::nullopt);
        const WindowHandle settings = host.FindChildWindow(panel, QStringLiteral("TPageControl"), std::nullopt);
        const int savedSettingsTab = host.GetTabFocus(settings);
        bool switched = false;
        // A settings tab sheet exists once it has been shown; focusing its tab makes it.
        const auto tabSheet = [&](const QString& caption, int index) {
            WindowHandle sheet = host.FindChildWindow(settings, QStringLiteral("TTabSheet"), caption);
            if (sheet == 0 && index >= 0) {
                switched = true;
                host.SetTabFocus(settings, index);
                sheet = host.FindChildWindow(settings, QStringLiteral("TTabSheet"), caption);
            }
            return sheet;
        };
        names.posSizing = host.ReadPositionSizing(tabSheet(QStringLiteral("Pos Sizing"), -1));
        names.barsToLoad = host.ReadBarRange(tabSheet(QStringLiteral("Period"), 1));
        const WindowHandle scale = tabSheet(QStringLiteral("Scale"), 2);
        writeLog(QStringLiteral("Receive simulator name and symbol"));
        const WindowHandle tree =
            host.FindChildWindow(panel, QStringLiteral("TDataSourceTreeView"), std::nullopt);
        names.symbol = host.ReadSelectedTreeItemText(tree) + QLatin1Char(' ') + host.ReadScale(scale);
        if (switched)
            host.SetTabFocus(settings, savedSettingsTab);
    } else {
        writeLog(QStringLiteral("Receive chartscript name and symbol"));
        const ChartScriptCaption caption = HostAccess::ParseChartScriptCaption(child.caption);
        names.script = caption.scriptName;
        names.symbol = caption.symbol;
        writeLog(QStringLiteral("Receive chartscript test parameters"));
        names.posSizing = host.ReadControlText(host.FindDescendantByClass(child.window, QStringLiteral("TMMEdit")));
        names.barsToLoad =
            host.ReadControlText(host.FindDescendantByClass(child.window, QStringLiteral("TBarRangeEdit")));
    }

    names.script = store::cutToWidth(names.script, kNameWidth);
    names.symbol = store::cutToWidth(names.symbol, kNameWidth);
    names.test = nextTestNumber(*run.table, simulator, names.script, names.symbol);
    writeLog(QStringLiteral("Test ") + QString::number(names.test));
    names.created = QDateTime::currentDateTime();
    CaptureDraft draft(names);
    const HostTextRules rules(m_context.format, QLocale());

    run.results = host.FindChildWindow(child.window, QStringLiteral("TPageControl"), std::nullopt);
    run.savedResultsTab = host.GetTabFocus(run.results);
    const WindowHandle main = run.main;
    const WindowHandle results = run.results;

    showStatus(QStringLiteral("Adding Report 20%"));
    if (wanted(m_context.saveOptions.perf)) {
        writeLog(QStringLiteral("Receive performance"));
        const WindowHandle list =
            host.desktop().firstChild(host.FindChildWindow(results, std::nullopt, QStringLiteral("&Performance")));
        host.SetTabFocus(results, simulator ? 0 : 1);
        if (!copy(run, Part::Performance, [&] { host.RequestHostCopy(HostMenuPath::Performance, list, main); }))
            return;
        writeLog(QStringLiteral("Processing performance"));
        draft.setPerformance(clipboardText(), rules);
    }

    showStatus(QStringLiteral("Adding Report 40%"));
    if (!simulator && wanted(m_context.saveOptions.script)) {
        writeLog(QStringLiteral("Receive script"));
        host.SetTabFocus(results, 5);
        host.PostLeftClick(results);
        const WindowHandle editor = host.FindDescendantByClass(results, QStringLiteral("TSynMemo"));
        // Select All, then Copy: both requests are posted before the wait.
        if (!copy(run, Part::Script, [&] {
                host.RequestHostCopy(HostMenuPath::ScriptStep1, editor, main);
                host.RequestHostCopy(HostMenuPath::ScriptStep2, editor, main);
            }))
            return;
        host.PostLeftClick(editor);
        writeLog(QStringLiteral("Processing script"));
        draft.setScript(clipboardText());
    }

    // The trades list: on a ChartScript the last list of the results, on a Simulator the list of
    // the "&Trades" tab.
    const auto tradesList = [&] {
        if (simulator) {
            const WindowHandle list = host.FindChildWindow(
                host.FindChildWindow(results, std::nullopt, QStringLiteral("&Trades")),
                QStringLiteral("TListViewPro"), std::nullopt);
            host.SetTabFocus(results, 1);
            return list;
        }
        const WindowHandle list = host.FindDescendantByClass(results, QStringLiteral("TListViewPro"));
        host.SetTabFocus(results, 2);
        return list;
    };

    showStatus(QStringLiteral("Adding Report 60%"));
    if (wanted(m_context.saveOptions.trades)) {
        writeLog(QStringLiteral("Receive Trades"));
        const WindowHandle list = tradesList();
        if (!copy(run, Part::Trades, [&] { host.RequestHostCopy(HostMenuPath::Trades, list, main); }))
            return;
        writeLog(QStringLiteral("Processing trades"));
        draft.setTrades(clipboardText(), rules);
    }

    showStatus(QStringLiteral("Adding Report 80%"));
    if (wanted(m_context.saveOptions.equity)) {
        writeLog(QStringLiteral("Receive equity"));
        const WindowHandle list = tradesList();
        if (!simulator) {
            if (!copy(run, Part::Equity, [&] { host.RequestHostCopy(HostMenuPath::ChartScriptEquity, list, main); }))
                return;
            writeLog(QStringLiteral("Processing equity"));
            const QString equityText = clipboardText();
            writeLog(QStringLiteral("Receive close"));
            if (!copy(run, Part::PriceData,
                      [&] { host.RequestHostCopy(HostMenuPath::ChartScriptPriceData, list, main); }))
                return;
            writeLog(QStringLiteral("Processing close"));
            const QString priceText = clipboardText();
            restoreResultsTab(run);
            draft.setChartScriptEquity(equityText, priceText, rules);
        } else {
            if (!copy(run, Part::Equity, [&] { host.RequestHostCopy(HostMenuPath::SimulatorEquity, list, main); }))
                return;
            writeLog(QStringLiteral("Processing equity"));
            restoreResultsTab(run);
            draft.setSimulatorEquity(clipboardText(), rules);
        }
    }

    const CapturedReport report = draft.write(*run.table);
    // The user may have opened another database meanwhile; the tree then shows that one.
    const bool sameTable = m_context.currentTableName && m_context.currentTableName() == run.tableName;
    if (sameTable && m_context.addReportNode)
        m_context.addReportNode(report);
    showStatus(QStringLiteral("Adding Report 100%"), false);
    writeLog(QStringLiteral("Save report is completed"));
    if (!run.tabRestored)
        restoreResultsTab(run);
    endStep(run);

    m_context.status.setPanelText(TStatusBar::SaveTime, QStringLiteral("%1 ms").arg(run.started.elapsed()));
    const options::Options opts = m_context.options ? m_context.options() : options::defaultOptions();
    if (opts.blMainHint && m_context.tray)
        m_context.tray->showMessage(kStratovault, QStringLiteral("Report is added."), QSystemTrayIcon::Information,
                                    5000);
    if (opts.blMainSignal)
        playSignal();
    if (opts.blMainSelectReport && sameTable && m_context.selectReportNode)
        m_context.selectReportNode(report);
}

bool TReportCapture::waitForCopy() {
    for (int counter = 0;; ++counter) {
        if (m_clipboardChanged)
            return true;
        if (counter > kCopyRounds)
            return false;
        // One round: 10 ms in which the program handles its events, the monitor's notice among them.
        QEventLoop round;
        QTimer::singleShot(kRoundMs, Qt::PreciseTimer, &round, &QEventLoop::quit);
        round.exec();
    }
}

bool TReportCapture::copy(Run& run, Part part, const std::function<void()>& request) {
    m_clipboardChanged = false;
    request();
    if (waitForCopy())
        return true;
    QString logged;
    QString shown;
    switch (part) {
    case Part::Performance:
        logged = shown = QStringLiteral("Performance - Timeout while Performance data transfer.");
        break;
    case Part::Script:
        logged = shown = QStringLiteral("Script - Timeout while Script transfer.");
        break;
    case Part::Trades:
        logged = QStringLiteral("Trades - Timeout while Trades data transfer");
        shown = logged + QLatin1Char('.');
        break;
    case Part::Equity:
        logged = QStringLiteral("Equity - Timeout while Equity data transfer");
        shown = logged + QLatin1Char('.');
        break;
    case Part::PriceData:
        logged = QStringLiteral("Price Data - Timeout while Price Data transfer");
        shown = logged + QLatin1Char('.');
        break;
    }
    writeLog(logged);
    run.cursor.reset();
    showError(shown);
    restoreResultsTab(run);
    endStep(run);
    return false;
}

QString TReportCapture::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

void TReportCapture::fail(Run& run, const QString& text) {
    // The box is not shown under the hourglass.
    run.cursor.reset();
    showError(text);
    endStep(run);
}

void TReportCapture::endStep(Run& run) {
    run.cursor.reset();
    run.table.reset();
    m_context.capturingReport = false;
    QGuiApplication::clipboard()->setText(QString());
}

void TReportCapture::restoreResultsTab(Run& run) {
    if (run.main == 0 || run.results == 0)
        return;
    m_context.host.SetTabFocus(run.results, run.savedResultsTab);
    run.tabRestored = true;
}

void TReportCapture::showStatus(const QString& text, bool repaint) {
    m_context.status.setPanelText(TStatusBar::Message, text);
    if (repaint)
        m_context.status.repaint();
}

void TReportCapture::showError(const QString& text) {
    if (m_context.showError) {
        m_context.showError(text);
        return;
    }
    showProgramError(text);
}

void TReportCapture::playSignal() {
    if (!m_sound) {
        m_sound = new QSoundEffect(this);
        m_sound->setSource(QUrl::fromLocalFile(programFile(QStringLiteral("signal.wav"))));
    }
    // Without a sound device nothing plays; that is no error.
    m_sound->play();
}

bool TReportCapture::wanted(QAction* option) const {
    return option == nullptr || option->isChecked();
}

} // namespace sv::capture
