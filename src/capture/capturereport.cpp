#include "capture/capturereport.h"

#include "capture/desktop/clipboardsource.h"
#include "capture/hostconventions.h"

#include "common/formatsnapshot.h"
#include "common/tracelog.h"
#include "common/waitcursor.h"
#include "store/databasefolder.h"
#include "store/reportsession.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace sv::capture {

namespace {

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

QString progressText(int percent) {
    return QStringLiteral("Adding Report %1%").arg(percent);
}

} // namespace

bool SaveOptions::wants(SavedPart part) const {
    switch (part) {
    case SavedPart::Performance:
        return performance;
    case SavedPart::Script:
        return script;
    case SavedPart::Trades:
        return trades;
    case SavedPart::Equity:
        return equity;
    }
    return false;
}

// The state of one capture.
struct ReportCapture::Run {
    QString tableName;
    SaveOptions options;
    std::optional<store::ReportSession::BusyScope> busy;
    std::unique_ptr<store::ReportTable> table; // the work table, through which the row is written
    std::optional<WaitCursor> cursor;
    QElapsedTimer started;
    WindowHandle main = 0;
    ProcessId hostProcess = 0;
    ClipboardSource clipboardSource; // who owns the system clipboard for the host's copies
    std::optional<quint32> hostCopy; // the host's clipboard change count for the copy being read
    WindowHandle results = 0;        // the results page control
    int savedResultsTab = 0;
    bool tabRestored = false;
    std::optional<HostConventions> told; // the host's conventions as its system tells them
    std::optional<HostTextRules> rules;  // how the host's texts are read, once chosen
    std::optional<CaptureDraft> draft;
};

ReportCapture::ReportCapture(CaptureContext context, QObject* parent) : QObject(parent), m_context(context) {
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

ReportCapture::~ReportCapture() = default;

bool ReportCapture::isCapturing() const {
    return m_context.session.CapturingReport();
}

void ReportCapture::abort() {
    if (isCapturing())
        m_aborted = true;
}

bool ReportCapture::aborted(Run& run) {
    if (!m_aborted)
        return false;
    writeLog(QStringLiteral("Save report is cancelled"));
    endStep(run);
    return true;
}

void ReportCapture::onClipboardChanged() {
    m_clipboardChanged = true;
    if (m_round->loop)
        m_round->loop->quit();
}

void ReportCapture::ASave_Execute(const SaveOptions& options) {
    if (isCapturing())
        return;
    const QString tableName = m_context.session.CurrentTableName();
    if (tableName.isEmpty()) {
        Q_EMIT failed(QStringLiteral("Database is not selected."));
        return;
    }
    Run run;
    run.tableName = tableName;
    run.options = options;
    m_aborted = false;
    run.busy.emplace(m_context.session.beginCapture());
    const LoopTurning turning(m_context.host.desktop());
    run.cursor.emplace();
    run.started.start();
    run.table = std::make_unique<store::ReportTable>(m_context.database, tableName);
    writeLog(QStringLiteral("*"));
    writeLog(QStringLiteral("Start save report"));
    const std::optional<CapturedReport> report = capture(run);
    const qint64 elapsedMs = run.started.elapsed();
    // The user may have opened another database meanwhile; the tree then shows that one.
    if (report && m_context.session.CurrentTableName() == run.tableName)
        m_context.session.tellReportAdded(*report);
    Q_EMIT finished(report, elapsedMs);
}

std::optional<CapturedReport> ReportCapture::capture(Run& run) {
    HostAccess& host = m_context.host;

    run.main = host.FindHostWindow();
    if (aborted(run))
        return std::nullopt;
    if (run.main == 0) {
        // A folder others could plant a host in is no host that is not running: say so.
        if (const QString reason = host.desktop().unreachableReason(); !reason.isEmpty()) {
            writeLog(reason);
            fail(run, reason);
            return std::nullopt;
        }
        writeLog(QStringLiteral("Wealth-Lab Developer is not running."));
        fail(run, QStringLiteral("Wealth-Lab Developer/Pro is not running."));
        return std::nullopt;
    }
    const StepReplyTimeout stepWait(host.desktop(), kCopyRounds * kRoundMs);
    run.hostProcess = host.desktop().windowProcessId(run.main);
    run.clipboardSource = host.desktop().clipboardSource(run.hostProcess);
    const ActiveHostChild child = host.GetActiveHostChild(run.main);
    const HostWindowKind kind = HostAccess::ClassifyHostChild(child.caption);
    if (aborted(run))
        return std::nullopt;
    if (const QString text = silenceReason(host.desktop(), run.hostProcess);
        kind == HostWindowKind::None && !text.isEmpty()) {
        // A frozen host hides its windows' texts; that is no missing ChartScript.
        writeLog(text);
        fail(run, text);
        return std::nullopt;
    }
    if (kind == HostWindowKind::None) {
        writeLog(QStringLiteral("ChartScript or Simulator does not exist or is not active"));
        fail(run, QStringLiteral("ChartScript or Simulator does not exist or is not active."));
        return std::nullopt;
    }

    const TestNames read = readTestNames(host, child, kind);
    CaptureDraft::Names names;
    names.simulator = kind == HostWindowKind::Simulator;
    names.script = store::cutToWidth(read.script, kNameWidth);
    names.symbol = store::cutToWidth(read.symbol, kNameWidth);
    names.posSizing = read.posSizing;
    names.barsToLoad = read.barsToLoad;
    names.test = nextTestNumber(*run.table, names.simulator, names.script, names.symbol);
    writeLog(QStringLiteral("Test ") + QString::number(names.test));
    names.created = QDateTime::currentDateTime();
    run.draft.emplace(names);
    // The host's texts follow the host's conventions, which need not be this program's.
    run.told = host.desktop().hostConventions(run.hostProcess);

    run.results = findResults(host, child.window);
    run.savedResultsTab = host.GetTabFocus(run.results);

    int percent = 0;
    for (const SavedPart part : kSavedParts) {
        percent += 20;
        Q_EMIT progressed(progressText(percent), percent);
        const HostStep* step = hostStep(kind, part);
        if (step && run.options.wants(part) && !runStep(run, *step))
            return std::nullopt;
        // Without the performance table the rules come from what the host's system tells.
        if (part == SavedPart::Performance && !run.rules && !chooseRules(run, std::nullopt))
            return std::nullopt;
    }

    // Names read from a host that stopped answering are empty: such a report is not stored.
    if (const QString text = silenceReason(host.desktop(), run.hostProcess); !text.isEmpty()) {
        writeLog(text);
        restoreResultsTab(run);
        fail(run, text);
        return std::nullopt;
    }
    const CapturedReport report = run.draft->write(*run.table);
    Q_EMIT progressed(progressText(100), 100);
    writeLog(QStringLiteral("Save report is completed"));
    if (!run.tabRestored)
        restoreResultsTab(run);
    endStep(run);
    return report;
}

bool ReportCapture::runStep(Run& run, const HostStep& step) {
    HostAccess& host = m_context.host;
    writeLog(hostTextForm(step.copies.front().text).receiving);
    const WindowHandle control = openStep(host, run.results, step);
    QStringList texts;
    for (const HostCopy& wanted : step.copies) {
        if (!texts.isEmpty())
            writeLog(hostTextForm(wanted.text).receiving);
        const auto text = copy(run, wanted.text, [&] { requestCopy(host, wanted, control, run.main); });
        if (!text)
            return false;
        if (wanted.clickAfter)
            host.postLeftClick(control);
        // The performance table shows the host's number conventions, which every later text follows.
        if (wanted.text == HostText::Performance && !chooseRules(run, QStringView(*text)))
            return false;
        writeLog(hostTextForm(wanted.text).processing);
        texts << *text;
    }
    if (step.restoresTab)
        restoreResultsTab(run);

    CaptureDraft& draft = *run.draft;
    switch (step.part) {
    case SavedPart::Performance:
        draft.setPerformance(texts[0], *run.rules);
        break;
    case SavedPart::Script:
        draft.setScript(texts[0]);
        break;
    case SavedPart::Trades:
        draft.setTrades(texts[0], *run.rules);
        break;
    case SavedPart::Equity:
        if (step.window == HostWindowKind::Simulator)
            draft.setSimulatorEquity(texts[0], *run.rules);
        else
            draft.setChartScriptEquity(texts[0], texts[1], *run.rules);
        break;
    }
    return true;
}

bool ReportCapture::chooseRules(Run& run, std::optional<QStringView> performanceText) {
    const ConventionChoice choice = chooseConventions(m_context.format, run.told, performanceText);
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
                      run.told          ? QStringLiteral("as the host's system tells")
                      : performanceText ? QStringLiteral("as its performance table shows")
                                        : QStringLiteral("this program's own")));
    run.rules.emplace(*choice.format, QLocale());
    return true;
}

