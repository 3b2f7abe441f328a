/*
 * Checks the host script's helpers against an in-memory HostProcess reached through a LocalDesktop
 * and HostAccess. Results lays out a result window, and servePageControl makes its page control
 * answer focus queries and record each tab shown, so a test can compare exactly which tabs were
 * switched to. steps() runs the helpers in order: hostStep picks the step, findResults finds the
 * page control under the child, and openStep shows the tab and gives the control. isHostText and
 * readTestNames are checked on their own.
 */
#include "capture/desktop/hostmessages.h"
#include "capture/desktop/localdesktop.h"
#include "capture/hostscript.h"

#include <QtTest>

using namespace sv::capture;

Q_DECLARE_METATYPE(sv::capture::HostWindowKind)
Q_DECLARE_METATYPE(sv::capture::SavedPart)
Q_DECLARE_METATYPE(sv::capture::HostText)

namespace {

// A page control that answers for its focused tab and records every tab it is asked to show;
// `shown` runs when a tab is shown, as the host makes a tab's windows then.
void servePageControl(HostProcess& p, WindowHandle pages, int& focus, QList<int>& history,
                      std::function<void(int)> shown = {}) {
    // The handler holds focus and history by reference, so both must outlive every message the
    // page control gets. Messages other than the two focus ones get nullopt from this handler.
    p.setSendHandler(pages, [&focus, &history, shown](const WindowMessage& m) -> std::optional<qint64> {
        if (m.message == TCM_GETCURFOCUS)
            return focus;
        if (m.message == TCM_SETCURFOCUS) {
            // wParam carries the tab index; focus is stored and recorded before shown runs, so a
            // focus query made from within shown already sees the new tab.
            focus = int(m.wParam);
            history << focus;
            if (shown)
                shown(focus);
            return 0;
        }
        return std::nullopt;
    });
}

// The results of a host window as the host lays them out: every list named by its caption.
struct Results {
    HostProcess process{7};
    WindowHandle main = 0;
    WindowHandle child = 0;
    WindowHandle pages = 0;
    int focus = 0;
    QList<int> history;

    // For a Simulator an extra TPanel comes under the child before the page control; steps()
    // expects findResults to return the page control for both kinds.
    explicit Results(HostWindowKind kind) {
        main = process.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab Developer"));
        child = process.createWindow(main, QStringLiteral("TfrmChild"));
        if (kind == HostWindowKind::Simulator)
            process.createWindow(child, QStringLiteral("TPanel"));
        pages = process.createWindow(child, QStringLiteral("TPageControl"));
        const WindowHandle performance =
            process.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("&Performance"));
        process.createWindow(performance, QStringLiteral("TPerformanceList"),
                             QStringLiteral("performance list"));
        const WindowHandle trades =
            process.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("&Trades"));
        process.createWindow(trades, QStringLiteral("TListViewPro"), QStringLiteral("trades list"));
        // The script editor is made when its tab is first shown.
        servePageControl(process, pages, focus, history, [this](int tab) {
            // The findChild check makes the script sheet and its editor once, however often tab 5
            // is shown; the inner createWindow makes the sheet and the outer one puts the editor
            // in it.
            if (tab == 5 && !process.findChild(pages, std::nullopt, QStringLiteral("script")))
                process.createWindow(
                    process.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("script")),
                    QStringLiteral("TSynMemo"), QStringLiteral("script editor"));
        });
    }
};

} // namespace

// The host script against windows laid out as the host lays them out: each step lands on its
// control and shows its tab; copies are told apart by their first line; a Simulator's settings are
// read through tabs that are switched back afterwards.
class TestHostScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void steps_data();
    void steps();
    void copiedTexts_data();
    void copiedTexts();
    void simulatorNames();
};

