/*
 * Tests the main form's Add command end to end. Each test starts the sv-standin host process, or a
 * ServerThread window server, on the private desktop folder, opens the form on table "t", triggers
 * Add from the event loop, and then checks the recorded message boxes, log counts, clipboard and
 * the rows read back through a freshly opened ReportTable. init gives every test a new program
 * folder with an ini and an empty table "t". cleanup destroys the form before it ends the host
 * process. Several tests also time, with a 5 ms ticker, the longest gap between turns of the event
 * loop during Add.
 */
#include "privatedisplay.h"
#include "serverthread.h"
#include "testbed.h"

#include "../shell/programfolder.h"

#include "capture/capturereport.h"
#include "capture/desktop/remotedesktop.h"
#include "capture/hostaccess.h"
#include "common/messagebox.h"
#include "common/statusbar.h"
#include "shell/application.h"
#include "shell/formmain.h"
#include "store/blobs.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reportsession.h"
#include "store/reporttable.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

#include <cmath>

using namespace sv;

namespace {

// Turns a calendar day at midnight into the store's OLE date double, so expected trade and bar
// dates are compared in the units the decoded blobs carry.
double ole(int y, int m, int d) {
    return store::toOleDate(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Reads a test data file and turns each LF into CRLF, giving the bytes a stored text blob is
// expected to hold. An unreadable file gives an empty array, so the blob comparison that uses it
// fails.
QByteArray crlfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().replace("\n", "\r\n");
}

// The five blob columns saveOptionOff checks. Each must be null exactly when its row's save option
// is off.
const QStringList kBlobs{QStringLiteral("PerfBlob"), QStringLiteral("ScriptBlob"), QStringLiteral("NoteBlob"),
                         QStringLiteral("TradesBlob"), QStringLiteral("EquityBlob")};

} // namespace

// The Add command of the program's window against the stand-in host, a separate process on an X
// server of this test alone: names, numbers and blobs stored, the tree, and what a failed capture
// leaves behind.
class TestCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase once for the test case, and runs init and cleanup around every
    // test function and every data row.
    void initTestCase();
    void init();
    void cleanup();
    void noDatabaseSelected();
    void hostNotRunning();
    void unsafeDesktopFolder();
    void chartScriptCapturedTwice();
    void simulator();
    void standInAsRunStartsIt();
    void saveOptionOff_data();
    void saveOptionOff();
    void copyThatNeverArrives();
    void shortHostLine();
    void hostWithOtherConventions_data();
    void hostWithOtherConventions();
    void misbehavingHost_data();
    void misbehavingHost();
    void stoppedHost();
    void hostFreezesAfterTheSearch();
    void slowOrCrowdedDesktop_data();
    void slowOrCrowdedDesktop();
    void abortedCapture();
    void databaseStaysWhileACaptureWaits();

private:
    // An absolute scenario path is passed as is, a relative name is looked up under the test data
    // folder, and an empty one passes no argument. Returns only once the host's window can be
    // found.
    void startHost(const QString& scenario);
    // Runs a stand-in on a scenario made of `ini` alone.
    void startHostWith(const QByteArray& ini);
    // Runs Add and gives the longest time the event loop did not turn meanwhile, in milliseconds.
    qint64 addMeasuringStalls();
    // Fails the current test if table "t" does not become the form's current table.
    void openForm();
    // The form's action table, indexed by command.
    QAction* action(sv::options::Command command) const { return m_form->actions()[command]; }
    // Runs Add as the user's click does: from the event loop, so a thrown error reaches the
    // application's handler.
    void add();
    // Each call opens its own DatabaseFolder and ReportTable, so it reads what the capture
    // committed rather than what the form shows.
    [[nodiscard]] QList<qint64> storedIds() const;
    // Reads one column of one row through a fresh connection. The tests treat a null result as a
    // field the capture left empty.
    [[nodiscard]] QVariant field(qint64 id, const QString& name) const;
    // Counts log lines equal to `message` as a whole, not lines that merely contain it.
    [[nodiscard]] int logCount(const QString& message) const {
        return int(m_folder->logMessages().count(message));
    }

    // The folder the window servers and RemoteDesktop share. It lives for the whole test case
    // because initTestCase points the environment at it once.
    QTemporaryDir m_desktop;
    // The folder of the scenario written by startHostWith. Assigning a new one destroys the
    // previous QTemporaryDir and with it the previous folder.
    std::unique_ptr<QTemporaryDir> m_scenario;
    // The host process. cleanup ends it after each test, so every test that needs a host starts
    // its own.
    QProcess m_host;
    // Recreated by init for every test, so the ini, database and log start fresh each time.
    std::unique_ptr<TestProgramFolder> m_folder;
    // Created by openForm, or directly by noDatabaseSelected, and reset first in cleanup.
    std::unique_ptr<shell::TFormMain> m_form;
    // Receives every message box and error text through the presenters installed in initTestCase.
    // init clears it for each test.
    QStringList m_boxes;
};

