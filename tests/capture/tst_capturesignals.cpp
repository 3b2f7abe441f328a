/*
 * Tests ReportCapture's Add command only through the signals and session state a window would see.
 * PerformanceHost builds a simulated host process on a LocalDesktop; its post handler puts a
 * performance table on the clipboard when Enter arrives, and a 1 ms timer dispatches posted
 * messages. init wires failed, progressed, finished and reportAdded into lists, and each test runs
 * Add and then compares those lists, the busy flag and the clipboard. Tests order the host's reply
 * by stopping and restarting the dispatcher.
 */
#include "capture/capturereport.h"
#include "capture/desktop/hostmessages.h"
#include "capture/desktop/localdesktop.h"
#include "common/formatsnapshot.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reportsession.h"
#include "store/reporttable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace sv;
using namespace sv::capture;

namespace {

// A host of one ChartScript window whose performance list copies its table when its menu's Enter
// arrives; posted messages are handled whenever the event loop turns.
struct PerformanceHost {
    HostProcess process{3};
    QTimer dispatcher;

    PerformanceHost() {
        // Window tree: main, MDI client, chart, page control, Performance tab, performance list.
        // storedReport shows that the chart title yields script "Breakout" and symbol "MSFT".
        const WindowHandle main =
            process.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab Developer 4.0"));
        const WindowHandle client = process.createWindow(main, QStringLiteral("MDIClient"));
        const WindowHandle chart = process.createWindow(client, QStringLiteral("TfrmChart"),
                                                        QStringLiteral("ChartScript - Breakout [MSFT]"));
        const WindowHandle pages = process.createWindow(chart, QStringLiteral("TPageControl"));
        const WindowHandle tab =
            process.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("&Performance"));
        process.createWindow(tab, QStringLiteral("TPerformanceList"));
        // Only a WM_KEYDOWN with VK_RETURN posted to the main window sets the clipboard; all other
        // posted messages are ignored.
        process.setPostHandler(main, [](const WindowMessage& m) {
            if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN)
                QGuiApplication::clipboard()->setText(
                    QStringLiteral("Performance\tAll Trades\r\nStarting Capital\t$100,000.00\r\n"
                                   "Net Profit\t$1,234.50\r\n"));
        });
        // Posted messages are handled only when this timer fires, so stopping it holds back the
        // host's reply.
        QObject::connect(&dispatcher, &QTimer::timeout, [this] { process.dispatchPosted(); });
        dispatcher.start(1);
    }
};

// Only the first option is set; storedReport shows that this leaves TradesBlob null.
constexpr SaveOptions kPerformanceOnly{true, false, false, false};

} // namespace

// The Add command as the window sees it: a failure text, the steps' progress, the end with the stored
// report or nothing, the session's busy flag for the run and the session told of the stored report.
class TestCaptureSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failures_data();
    void failures();
    void storedReport();
    void secondAddWhileWaiting();

private:
    // Runs Add with the capture's signals recorded.
    void add(const SaveOptions& options = kPerformanceOnly);

    QTemporaryDir m_dir;
    std::unique_ptr<store::DatabaseFolder> m_database;
    std::unique_ptr<store::ReportSession> m_session;
    std::unique_ptr<LocalDesktop> m_desktop;
    std::unique_ptr<HostAccess> m_host;
    FormatSnapshot m_format = FormatSnapshot::fromLocale(QLocale::c());
    std::unique_ptr<ReportCapture> m_capture;
    QStringList m_failures;
    QList<int> m_progress;
    QList<std::optional<store::ReportSummary>> m_finished;
    QList<store::ReportSummary> m_added;
};

// The temporary folder lives across tests, so table "t" is created only once and reports from
// earlier tests stay in it.
void TestCaptureSignals::init() {
    m_database = std::make_unique<store::DatabaseFolder>(m_dir.path() + QStringLiteral("/db"));
    if (!m_database->tableNames().contains(QStringLiteral("t")))
        m_database->createTable(QStringLiteral("t"),
                                store::Dictionary::fromFile(QStringLiteral(SV_RESOURCES_DIR "/dictionary")));
    m_session = std::make_unique<store::ReportSession>();
    m_desktop = std::make_unique<LocalDesktop>();
    m_host = std::make_unique<HostAccess>(*m_desktop);
    m_capture = std::make_unique<ReportCapture>(CaptureContext{*m_host, *m_database, *m_session, m_format});
    m_failures.clear();
    m_progress.clear();
    m_finished.clear();
    m_added.clear();
    connect(m_capture.get(), &ReportCapture::failed, this,
            [this](const QString& text) { m_failures << text; });
    connect(m_capture.get(), &ReportCapture::progressed, this, [this](const QString& text, int percent) {
        // The progress text must carry the same percent as the number.
        QCOMPARE(text, QStringLiteral("Adding Report %1%").arg(percent));
        m_progress << percent;
    });
    connect(m_capture.get(), &ReportCapture::finished, this,
            [this](const std::optional<store::ReportSummary>& report, qint64) {
                // finished must come after the session's capturing flag is cleared.
                QVERIFY(!m_session->CapturingReport());
                m_finished << report;
            });
    connect(m_session.get(), &store::ReportSession::reportAdded, this,
            [this](const store::ReportSummary& report) { m_added << report; });
}

