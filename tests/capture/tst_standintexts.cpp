#include "hosttexts.h"
#include "qtstandin.h"
#include "scenario.h"
#include "store/blobs.h"
#include "store/metrics.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace sv::standin;

namespace {

using sv::store::splitCells;

// Splits on CRLF, so text ending in "\r\n" leaves one trailing empty element, which is dropped.
// Only one is removed: "a\r\n\r\n" gives "a" and "".
QStringList lines(const QString& text) {
    QStringList l = text.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// How the capture reads a host number: drop "$", blanks, "%", "N/A", "INF" and the thousand
// separator, then parse with the decimal separator. nullopt where nothing is left.
std::optional<double> hostNumber(QString cell, const HostFormat& f) {
    // The group separator is removed before the decimal separator is replaced, so grouping never
    // turns into extra decimal points. For example, "-$98.765,40" with group "." becomes
    // "-$98765,40", then "-98765,40", and the replace below gives "-98765.40".
    for (const QString& drop : {QStringLiteral(" "), QStringLiteral("%"), QStringLiteral("N/A"),
                                QStringLiteral("INF"), qtText(f.groupSeparator), QStringLiteral("$")})
        cell.remove(drop);
    // A cell that held only "N/A", blanks or "%" is empty by now and counts as no number.
    if (cell.isEmpty())
        return std::nullopt;
    cell.replace(qtText(f.decimalSeparator), QStringLiteral("."));
    bool ok = false;
    const double v = cell.toDouble(&ok);
    // Anything still unparsable gives nullopt; for example, parentheses are not stripped, so
    // "($1.00)" has no number here.
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Daily (not intraday) MSFT bars, sized by the same text that positionSizeText shows reads as
// 10000 dollars.
BacktestResult chartScript(int bars = 400) {
    return runChartScript("MSFT", makePriceSeries("MSFT", bars, false), {10, 30, true},
                          Sizing::fromPositionSizeText("$10K Dollar"));
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows that the slot
// of the same name fetches.
class TestStandinTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void money_data();
    void money();
    void positionSizeText_data();
    void positionSizeText();
    void performanceTable();
    void tradesTable();
    void chartScriptEquityAndPrices();
    void simulatorEquity_data();
    void simulatorEquity();
    void deterministic();
    void scenarioFolder();
    void scenarioRefusesOutsidePaths();
    void readmeExampleScenario();
    void misbehaviourKeys();
    void moneyInParentheses();
    void localeDates_data();
    void localeDates();
};

void TestStandinTexts::money_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("expected");
    // The rows cover grouping, the sign placed before "$", rounding to cents, a negative that
    // rounds to zero and loses its sign, and swapped separators.
    QTest::newRow("thousands") << 1234.56 << ","
                               << "."
                               << "$1,234.56";
    QTest::newRow("negative") << -1234.56 << ","
                              << "."
                              << "-$1,234.56";
    QTest::newRow("millions") << 1234567.891 << ","
                              << "."
                              << "$1,234,567.89";
    QTest::newRow("small") << 5.0 << ","
                           << "."
                           << "$5.00";
    // -0.004 rounds to zero cents and is written with no minus sign.
    QTest::newRow("rounds to zero") << -0.004 << ","
                                    << "."
                                    << "$0.00";
    QTest::newRow("german separators") << -98765.4 << "."
                                       << ","
                                       << "-$98.765,40";
}

void TestStandinTexts::money() {
    QFETCH(double, value);
    QFETCH(QString, group);
    QFETCH(QString, decimal);
    QFETCH(QString, expected);
    HostFormat f;
    f.groupSeparator = plainText(group);
    f.decimalSeparator = plainText(decimal);
    QCOMPARE(qtText(f.money(value)), expected);
    // The round trip must land on the value rounded to cents. For example, 1234567.891 gives
    // round(123456789.1) / 100 = 1234567.89.
    QCOMPARE(*hostNumber(qtText(f.money(value)), f), std::round(value * 100) / 100);
}

void TestStandinTexts::positionSizeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shares");
    QTest::addColumn<double>("value");
    QTest::newRow("dollars with K") << "$10K Dollar" << false << 10000.0;
    QTest::newRow("shares") << "100 Shares" << true << 100.0;
    QTest::newRow("other word") << "5000 Equity" << false << 5000.0;
    // Text with no number falls back to 10000 and is not shares mode.
    QTest::newRow("nonsense") << "lots" << false << 10000.0;
}

void TestStandinTexts::positionSizeText() {
    QFETCH(QString, text);
    QFETCH(bool, shares);
    QFETCH(double, value);
    const Sizing s = Sizing::fromPositionSizeText(plainText(text));
    QCOMPARE(s.mode == Sizing::Mode::Shares, shares);
    QCOMPARE(s.value, value);
}

void TestStandinTexts::performanceTable() {
    // Uses whatever locale the machine has, so every cell is read back with that same format
    // rather than matched to fixed text.
    const HostFormat f = hostFormatFromLocale(QLocale::system());
    const BacktestResult r = chartScript();
    const QStringList rows = lines(qtText(performanceText(r, f)));
    // The first row is the header, with five cells.
    QCOMPARE(splitCells(rows.first()).size(), 5);

    // Every metric appears once, as a row of five cells whose values parse or are "N/A".
    for (const sv::store::Metric& m : sv::store::kMetrics) {
        const QString caption = sv::store::metricText(m.caption);
        int found = 0;
        for (const QString& row : rows) {
            const QStringList c = splitCells(row);
            // Captions match case-insensitively here; the row lambda below matches them exactly.
            if (c.isEmpty() || c[0].compare(caption, Qt::CaseInsensitive) != 0)
                continue;
            ++found;
            QCOMPARE(c.size(), 5);
            for (int i = 1; i < 5; ++i)
                QVERIFY2(c[i] == QLatin1String("N/A") || hostNumber(c[i], f), qPrintable(row));
        }
        QVERIFY2(found == 1, qPrintable(caption));
    }
    // The figures agree with the trades.
    double net = 0;
    int longTrades = 0;
    for (const Trade& t : r.trades) {
        net += t.profit();
        longTrades += t.isLong ? 1 : 0;
    }
    // Returns the cells of the first row whose first cell equals the caption, or an empty list, so
    // value(1) then yields an empty string and the comparison fails.
    const auto row = [&](const QString& caption) {
        for (const QString& line : rows)
            if (splitCells(line).value(0) == caption)
                return splitCells(line);
        return QStringList();
    };
    // Column 1 holds all trades and column 2 the long trades, counted the same way from r.trades.
    QCOMPARE(row(QStringLiteral("Number of Trades")).value(1), QString::number(r.trades.size()));
    QCOMPARE(row(QStringLiteral("Number of Trades")).value(2), QString::number(longTrades));
    // 0.006 allows for the printed net profit being rounded to cents, which is at most 0.005 off.
    QVERIFY(std::abs(*hostNumber(row(QStringLiteral("Net Profit")).value(1), f) - net) < 0.006);
    // Ensures the series produced enough trades for the checks above to mean something.
    QVERIFY(r.trades.size() > 5);
}

void TestStandinTexts::tradesTable() {
    const HostFormat f = hostFormatFromLocale(QLocale::system());
    const BacktestResult r = chartScript();
    const QStringList rows = lines(qtText(tradesText(r, f)));
    // One header row plus one row per trade, including the open one.
    QCOMPARE(size_t(rows.size()), r.trades.size() + 1);
    QCOMPARE(splitCells(rows[0]).size(), 16);
    double cumulative = 0;
    for (int i = 1; i < rows.size(); ++i) {
        // Split directly on tabs so that empty cells, such as those of an open trade, keep their
        // places.
        const QStringList c = rows[i].split(QLatin1Char('\t'));
        QCOMPARE(c.size(), 16);
        QVERIFY(c[0] == QLatin1String("Long") || c[0] == QLatin1String("Short"));
        QCOMPARE(c[1], QStringLiteral("MSFT"));
        QVERIFY(QLocale::system().toDate(c[3], qtText(f.dateFormat)).isValid());
        // Column 8 is each trade's profit and column 13 the running total. 0.05 allows for rounded
        // cells summed over many rows.
        cumulative += *hostNumber(c[8], f);
        QVERIFY(std::abs(*hostNumber(c[13], f) - cumulative) < 0.05);
        // Cells that must read as numbers on every row, open or closed.
        for (const int n : {2, 4, 7, 9, 10, 14, 15})
            QVERIFY2(hostNumber(c[n], f), qPrintable(rows[i]));
    }
    // The last trade is still open: no exit date, price or signal.
    const QStringList last = rows.last().split(QLatin1Char('\t'));
    // The result's last trade has no exit bar, so its row must leave the exit cells 5, 6 and 12
    // empty.
    QVERIFY(!r.trades.back().exitBar);
    QVERIFY(last[5].isEmpty() && last[6].isEmpty() && last[12].isEmpty());
}

void TestStandinTexts::chartScriptEquityAndPrices() {
    const HostFormat f = hostFormatFromLocale(QLocale::system());
    const BacktestResult r = chartScript(300);
    const QStringList equity = lines(qtText(chartScriptEquityText(r, f)));
    const QStringList prices = lines(qtText(priceDataText(r, f)));
    // 300 bars give a header plus 300 rows in each text.
    QCOMPARE(equity.size(), 301);
    QCOMPARE(prices.size(), 301);
    // Samples rows 1, 38, 75 and so on up to 297; row i belongs to bar i - 1 because row 0 is the
    // header.
    for (int i = 1; i <= 300; i += 37) {
        const QStringList e = splitCells(equity[i]);
        const QStringList p = splitCells(prices[i]);
        QCOMPARE(e.size(), 3);
        QCOMPARE(p.size(), 6);
        QCOMPARE(QLocale::system().toDate(p[0], qtText(f.dateFormat)),
                 qtDateTime(r.series[0][i - 1].time).date());
        // The close must read back exactly, not within a tolerance.
        QCOMPARE(*hostNumber(p[4], f), r.series[0][i - 1].close);
        QVERIFY(std::abs(*hostNumber(e[1], f) - r.equity[i - 1].equity) < 0.006);
    }
}

void TestStandinTexts::simulatorEquity_data() {
    QTest::addColumn<bool>("intraday");
    QTest::newRow("daily") << false;
    QTest::newRow("intraday") << true;
}

void TestStandinTexts::simulatorEquity() {
    QFETCH(bool, intraday);
    const HostFormat f = hostFormatFromLocale(QLocale::system());
    const std::vector<std::string> symbols{"AAPL", "IBM"};
    const std::vector<std::vector<Bar>> series{makePriceSeries(symbols[0], 200, intraday),
                                               makePriceSeries(symbols[1], 200, intraday)};
    const BacktestResult r =
        runSimulator(symbols, series, {10, 30, true}, {Sizing::Mode::PercentOfEquity, 10});
    const QStringList rows = lines(qtText(simulatorEquityText(r, f, intraday)));
    // Intraday tables carry an extra Time column, which shifts every later column by one.
    const int k = intraday ? 1 : 0;
    QCOMPARE(rows[0].contains(QStringLiteral("Time")), intraday);
    // 200 bars per symbol give a header plus 200 equity rows.
    QCOMPARE(rows.size(), 201);
    for (int i = 1; i < rows.size(); i += 23) {
        const QStringList c = splitCells(rows[i]);
        QCOMPARE(c.size(), 7 + k);
        const EquityPoint& p = r.equity[i - 1];
        // Column 1 + k is equity and column 6 + k is cash; for intraday, that is 2 and 7.
        QVERIFY(std::abs(*hostNumber(c[1 + k], f) - p.equity) < 0.006);
        QVERIFY(std::abs(*hostNumber(c[6 + k], f) - p.cash) < 0.006);
    }
    // The money adds up: the final equity is the capital plus every trade's profit.
    QVERIFY(std::abs(r.equity.back().equity - (r.startingCapital + [&] {
                         double net = 0;
                         for (const Trade& t : r.trades)
                             net += t.profit();
                         return net;
                     }())) < 0.01);
}

void TestStandinTexts::deterministic() {
    // The default format keeps both texts independent of the system locale.
    const HostFormat f;
    // Two separate runs must give identical text, so nothing in the run varies from call to call.
    QCOMPARE(qtText(performanceText(chartScript(), f)), qtText(performanceText(chartScript(), f)));
    // Different symbols must give different series, not one shared series.
    QVERIFY(makePriceSeries("IBM", 50, false)[49].close != makePriceSeries("MSFT", 50, false)[49].close);
}

void TestStandinTexts::scenarioFolder() {
    // SV_TESTDATA_DIR is a string macro joined to the literal at compile time.
    const HostSetup setup = hostSetupFromFolder(QStringLiteral(SV_TESTDATA_DIR "/simulator"));
    QCOMPARE(qtText(setup.caption), QStringLiteral("Wealth-Lab Developer 3.0 - Scenario"));
    QCOMPARE(int(setup.children.size()), 2);
    const ChildSetup& sim = setup.children[0];
    QCOMPARE(sim.kind, ChildKind::Simulator);
    QCOMPARE(qtText(sim.effectiveCaption()), QStringLiteral("$imulator - Breakout, weekly [test]"));
    QCOMPARE(qtTexts(sim.symbols), (QStringList{QStringLiteral("AAPL"), QStringLiteral("IBM")}));
    QCOMPARE(qtTexts(sim.lazyTabs), (QStringList{QStringLiteral("Period"), QStringLiteral("Scale")}));
    // The three copy-source kinds: Exact text taken from the folder, Nothing, and Generated.
    QCOMPARE(sim.performance.kind, CopySource::Kind::Exact);
    QVERIFY(qtText(sim.performance.text).startsWith(QStringLiteral("Performance\tAll Trades")));
    QCOMPARE(sim.equity.kind, CopySource::Kind::Nothing);
    QCOMPARE(sim.trades.kind, CopySource::Kind::Generated);
    const ChildSetup& chart = setup.children[1];
    QCOMPARE(chart.kind, ChildKind::ChartScript);
    QCOMPARE(qtText(chart.effectiveCaption()), QStringLiteral("ChartScript Rankings"));
    // The script text is kept byte for byte, with its mixed "\n" and "\r\n" endings and braces.
    QCOMPARE(qtText(*chart.scriptText), QStringLiteral("{ exact script }\n{Note} kept as given\r\nBuy;\n"));
}

void TestStandinTexts::scenarioRefusesOutsidePaths() {
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("scenario.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The Performance path climbs out of the scenario folder and must be refused with
    // runtime_error; a folder that does not exist must throw too.
    ini.write("[Host]\nWindows=a\n[a]\nPerformance=../../etc/passwd\n");
    ini.close();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, hostSetupFromFolder(dir.path()));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             hostSetupFromFolder(dir.filePath(QStringLiteral("missing"))));
}

