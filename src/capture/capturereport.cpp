#include "capture/capturereport.h"

#include "capture/desktop/clipboardsource.h"
#include "capture/hostconventions.h"

#include "capture/signalsound.h"
#include "common/formatsnapshot.h"
#include "common/messagebox.h"
#include "common/programfolder.h"
#include "common/statusbar.h"
#include "common/tracelog.h"
#include "common/waitcursor.h"
#include "options/options.h"
#include "store/blobs.h"
#include "store/databasefolder.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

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

// While a capture runs, every wait for the host's answers keeps the program's event loop turning.
class LoopTurning {
public:
    explicit LoopTurning(HostDesktop& desktop) : m_desktop(desktop) {
        m_desktop.forgiveStoppedPrograms();
        m_desktop.setWaitHook([] { QCoreApplication::processEvents(); });
    }
    ~LoopTurning() { m_desktop.setWaitHook({}); }
    LoopTurning(const LoopTurning&) = delete;
    LoopTurning& operator=(const LoopTurning&) = delete;

private:
    HostDesktop& m_desktop;
};

// Once the host is found, a busy host gets as long to answer a step's message as the step has for
// its copy: a host laying out a long script must not count as stopped. The search for the host
// keeps the short wait, so that a stopped program does not hold it up.
class StepReplyTimeout {
public:
    StepReplyTimeout(HostDesktop& desktop, int ms) : m_desktop(desktop), m_saved(desktop.replyTimeout()) {
        m_desktop.setReplyTimeout(std::max(ms, m_saved));
    }
    ~StepReplyTimeout() { m_desktop.setReplyTimeout(m_saved); }
    StepReplyTimeout(const StepReplyTimeout&) = delete;
    StepReplyTimeout& operator=(const StepReplyTimeout&) = delete;

private:
    HostDesktop& m_desktop;
    int m_saved;
};

// Why the host stopped answering during a capture, for the user; empty while it answers. A host
// behind a bridge that died is named through the bridge.
QString silenceReason(const HostDesktop& desktop, ProcessId host) {
    if (!desktop.stoppedAnswering(host))
        return {};
    if (QString reason = desktop.unreachableReason(); !reason.isEmpty())
        return reason;
    return QStringLiteral("Wealth-Lab Developer/Pro does not answer: it may be busy or hung. "
                          "Wait until it responds again, then add the report.");
}

// True when the text's first line begins with the given cells.
bool hasHeader(QStringView text, std::initializer_list<QLatin1StringView> cells) {
    store::TextLines lines(text);
    QStringView first;
    if (!lines.next(first))
        return false;
    std::vector<QStringView> found;
    store::splitCellViews(first, found);
    if (found.size() < cells.size())
        return false;
    qsizetype i = 0;
    for (const QLatin1StringView cell : cells)
        if (found[size_t(i++)] != cell)
            return false;
    return true;
}

} // namespace

// The state of one capture.
struct ReportCapture::Run {
    QString tableName;
    std::unique_ptr<store::ReportTable> table; // the work table, through which the row is written
    std::optional<WaitCursor> cursor;
    QElapsedTimer started;
    HostWindowKind kind = HostWindowKind::None;
    WindowHandle main = 0;
    ProcessId hostProcess = 0;
    ClipboardSource clipboardSource; // who owns the system clipboard for the host's copies
    std::optional<quint32> hostCopy; // the host's clipboard change count for the copy being read
    WindowHandle results = 0;        // the results page control
    int savedResultsTab = 0;
    bool tabRestored = false;
};

ReportCapture::ReportCapture(CaptureContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {
    // The monitor runs for the program's whole life; a capture clears the flag before each request.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ReportCapture::onClipboardChanged);
    m_clipboard = makeSystemClipboardReader();
    // The read's thread hands its notice to the main thread, where it ends the round it waits in.
    m_clipboard->setFinishedNotice([round = std::weak_ptr<Round>(m_round)] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [round] {
                    if (const std::shared_ptr<Round> r = round.lock(); r && r->loop)
                        r->loop->quit();
                },
                Qt::QueuedConnection);
    });
}

void ReportCapture::abort() {
    if (m_context.capturingReport)
        m_aborted = true;
}

bool ReportCapture::aborted(Run& run) {
    if (!m_aborted)
        return false;
    writeLog(QStringLiteral("Save report is cancelled"));
    endStep(run);
    return true;
}