// Each row gives the caption of the control openStep should give, the only tab it should show, and
// whether two posts to the page control come first. A ChartScript puts Performance, Trades and the
// script on tabs 1, 2 and 5, a Simulator puts Performance and Trades on 0 and 1, and Equity reuses
// the trades list. A Simulator has no script step, so its tab of -1 is never compared.
void TestHostScript::steps_data() {
    QTest::addColumn<HostWindowKind>("kind");
    QTest::addColumn<SavedPart>("part");
    QTest::addColumn<QString>("control"); // empty: the kind has no such step
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("clicksPages"); // a left click on the page control first
    using K = HostWindowKind;
    using P = SavedPart;
    QTest::newRow("chartscript performance")
        << K::ChartScript << P::Performance << "performance list" << 1 << false;
    QTest::newRow("chartscript script") << K::ChartScript << P::Script << "script editor" << 5 << true;
    QTest::newRow("chartscript trades") << K::ChartScript << P::Trades << "trades list" << 2 << false;
    QTest::newRow("chartscript equity") << K::ChartScript << P::Equity << "trades list" << 2 << false;
    QTest::newRow("simulator performance")
        << K::Simulator << P::Performance << "performance list" << 0 << false;
    QTest::newRow("simulator script") << K::Simulator << P::Script << QString() << -1 << false;
    QTest::newRow("simulator trades") << K::Simulator << P::Trades << "trades list" << 1 << false;
    QTest::newRow("simulator equity") << K::Simulator << P::Equity << "trades list" << 1 << false;
}

void TestHostScript::steps() {
    QFETCH(HostWindowKind, kind);
    QFETCH(SavedPart, part);
    QFETCH(QString, control);
    QFETCH(int, tab);
    QFETCH(bool, clicksPages);
    Results host(kind);
    LocalDesktop desktop;
    desktop.addProcess(&host.process);
    HostAccess access(desktop);

    // hostStep gives null exactly for the rows with an empty control, and those rows end here.
    const HostStep* step = hostStep(kind, part);
    QCOMPARE(step != nullptr, !control.isEmpty());
    if (!step)
        return;
    const WindowHandle results = findResults(access, host.child);
    QCOMPARE(results, host.pages);
    const WindowHandle found = openStep(access, results, *step);
    QCOMPARE(desktop.windowText(found, 256), control);
    // One entry only: openStep shows its tab once through TCM_SETCURFOCUS and switches to no other
    // tab before or after.
    QCOMPARE(host.history, QList<int>{tab});
    QList<WindowHandle> clicked;
    for (const PostedMessage& m : host.process.pendingPosts())
        clicked << m.window;
    // Only the script step posts, twice, and both posts go to the page control.
    QCOMPARE(clicked, clicksPages ? (QList<WindowHandle>{results, results}) : QList<WindowHandle>());
    QVERIFY(!step->copies.isEmpty());
}

// isHostText judges a copy by its header line. "trades as performance" fails because its first
// line starts with "Position", not "Performance"; "header cell longer" fails because "Positions"
// is not the whole cell "Position", so a prefix does not match. An equity header passes as Equity
// but not as PriceData, while a price header passes as both, so PriceData asks for more than a
// leading "Date". Script takes any text, and empty text is refused.
void TestHostScript::copiedTexts_data() {
    QTest::addColumn<HostText>("text");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("taken");
    const QString performance = QStringLiteral("Performance\tAll Trades\r\nNet Profit\t$1.00\r\n");
    const QString trades = QStringLiteral("Position\tSymbol\tShares\r\nLong\tMSFT\t100\r\n");
    const QString equity = QStringLiteral("Date\tEquity\r\n01/02/2024\t100000\r\n");
    const QString prices = QStringLiteral("Date\tTime\tClose\r\n01/02/2024\t0:00\t367.75\r\n");
    QTest::newRow("performance") << HostText::Performance << performance << true;
    QTest::newRow("trades as performance") << HostText::Performance << trades << false;
    QTest::newRow("trades") << HostText::Trades << trades << true;
    QTest::newRow("equity") << HostText::Equity << equity << true;
    QTest::newRow("prices as equity") << HostText::Equity << prices << true;
    QTest::newRow("prices") << HostText::PriceData << prices << true;
    QTest::newRow("equity as prices") << HostText::PriceData << equity << false;
    QTest::newRow("header cell longer")
        << HostText::Trades << QStringLiteral("Positions\tSymbol\r\n") << false;
    QTest::newRow("script is any text")
        << HostText::Script << QStringLiteral("var Bar: integer;\r\n") << true;
    QTest::newRow("empty") << HostText::Performance << QString() << false;
}

