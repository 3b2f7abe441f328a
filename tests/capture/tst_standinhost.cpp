#include "capture/desktop/hostmessages.h"
#include "capture/desktop/remotedesktop.h"
#include "capture/hostaccess.h"
#include "privatedisplay.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace sv::capture;

// Registers HostConventions with the meta-type system so QTest can hold it in a data column and
// QFETCH it back.
Q_DECLARE_METATYPE(HostConventions)

// The stand-in host as the capture meets it: a separate program under the X server, reached only
// through the window servers' socket folder and the system clipboard.
class TestStandinHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void chartScriptWindow();
    void simulatorScenario();
    void killedHost();
    void publishedConventions_data();
    void publishedConventions();

private:
    // A non-empty locale overrides LC_ALL for the host alone; the test's own environment is left
    // as it is.
    void startHost(const QStringList& arguments, const QString& locale = {});
    // Polls up to 200 times with 100 ms waits, about 20 s in all, and stops early once the host is
    // no longer running; returns 0 when no window appeared.
    WindowHandle waitForHost(HostAccess& access);
    // Empties the clipboard, has the host copy along `path` and returns what arrives ("" when
    // nothing does within `wait` ms).
    QString copy(HostAccess& access, HostMenuPath path, WindowHandle control, WindowHandle main,
                 int wait = 8000);

    // Socket folder shared by the host, through STRATOVAULT_DESKTOP_DIR, and by every
    // RemoteDesktop the tests build.
    QTemporaryDir m_desktop;
    // The one host process; each test starts it and cleanup stops it.
    QProcess m_host;
};

void TestStandinHost::initTestCase() {
    // The folder must exist before the next line restricts it to mode 0700, owner only.
    QVERIFY(m_desktop.isValid());
    ::chmod(QFile::encodeName(m_desktop.path()).constData(), 0700);
}

void TestStandinHost::cleanup() {
    // Runs after every test function, failed ones included, so a host left behind by an early
    // QVERIFY return does not carry over into the next test.
    if (m_host.state() != QProcess::NotRunning) {
        m_host.kill();
        m_host.waitForFinished(5000);
    }
}

void TestStandinHost::startHost(const QStringList& arguments, const QString& locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the host at this test's socket folder, which is where RemoteDesktop looks for it.
    env.insert(QStringLiteral("STRATOVAULT_DESKTOP_DIR"), m_desktop.path());
    if (!locale.isEmpty())
        env.insert(QStringLiteral("LC_ALL"), locale);
    // Any platform forced on the test through QT_QPA_PLATFORM is not passed on to the host.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_host.setProcessEnvironment(env);
    // The host's output and errors go straight into this test's output.
    m_host.setProcessChannelMode(QProcess::ForwardedChannels);
    // SV_BIN_DIR is a compile-time path that is concatenated with the literal program name.
    m_host.start(QStringLiteral(SV_BIN_DIR "/sv-standin"), arguments);
    // This only confirms that the process launched; window readiness is left to waitForHost.
    QVERIFY(m_host.waitForStarted(10000));
}

WindowHandle TestStandinHost::waitForHost(HostAccess& access) {
    WindowHandle main = 0;
    for (int i = 0; i < 200 && main == 0 && m_host.state() == QProcess::Running; ++i) {
        main = access.FindHostWindow();
        if (main == 0)
            QTest::qWait(100);
    }
    return main;
}