ReportCapture::~ReportCapture() = default;

void ReportCapture::onClipboardChanged() {
    m_clipboardChanged = true;
    if (m_round->loop)
        m_round->loop->quit();
}

void ReportCapture::ASave_Execute() {
    if (m_context.capturingReport)
        return;
    const QString tableName = m_context.currentTableName ? m_context.currentTableName() : QString();
    if (tableName.isEmpty()) {
        showError(QStringLiteral("Database is not selected."));
        return;
    }
    Run run;
    run.tableName = tableName;
    m_aborted = false;
    BusyFlag busy(m_context.capturingReport);
    const LoopTurning turning(m_context.host.desktop());
    run.cursor.emplace();
    run.started.start();
    run.table = std::make_unique<store::ReportTable>(m_context.database, tableName);
    writeLog(QStringLiteral("*"));
    writeLog(QStringLiteral("Start save report"));
    capture(run);
}

void ReportCapture::capture(Run& run) {
    HostAccess& host = m_context.host;

    run.main = host.FindHostWindow();
    if (aborted(run))
        return;
    if (run.main == 0) {
        // A folder others could plant a host in is no host that is not running: say so.
        if (const QString reason = host.desktop().unreachableReason(); !reason.isEmpty()) {
            writeLog(reason);
            fail(run, reason);
            return;
        }
        writeLog(QStringLiteral("Wealth-Lab Developer is not running."));
        fail(run, QStringLiteral("Wealth-Lab Developer/Pro is not running."));
        return;
    }
    const StepReplyTimeout stepWait(host.desktop(), kCopyRounds * kRoundMs);
    run.hostProcess = host.desktop().windowProcessId(run.main);
    run.clipboardSource = host.desktop().clipboardSource(run.hostProcess);
    const ActiveHostChild child = host.GetActiveHostChild(run.main);
    run.kind = HostAccess::ClassifyHostChild(child.caption);
    if (aborted(run))
        return;
    if (const QString text = silenceReason(host.desktop(), run.hostProcess);
        run.kind == HostWindowKind::None && !text.isEmpty()) {
        // A frozen host hides its windows' texts; that is no missing ChartScript.
        writeLog(text);
        fail(run, text);
        return;
    }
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
        const WindowHandle settings =
            host.FindChildWindow(panel, QStringLiteral("TPageControl"), std::nullopt);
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
        names.posSizing =
            host.ReadControlText(host.FindDescendantByClass(child.window, QStringLiteral("TMMEdit")));
        names.barsToLoad =
            host.ReadControlText(host.FindDescendantByClass(child.window, QStringLiteral("TBarRangeEdit")));
    }

    names.script = store::cutToWidth(names.script, kNameWidth);
    names.symbol = store::cutToWidth(names.symbol, kNameWidth);
    names.test = nextTestNumber(*run.table, simulator, names.script, names.symbol);
    writeLog(QStringLiteral("Test ") + QString::number(names.test));
    names.created = QDateTime::currentDateTime();
    CaptureDraft draft(names);
    // The host's texts follow the host's conventions, which need not be this program's.
    const std::optional<HostConventions> told = host.desktop().hostConventions(run.hostProcess);
    std::optional<HostTextRules> rules;
    const auto chooseRules = [&](std::optional<QStringView> performanceText) {
        const ConventionChoice choice = chooseConventions(m_context.format, told, performanceText);
        if (!choice.format) {
            writeLog(choice.error);
            restoreResultsTab(run);
            fail(run, choice.error);
            return false;
        }
        writeLog(QStringLiteral(
                     "Host numbers: decimal \"%1\", thousands \"%2\", currency \"%3\", date %4, time %5 (%6)")
                     .arg(choice.format->decimalSeparator, choice.format->thousandSeparator,
                          choice.format->wldCurrencySymbol, choice.format->shortDateFormat,
                          choice.format->shortTimeFormat,
                          told              ? QStringLiteral("as the host's system tells")
                          : performanceText ? QStringLiteral("as its performance table shows")
                                            : QStringLiteral("this program's own")));
        rules.emplace(*choice.format, QLocale());
        return true;
    };

    run.results = host.FindChildWindow(child.window, QStringLiteral("TPageControl"), std::nullopt);
    run.savedResultsTab = host.GetTabFocus(run.results);
    const WindowHandle main = run.main;
    const WindowHandle results = run.results;

    showStatus(QStringLiteral("Adding Report 20%"));
    if (wanted(m_context.saveOptions.perf)) {
        writeLog(QStringLiteral("Receive performance"));
        const WindowHandle list = host.desktop().firstChild(
            host.FindChildWindow(results, std::nullopt, QStringLiteral("&Performance")));
        host.SetTabFocus(results, simulator ? 0 : 1);
        const auto text = copy(run, Part::Performance,
                               [&] { host.RequestHostCopy(HostMenuPath::Performance, list, main); });
        if (!text)
            return;
        if (!chooseRules(QStringView(*text)))
            return;
        writeLog(QStringLiteral("Processing performance"));
        draft.setPerformance(*text, *rules);
    }
    if (!rules && !chooseRules(std::nullopt))
        return;

    showStatus(QStringLiteral("Adding Report 40%"));
    if (!simulator && wanted(m_context.saveOptions.script)) {
        writeLog(QStringLiteral("Receive script"));
        host.SetTabFocus(results, 5);
        host.PostLeftClick(results);
        const WindowHandle editor = host.FindDescendantByClass(results, QStringLiteral("TSynMemo"));
        // Select All, then Copy: both requests are posted before the wait.
        const auto text = copy(run, Part::Script, [&] {
            host.RequestHostCopy(HostMenuPath::ScriptStep1, editor, main);
            host.RequestHostCopy(HostMenuPath::ScriptStep2, editor, main);
        });
        if (!text)
            return;
        host.PostLeftClick(editor);
        writeLog(QStringLiteral("Processing script"));
        draft.setScript(*text);
    }

    // The trades list: on a ChartScript the last list of the results, on a Simulator the list of
    // the "&Trades" tab.
    const auto tradesList = [&] {
        if (simulator) {
            const WindowHandle list =
                host.FindChildWindow(host.FindChildWindow(results, std::nullopt, QStringLiteral("&Trades")),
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
        const auto text =
            copy(run, Part::Trades, [&] { host.RequestHostCopy(HostMenuPath::Trades, list, main); });
        if (!text)
            return;
        writeLog(QStringLiteral("Processing trades"));
        draft.setTrades(*text, *rules);
    }

    showStatus(QStringLiteral("Adding Report 80%"));
    if (wanted(m_context.saveOptions.equity)) {
        writeLog(QStringLiteral("Receive equity"));
        const WindowHandle list = tradesList();
        if (!simulator) {
            const auto equityText = copy(run, Part::Equity, [&] {
                host.RequestHostCopy(HostMenuPath::ChartScriptEquity, list, main);
            });
            if (!equityText)
                return;
            writeLog(QStringLiteral("Processing equity"));
            writeLog(QStringLiteral("Receive close"));
            const auto priceText = copy(run, Part::PriceData, [&] {
                host.RequestHostCopy(HostMenuPath::ChartScriptPriceData, list, main);
            });
            if (!priceText)
                return;
            writeLog(QStringLiteral("Processing close"));
            restoreResultsTab(run);
            draft.setChartScriptEquity(*equityText, *priceText, *rules);
        } else {
            const auto text = copy(run, Part::Equity,
                                   [&] { host.RequestHostCopy(HostMenuPath::SimulatorEquity, list, main); });
            if (!text)
                return;
            writeLog(QStringLiteral("Processing equity"));
            restoreResultsTab(run);
            draft.setSimulatorEquity(*text, *rules);
        }
    }

    // Names read from a host that stopped answering are empty: such a report is not stored.
    if (const QString text = silenceReason(host.desktop(), run.hostProcess); !text.isEmpty()) {
        writeLog(text);
        restoreResultsTab(run);
        fail(run, text);
        return;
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

    m_context.status.setPanelText(StatusBar::SaveTime, QStringLiteral("%1 ms").arg(run.started.elapsed()));
    const options::Options opts = m_context.options ? m_context.options() : options::defaultOptions();
    if (opts.blMainHint && m_context.tray)
        m_context.tray->showMessage(kStratovault, QStringLiteral("Report is added."),
                                    QSystemTrayIcon::Information, 5000);
    if (opts.blMainSignal)
        playSignal();
    if (opts.blMainSelectReport && sameTable && m_context.selectReportNode)
        m_context.selectReportNode(report);
}

std::optional<QString> ReportCapture::waitForCopy(Run& run, Part part) {
    const qint64 limit = qint64(kCopyRounds + 1) * kRoundMs;
    QElapsedTimer waited;
    waited.start();
    bool reading = false;
    for (;;) {
        if (m_aborted || m_context.host.desktop().stoppedAnswering(run.hostProcess))
            return std::nullopt;
        if (reading) {
            if (const std::optional<ClipboardCopy> found = m_clipboard->take()) {
                reading = false;
                // Behind Wine the system clipboard names only Wine's go-between: the host's own side
                // must still hold the same copy of the host's after the read.
                if (isHostAnswer(run, part, *found) &&
                    m_context.host.desktop().programClipboardCopy(run.hostProcess) == run.hostCopy)
                    return found->text;
                writeLog(QStringLiteral("Clipboard changed, not by the host's copy"));
            }
        }
        // The clipboard is read only after a change, off this thread and within the step's time.
        const qint64 left = limit - waited.elapsed();
        if (left <= 0)
            return std::nullopt;
        if (!reading && m_clipboardChanged) {
            m_clipboardChanged = false;
            run.hostCopy = m_context.host.desktop().programClipboardCopy(run.hostProcess);
            if (run.hostCopy) {
                m_clipboard->start(run.clipboardSource, left);
                reading = true;
            } else {
                writeLog(QStringLiteral("Clipboard changed, not by the host's copy"));
            }
        }
        // One round: up to 10 ms in which the program handles its events; the monitor's notice or
        // the read's end closes it at once.
        QEventLoop round;
        QTimer::singleShot(kRoundMs, Qt::PreciseTimer, &round, &QEventLoop::quit);
        m_round->loop = &round;
        round.exec();
        m_round->loop = nullptr;
    }
}

bool ReportCapture::isHostAnswer(const Run& run, Part part, const ClipboardCopy& found) {
    if (!found.read || found.text.isEmpty() || !isClipboardSource(run.clipboardSource, found.owner))
        return false;
    using L = QLatin1StringView;
    switch (part) {
    case Part::Performance:
        return hasHeader(found.text, {L("Performance")});
    case Part::Trades:
        return hasHeader(found.text, {L("Position")});
    case Part::Equity:
        return hasHeader(found.text, {L("Date")});
    case Part::PriceData:
        return hasHeader(found.text, {L("Date"), L("Time")});
    case Part::Script:
        return true;
    }
    return false;
}

std::optional<QString> ReportCapture::copy(Run& run, Part part, const std::function<void()>& request) {
    if (aborted(run))
        return std::nullopt;
    m_clipboardChanged = false;
    request();
    if (std::optional<QString> text = waitForCopy(run, part))
        return text;
    if (aborted(run))
        return std::nullopt;
    // A host behind a bridge that died is named through the bridge; otherwise its copy took too long.
    const HostDesktop& desktop = m_context.host.desktop();
    QString logged = desktop.stoppedAnswering(run.hostProcess) ? desktop.unreachableReason() : QString();
    QString shown = logged;
    if (logged.isEmpty()) {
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
    }
    writeLog(logged);
    run.cursor.reset();
    showError(shown);
    restoreResultsTab(run);
    endStep(run);
    return std::nullopt;
}

void ReportCapture::fail(Run& run, const QString& text) {
    // The box is not shown under the hourglass.
    run.cursor.reset();
    showError(text);
    endStep(run);
}

void ReportCapture::endStep(Run& run) {
    run.cursor.reset();
    run.table.reset();
    m_context.capturingReport = false;
    QGuiApplication::clipboard()->setText(QString());
}

void ReportCapture::restoreResultsTab(Run& run) {
    if (run.main == 0 || run.results == 0)
        return;
    m_context.host.SetTabFocus(run.results, run.savedResultsTab);
    run.tabRestored = true;
}

void ReportCapture::showStatus(const QString& text, bool repaint) {
    m_context.status.setPanelText(StatusBar::Message, text);
    if (repaint)
        m_context.status.repaint();
}

void ReportCapture::showError(const QString& text) {
    if (m_context.showError) {
        m_context.showError(text);
        return;
    }
    showProgramError(text);
}

void ReportCapture::playSignal() {
    if (!m_sound)
        m_sound = new SignalSound(resourceFile(QStringLiteral("signal.wav")), this);
    // Without a sound device nothing plays; that is no error.
    m_sound->play();
}

bool ReportCapture::wanted(QAction* option) const {
    return option == nullptr || option->isChecked();
}

} // namespace sv::capture