// Teardown order: the capture first, then the HostAccess it was built from, then the desktop
// holding the process pointers the test added.
void TestCaptureSignals::cleanup() {
    // The hosts of a test go with it.
    m_capture.reset();
    m_host.reset();
    m_desktop.reset();
}

void TestCaptureSignals::add(const SaveOptions& options) {
    // "before" lets the failure rows tell whether a run emptied the clipboard. The checks after
    // ASave_Execute rely on the run having ended by the time it returns.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    m_capture->ASave_Execute(options);
    QVERIFY(!m_session->CapturingReport());
}

// Without a database, Add fails before any run and the clipboard keeps "before". Without a host, a
// run starts, fails, finishes with no report and leaves the clipboard empty.
void TestCaptureSignals::failures_data() {
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("host");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("ran"); // the run started: it ends with finished, the clipboard emptied
    QTest::newRow("no database") << false << true << "Database is not selected." << false;
    QTest::newRow("no host") << true << false << "Wealth-Lab Developer/Pro is not running." << true;
}

void TestCaptureSignals::failures() {
    QFETCH(bool, database);
    QFETCH(bool, host);
    QFETCH(QString, failure);
    QFETCH(bool, ran);
    // The host is optional so the process outlives add() only in rows that want one.
    std::optional<PerformanceHost> running;
    if (host) {
        running.emplace();
        m_desktop->addProcess(&running->process);
    }
    if (database)
        m_session->openDatabase(QStringLiteral("t"));
    add();
    QCOMPARE(m_failures, QStringList{failure});
    QCOMPARE(m_progress, QList<int>());
    QCOMPARE(m_finished.size(), ran ? 1 : 0);
    if (ran)
        QVERIFY(!m_finished.first());
    QVERIFY(m_added.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), ran ? QString() : QStringLiteral("before"));
}

void TestCaptureSignals::storedReport() {
    PerformanceHost host;
    m_desktop->addProcess(&host.process);
    m_session->openDatabase(QStringLiteral("t"));
    // Busy changes exactly twice: once on and once off.
    QSignalSpy busy(m_session.get(), &store::ReportSession::busyChanged);
    add();
    QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(QLatin1Char('|'))));
    // Five steps report 20% each.
    QCOMPARE(m_progress, (QList<int>{20, 40, 60, 80, 100}));
    QCOMPARE(busy.size(), 2);
    QCOMPARE(m_finished.size(), 1);
    QVERIFY(m_finished.first());
    const store::ReportSummary& report = *m_finished.first();
    QCOMPARE(report.script, QStringLiteral("Breakout"));
    QCOMPARE(report.symbolName, QStringLiteral("MSFT"));
    QCOMPARE(report.test, 1);
    QCOMPARE(m_added.size(), 1);
    QCOMPARE(m_added.first().id, report.id);
    store::ReportTable table(*m_database, QStringLiteral("t"));
    QCOMPARE(table.readField(report.id, QStringLiteral("NetProfit")).toDouble(), 1234.5);
    // Only the wanted part was asked for.
    QVERIFY(table.readField(report.id, QStringLiteral("TradesBlob")).isNull());
}

void TestCaptureSignals::secondAddWhileWaiting() {
    PerformanceHost host;
    // The host copies only after a second Add has come in.
    host.dispatcher.stop();
    m_desktop->addProcess(&host.process);
    m_session->openDatabase(QStringLiteral("t"));
    // This fires while the first Add is still waiting for the clipboard. It issues a second Add,
    // then restarts dispatching so the first run can complete.
    QTimer::singleShot(50, this, [&] {
        QVERIFY(m_capture->isCapturing());
        m_capture->ASave_Execute(kPerformanceOnly);
        host.dispatcher.start(1);
    });
    add();
    QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(QLatin1Char('|'))));
    // The second Add produced no failure text, no second run, no second report and no repeated 20%
    // step.
    QCOMPARE(m_finished.size(), 1);
    QCOMPARE(m_added.size(), 1);
    QCOMPARE(m_progress.count(20), 1);
}

QTEST_MAIN(TestCaptureSignals)
#include "tst_capturesignals.moc"
