/*
 * Checks the report statistics functions against hand-worked figures: trade counts and streaks,
 * per-symbol rows, histogram binning, risk ratios, drawdown episodes, monthly profits and Monte
 * Carlo drawdown percentiles. The helpers build OLE dates as day offsets from midnight 2020-01-01
 * UTC, with 0.0 standing for a bar without a date, and build synthetic trade lists whose fields
 * cycle through short lists. Each data-driven test packs its results into one string, so a failing
 * row shows every figure at once. Optional results print as N/A, so the strings also fix when a
 * figure is left undefined.
 */
#include "browse/profit/reportstatistics.h"
#include "store/blobs.h"

#include <QTest>

#include <cmath>

using namespace sv::browse;
using sv::store::TTradeRecord;

namespace {

// A negative offset gives 0.0, the date value the statistics code receives for an undated bar; any
// other offset is that many whole days after the base date.
double oleDay(int offset) {
    return offset < 0 ? 0.0
                      : sv::store::toOleDate(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)) + offset;
}

// Day offsets from 2020-01-01; -1 is an undated bar.
std::vector<double> dates(const QList<double>& offsets) {
    // This applies the same mapping as oleDay but keeps fractional offsets such as 365.25, so the
    // risk rows can span exact years.
    std::vector<double> out;
    for (const double d : offsets)
        out.push_back(d < 0 ? 0.0 : oleDay(0) + d);
    return out;
}

// Narrows the equity values to float, the type the statistics functions take for a curve.
std::vector<float> floats(const QList<double>& values) {
    return {values.begin(), values.end()};
}

// Three decimals keep the expected strings exact, and an empty optional prints N/A.
QString figure(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 3) : QStringLiteral("N/A");
}

// Turns an OLE date back into a rounded day offset. A date of 0, meaning undated or not recovered,
// becomes a dash.
QString dayText(double oleDate) {
    return oleDate == 0 ? QStringLiteral("-") : QString::number(std::lround(oleDate - oleDay(0)));
}

// Trades with the given net profits, % changes and bars held (the last two cycled when shorter).
QList<TTradeRecord> makeTrades(const QList<double>& profits, const QList<double>& changes = {0},
                               const QList<int>& bars = {1}, bool openLast = false) {
    QList<TTradeRecord> trades;
    for (qsizetype i = 0; i < profits.size(); ++i) {
        TTradeRecord t;
        // Even indices are AAPL and odd ones MSFT.
        t.symbol.set(i % 2 ? u"MSFT" : u"AAPL");
        t.entryDate = oleDay(int(i));
        // Trade i enters on day i and exits a day later. With openLast the final trade gets exit
        // date 0, which makes it an open position.
        t.exitDate = openLast && i == profits.size() - 1 ? 0 : oleDay(int(i) + 1);
        t.netProfit = float(profits[i]);
        // The modulo cycles the shorter lists, so changes and bars each need at least one entry.
        t.changePct = float(changes[i % changes.size()]);
        t.barsHeld = bars[i % bars.size()];
        trades.push_back(t);
    }
    return trades;
}

} // namespace