void TestHostScript::copiedTexts() {
    QFETCH(HostText, text);
    QFETCH(QString, copied);
    QFETCH(bool, taken);
    QCOMPARE(isHostText(text, copied), taken);
}

// The Simulator child holds a panel whose page control starts with only its first sheet; the
// handler below makes the Period sheet on tab 1 and the Scale sheet on tab 2, each once.
void TestHostScript::simulatorNames() {
    HostProcess p(9);
    const WindowHandle main =
        p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab Developer"));
    const WindowHandle child = p.createWindow(main, QStringLiteral("TfrmSimulator"));
    const WindowHandle panel = p.createWindow(child, QStringLiteral("TPanel"));
    const WindowHandle settings = p.createWindow(panel, QStringLiteral("TPageControl"));
    p.createWindow(settings, QStringLiteral("TTabSheet"), QStringLiteral("Pos Sizing"));
    // Only the first sheet exists; the others are made when their tabs are shown.
    int focus = 0;
    QList<int> history;
    servePageControl(p, settings, focus, history, [&](int tab) {
        if (tab == 1 && !p.findChild(settings, std::nullopt, QStringLiteral("Period"))) {
            const WindowHandle period =
                p.createWindow(settings, QStringLiteral("TTabSheet"), QStringLiteral("Period"));
            p.createWindow(period, QStringLiteral("TBarRangeEdit"), QStringLiteral("300"));
        }
        if (tab == 2 && !p.findChild(settings, std::nullopt, QStringLiteral("Scale"))) {
            const WindowHandle scale =
                p.createWindow(settings, QStringLiteral("TTabSheet"), QStringLiteral("Scale"));
            const WindowHandle weekly =
                p.createWindow(scale, QStringLiteral("TRadioButton"), QStringLiteral("Weekly"));
            // The Weekly button reports itself checked, so the scale read finds Weekly as the
            // chosen button.
            p.setSendHandler(weekly, [](const WindowMessage& m) -> std::optional<qint64> {
                return m.message == BM_GETCHECK ? std::optional<qint64>(BST_CHECKED) : std::nullopt;
            });
        }
    });
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);

    // The caption passed with the child supplies the script name: "$imulator - Breakout" gives
    // "Breakout".
    const TestNames names =
        readTestNames(access, {child, QStringLiteral("$imulator - Breakout")}, HostWindowKind::Simulator);
    QCOMPARE(names.script, QStringLiteral("Breakout"));
    QCOMPARE(names.barsToLoad, QStringLiteral("300"));
    QVERIFY2(names.symbol.endsWith(QStringLiteral(" Weekly")), qPrintable(names.symbol));
    // Reading shows tab 1 for the bars to load, tab 2 for the scale, and then tab 0 again, the tab
    // that had focus before.
    QCOMPARE(history, (QList<int>{1, 2, 0}));

    // Sheets made once are read without switching.
    history.clear();
    // The second read finds both sheets already made and reads them without showing any tab.
    QCOMPARE(readTestNames(access, {child, QStringLiteral("$imulator - Breakout")}, HostWindowKind::Simulator)
                 .barsToLoad,
             QStringLiteral("300"));
    QVERIFY(history.isEmpty());
}

QTEST_GUILESS_MAIN(TestHostScript)
#include "tst_hostscript.moc"