std::optional<QString> ReportCapture::waitForCopy(Run& run, HostText text) {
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
                if (isHostAnswer(run, text, *found) &&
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

bool ReportCapture::isHostAnswer(const Run& run, HostText text, const ClipboardCopy& found) {
    return found.read && !found.text.isEmpty() && isClipboardSource(run.clipboardSource, found.owner) &&
           isHostText(text, found.text);
}

std::optional<QString> ReportCapture::copy(Run& run, HostText text, const std::function<void()>& request) {
    if (aborted(run))
        return std::nullopt;
    m_clipboardChanged = false;
    request();
    if (std::optional<QString> copied = waitForCopy(run, text))
        return copied;
    if (aborted(run))
        return std::nullopt;
    // A host behind a bridge that died is named through the bridge; otherwise its copy took too long.
    const HostDesktop& desktop = m_context.host.desktop();
    QString logged = desktop.stoppedAnswering(run.hostProcess) ? desktop.unreachableReason() : QString();
    QString shown = logged;
    if (logged.isEmpty()) {
        // The box says it in a sentence.
        logged = hostTextForm(text).timeout;
        shown = logged.endsWith(QLatin1Char('.')) ? logged : logged + QLatin1Char('.');
    }
    writeLog(logged);
    run.cursor.reset();
    Q_EMIT failed(shown);
    restoreResultsTab(run);
    endStep(run);
    return std::nullopt;
}

void ReportCapture::fail(Run& run, const QString& text) {
    // The box is not shown under the hourglass.
    run.cursor.reset();
    Q_EMIT failed(text);
    endStep(run);
}

void ReportCapture::endStep(Run& run) {
    run.cursor.reset();
    run.table.reset();
    run.busy.reset();
    QGuiApplication::clipboard()->setText(QString());
}

void ReportCapture::restoreResultsTab(Run& run) {
    if (run.main == 0 || run.results == 0)
        return;
    m_context.host.SetTabFocus(run.results, run.savedResultsTab);
    run.tabRestored = true;
}

} // namespace sv::capture