QString TestStandinHost::copy(HostAccess& access, HostMenuPath path, WindowHandle control, WindowHandle main,
                              int wait) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard keeps its text between calls; without clearing it, the previous copy's text
    // would be returned at once.
    clipboard->setText(QString());
    access.RequestHostCopy(path, control, main);
    QElapsedTimer timer;
    timer.start();
    // Checks every 50 ms, about 160 checks at the default 8000 ms. qWait keeps the event loop
    // running, so clipboard changes made by the other process can arrive.
    while (timer.elapsed() < wait) {
        QTest::qWait(50);
        const QString text = clipboard->text();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

void TestStandinHost::chartScriptWindow() {
    const QString artifacts = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(artifacts);
    const QString screenshot = artifacts + QStringLiteral("/standin-main-window.png");
    // An old picture is removed so that the existence check below passes only for one written by
    // this run.
    QFile::remove(screenshot);
    startHost({QStringLiteral("--screenshot"), screenshot});

    RemoteDesktop desktop(m_desktop.path(), 3000);
    HostAccess access(desktop);
    const WindowHandle main = waitForHost(access);
    QVERIFY(main != 0);
    QCOMPARE(desktop.windowText(main, 256), QStringLiteral("Wealth-Lab Developer 3.0"));
    // The picture of the main window as it starts is kept beside the tests.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(screenshot), 10000);
    // A file that is unreadable or not yet complete loads as a null image of width 0, so the retry
    // waits until a full picture loads.
    QTRY_VERIFY_WITH_TIMEOUT(QImage(screenshot).width() >= 800, 5000);

    const ActiveHostChild child = access.GetActiveHostChild(main);
    QCOMPARE(child.caption, QStringLiteral("ChartScript - MA Crossover [MSFT]"));
    // The caption must classify as a chart script and split into the script name and the bracketed
    // symbol.
    QCOMPARE(HostAccess::ClassifyHostChild(child.caption), HostWindowKind::ChartScript);
    const ChartScriptCaption names = HostAccess::ParseChartScriptCaption(child.caption);
    QCOMPARE(names.scriptName, QStringLiteral("MA Crossover"));
    QCOMPARE(names.symbol, QStringLiteral("MSFT"));
    QCOMPARE(access.ReadControlText(access.FindDescendantByClass(child.window, QStringLiteral("TMMEdit"))),
             QStringLiteral("$10K Dollar"));
    QCOMPARE(
        access.ReadControlText(access.FindDescendantByClass(child.window, QStringLiteral("TBarRangeEdit"))),
        QStringLiteral("500"));

    const WindowHandle results =
        access.FindChildWindow(child.window, QStringLiteral("TPageControl"), std::nullopt);
    QVERIFY(results != 0);
    // The results page control must open on tab 0.
    QCOMPARE(access.GetTabFocus(results), 0);

    const WindowHandle perfList =
        desktop.firstChild(access.FindChildWindow(results, std::nullopt, QStringLiteral("&Performance")));
    QCOMPARE(desktop.className(perfList, 255), QStringLiteral("TListViewPro"));
    // The tab is switched before copying, and the read-back confirms the switch took effect.
    access.SetTabFocus(results, 1);
    QCOMPARE(access.GetTabFocus(results), 1);
    const QString performance = copy(access, HostMenuPath::Performance, perfList, main);
    QVERIFY2(performance.startsWith(
                 QStringLiteral("Performance\tAll Trades\tLong Trades\tShort Trades\tBuy & Hold\r\n")),
             qPrintable(performance.left(200)));
    // A negative net profit puts the minus sign before the dollar sign, so both forms are
    // accepted.
    QVERIFY(performance.contains(QStringLiteral("\r\nNet Profit\t$")) ||
            performance.contains(QStringLiteral("\r\nNet Profit\t-$")));
    QVERIFY(performance.contains(QStringLiteral("\r\nEquity Drop Ratio\t")));

    // The trades list is the last list of the results; its menu entries 1, 2 and 3.
    const WindowHandle tradesList = access.FindDescendantByClass(results, QStringLiteral("TListViewPro"));
    QVERIFY(tradesList != 0 && tradesList != perfList);
    access.SetTabFocus(results, 2);
    const QString trades = copy(access, HostMenuPath::Trades, tradesList, main);
    QVERIFY2(trades.startsWith(QStringLiteral("Position\tSymbol\tShares\tEntry Date\t")),
             qPrintable(trades.left(200)));
    QVERIFY(trades.contains(QStringLiteral("\tMSFT\t")));
    const QString equity = copy(access, HostMenuPath::ChartScriptEquity, tradesList, main);
    QVERIFY2(equity.startsWith(QStringLiteral("Date\tEquity\tCash\r\n")), qPrintable(equity.left(200)));
    // 501 line breaks are one header line plus 500 rows, each ending in CRLF, which matches the
    // 500 read from TBarRangeEdit above.
    QCOMPARE(equity.count(QStringLiteral("\r\n")), 501);
    const QString prices = copy(access, HostMenuPath::ChartScriptPriceData, tradesList, main);
    QVERIFY2(prices.startsWith(QStringLiteral("Date\tTime\tHigh\tLow\tClose\tVolume\r\n")),
             qPrintable(prices.left(200)));

    // The script: tab 5, a click on the page control, then the editor's two menu steps.
    access.SetTabFocus(results, 5);
    access.postLeftClick(results);
    // The editor is searched for only after the tab switch and the click.
    const WindowHandle editor = access.FindDescendantByClass(results, QStringLiteral("TSynMemo"));
    QVERIFY(editor != 0);
    // copy clears the clipboard again before step 2, so only text that arrives after the second
    // step counts.
    QGuiApplication::clipboard()->setText(QString());
    access.RequestHostCopy(HostMenuPath::ScriptStep1, editor, main);
    const QString script = copy(access, HostMenuPath::ScriptStep2, editor, main);
    access.postLeftClick(editor);
    QVERIFY2(script.startsWith(QStringLiteral("{ MA Crossover")), qPrintable(script.left(200)));
    QVERIFY(script.contains(QStringLiteral("\r\n{Start Note}\r\n")));
    QVERIFY(script.contains(QStringLiteral("SlowPeriod := 30;")));
    // trimmed lets trailing line breaks after the final end pass.
    QVERIFY(script.trimmed().endsWith(QStringLiteral("end;")));
}

void TestStandinHost::simulatorScenario() {
    // The scenario folder is the host's only argument here.
    startHost({QStringLiteral(SV_TESTDATA_DIR "/simulator")});
    RemoteDesktop desktop(m_desktop.path(), 3000);
    HostAccess access(desktop);
    const WindowHandle main = waitForHost(access);
    QVERIFY(main != 0);
    QCOMPARE(desktop.windowText(main, 256), QStringLiteral("Wealth-Lab Developer 3.0 - Scenario"));

    const ActiveHostChild child = access.GetActiveHostChild(main);
    QCOMPARE(HostAccess::ClassifyHostChild(child.caption), HostWindowKind::Simulator);
    QCOMPARE(HostAccess::ParseSimulatorCaption(child.caption), QStringLiteral("Breakout, weekly [test]"));
    const WindowHandle panel = access.FindChildWindow(child.window, QStringLiteral("TPanel"), std::nullopt);
    const WindowHandle settings = access.FindChildWindow(panel, QStringLiteral("TPageControl"), std::nullopt);
    QVERIFY(settings != 0);
    QCOMPARE(access.GetTabFocus(settings), 0);
    const auto tab = [&](const char* caption) {
        return access.FindChildWindow(settings, QStringLiteral("TTabSheet"), QString::fromLatin1(caption));
    };
    QCOMPARE(access.ReadPositionSizing(tab("Pos Sizing")), QStringLiteral("Percent of Equity: 12.5"));
    // Period and Scale exist only once they have been shown.
    QCOMPARE(tab("Period"), WindowHandle(0));
    access.SetTabFocus(settings, 1);
    QCOMPARE(access.ReadBarRange(tab("Period")), QStringLiteral("750"));
    QCOMPARE(tab("Scale"), WindowHandle(0));
    access.SetTabFocus(settings, 2);
    QCOMPARE(access.ReadScale(tab("Scale")), QStringLiteral("Weekly"));
    access.SetTabFocus(settings, 0);
    QCOMPARE(access.GetTabFocus(settings), 0);
    const WindowHandle tree =
        access.FindChildWindow(panel, QStringLiteral("TDataSourceTreeView"), std::nullopt);
    QCOMPARE(access.ReadSelectedTreeItemText(tree), QStringLiteral("Nasdaq 100"));
    // None of the reads above may leave openProcessCount above zero.
    QCOMPARE(desktop.openProcessCount(), 0);

    const WindowHandle results =
        access.FindChildWindow(child.window, QStringLiteral("TPageControl"), std::nullopt);
    // This is the first TPageControl directly under the child window, and it must differ from the
    // settings control that sits inside the panel.
    QVERIFY(results != 0 && results != settings);
    const WindowHandle perfList =
        desktop.firstChild(access.FindChildWindow(results, std::nullopt, QStringLiteral("&Performance")));
    access.SetTabFocus(results, 0);
    QFile exact(QStringLiteral(SV_TESTDATA_DIR "/simulator/performance.txt"));
    QVERIFY(exact.open(QIODevice::ReadOnly));
    // The copied text must equal the expected file exactly once the file is decoded as UTF-8.
    QCOMPARE(copy(access, HostMenuPath::Performance, perfList, main), QString::fromUtf8(exact.readAll()));

    const WindowHandle tradesList =
        access.FindChildWindow(access.FindChildWindow(results, std::nullopt, QStringLiteral("&Trades")),
                               QStringLiteral("TListViewPro"), std::nullopt);
    access.SetTabFocus(results, 1);
    const QString trades = copy(access, HostMenuPath::Trades, tradesList, main);
    QVERIFY2(trades.startsWith(QStringLiteral("Position\tSymbol\t")), qPrintable(trades.left(200)));
    QVERIFY(trades.contains(QStringLiteral("\tAAPL\t")) && trades.contains(QStringLiteral("\tIBM\t")));
    // This scenario's equity entry copies nothing.
    QCOMPARE(copy(access, HostMenuPath::SimulatorEquity, tradesList, main, 1500), QString());
}

void TestStandinHost::killedHost() {
    startHost({});
    // Built with 1000 rather than the 3000 the other tests pass.
    RemoteDesktop desktop(m_desktop.path(), 1000);
    HostAccess access(desktop);
    const WindowHandle main = waitForHost(access);
    QVERIFY(main != 0);
    const ActiveHostChild child = access.GetActiveHostChild(main);
    const WindowHandle edit = access.FindDescendantByClass(child.window, QStringLiteral("TMMEdit"));
    QCOMPARE(access.ReadControlText(edit), QStringLiteral("$10K Dollar"));

    m_host.kill();
    // The process must be fully reaped before any of the reads below, so each one meets a host
    // that is already gone.
    QVERIFY(m_host.waitForFinished(5000));
    QElapsedTimer timer;
    timer.start();
    // Each call must fail quietly: no window, empty text, a zero child, a refused post and no
    // servers left.
    QCOMPARE(access.FindHostWindow(), WindowHandle(0));
    QCOMPARE(access.ReadControlText(edit), QString());
    QCOMPARE(access.GetActiveHostChild(main).window, WindowHandle(0));
    QVERIFY(!desktop.postMessage(main, WM_KEYDOWN, VK_DOWN, 0));
    QVERIFY(desktop.servers().isEmpty());
    // The timer spans all five calls together and bounds them to under 10 s.
    QVERIFY2(timer.elapsed() < 10000, "a vanished host must not hold the caller");
}

void TestStandinHost::publishedConventions_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("pins"); // the scenario's [Host] lines; empty: no scenario
    QTest::addColumn<HostConventions>("conventions");
    // The HostConventions fields run decimal separator, thousands separator, currency, date
    // format, time format; the German locale gives a comma decimal and a dot for thousands.
    QTest::newRow("German locale") << "de_DE.UTF-8"
                                   << ""
                                   << HostConventions{QStringLiteral(","), QStringLiteral("."),
                                                      QStringLiteral("$"), QStringLiteral("dd.MM.yy"),
                                                      QStringLiteral("HH:mm")};
    // A Swiss apostrophe, US dates and a 12-hour clock, whatever the machine's locale says.
    QTest::newRow("pinned over a German locale")
        << "de_DE.UTF-8"
        << QStringLiteral(
               "ThousandSeparator=\u2019\nDecimalSeparator=.\nDateFormat=M/d/yyyy\nTimeFormat=h:mm:ss AP\n")
        << HostConventions{QStringLiteral("."), QStringLiteral("\u2019"), QStringLiteral("$"),
                           QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP")};
}

// The stand-in tells the conventions it writes its texts with: its locale's, or its scenario's pins.
void TestStandinHost::publishedConventions() {
    QFETCH(QString, locale);
    QFETCH(QString, pins);
    QFETCH(HostConventions, conventions);
    QTemporaryDir scenario;
    QStringList arguments;
    if (!pins.isEmpty()) {
        QFile ini(scenario.filePath(QStringLiteral("scenario.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // %1 places the pin lines ahead of Windows=chart, so they land in the [Host] section, and
        // a single chart window is declared.
        ini.write(QStringLiteral("[Host]\n%1Windows=chart\n\n[chart]\nKind=ChartScript\nScript=Crossover\n"
                                 "Symbol=MSFT\n")
                      .arg(pins)
                      .toUtf8());
        ini.close();
        // The scenario folder is passed only when there are pins; otherwise the host starts with
        // no arguments.
        arguments << scenario.path();
    }
    startHost(arguments, locale);
    RemoteDesktop desktop(m_desktop.path(), 3000);
    HostAccess access(desktop);
    const WindowHandle main = waitForHost(access);
    QVERIFY(main != 0);
    // Conventions are looked up by the main window's process id; wrapping the expected value in
    // std::optional makes a missing entry compare unequal.
    QCOMPARE(desktop.hostConventions(desktop.windowProcessId(main)), std::optional(conventions));
}

int main(int argc, char* argv[]) {
    // The display, and so the clipboard, of this test and its stand-in alone.
    PrivateDisplay display;
    // Constructed after the display it is meant to use.
    QGuiApplication app(argc, argv);
    TestStandinHost test;
    // Records the source folder so that QFINDTESTDATA-style lookups resolve against it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_standinhost.moc"