class TestReportStats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Bars held come from the list 3, 5, 2, which trades() cycles. The counts print as integers
    // and the three figures print to three decimals.
    void trades_data() {
        QTest::addColumn<QList<double>>("profits");
        QTest::addColumn<QList<double>>("changes");
        QTest::addColumn<bool>("openLast");
        // count winners losers longest-win longest-loss | mean% median% mean-bars
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty report")
            << QList<double>{} << QList<double>{0} << false << "0 0 0 0 0 | N/A N/A N/A";
        // The single trade holds three bars, the first of the cycle, so its mean bars held is
        // 3.000.
        QTest::newRow("one trade") << QList<double>{50} << QList<double>{2.5} << false
                                   << "1 1 0 1 0 | 2.500 2.500 3.000";
        // Bars 3, 5, 2, 3 average 13 / 4 = 3.25. Changes 4, 1, 3, 2 give a mean and a median of
        // 2.5.
        QTest::newRow("all winners") << QList<double>{1, 2, 3, 4} << QList<double>{4, 1, 3, 2} << false
                                     << "4 4 0 4 0 | 2.500 2.500 3.250";
        // Bars 3, 5, 2 average 10 / 3. Changes -5, -1, -3 give -3 for both the mean and the
        // median.
        QTest::newRow("all losers") << QList<double>{-1, -2, -3} << QList<double>{-5, -1, -3} << false
                                    << "3 0 3 0 3 | -3.000 -3.000 3.333";
        // A flat trade is neither and ends both runs; the longest runs are not the last ones.
        QTest::newRow("streaks") << QList<double>{5, 5, 5, 0, 5, -1, -1, 5, -1, -1, -1, 0, -1}
                                 << QList<double>{1, 9, -4, 0, 2} << false
                                 << "13 5 6 3 3 | 1.692 1.000 3.308";
        // The host's open position counts with its profit so far.
        QTest::newRow("open last trade") << QList<double>{-10, 20, 30} << QList<double>{-1, 2, 7} << true
                                         << "3 2 1 2 1 | 2.667 2.000 3.333";
    }
    void trades() {
        QFETCH(QList<double>, profits);
        QFETCH(QList<double>, changes);
        QFETCH(bool, openLast);
        QFETCH(QString, expected);
        // In the streak row, the bars of 13 trades total 4 × 10 + 3 = 43, a mean of 3.308. Their
        // changes, 1, 9, -4, 0, 2 repeated, sum to 22, a mean of 1.692, with a median of 1. In the
        // open-trade row, 20 and 30 form the winning run of 2.
        const QList<TTradeRecord> list = makeTrades(profits, changes, {3, 5, 2}, openLast);
        const TradeStats s = tradeStats(list);
        const QString actual =
            QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 %8")
                .arg(s.count)
                .arg(s.winners)
                .arg(s.losers)
                .arg(s.maxWinStreak)
                .arg(s.maxLossStreak)
                .arg(figure(s.meanChangePct), figure(s.medianChangePct), figure(s.meanBarsHeld));
        QCOMPARE(actual, expected);
    }

    void symbols() {
        const QList<TTradeRecord> list = makeTrades({10, -4, 6, 8, -2}); // AAPL MSFT AAPL MSFT AAPL
        // AAPL holds trades 0, 2 and 4, netting 10 + 6 - 2 = 14. MSFT wins one of its two trades,
        // which is 50 %.
        const std::vector<SymbolStats> rows = symbolStats(list);
        // There is one row per distinct symbol.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].symbol, QStringLiteral("AAPL"));
        QCOMPARE(rows[0].trades, 3);
        QCOMPARE(rows[0].netProfit, 14.0);
        QCOMPARE(rows[1].winningPct(), 50.0);
    }

    // In every expected row the first edge is a multiple of the bin width.
    void histogram_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("maxBins");
        QTest::addColumn<QString>("expected"); // first edge, width: counts

        // No values give edge 0, width 0 and no bins.
        QTest::newRow("nothing") << QList<double>{} << 10 << "0 0:";
        QTest::newRow("one value") << QList<double>{3.7} << 10 << "3 1: 1";
        // Bins of width 2 from -4 hold -3.2, -0.1, then both 0 and 0.4, none in [2, 4), then 4.9
        // and 7.5. That makes six bins, within the ten allowed, and 0 falls in the bin it opens.
        QTest::newRow("round edges") << QList<double>{-3.2, -0.1, 0, 0.4, 4.9, 7.5} << 10
                                     << "-4 2: 1 1 2 0 1 1";
        // Five bins at most over 0.11 to 0.29 give width 0.05 from 0.1, and only four bins are
        // needed. The value 0.29 lands in [0.25, 0.3).
        QTest::newRow("fine spread") << QList<double>{0.11, 0.14, 0.29} << 5 << "0.1 0.05: 2 0 0 1";
        // The range -120 to 260 needs five bins of 100, starting at -200.
        QTest::newRow("wide spread") << QList<double>{-120, 30, 260} << 5 << "-200 100: 1 0 1 0 1";
    }
    void histogram() {
        QFETCH(QList<double>, values);
        QFETCH(int, maxBins);
        QFETCH(QString, expected);
        const std::vector<double> v(values.begin(), values.end());
        const Histogram h = sv::browse::histogram(v, maxBins);
        QStringList counts;
        for (const qsizetype c : h.counts)
            counts << QString::number(c);
        // The count list starts with a space only when there are bins, so the empty case reads "0
        // 0:" with nothing after it.
        QCOMPARE(QStringLiteral("%1 %2:%3")
                     .arg(h.firstEdge)
                     .arg(h.width)
                     .arg(counts.isEmpty() ? QString() : u' ' + counts.join(u' ')),
                 expected);
        // Checks the cap in every row, not only where the expected string shows it.
        QVERIFY(qsizetype(h.counts.size()) <= maxBins);
    }

    void risk_data() {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<QList<double>>("equity");
        QTest::addColumn<QString>("expected"); // CAGR% volatility% Sortino Calmar max-drawdown%

        // Two years to the day (730.5) from 100 to 121: 10 % a year.
        QTest::newRow("steady growth") << QList<double>{0, 365.25, 730.5} << QList<double>{100, 110, 121}
                                       << "10.000 0.000 N/A N/A 0.000";
        // Returns -20 % and +51.25 %, one a year: sample deviation 0.7125 / sqrt 2, downside sqrt(0.04 / 2).
        QTest::newRow("fall and rise") << QList<double>{0, 365.25, 730.5} << QList<double>{100, 80, 121}
                                       << "10.000 50.381 1.105 0.500 -20.000";
        // This row has a single yearly return of -100 %. A sample deviation needs two returns, so
        // volatility is N/A, while Sortino is -1 / 1 and Calmar is -100 / 100.
        QTest::newRow("ends at nothing")
            << QList<double>{0, 365.25} << QList<double>{100, 0} << "-100.000 N/A -1.000 -1.000 -100.000";
        // A curve that starts at 0 gives no base for returns or percentages, so the row expects
        // every figure to be N/A.
        QTest::newRow("profit curve from 0")
            << QList<double>{0, 100, 200} << QList<double>{0, 50, 30} << "N/A N/A N/A N/A N/A";
        // Without dates there is no yearly figure, but the fall from 100 to 90 still gives -10 %.
        QTest::newRow("undated bars")
            << QList<double>{-1, -1, -1} << QList<double>{100, 90, 120} << "N/A N/A N/A N/A -10.000";
        QTest::newRow("empty") << QList<double>{} << QList<double>{} << "N/A N/A N/A N/A N/A";
    }
    void risk() {
        QFETCH(QList<double>, days);
        QFETCH(QList<double>, equity);
        QFETCH(QString, expected);
        // In the fall-and-rise row, the mean of -0.2 and 0.5125 is 0.15625. Dividing it by the
        // downside deviation of 0.1414 gives a Sortino of 1.105. Calmar is the 10 % CAGR over the
        // 20 % drawdown, which is 0.5.
        const RiskFigures r = riskFigures(dates(days), floats(equity));
        QCOMPARE(QStringList({figure(r.cagrPct), figure(r.volatilityPct), figure(r.sortino), figure(r.calmar),
                              figure(r.maxDrawdownPct)})
                     .join(u' '),
                 expected);
    }

    void drawdowns_data() {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<QList<double>>("equity");
        // Deepest first: start-trough-end (day offsets, "-" not recovered or undated) depth length
        QTest::addColumn<QString>("expected");

        // A flat curve has no episode and gives an empty string.
        QTest::newRow("flat") << QList<double>{0, 1} << QList<double>{10, 10} << "";
        // Six falls; the shallowest (-1) is left out, equal depths keep their order.
        QTest::newRow("six falls") << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}
                                   << QList<double>{100, 97,  101, 100, 102, 92,  103,
                                                    99,  104, 101, 104, 98,  110, 108}
                                   << "4-5-6 -10 2; 10-11-12 -6 2; 6-7-8 -4 2; 0-1-2 -3 2; 8-9-10 -3 2";
        // The lowest point comes after a partial recovery; the last fall never recovers.
        QTest::newRow("not recovered")
            << QList<double>{0, 10, 20, 30, 40, 50} << QList<double>{0, -50, -20, -80, 10, 5}
            << "0-30-40 -80 40; 40-50-- -5 10";
        // With every date 0, each day prints as a dash, so the three dashes and two separators run
        // together, and the length is N/A.
        QTest::newRow("undated bars")
            << QList<double>{-1, -1, -1} << QList<double>{100, 60, 100} << "----- -40 N/A";
    }
    void drawdowns() {
        QFETCH(QList<double>, days);
        QFETCH(QList<double>, equity);
        QFETCH(QString, expected);
        QStringList rows;
        // At most five episodes come back. In the six-falls row, the falls to 100 and to 108 are
        // shallower than the five kept, and the two -3 falls keep their start order. Depth is in
        // equity units. A return to an equal value, such as 104 on day 10, ends an episode.
        for (const DrawdownEpisode& d : deepestDrawdowns(dates(days), floats(equity), 5)) {
            // An unrecovered episode has end date 0, and its length runs to the last bar. In the
            // not-recovered row that is day 40 to day 50, a length of 10. The deep episode there
            // reaches -80 on day 30, after a partial rise to -20, and recovers on day 40.
            rows << QStringLiteral("%1-%2-%3 %4 %5")
                        .arg(dayText(d.startDate), dayText(d.troughDate), dayText(d.endDate))
                        .arg(d.depth)
                        .arg(d.lengthDays ? QString::number(*d.lengthDays) : QStringLiteral("N/A"));
        }
        QCOMPARE(rows.join(QStringLiteral("; ")), expected);
    }

    void monthly_data() {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<QList<double>>("equity");
        QTest::addColumn<QString>("expected");

        // No bars give no months.
        QTest::newRow("empty") << QList<double>{} << QList<double>{} << "";
        // February has no bars and no entry; the first month counts from the curve's first value.
        QTest::newRow("gap month") << QList<double>{0, 10, 30, 61, 75} << QList<double>{0, 40, 25, 60, 90}
                                   << "2020-1 25; 2020-3 65";
        // Undated bars belong to no month; the curve's first value is still the first month's base.
        QTest::newRow("undated bars")
            << QList<double>{-1, 5, -1, 40} << QList<double>{1000, 1010, 7, 990} << "2020-1 10; 2020-2 -20";
        // 2020 has 366 days, so day 360 is 26 Dec 2020 and day 370 is 5 Jan 2021. December gains 6
        // - 5, and January 2021 loses 4 - 6.
        QTest::newRow("across a year")
            << QList<double>{0, 360, 370} << QList<double>{5, 6, 4} << "2020-1 0; 2020-12 1; 2021-1 -2";
    }
    void monthly() {
        QFETCH(QList<double>, days);
        QFETCH(QList<double>, equity);
        QFETCH(QString, expected);
        QStringList rows;
        // A month's profit is its last dated value less the previous month's last value, or less
        // the curve's first value for the first month. In the gap-month row, January ends at 25
        // from 0, and March ends at 90 from January's 25, giving 65.
        for (const MonthProfit& m : monthlyProfits(dates(days), floats(equity)))
            rows << QStringLiteral("%1-%2 %3").arg(m.year).arg(m.month).arg(m.profit);
        QCOMPARE(rows.join(QStringLiteral("; ")), expected);
    }

    void monteCarloPercentiles() {
        // Of the six orders of +10 -5 -5, two (a loss, the gain, a loss) fall 5, the others 10.
        const std::vector<double> profits{10, -5, -5};
        // Only the seed is set, so the draws repeat between runs of the test.
        MonteCarloSettings settings;
        settings.seed = 42;
        const MonteCarloResult r = monteCarlo(profits, settings);
        // 1000 runs is what the default settings give.
        QCOMPARE(r.runs, 1000);
        QCOMPARE(r.seed, quint64(42));
        // About a third of the runs draw -5, so the 5th and 50th percentiles sit at -10 and only
        // the 95th reaches -5.
        QCOMPARE(r.p5, -10.0);
        QCOMPARE(r.p50, -10.0);
        QCOMPARE(r.p95, -5.0);
        // About 333 runs are expected, and the window from 281 to 389 allows for random spread.
        const auto shallow = std::count(r.maxDrawdowns.begin(), r.maxDrawdowns.end(), -5.0);
        QVERIFY2(shallow > 280 && shallow < 390, qPrintable(QString::number(shallow)));
        // Without replacement: every path ends at the trades' total.
        for (const std::vector<float>& path : r.paths)
            QCOMPARE(path.back(), 0.0f);
    }

    void monteCarloReproducible() {
        std::vector<double> profits;
        for (int i = 0; i < 500; ++i)
            profits.push_back(std::sin(i * 1.3) * 100 + 3);
        MonteCarloSettings settings;
        settings.runs = 200;
        settings.seed = 7;
        const MonteCarloResult a = monteCarlo(profits, settings);
        const MonteCarloResult b = monteCarlo(profits, settings);
        QCOMPARE(a.maxDrawdowns, b.maxDrawdowns);
        QCOMPARE(a.paths, b.paths);
        // Any single run is drawn again alike, apart from the others.
        std::vector<double> scratch;
        // Run 5 of seed 7 is drawn again on its own with a scratch buffer, and its drawdown must
        // appear among the 200 full results.
        const double run5 = monteCarloRun(profits, 7, 5, scratch);
        QVERIFY(std::find(a.maxDrawdowns.begin(), a.maxDrawdowns.end(), run5) != a.maxDrawdowns.end());
        settings.seed = 8;
        QVERIFY(monteCarlo(profits, settings).maxDrawdowns != a.maxDrawdowns);
        // Drawdowns are never positive, so the ordered percentiles all sit at or below 0.
        QVERIFY(a.p5 <= a.p50 && a.p50 <= a.p95 && a.p95 <= 0);
    }

    void monteCarloCancelled() {
        // The flag is already set at the call, so no run completes.
        const std::atomic<bool> cancel{true};
        QCOMPARE(monteCarlo(std::vector<double>{1, -2, 3}, MonteCarloSettings{}, &cancel).runs, 0);
    }
};

// These tests build no widget, so no application object is created.
QTEST_APPLESS_MAIN(TestReportStats)
#include "tst_reportstats.moc"