// The presenters hold a reference to m_boxes, a member that lives as long as the test object, so
// one installation serves every test.
void TestCapture::initTestCase() {
    useTestDesktopAndRecordBoxes(m_desktop, m_boxes);
}

void TestCapture::init() {
    // Cleared here so each test compares only the boxes its own Add produced.
    m_boxes.clear();
    m_folder = std::make_unique<TestProgramFolder>();
    // No sound device under the test's X server; the signal is left out.
    QFile ini(m_folder->path(QStringLiteral("sb.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nblMainSignal=0\r\n");
    ini.close();
    // An empty table "t" built from the folder's dictionary, for openForm to select. This
    // DatabaseFolder is released when init returns, before any form opens the database.
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    db.createTable(QStringLiteral("t"),
                   store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
}

// The form is destroyed first, and the host afterwards.
void TestCapture::cleanup() {
    m_form.reset();
    if (m_host.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_host.processId()), SIGCONT);
        m_host.kill();
        // Waits up to 5 s for the killed process to finish, so the next test starts without it.
        m_host.waitForFinished(5000);
    }
}

// Writes `ini` as scenario.ini in a new temporary folder. startHost then receives that folder's
// absolute path and passes it to the host unchanged.
void TestCapture::startHostWith(const QByteArray& ini) {
    m_scenario = std::make_unique<QTemporaryDir>();
    QFile file(m_scenario->filePath(QStringLiteral("scenario.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    startHost(m_scenario->path());
}

// A 5 ms precise timer restarts an elapsed timer on each tick and keeps the longest interval. A
// loop that keeps turning yields about 5, while a single 300 ms block inside Add yields about 300.
// Measuring ends when add() returns.
qint64 TestCapture::addMeasuringStalls() {
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    // The ticker starts from a zero-delay single shot, that is, once the event loop is turning
    // inside add(). Time spent before that is never counted.
    QTimer::singleShot(0, m_form.get(), [&] {
        sinceTick.start();
        ticker.start();
    });
    add();
    ticker.stop();
    return longest;
}

// The host gets the test's environment without QT_QPA_PLATFORM, so it does not inherit a platform
// plugin chosen for the test process. Its output is forwarded to the test's own output.
void TestCapture::startHost(const QString& scenario) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_host.setProcessEnvironment(env);
    m_host.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments;
    if (QDir::isAbsolutePath(scenario))
        arguments << scenario;
    else if (!scenario.isEmpty())
        arguments << QStringLiteral(SV_TESTDATA_DIR "/") + scenario;
    m_host.start(QStringLiteral(SV_BIN_DIR "/sv-standin"), arguments);
    // Fails the test if the host binary cannot be started within 10 s.
    QVERIFY(m_host.waitForStarted(10000));
    capture::RemoteDesktop desktop(m_desktop.path(), 1000);
    capture::HostAccess access(desktop);
    // Polls for up to 20 s until the host's main window is found, so Add never runs before the
    // host can be reached.
    QTRY_VERIFY_WITH_TIMEOUT(access.FindHostWindow() != 0, 20000);
}

void TestCapture::openForm() {
    m_form = std::make_unique<shell::TFormMain>();
    m_form->create();
    QComboBox* chooser = m_form->databases()->chooser();
    // If "t" is missing, findText gives -1 and the chooser is left with no current item, so the
    // comparison below fails.
    chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
    QCOMPARE(m_form->CurrentTableName(), QStringLiteral("t"));
}

// The trigger is queued with the form as context, so it is dropped if the form is gone. The flag
// is set before the trigger, and QTRY_VERIFY keeps the event loop turning until the trigger has
// run from it. Because the trigger runs from the event loop, an error thrown in the slot reaches
// the application's handler and lands in m_boxes.
void TestCapture::add() {
    bool ran = false;
    QTimer::singleShot(0, m_form.get(), [this, &ran] {
        ran = true;
        action(sv::options::Command::ASave_Execute)->trigger();
    });
    QTRY_VERIFY(ran);
}

QList<qint64> TestCapture::storedIds() const {
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    store::ReportTable table(db, QStringLiteral("t"));
    QList<qint64> ids;
    // The rows come back in tree order and are then sorted, so ids.first() is always the earliest
    // Id.
    table.scan({QStringLiteral("Id")}, store::ReportTable::Order::Tree,
               [&](const store::Statement& s) { ids << s.columnInt(0); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

QVariant TestCapture::field(qint64 id, const QString& name) const {
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    store::ReportTable table(db, QStringLiteral("t"));
    return table.readField(id, name);
}

// With no table selected, Add shows one box and stops before any capture begins. The clipboard
// text survives, and "Start save report" is never logged.
void TestCapture::noDatabaseSelected() {
    m_form = std::make_unique<shell::TFormMain>();
    m_form->create();
    QVERIFY(m_form->CurrentTableName().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    add();
    QCOMPARE(m_boxes, QStringList{QStringLiteral("Database is not selected.")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QCOMPARE(logCount(QStringLiteral("Start save report")), 0);
    QVERIFY(!m_form->session()->CapturingReport());
}

void TestCapture::hostNotRunning() {
    openForm();
    QGuiApplication::clipboard()->setText(QStringLiteral("replaced"));
    add();
    QCOMPARE(m_boxes, QStringList{QStringLiteral("Wealth-Lab Developer/Pro is not running.")});
    QCOMPARE(logCount(QStringLiteral("Wealth-Lab Developer is not running.")), 1);
    // Unlike noDatabaseSelected, the clipboard ends empty here: once a table is chosen, the text
    // set before Add is gone even though the host was never found.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    QVERIFY(storedIds().isEmpty());
    QVERIFY(!m_form->session()->CapturingReport());
}

// A host that runs, but in a folder other users may write to, is not trusted; the box says why
// instead of claiming the host is not running.
void TestCapture::unsafeDesktopFolder() {
    startHost(QStringLiteral("capture-chart"));
    openForm();
    const QByteArray folder = QFile::encodeName(m_desktop.path());
    // Mode 0777 lets other users write to the folder. The scope guard puts back 0700 even when a
    // QCOMPARE returns early, so later tests do not find the folder unsafe.
    QCOMPARE(::chmod(folder.constData(), 0777), 0);
    const auto restore = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });
    add();
    // The box names the cleaned path of the folder, so the expected text is built the same way.
    const QString expected =
        QStringLiteral("The desktop folder %1 is unsafe (other users can write to it), so "
                       "Wealth-Lab Developer/Pro cannot be reached.")
            .arg(QDir::cleanPath(m_desktop.path()));
    QCOMPARE(m_boxes, QStringList{expected});
    QCOMPARE(logCount(expected), 1);
    QVERIFY(storedIds().isEmpty());
    QVERIFY(!m_form->session()->CapturingReport());
}

// Two Adds of the same script and symbol give two rows, numbered Test 1 and Test 2 in capture
// order.
void TestCapture::chartScriptCapturedTwice() {
    startHost(QStringLiteral("capture-chart"));
    openForm();
    add();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    add();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));

    const QList<qint64> ids = storedIds();
    QCOMPARE(ids.size(), 2);
    // storedIds is sorted, so this is the first capture.
    const qint64 id = ids.first();
    QCOMPARE(field(id, QStringLiteral("Script")).toString(), QStringLiteral("Channel Breakout"));
    QCOMPARE(field(id, QStringLiteral("SymbolName")).toString(), QStringLiteral("MSFT"));
    QCOMPARE(field(id, QStringLiteral("PosSizing")).toString(), QStringLiteral("$10K Dollar"));
    QCOMPARE(field(id, QStringLiteral("BarsToLoad")).toString(), QStringLiteral("500"));
    // Un1 stays null for a ChartScript capture; simulator expects 1 there.
    QVERIFY(field(id, QStringLiteral("Un1")).isNull());
    QCOMPARE(field(id, QStringLiteral("Test")).toInt(), 1);
    QCOMPARE(field(ids.last(), QStringLiteral("Test")).toInt(), 2);
    const QDateTime created = field(id, QStringLiteral("Created")).toDateTime();
    // Allows 120 s between the stored creation time and now.
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 120);

    // Metrics: money in parentheses is negative, "N/A" and missing captions stay null, counts as integers.
    QCOMPARE(field(id, QStringLiteral("NetProfit")).toDouble(), 1234.5);
    QCOMPARE(field(id, QStringLiteral("NetProfitPct")).toDouble(), 1.23);
    QVERIFY(field(id, QStringLiteral("AnnualizedGainPct")).isNull());
    QCOMPARE(field(id, QStringLiteral("Trades")).toInt(), 3);
    QCOMPARE(field(id, QStringLiteral("Winning")).toInt(), 2);
    QCOMPARE(field(id, QStringLiteral("Losing")).toInt(), 1);
    QCOMPARE(field(id, QStringLiteral("MaxDrawdown")).toDouble(), -512.25);
    QVERIFY(field(id, QStringLiteral("ProfitFactor")).isNull());
    QVERIFY(field(id, QStringLiteral("UlcerIndex")).isNull());

    // Text blobs byte for byte.
    const QString data = QStringLiteral(SV_TESTDATA_DIR "/capture-chart/");
    QCOMPARE(field(id, QStringLiteral("PerfBlob")).toByteArray(),
             crlfFile(data + QStringLiteral("performance.txt")));
    QCOMPARE(field(id, QStringLiteral("ScriptBlob")).toByteArray(),
             crlfFile(data + QStringLiteral("script.txt")));
    QCOMPARE(field(id, QStringLiteral("NoteBlob")).toByteArray(),
             QByteArray(" Buys a 20-bar high\r\nvar Bar: integer; { exits at the low } \r\n"
                        "Written for daily bars.\r\nTested on MSFT.\r\n"));

    const QList<store::TTradeRecord> trades =
        store::decodeTrades(field(id, QStringLiteral("TradesBlob")).toByteArray());
    QCOMPARE(trades.size(), 3);
    QCOMPARE(trades[0].position.text(), QStringLiteral("Long"));
    QCOMPARE(trades[0].symbol.text(), QStringLiteral("MSFT"));
    QCOMPARE(trades[0].shares, 100);
    QCOMPARE(trades[0].entryDate, ole(2024, 1, 3));
    QCOMPARE(trades[0].entryPrice, 370.87f);
    QCOMPARE(trades[0].exitDate, ole(2024, 1, 10));
    QCOMPARE(trades[0].changePct, 3.21f);
    QCOMPARE(trades[0].barsHeld, 5);
    QCOMPARE(trades[0].entrySignal.text(), QStringLiteral("Breakout"));
    QCOMPARE(trades[0].exitSignal.text(), QStringLiteral("Trail"));
    QCOMPARE(trades[0].maePct, -1.05f);
    QCOMPARE(trades[1].position.text(), QStringLiteral("Short"));
    QCOMPARE(trades[1].netProfit, -266.5f);
    QCOMPARE(trades[1].cumProfit, 923.5f);
    QCOMPARE(trades[2].shares, 1000);
    // The third trade is still open: its exit date and price are zero and its exit signal is
    // empty.
    QCOMPARE(trades[2].exitDate, 0.0);
    QCOMPARE(trades[2].exitPrice, 0.0f);
    QCOMPARE(trades[2].exitSignal.text(), QString());

    // Equity joined with the price data line by line; the price text's extra line is not used.
    const QList<store::TChartScriptEquityRecord> bars =
        store::decodeChartScriptEquity(field(id, QStringLiteral("EquityBlob")).toByteArray());
    QCOMPARE(bars.size(), 4);
    QCOMPARE(bars[0].date, ole(2024, 1, 2));
    QCOMPARE(bars[1].profit, 12.5f);
    QCOMPARE(bars[2].profit, -40.0f);
    QCOMPARE(bars[3].cash, 101234.5f);
    QCOMPARE(bars[3].close, 367.75f);
    QCOMPARE(bars[3].date, ole(2024, 1, 5));

    // Both under one script and symbol node; the newer one selected with its parents open.
    QTreeView* tree = m_form->browser()->treeScript();
    const QModelIndex current = tree->currentIndex();
    // The leaf shows the test number. Above it, one level each, sit the symbol, the script and the
    // window kind.
    QCOMPARE(current.data().toString(), QStringLiteral("2"));
    QCOMPARE(current.parent().data().toString(), QStringLiteral("MSFT"));
    QCOMPARE(current.parent().parent().data().toString(), QStringLiteral("Channel Breakout"));
    QCOMPARE(current.parent().parent().parent().data().toString(), QStringLiteral("ChartScript"));
    // Both captures share one symbol node because the script and symbol match.
    QCOMPARE(tree->model()->rowCount(current.parent()), 2);
    QVERIFY(tree->isExpanded(current.parent()));
    QVERIFY(tree->isExpanded(current.parent().parent()));
    QCOMPARE(m_form->session()->CurrentReportId(), ids.last());

    // The save-time panel reports the duration in milliseconds.
    QVERIFY(m_form->status()->panelText(StatusBar::SaveTime).endsWith(QStringLiteral(" ms")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    // The message is logged once per capture, so two Adds give two.
    QCOMPARE(logCount(QStringLiteral("Save report is completed")), 2);
    QCOMPARE(logCount(QStringLiteral("Test 2")), 1);
}

// A Simulator capture sets Un1 to 1 and uses a portfolio name as its symbol.
void TestCapture::simulator() {
    startHost(QStringLiteral("capture-simulator"));
    openForm();
    add();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    const QList<qint64> ids = storedIds();
    QCOMPARE(ids.size(), 1);
    const qint64 id = ids.first();
    QCOMPARE(field(id, QStringLiteral("Un1")).toInt(), 1);
    QCOMPARE(field(id, QStringLiteral("Script")).toString(), QStringLiteral("Breakout"));
    QCOMPARE(field(id, QStringLiteral("SymbolName")).toString(), QStringLiteral("Nasdaq 100 Weekly"));
    QCOMPARE(field(id, QStringLiteral("BarsToLoad")).toString(), QStringLiteral("300"));
    QCOMPARE(field(id, QStringLiteral("Test")).toInt(), 1);
    QVERIFY(!field(id, QStringLiteral("PosSizing")).toString().isEmpty());
    // A Simulator has no script page.
    QVERIFY(field(id, QStringLiteral("ScriptBlob")).isNull());
    QVERIFY(field(id, QStringLiteral("NoteBlob")).isNull());

    const QList<store::TTradeRecord> trades =
        store::decodeTrades(field(id, QStringLiteral("TradesBlob")).toByteArray());
    QVERIFY(!trades.isEmpty());
    // The Trades metric read from the performance text agrees with the number of trades decoded
    // from the trades blob.
    QCOMPARE(field(id, QStringLiteral("Trades")).toInt(), trades.size());
    // Intraday bars: the equity text has a Time column, so bars carry their time of day.
    const QList<store::TSimulatorEquityRecord> bars =
        store::decodeSimulatorEquity(field(id, QStringLiteral("EquityBlob")).toByteArray());
    QCOMPARE(bars.size(), 300);
    QVERIFY(bars[1].date > bars[0].date);
    // A fractional part in an OLE date is a time of day, so at least one bar must fall after
    // midnight.
    QVERIFY(
        std::any_of(bars.begin(), bars.end(), [](const auto& bar) { return std::fmod(bar.date, 1.0) > 0; }));
    // The equity column is the whole account: the stand-in's starting capital plus the net profit.
    QVERIFY(std::abs(bars.last().profit - 100000 - field(id, QStringLiteral("NetProfit")).toDouble()) < 0.01);

    const QModelIndex current = m_form->browser()->treeScript()->currentIndex();
    QCOMPARE(current.parent().parent().parent().data().toString(), QStringLiteral("Simulator"));

    // The host shows the tabs it showed before: the settings made its lazy tabs on tabs 1 and 2,
    // the results were switched to the trades tab.
    capture::RemoteDesktop desktop(m_desktop.path(), 1000);
    capture::HostAccess host(desktop);
    const capture::WindowHandle child = host.GetActiveHostChild(host.FindHostWindow()).window;
    const capture::WindowHandle panel = host.FindChildWindow(child, QStringLiteral("TPanel"), std::nullopt);
    QCOMPARE(host.GetTabFocus(host.FindChildWindow(panel, QStringLiteral("TPageControl"), std::nullopt)), 0);
    QCOMPARE(host.GetTabFocus(host.FindChildWindow(child, QStringLiteral("TPageControl"), std::nullopt)), 0);
}

// The stand-in with its own windows, as ./run starts it: the active ChartScript is captured whole.
void TestCapture::standInAsRunStartsIt() {
    // With no argument the host runs its own default windows.
    startHost({});
    openForm();
    add();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    const QList<qint64> ids = storedIds();
    QCOMPARE(ids.size(), 1);
    const qint64 id = ids.first();
    QCOMPARE(field(id, QStringLiteral("Script")).toString(), QStringLiteral("MA Crossover"));
    QCOMPARE(field(id, QStringLiteral("SymbolName")).toString(), QStringLiteral("MSFT"));
    const QList<store::TTradeRecord> trades =
        store::decodeTrades(field(id, QStringLiteral("TradesBlob")).toByteArray());
    QVERIFY(!trades.isEmpty());
    QCOMPARE(field(id, QStringLiteral("Trades")).toInt(), trades.size());
    QVERIFY(trades.first().entryDate > 0);
    QVERIFY(!store::decodeChartScriptEquity(field(id, QStringLiteral("EquityBlob")).toByteArray()).isEmpty());
    QVERIFY(!field(id, QStringLiteral("ScriptBlob")).toByteArray().isEmpty());
}

// Each row names an action by its object name and lists the blobs that must be null when that
// action is unchecked.
void TestCapture::saveOptionOff_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("nullBlobs");
    QTest::newRow("performance") << "ASaveOpt_Perf" << QStringList{QStringLiteral("PerfBlob")};
    // The script option controls both the script blob and the note blob.
    QTest::newRow("script") << "ASaveOpt_Script"
                            << QStringList{QStringLiteral("ScriptBlob"), QStringLiteral("NoteBlob")};
    QTest::newRow("trades") << "ASaveOpt_Trades" << QStringList{QStringLiteral("TradesBlob")};
    QTest::newRow("equity") << "ASaveOpt_Equity" << QStringList{QStringLiteral("EquityBlob")};
}

void TestCapture::saveOptionOff() {
    QFETCH(QString, option);
    QFETCH(QStringList, nullBlobs);
    startHost(QStringLiteral("capture-chart"));
    openForm();
    // findChild returns null for an unknown name, so each row's name must match an action's object
    // name.
    m_form->findChild<QAction*>(option)->setChecked(false);
    add();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    const QList<qint64> ids = storedIds();
    QCOMPARE(ids.size(), 1);
    for (const QString& blob : kBlobs)
        QCOMPARE(field(ids.first(), blob).isNull(), nullBlobs.contains(blob));
    // NetProfit is null only when the performance option is off: the metrics come from the
    // performance text.
    QCOMPARE(field(ids.first(), QStringLiteral("NetProfit")).isNull(),
             option == QStringLiteral("ASaveOpt_Perf"));
}

void TestCapture::copyThatNeverArrives() {
    // The scenario's Simulator copies no equity.
    startHost(QStringLiteral("simulator"));
    openForm();
    // A second Add while the first waits for the host does nothing.
    QTimer::singleShot(300, m_form.get(), [this] { action(sv::options::Command::ASave_Execute)->trigger(); });
    add();
    QCOMPARE(m_boxes, QStringList{QStringLiteral("Equity - Timeout while Equity data transfer.")});
    QCOMPARE(logCount(QStringLiteral("Equity - Timeout while Equity data transfer")), 1);
    QCOMPARE(logCount(QStringLiteral("Start save report")), 1);
    QVERIFY(storedIds().isEmpty());
    // No row was stored, so the tree stays empty.
    QCOMPARE(m_form->browser()->treeModel().rowCount(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    QVERIFY(!m_form->session()->CapturingReport());
}

// A truncated line in the host's trades text fails the capture with one box that names the page
// and the line. Nothing is stored, and the override cursor is restored.
void TestCapture::shortHostLine() {
    startHost(QStringLiteral("capture-broken"));
    openForm();
    add();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().contains(QStringLiteral("Trades")) &&
                 m_boxes.first().contains(QStringLiteral("line 2")),
             qPrintable(m_boxes.first()));
    QVERIFY(storedIds().isEmpty());
    QVERIFY(!m_form->session()->CapturingReport());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// The same backtest from a host whose numbers and dates follow other conventions than the
// program's (en_US here) is stored with the same values as from a host in the program's own.
void TestCapture::hostWithOtherConventions_data() {
    // Each row gives the [Host] keys for separators and date formats that differ from en_US.
    QTest::addColumn<QByteArray>("conventions");
    QTest::newRow("German") << QByteArray("ThousandSeparator=.\nDecimalSeparator=,\nDateFormat=dd.MM.yyyy\n");
    QTest::newRow("Swiss") << QByteArray("ThousandSeparator='\nDecimalSeparator=.\nDateFormat=dd.MM.yy\n");
    QTest::newRow("ISO dates, no-break space thousands") << QByteArray(
        "ThousandSeparator=\xc2\xa0\nDecimalSeparator=,\nDateFormat=yyyy-MM-dd\nTimeFormat=HH.mm\n");
}

void TestCapture::hostWithOtherConventions() {
    QFETCH(QByteArray, conventions);
    const QByteArray windows = "Windows=chart\nActive=chart\n[chart]\nScript=Abroad\nBars=300\n";
    openForm();
    // The first run uses no convention keys, and the second uses the row's.
    const QList<QByteArray> hosts{QByteArray(), conventions};
    for (const QByteArray& host : hosts) {
        startHostWith("[Host]\n" + host + windows);
        add();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->session()->CapturingReport(), 20000);
        // cleanup ends both host and form, so the second run gets a fresh host with the other
        // conventions and a new form.
        cleanup();
        openForm();
    }
    QCOMPARE(m_boxes, QStringList());
    const QList<qint64> ids = storedIds();
    QCOMPARE(ids.size(), 2);
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    store::ReportTable table(db, QStringLiteral("t"));
    const store::Dictionary dictionary =
        store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary")));
    // Every dictionary field must match between the two rows, except Id, Created and Test, which
    // differ per capture, and the raw performance text.
    for (const store::FieldDef& f : dictionary.fields()) {
        // The performance text is kept as the host wrote it; the rest is read from it.
        if (f.name == QLatin1String("Id") || f.name == QLatin1String("Created") ||
            f.name == QLatin1String("Test") || f.name == QLatin1String("PerfBlob"))
            continue;
        QVERIFY2(table.readField(ids[0], f.name) == table.readField(ids[1], f.name), qPrintable(f.name));
    }
    // Guards against the loop passing only because both rows hold null.
    QVERIFY(!table.readField(ids[1], QStringLiteral("NetProfit")).isNull());
    // The host did write differently.
    QVERIFY(table.readField(ids[0], QStringLiteral("PerfBlob")) !=
            table.readField(ids[1], QStringLiteral("PerfBlob")));
}

// A host that misbehaves as a new user's might: each capture stores the right row or none, says
// what happened, and never holds the window's event loop.
void TestCapture::misbehavingHost_data() {
    // Each row's `window` keys go into the active chart window's section. An empty `box` means no
    // box is expected, and `stored` says whether one row must result.
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("stored");

    const QString performanceTimeout =
        QStringLiteral("Performance - Timeout while Performance data transfer.");
    QTest::newRow("late_copy") << QByteArray("CopyDelay=1500") << QString() << true;
    // A copy that comes only after the performance step's timeout fails that step, and nothing is
    // stored.
    QTest::newRow("copy_after_the_timeout") << QByteArray("CopyDelay=7000") << performanceTimeout << false;
    // The other program's text has the performance header: only its owner tells it apart.
    QTest::newRow("foreign_program_writes_the_clipboard")
        << QByteArray("ForeignCopy=Performance\nCopyDelay=3000") << QString() << true;
    // The owner of the clipboard never answers within the performance step, which then times out.
    QTest::newRow("owner_never_answers")
        << QByteArray("SilentOwner=Performance:8000") << performanceTimeout << false;
    QTest::newRow("short_hang") << QByteArray("Hang=1:600") << QString() << true;
    // Busy longer than a message's usual wait, but within the step's own time.
    QTest::newRow("busy_at_script_step") << QByteArray("Hang=5:1500") << QString() << true;
    QTest::newRow("busy_at_performance_step") << QByteArray("Hang=1:3000") << QString() << true;
    QTest::newRow("busy_at_trades_step") << QByteArray("Hang=2:3000") << QString() << true;
    QTest::newRow("hang_at_script_step")
        << QByteArray("Hang=5:20000") << QStringLiteral("Script - Timeout while Script transfer.") << false;
    QTest::newRow("money_in_parentheses") << QByteArray("NegativeMoney=Parentheses") << QString() << true;
    QTest::newRow("empty_last_line") << QByteArray("EmptyLastLine=true") << QString() << true;
}

void TestCapture::misbehavingHost() {
    QFETCH(QByteArray, window);
    QFETCH(QString, box);
    QFETCH(bool, stored);
    // Two host windows, with "chart" active. Its script name "Wobbly" in the stored row shows
    // which window was captured.
    startHostWith(
        "[Host]\nWindows=other, chart\nActive=chart\n[other]\nScript=Other\n[chart]\nScript=Wobbly\n" +
        window + "\n");
    openForm();
    const qint64 stall = addMeasuringStalls();
    // Whatever the host does, Add must never keep the event loop from turning for 250 ms or more.
    QVERIFY2(stall < 250, qPrintable(QStringLiteral("event loop held for %1 ms").arg(stall)));
    QCOMPARE(m_boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QVERIFY(!m_form->session()->CapturingReport());
    const QList<qint64> ids = storedIds();
    QCOMPARE(ids.size(), stored ? 1 : 0);
    if (!stored) {
        QCOMPARE(logCount(QStringLiteral("Save report is completed")), 0);
        return;
    }
    const qint64 id = ids.first();
    QCOMPARE(field(id, QStringLiteral("Script")).toString(), QStringLiteral("Wobbly"));
    // Text from the foreign program must never reach the performance blob.
    QVERIFY(!field(id, QStringLiteral("PerfBlob")).toByteArray().contains("Foreign"));
    if (window.contains("ForeignCopy"))
        QVERIFY(logCount(QStringLiteral("Clipboard changed, not by the host's copy")) >= 1);
    QVERIFY(!field(id, QStringLiteral("NetProfit")).isNull());
    const QList<store::TTradeRecord> trades =
        store::decodeTrades(field(id, QStringLiteral("TradesBlob")).toByteArray());
    QVERIFY(!trades.isEmpty());
    QCOMPARE(field(id, QStringLiteral("Trades")).toInt(), trades.size());
    // Losses stay losses, whichever way the host writes them.
    QVERIFY(std::any_of(trades.begin(), trades.end(), [](const auto& t) { return t.netProfit < 0; }));
    QVERIFY(field(id, QStringLiteral("MaxDrawdown")).toDouble() < 0);
    QVERIFY(!field(id, QStringLiteral("ScriptBlob")).toByteArray().isEmpty());
    QVERIFY(!store::decodeChartScriptEquity(field(id, QStringLiteral("EquityBlob")).toByteArray()).isEmpty());
}

// A host stopped before Add is noticed in the search for its window.
void TestCapture::stoppedHost() {
    // SIGSTOP keeps the host process alive but unable to answer. Add must still end with the
    // not-running box within the stall bound.
    startHost(QStringLiteral("capture-chart"));
    openForm();
    QCOMPARE(::kill(pid_t(m_host.processId()), SIGSTOP), 0);
    const qint64 stall = addMeasuringStalls();
    QVERIFY2(stall < 250, qPrintable(QStringLiteral("event loop held for %1 ms").arg(stall)));
    QCOMPARE(m_boxes, QStringList{QStringLiteral("Wealth-Lab Developer/Pro is not running.")});
    QVERIFY(storedIds().isEmpty());
}

// Window servers that answer, but too slowly or with too many windows: the search for the host
// ends within its budget as if the host were not running.
// A host whose main window answers but whose active window's caption never comes: the box says the
// host does not answer, not that no ChartScript is open.
void TestCapture::hostFreezesAfterTheSearch() {
    // The window server runs on its own thread with a main window that answers at once. The
    // chart's caption, however, takes 8 s, because its text source sleeps on the server's thread.
    ServerThread server(m_desktop.path(), [](capture::HostProcess& p) {
        const capture::WindowHandle main =
            p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab Developer 3.0"));
        const capture::WindowHandle client = p.createWindow(main, QStringLiteral("MDIClient"));
        const capture::WindowHandle chart = p.createWindow(client, QStringLiteral("TfrmChartScript"));
        p.setTextSource(chart, [] {
            QThread::msleep(8000);
            return QStringLiteral("ChartScript - Late [MSFT]");
        });
    });
    QVERIFY(server.startServer());
    openForm();
    const qint64 stall = addMeasuringStalls();
    QVERIFY2(stall < 250, qPrintable(QStringLiteral("event loop held for %1 ms").arg(stall)));
    QCOMPARE(m_boxes.size(), 1);
    // The box must say the host does not answer, not that no chart is open.
    QVERIFY2(m_boxes[0].startsWith(QStringLiteral("Wealth-Lab Developer/Pro does not answer")),
             qPrintable(m_boxes[0]));
    QVERIFY(storedIds().isEmpty());
}

// Each row sets how many decoy main windows there are and how long each one takes to give its
// caption.
void TestCapture::slowOrCrowdedDesktop_data() {
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("replyMs");
    QTest::newRow("slow_replies") << 50 << 900;
    QTest::newRow("countless_windows") << 100000 << 0;
}

void TestCapture::slowOrCrowdedDesktop() {
    QFETCH(int, windows);
    QFETCH(int, replyMs);
    // Setup runs inside startServer, while `windows` and `replyMs` are still alive, so capturing
    // them by reference is fine. Each text source copies `replyMs`, because it runs later on the
    // server's thread.
    ServerThread server(m_desktop.path(), [&](capture::HostProcess& p) {
        for (int i = 0; i < windows; ++i) {
            const capture::WindowHandle w = p.createWindow(0, QStringLiteral("TfrmMain"));
            p.setTextSource(w, [replyMs] {
                QThread::msleep(ulong(replyMs));
                return QStringLiteral("Another program");
            });
        }
        // The real main window comes last, after every decoy. Read one at a time, 50 decoys at 900
        // ms each would take 45 s, and the search must give up long before that.
        p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab Developer 3.0"));
    });
    QVERIFY(server.startServer());
    openForm();
    const qint64 stall = addMeasuringStalls();
    QVERIFY2(stall < 250, qPrintable(QStringLiteral("event loop held for %1 ms").arg(stall)));
    // Either way, the search ends within its budget and reports the host as not running.
    QCOMPARE(m_boxes, QStringList{QStringLiteral("Wealth-Lab Developer/Pro is not running.")});
    QVERIFY(storedIds().isEmpty());
}

// Closing the window while a capture waits ends it quietly: nothing stored, nothing shown.
void TestCapture::abortedCapture() {
    // The chart copies only after 3000 ms, so the close at 1000 ms lands while the capture waits.
    startHostWith("[Host]\nWindows=chart\n[chart]\nCopyDelay=3000\n");
    openForm();
    capture::ReportCapture* capture = m_form->reportCapture();
    // The user closes the window while the host has not copied yet.
    QTimer::singleShot(1000, m_form.get(), [this, capture] {
        // Confirms that the close really comes during a capture.
        QVERIFY(capture->isCapturing());
        m_form->close();
    });
    const qint64 stall = addMeasuringStalls();
    QVERIFY2(stall < 250, qPrintable(QStringLiteral("event loop held for %1 ms").arg(stall)));
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(storedIds().isEmpty());
    QVERIFY(!capture->isCapturing());
    // The cancellation is logged once, and no box is shown.
    QCOMPARE(logCount(QStringLiteral("Save report is cancelled")), 1);
    // An abort outside a capture changes nothing: the next Add runs to its end.
    capture->abort();
    add();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    QCOMPARE(storedIds().size(), 1);
}

// The database a capture writes into can neither be swapped nor deleted while the capture waits.
void TestCapture::databaseStaysWhileACaptureWaits() {
    // A second table "u" gives the chooser another database to switch to.
    store::DatabaseFolder(m_folder->path(QStringLiteral("db")))
        .createTable(QStringLiteral("u"),
                     store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
    startHostWith("[Host]\nWindows=chart\n[chart]\nCopyDelay=1500\n");
    openForm();
    QComboBox* chooser = m_form->databases()->chooser();
    QString status;
    // At 700 ms the capture is still waiting for the 1500 ms copy. The attempted switch leaves the
    // chooser on "t", and the Delete action leaves the file, only setting the status message
    // captured here.
    QTimer::singleShot(700, m_form.get(), [&] {
        QVERIFY(m_form->reportCapture()->isCapturing());
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("u")));
        QCOMPARE(chooser->currentText(), QStringLiteral("t"));
        action(sv::options::Command::ADatabase_Delete)->trigger();
        status = m_form->status()->panelText(StatusBar::Message);
    });
    add();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    QCOMPARE(status, QStringLiteral("A report is being added; the database cannot change now"));
    QCOMPARE(m_form->CurrentTableName(), QStringLiteral("t"));
    // The table file was not deleted.
    QVERIFY(QFile::exists(m_folder->path(QStringLiteral("db/t.sqlite"))));
    QCOMPARE(storedIds().size(), 1);
}

// PrivateDisplay is created before the application, so the application and the host it starts use
// this test's own X server and clipboard. If Xvfb cannot start, the current display stays.
int main(int argc, char* argv[]) {
    // The display, and so the clipboard, of this test and its stand-in alone; host texts in the
    // locale the scenario files are written for.
    PrivateDisplay display;
    // The host texts are read in the locale the scenario files are written for.
    qputenv("LC_ALL", "en_US.UTF-8");
    shell::Application app(argc, argv);
    TestCapture test;
    // Lets QFINDTESTDATA resolve paths relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capture.moc"