namespace {

// Writes a scenario.ini into the folder.
void writeScenario(const QTemporaryDir& dir, const QByteArray& text) {
    // WriteOnly truncates, so each call replaces the previous file; the QFile closes when it
    // leaves scope, so the text is on disk before the next read.
    QFile ini(dir.filePath(QStringLiteral("scenario.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

} // namespace

// The README's example, copied as it stands, is a scenario that reads as it says.
void TestStandinTexts::readmeExampleScenario() {
    QFile readme(QStringLiteral(SV_TESTDATA_DIR "/../../../standin/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
    // The example starts at the indented "[Host]" line of the README.
    qsizetype i = lines.indexOf(QStringLiteral("    [Host]"));
    QVERIFY(i >= 0);
    QByteArray example;
    // Takes the indented lines and blank lines that follow, removing the four-space indent, up to
    // the first unindented line.
    for (; i < lines.size() && (lines[i].startsWith(QStringLiteral("    ")) || lines[i].isEmpty()); ++i)
        example += lines[i].mid(4).toUtf8() + '\n';
    QTemporaryDir dir;
    writeScenario(dir, example);
    const HostSetup setup = hostSetupFromFolder(dir.path());
    QCOMPARE(qtText(setup.caption), QStringLiteral("Wealth-Lab Developer 3.0"));
    QCOMPARE(int(setup.children.size()), 2);
    // Active is a zero-based index, so 1 is the second window.
    QCOMPARE(setup.active, 1);
    // The scenario's pinned format is laid over a de_DE base; the US-style results below require
    // the pinned keys to override the locale's order and separators.
    const HostFormat pinned = setup.format.appliedTo(hostFormatFromLocale(QLocale(QStringLiteral("de_DE"))));
    QCOMPARE(qtText(pinned.dateTime(DateTime{2003, 1, 2, 13, 5})), QStringLiteral("1/2/2003 1:05:00 PM"));
    QCOMPARE(qtText(pinned.money(-1234.5)), QStringLiteral("-$1,234.50"));
    const ChildSetup& sim = setup.children[0];
    QCOMPARE(sim.kind, ChildKind::Simulator);
    QCOMPARE(qtText(sim.effectiveCaption()), QStringLiteral("$imulator - Breakout"));
    QCOMPARE(qtTexts(sim.lazyTabs), (QStringList{QStringLiteral("Period"), QStringLiteral("Scale")}));
    QCOMPARE(sim.equity.kind, CopySource::Kind::Nothing);
    const ChildSetup& chart = setup.children[1];
    QCOMPARE(qtText(chart.effectiveCaption()), QStringLiteral("ChartScript - Channel Breakout [MSFT]"));
    QCOMPARE(qtText(chart.positionSize), QStringLiteral("$10K Dollar"));
    QVERIFY(chart.misbehaviour.negativeMoneyInParentheses);
}

void TestStandinTexts::misbehaviourKeys() {
    QTemporaryDir dir;
    // "a, b" lists two windows despite the blank, and Active=b resolves to index 1. Hang=5:20000
    // splits into tab 5 and 20000 ms, and SilentOwner into a name and 8000 ms.
    writeScenario(dir,
                  "[Host]\nWindows=a, b\nActive=b\n[a]\nCopyDelay=1500\nHang=5:20000\n"
                  "ForeignCopy=Trades\nSilentOwner=Performance:8000\nEmptyLastLine=true\n[b]\nHang=x:5\n");
    const HostSetup setup = hostSetupFromFolder(dir.path());
    QCOMPARE(setup.active, 1);
    const Misbehaviour& m = setup.children[0].misbehaviour;
    QCOMPARE(m.copyDelayMs, 1500);
    QCOMPARE(m.hangTab, 5);
    QCOMPARE(m.hangMs, 20000);
    QCOMPARE(qtText(m.foreignCopy), QStringLiteral("Trades"));
    QCOMPARE(qtText(m.silentOwner), QStringLiteral("Performance"));
    QCOMPARE(m.silentMs, 8000);
    QVERIFY(m.emptyLastLine);
    QVERIFY(!m.negativeMoneyInParentheses);
    // A hang without a tab number hangs nowhere.
    QCOMPARE(setup.children[1].misbehaviour.hangTab, -1);

    // An Active name that is not among the windows must throw.
    writeScenario(dir, "[Host]\nWindows=a\nActive=c\n[a]\n");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, hostSetupFromFolder(dir.path()));
}

void TestStandinTexts::moneyInParentheses() {
    HostFormat f;
    f.negativeMoneyInParentheses = true;
    // With the flag set, negatives get parentheses instead of a minus, and -0.004 still rounds to
    // a plain zero.
    QCOMPARE(qtText(f.money(-1234.56)), QStringLiteral("($1,234.56)"));
    QCOMPARE(qtText(f.money(1234.56)), QStringLiteral("$1,234.56"));
    QCOMPARE(qtText(f.money(-0.004)), QStringLiteral("$0.00"));
}

void TestStandinTexts::localeDates_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dateFormat"); // empty: the locale's short formats
    QTest::addColumn<QString>("timeFormat");
    // Each plain locale row leaves both formats empty, so the locale's short formats are used.
    for (const char* locale : {"C", "en_US", "de_DE", "fr_FR", "ja_JP", "ko_KR", "ar_EG", "bn_BD", "en_GB"})
        QTest::newRow(locale) << QString::fromLatin1(locale) << QString() << QString();
    // Day and month names, unpadded fields and an upper-case AM/PM marker.
    QTest::newRow("names") << "de_DE"
                           << "dddd, d. MMMM yyyy (ddd MMM yy)"
                           << "h:m:s AP";
    // Quoted literals, '' as an escaped quote inside and outside quotes, the unusual year widths
    // "y" and "yyy", and time-zone letters.
    QTest::newRow("quotes") << "en_US"
                            << "'day' d 'of' M, ''yy'' 'it''s' y yyy"
                            << "'at' hh 'h' mm ap z zzz";
    // Mixed-case AM/PM markers, which must come out in the same case Qt gives them.
    QTest::newRow("case kept") << "en_US"
                               << "MM/dd/yyyy"
                               << "HH:mm Ap aP";
}

// The plain formats write a date and time exactly as Qt writes them for the same locale.
void TestStandinTexts::localeDates() {
    QFETCH(QString, locale);
    QFETCH(QString, dateFormat);
    QFETCH(QString, timeFormat);
    const QLocale l(locale);
    HostFormat f = hostFormatFromLocale(l);
    if (!dateFormat.isEmpty()) {
        f.dateFormat = plainText(dateFormat);
        f.timeFormat = plainText(timeFormat);
    }
    // Without explicit formats, f keeps the formats taken from the locale, and Qt is asked for the
    // same locale's short formats.
    const QString qtDate = dateFormat.isEmpty() ? l.dateFormat(QLocale::ShortFormat) : dateFormat;
    const QString qtTime = timeFormat.isEmpty() ? l.timeFormat(QLocale::ShortFormat) : timeFormat;
    // The times include a date with no time, one second before midnight, just after noon and half
    // past midnight, in a year late in the century.
    for (const DateTime& t : {DateTime{2003, 1, 2}, DateTime{2004, 12, 31, 23, 59, 58},
                              DateTime{2010, 7, 4, 12, 5}, DateTime{2099, 10, 17, 0, 30, 1}}) {
        const QDateTime q = qtDateTime(t);
        QCOMPARE(qtText(f.date(t)), l.toString(q.date(), qtDate));
        QCOMPARE(qtText(f.time(t)), l.toString(q.time(), qtTime));
    }
}

// Runs without a GUI application object; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestStandinTexts)
#include "tst_standintexts.moc"
