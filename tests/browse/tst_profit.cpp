/*
 * Checks how equity blobs become table rows and chart points, and how the profit page shows them.
 * The store encoders build ChartScript or Simulator blobs from records dated day(n). readEquity
 * turns a blob and an EquityLoadRequest into rows for the table and possibly thinned points for
 * the chart, and ProfitPage::load does the same using its chart's width and its settings. Further
 * tests cover parsing the position-sizing text, buy-and-hold values, the monthly periods view with
 * its shades and texts, header and date column widths, date texts and sorting of the equity table.
 */
#include "browse/profit/equitydata.h"
#include "browse/profit/profitpage.h"
#include "store/blobs.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <QToolButton>

using namespace sv::browse;
using sv::store::TChartScriptEquityRecord;
using sv::store::TSimulatorEquityRecord;

namespace {

// OLE date of midnight UTC n days after 1 January 2020. Fixed times let later checks compare dates
// exactly; for example day(2) is 3 January 2020, as the table texts show.
double day(int n) {
    return sv::store::toOleDate(QDateTime(QDate(2020, 1, 1).addDays(n), QTime(0, 0), Qt::UTC));
}

// Bar i: profit i - 10, cash 1000 + i, close 100 + i.
QByteArray chartScriptBlob(int bars) {
    // Each record holds date, profit, cash and close, in that order.
    QList<TChartScriptEquityRecord> records;
    for (int i = 0; i < bars; ++i)
        records.append({day(i), float(i - 10), float(1000 + i), float(100 + i)});
    return sv::store::encodeChartScriptEquity(records);
}

// Only the closes vary; profit and cash stay 0, which is enough for buy-and-hold checks.
QByteArray chartScriptCloses(const QList<float>& closes) {
    QList<TChartScriptEquityRecord> records;
    for (qsizetype i = 0; i < closes.size(); ++i)
        records.append({day(int(i)), 0, 0, closes[i]});
    return sv::store::encodeChartScriptEquity(records);
}

// Bar i: long i, short -i, cash 50, buy and hold 7 * i, profit 3 * i.
QByteArray simulatorBlob(int bars) {
    // With these fields, bar 2 gives long 2, short -2, cash 50, buy and hold 14 and profit 6, the
    // values recordLayouts expects for its last whole record.
    QList<TSimulatorEquityRecord> records;
    for (int i = 0; i < bars; ++i)
        records.append({day(i), float(i), float(-i), 50, float(7 * i), float(3 * i)});
    return sv::store::encodeSimulatorEquity(records);
}

// loadMode 0 keeps every bar for the chart and 1 thins against the width, as the thinning test
// shows. The chart and table flags choose which of points and rows get filled.
EquityLoadRequest request(bool simulator, int width, int loadMode, bool chart = true, bool table = true) {
    EquityLoadRequest r;
    r.simulator = simulator;
    r.chartWidth = width;
    r.loadMode = loadMode;
    r.fillChart = chart;
    r.fillTable = table;
    return r;
}

} // namespace

class TestProfit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The size comes from the first word and the kind from the second, which must be exactly
    // Dollar or Shares. Anything else, an empty second word or no second word gives Other.
    void positionSizing_data() {
        QTest::addColumn<QString>("posSizing");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("kind");
        QTest::newRow("$10K Dollar") << "$10K Dollar" << qint64(10000) << int(PositionKind::Dollar);
        QTest::newRow("100 Shares") << "100 Shares" << qint64(100) << int(PositionKind::Shares);
        QTest::newRow("5000 Equity") << "5000 Equity" << qint64(5000) << int(PositionKind::Other);
        // A number that cannot be read leaves the size at 0, while the kind is still taken from
        // the second word.
        QTest::newRow("lower-case k is no number") << "10k Dollar" << qint64(0) << int(PositionKind::Dollar);
        QTest::newRow("K of either case goes") << "$1kK Shares" << qint64(1000) << int(PositionKind::Shares);
        QTest::newRow("one word is any other kind") << "$2K" << qint64(2000) << int(PositionKind::Other);
        QTest::newRow("empty") << "" << qint64(0) << int(PositionKind::Other);
        QTest::newRow("kind is case-sensitive") << "100 shares" << qint64(100) << int(PositionKind::Other);
        // Splitting on single spaces leaves an empty second word here, so the kind is Other.
        QTest::newRow("two spaces leave the kind empty")
            << "100  Shares" << qint64(100) << int(PositionKind::Other);
        QTest::newRow("group separator is no number")
            << "$1,000 Dollar" << qint64(0) << int(PositionKind::Dollar);
    }
    void positionSizing() {
        QFETCH(QString, posSizing);
        QFETCH(qint64, size);
        QFETCH(int, kind);
        const PositionSizing p = parsePositionSizing(posSizing);
        QCOMPARE(p.size, size);
        QCOMPARE(int(p.kind), kind);
    }

    // The first bar's close is the base; the buy-and-hold value of the second bar is checked.
    void buyAndHold_data() {
        // Worked values: Dollar gives 10000 × 55 / 50 − 10000 = 1000; Shares gives 100 × (42.5 −
        // 40) = 250; Equity gives 5000 × 22 / 20 = 5500.
        QTest::addColumn<QString>("posSizing");
        QTest::addColumn<float>("baseClose");
        QTest::addColumn<float>("close");
        QTest::addColumn<double>("expected");
        QTest::newRow("$10K Dollar, 10 % up") << "$10K Dollar" << 50.0f << 55.0f << 1000.0;
        QTest::newRow("100 Shares, 2.5 up") << "100 Shares" << 40.0f << 42.5f << 250.0;
        QTest::newRow("5000 Equity, 10 % up") << "5000 Equity" << 20.0f << 22.0f << 5500.0;
        QTest::newRow("10k gives 0") << "10k Dollar" << 20.0f << 22.0f << 0.0;
        QTest::newRow("no position sizing gives 0") << "" << 20.0f << 22.0f << 0.0;
        QTest::newRow("one word: close / base * size") << "5000" << 20.0f << 22.0f << 5500.0;
        // A zero base close gives 0 for Dollar and the other kinds. Shares counts the difference
        // alone: 100 × (2.5 − 0) = 250.
        QTest::newRow("base close 0, Dollar") << "$10K Dollar" << 0.0f << 22.0f << 0.0;
        QTest::newRow("base close 0, other") << "5000 Equity" << 0.0f << 22.0f << 0.0;
        QTest::newRow("base close 0, Shares still counts") << "100 Shares" << 0.0f << 2.5f << 250.0;
    }
    void buyAndHold() {
        QFETCH(QString, posSizing);
        QFETCH(float, baseClose);
        QFETCH(float, close);
        QFETCH(double, expected);
        EquityLoadRequest r = request(false, 500, 0);
        r.posSizing = posSizing;
        // Two bars, where the first close is the base. The second table row and the second chart
        // point must carry the same value.
        const EquityLoad load = readEquity(chartScriptCloses({baseClose, close}), r);
        QCOMPARE(load.rows.size(), size_t(2));
        QCOMPARE(double(load.rows[1].buyAndHold), expected);
        QCOMPARE(double(load.points.buyAndHold[1]), expected);
    }

    void thinStepExamples_data() {
        QTest::addColumn<qint64>("bars");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("step");
        // The cases fit floor(bars × 1.1 / width) + 1. 2000 × 1.1 / 464 ≈ 4.74 gives 5, and 400 ×
        // 1.1 / 464 ≈ 0.95 gives 1. A width of 0 or less acts as 1 pixel, so 10 bars give 12.
        QTest::newRow("2000 bars on 464 pixels") << qint64(2000) << 464 << qint64(5);
        QTest::newRow("fewer bars than 0.9 x width") << qint64(400) << 464 << qint64(1);
        QTest::newRow("zero width counts as one pixel") << qint64(10) << 0 << qint64(12);
        QTest::newRow("negative width counts as one pixel") << qint64(10) << -5 << qint64(12);
    }
    void thinStepExamples() {
        QFETCH(qint64, bars);
        QFETCH(int, width);
        QFETCH(qint64, step);
        QCOMPARE(thinStep(bars, width), step);
    }

    void thinning() {
        const QByteArray blob = chartScriptBlob(2000);
        const EquityLoad thinned = readEquity(blob, request(false, 464, 1));
        // Step 5 keeps bars 0, 5, …, 1995, which is 400 points, and the last bar 1999 is added to
        // make 401. The table still gets all 2000 rows.
        QCOMPARE(thinned.points.size(), 401);
        QCOMPARE(thinned.rows.size(), size_t(2000));
        QCOMPARE(thinned.points.x[1], 5);
        QCOMPARE(thinned.points.x[399], 1995);
        QCOMPARE(thinned.points.x[400], 1999);
        // Bar 1999's profit is 1999 − 10.
        QCOMPARE(thinned.points.profit[400], 1989.0f);
        // The third point is bar 10, so the dates follow the thinned bars.
        QCOMPARE(thinned.points.date[2], day(10));

        const EquityLoad all = readEquity(blob, request(false, 464, 0));
        QCOMPARE(all.points.size(), 2000);

        // Parts that are not asked for stay empty: no rows without the table, no points without
        // the chart.
        const EquityLoad chartOnly = readEquity(blob, request(false, 464, 1, true, false));
        QCOMPARE(chartOnly.points.size(), 401);
        QVERIFY(chartOnly.rows.empty());

        const EquityLoad tableOnly = readEquity(blob, request(false, 464, 1, false, true));
        QCOMPARE(tableOnly.points.size(), 0);
        QCOMPARE(tableOnly.rows.size(), size_t(2000));
    }

    void recordLayouts_data() {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("rows");
        // Only whole records are read. ChartScript records take 24 bytes and Simulator ones 32, so
        // 24 × 3 + 10 bytes give 3 rows and the trailing 10 bytes are dropped.
        QTest::newRow("ChartScript, partial record ignored") << false << 24 * 3 + 10 << 3;
        QTest::newRow("Simulator, partial record ignored") << true << 32 * 3 + 31 << 3;
        // One byte short of a record gives no rows at all.
        QTest::newRow("ChartScript, shorter than a record") << false << 23 << 0;
        QTest::newRow("Simulator, shorter than a record") << true << 31 << 0;
    }
    void recordLayouts() {
        QFETCH(bool, simulator);
        QFETCH(int, bytes);
        QFETCH(int, rows);
        QByteArray blob = simulator ? simulatorBlob(5) : chartScriptBlob(5);
        blob.truncate(bytes);
        const EquityLoad load = readEquity(blob, request(simulator, 500, 0));
        QCOMPARE(int(load.rows.size()), rows);
        QCOMPARE(int(load.points.size()), rows);
        if (rows == 0)
            return;
        // The last whole record is bar 2, dated day(2).
        const TEquityNode& last = load.rows.back();
        QCOMPARE(last.date, day(2));
        // Simulator bar 2 gives long 2, short -2, cash 50, buy and hold 7 × 2 and profit 3 × 2.
        // Only Simulator loads fill the long series.
        if (simulator) {
            QCOMPARE(last.longEquity, 2.0f);
            QCOMPARE(last.shortEquity, -2.0f);
            QCOMPARE(last.cash, 50.0f);
            QCOMPARE(last.buyAndHold, 14.0f);
            QCOMPARE(last.profit, 6.0f);
            QCOMPARE(load.points.longEquity.size(), size_t(3));
        } else {
            // ChartScript bar 2 gives profit 2 − 10, cash 1002 and close 102.
            QCOMPARE(last.profit, -8.0f);
            QCOMPARE(last.cash, 1002.0f);
            QCOMPARE(last.close, 102.0f);
            QVERIFY(load.points.longEquity.empty());
        }
    }

    // The page thins against the chart's width and fills the table with every bar.
    void pageLoad() {
        ProfitPage page;
        ChartSettings chart;
        // Thinning mode. The page thins against its chart's own width, so the chart is resized
        // before the load.
        chart.loadMode = 1;
        page.applyChartSettings(chart);
        page.chart()->resize(464, 300);
        // Arguments, in order: the blob, not Simulator, the position-sizing text, fill the chart,
        // fill the table.
        page.load(chartScriptBlob(2000), false, QStringLiteral("$10K Dollar"), true, true);
        // The same 401 points that readEquity gives for 2000 bars on 464 pixels.
        QCOMPARE(page.chart()->pointCount(), 401);
        QCOMPARE(page.treeEquity()->model()->rowCount(), 2000);
        // close 100 + i on a base of 100: 10000 * (100 + i) / 100 - 10000
        QCOMPARE(page.chart()->points().buyAndHold.back(), 199900.0f);

        // Unchecked chart option: the series are emptied even though the table is filled.
        page.clearTable();
        // Chart off, table on.
        page.load(chartScriptBlob(30), false, QString(), false, true);
        QCOMPARE(page.chart()->pointCount(), 0);
        QCOMPARE(page.treeEquity()->model()->rowCount(), 30);

        // Clearing both leaves no points and no rows.
        page.clearChart();
        page.clearTable();
        QCOMPARE(page.chart()->pointCount(), 0);
        QCOMPARE(page.treeEquity()->model()->rowCount(), 0);
    }

    void returnShades_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("maxAbs");
        QTest::addColumn<QColor>("shade");
        // Shades run from white at 0 to (110, 200, 110) for a full gain and (240, 110, 110) for a
        // full loss. Values beyond maxAbs stay at the end colour.
        QTest::newRow("zero is white") << 0.0 << 10.0 << QColor(Qt::white);
        QTest::newRow("full loss") << -10.0 << 10.0 << QColor(240, 110, 110);
        QTest::newRow("beyond the largest") << -30.0 << 10.0 << QColor(240, 110, 110);
        QTest::newRow("full gain") << 10.0 << 10.0 << QColor(110, 200, 110);
        // Halfway: 255 − 0.5 × (255 − 110) = 182.5 and 255 − 0.5 × (255 − 200) = 227.5, rounded to
        // 183 and 228.
        QTest::newRow("half gain") << 5.0 << 10.0 << QColor(183, 228, 183);
        // A zero scale or a NaN value gives white.
        QTest::newRow("nothing to scale by") << 5.0 << 0.0 << QColor(Qt::white);
        QTest::newRow("not a number") << qQNaN() << 10.0 << QColor(Qt::white);
    }
    void returnShades() {
        QFETCH(double, value);
        QFETCH(double, maxAbs);
        QTEST(returnShade(value, maxAbs), "shade");
    }

    // The Periods toggle puts the report's monthly returns in place of the equity table.
    void periodsFollowTheReport() {
        // Bars fall in January 2020, twice in February 2020 and in March 2021. February's checks
        // count its last bar, 120.
        const QList<QPair<QDate, float>> bars{{QDate(2020, 1, 15), 100},
                                              {QDate(2020, 2, 10), 150},
                                              {QDate(2020, 2, 20), 120},
                                              {QDate(2021, 3, 1), 60}};
        QList<TChartScriptEquityRecord> records;
        // The equity goes in the profit field, with cash 0 and close 1.
        for (const auto& [date, equity] : bars)
            records.append({sv::store::toOleDate(QDateTime(date, QTime(0, 0), Qt::UTC)), equity, 0, 1});
        ProfitPage page;
        QVERIFY(!page.isShowingPeriods());
        page.load(sv::store::encodeChartScriptEquity(records), false, QString(), true, true);
        page.periodsToggle()->click();
        QVERIFY(page.isShowingPeriods());

        const QAbstractItemModel* model = page.periodsView()->model();
        QCOMPARE(model->rowCount(), 2);
        // Year, twelve months and Total.
        QCOMPARE(model->columnCount(), 14);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Year"));
        QCOMPARE(model->headerData(13, Qt::Horizontal).toString(), QStringLiteral("Total (% · money)"));
        auto rowTexts = [&](int row) {
            QStringList texts;
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->index(row, c).data().toString();
            return texts.join(u'|');
        };
        // January 2020 has nothing before it, so it shows 0. February's 120 − 100 = 20 is 20 % of
        // 100. Months without bars show nothing.
        QCOMPARE(rowTexts(0), QStringLiteral("2020|0.00 · 0|20.00 · 20|||||||||||20.00 · 20"));
        // March 2021's 60 − 120 = -60 is -50 % of 120. Each year's total here equals its only
        // non-empty change.
        QCOMPARE(rowTexts(1), QStringLiteral("2021|||-50.00 · -60||||||||||-50.00 · -60"));
        // Months scale by the largest month (50), totals by the largest total (50).
        QCOMPARE(model->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(240, 110, 110));
        // February's 20 is shaded on the scale of the largest month, 50.
        QCOMPARE(model->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), returnShade(20, 50));
        // April 2020 has no return and stays white.
        QCOMPARE(model->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

        // Without the table the charted bars give the same returns; cleared, nothing is left.
        page.clearTable();
        // With the table off, the periods are still built from the charted bars.
        page.load(sv::store::encodeChartScriptEquity(records), false, QString(), true, false);
        QCOMPARE(rowTexts(1), QStringLiteral("2021|||-50.00 · -60||||||||||-50.00 · -60"));
        page.clearTable();
        // Clearing the table empties the periods model too.
        QCOMPARE(model->rowCount(), 0);
        page.periodsToggle()->click();
        QVERIFY(!page.isShowingPeriods());
    }

    // A ChartScript profit curve over the report's starting capital: percent of the month's starting
    // account value beside the profit, both units in the headers.
    void periodsPercentOfStartingCapital() {
        // A profit curve of 0, 2,500, -2,500 and 1,000, read against a starting capital.
        const QList<QPair<QDate, float>> bars{{QDate(2020, 1, 2), 0},
                                              {QDate(2020, 1, 31), 2500},
                                              {QDate(2020, 2, 28), -2500},
                                              {QDate(2020, 3, 31), 1000}};
        QList<TChartScriptEquityRecord> records;
        for (const auto& [date, profit] : bars)
            records.append({sv::store::toOleDate(QDateTime(date, QTime(0, 0), Qt::UTC)), profit, 0, 1});
        ProfitPage page;
        // A capital of 50,000 with a currency mark, which the month headers show beside the
        // percent.
        page.setStartingCapital(50000, QStringLiteral("$"));
        page.load(sv::store::encodeChartScriptEquity(records), false, QString(), true, true);
        const QAbstractItemModel* model = page.periodsView()->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Jan (% · $)"));
        // Bases 50,000, 52,500 and 47,500.
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("5.00 · 2,500"));
        // Worked: January +2,500 / 50,000 = 5.00 %; February -5,000 / 52,500 ≈ -9.52 %; March
        // +3,500 / 47,500 ≈ 7.37 %; the year +1,000 / 50,000 = 2.00 %.
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("-9.52 · -5,000"));
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("7.37 · 3,500"));
        QCOMPARE(model->index(0, 13).data().toString(), QStringLiteral("2.00 · 1,000"));

        // Without a capital the profit curve has no percent: money only, said in the header.
        page.setStartingCapital(0, QString());
        page.load(sv::store::encodeChartScriptEquity(records), false, QString(), true, true);
        // With no capital, the header names money as the only unit.
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Jan (money)"));
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("-5,000"));
    }

    void zeroWidthChartLoads() {
        ProfitPage page;
        ChartSettings chart;
        chart.loadMode = 1;
        page.applyChartSettings(chart);
        page.chart()->resize(0, 0);
        page.load(chartScriptBlob(3), false, QString(), true, true);
        // Step floor(3 * 1.1) + 1 = 4: the first and the last bar.
        QCOMPARE(page.chart()->pointCount(), 2);
        // The table keeps all three rows.
        QCOMPARE(page.treeEquity()->model()->rowCount(), 3);
    }

    void tableTextsByMode_data() {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QStringList>("texts");
        // Without a position sizing a ChartScript report's buy and hold stays at 0 and is not listed.
        QTest::addColumn<bool>("buyAndHoldListed");
        // Row 2 is bar 2, 3 January 2020. ChartScript gives close 102, profit -8, cash 1002, buy
        // and hold 0 and no long or short. Simulator gives no close, profit 6, cash 50, buy and
        // hold 14, long 2 and short -2.
        QTest::newRow("ChartScript") << false << QStringList{"3 Jan 2020", "102.00", "-8.00", "1002.00",
                                                             "0.00",       "",       ""}
                                     << false;
        QTest::newRow("Simulator") << true
                                   << QStringList{"3 Jan 2020", "", "6.00", "50.00", "14.00", "2.00", "-2.00"}
                                   << true;
    }
    void tableTextsByMode() {
        QFETCH(bool, simulator);
        QFETCH(QStringList, texts);
        QFETCH(bool, buyAndHoldListed);
        ProfitPage page;
        // The C locale and two decimals make the number texts independent of the system's locale.
        page.treeEquity()->equityModel()->setLocale(QLocale::c());
        EquityViewSettings table;
        table.floatDecimals = 2;
        page.applyTableSettings(table);
        page.load(simulator ? simulatorBlob(4) : chartScriptBlob(4), simulator, QString(), true, true);
        const EquityModel* model = page.treeEquity()->equityModel();
        // Both kinds share the same seven columns; the cells a kind lacks are empty.
        QCOMPARE(model->columnCount(), 7);
        for (int c = 0; c < 7; ++c)
            QCOMPARE(model->cellText(2, c), texts[c]);
        const QStringList titles{"Date", "Close", "Profit", "Cash", "Buy And Hold", "Long", "Short"};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
        // Long and Short are in the legend for Simulator reports only.
        QCOMPARE(page.chart()->legendItemRect(ChartSeries::Long).isValid(), simulator);
        QCOMPARE(page.chart()->legendItemRect(ChartSeries::Short).isValid(), simulator);
        QCOMPARE(page.chart()->legendItemRect(ChartSeries::BuyAndHold).isValid(), buyAndHoldListed);
        // The Edge series is not in the legend for either kind.
        QVERIFY(!page.chart()->legendItemRect(ChartSeries::Edge).isValid());
    }

    // At the UI font and at twice it, bold captions or not, every header section holds its caption beside
    // the sort mark, as the style lays them out, and a date with its time fits its column.
    void tableColumnsFitTheirTexts_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("boldHeader");
        // Each font factor is tried with and without bold header captions.
        QTest::newRow("1x") << 1.0 << false;
        QTest::newRow("1x, bold") << 1.0 << true;
        QTest::newRow("2x") << 2.0 << false;
        QTest::newRow("2x, bold") << 2.0 << true;
    }
    void tableColumnsFitTheirTexts() {
        QFETCH(double, factor);
        QFETCH(bool, boldHeader);
        EquityTableView view;
        EquityViewSettings settings;
        settings.grid.boldHeader = boldHeader;
        view.apply(settings);
        // The font is scaled before the rows are set and the view is shown, so the column widths
        // must follow the larger font.
        QFont font = view.font();
        font.setPointSizeF(font.pointSizeF() * factor);
        view.setFont(font);
        QList<TChartScriptEquityRecord> records;
        // A late time of day and a seven-digit negative profit give long texts to fit.
        records.append({sv::store::toOleDate(QDateTime(QDate(2021, 12, 28), QTime(23, 58, 58), Qt::UTC)),
                        -1234567.0f, 0, 0});
        view.equityModel()->setRows(
            readEquity(sv::store::encodeChartScriptEquity(records), request(false, 100, 0)).rows, false);
        view.resize(1280, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QHeaderView* header = view.header();
        for (int c = 0; c < kEquityColumnCount; ++c) {
            const QString caption = EquityModel::columnTitle(c);
            // The option mirrors how the header paints section c with a sort indicator. The style
            // therefore reserves room for the arrow before giving the label rectangle.
            QStyleOptionHeader option;
            option.initFrom(header);
            option.state |= QStyle::State_Horizontal;
            option.orientation = Qt::Horizontal;
            option.rect = QRect(0, 0, header->sectionSize(c), header->height());
            option.section = c;
            option.text = caption;
            option.sortIndicator = QStyleOptionHeader::SortDown;
            const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            const int captionWidth = header->fontMetrics().horizontalAdvance(caption);
            QVERIFY2(
                label.width() >= captionWidth,
                qPrintable(QStringLiteral("%1: %2 < %3").arg(caption).arg(label.width()).arg(captionWidth)));
        }
        const QString date = view.equityModel()->cellText(0, int(EquityColumn::Date));
        QVERIFY(date.contains(QStringLiteral("58")));
        // The date column must hold the date-and-time text with 4 pixels to spare.
        QVERIFY2(header->sectionSize(int(EquityColumn::Date)) >=
                     view.fontMetrics().horizontalAdvance(date) + 4,
                 qPrintable(date));
    }

    void dateTextLeavesOutMidnight() {
        QList<TChartScriptEquityRecord> records;
        // A time other than midnight is shown; day(0) is midnight and gets the date alone.
        const QDateTime noon(QDate(2021, 6, 1), QTime(12, 30, 15), Qt::UTC);
        records.append({sv::store::toOleDate(noon), 0, 0, 0});
        records.append({day(0), 0, 0, 0});
        EquityModel model;
        // en_GB gives day/month/year order.
        model.setLocale(QLocale(QStringLiteral("en_GB")));
        model.setRows(readEquity(sv::store::encodeChartScriptEquity(records), request(false, 100, 0)).rows,
                      false);
        QCOMPARE(model.cellText(0, 0), QString("01/06/2021 12:30:15"));
        QCOMPARE(model.cellText(1, 0), QString("01/01/2020"));
    }

    void tableSorting() {
        EquityTableView view;
        EquityModel* model = view.equityModel();
        model->setLocale(QLocale::c());
        // Going by the checks below, the rows carry Long 3, 1 and 2, which makes row order visible
        // through the Long column, and profits 5, -1 and 5.0004.
        std::vector<TEquityNode> rows = {
            {day(0), 0, 5, 0, 0, 3, 9}, {day(1), 0, -1, 0, 0, 1, 8}, {day(2), 0, 5.0004f, 0, 0, 2, 7}};
        model->setRows(rows, true);

        // Long has no comparison: every pair is equal, so neither direction moves a row.
        view.sortByHeaderClick(int(EquityColumn::Long));
        // Long values show with three decimals here.
        QCOMPARE(model->cellText(0, int(EquityColumn::Long)), QString("3.000"));
        QCOMPARE(model->cellText(2, int(EquityColumn::Long)), QString("2.000"));
        view.sortByHeaderClick(int(EquityColumn::Long));
        QCOMPARE(model->cellText(0, int(EquityColumn::Long)), QString("3.000"));

        // Profit: 5 and 5.0004 are equal within the tolerance and keep their order.
        view.sortByHeaderClick(int(EquityColumn::Profit)); // descending
        // 5 and 5.0004 tie, so the rows with Long 3 and 2 keep their order, and -1 (Long 1) goes
        // last.
        QCOMPARE(model->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(model->cellText(0, int(EquityColumn::Long)), QString("3.000"));
        QCOMPARE(model->cellText(1, int(EquityColumn::Long)), QString("2.000"));
        QCOMPARE(model->cellText(2, int(EquityColumn::Long)), QString("1.000"));

        // A refill is sorted again by the kept column.
        view.sortByHeaderClick(int(EquityColumn::Date)); // ascending
        // New rows are sorted again by Date ascending, so day 4 comes before day 9.
        std::vector<TEquityNode> later = {{day(9), 0, 0, 0, 0, 0, 0}, {day(4), 0, 0, 0, 0, 0, 0}};
        model->setRows(later, false);
        QCOMPARE(model->node(0).date, day(4));
    }
};

QTEST_MAIN(TestProfit)
#include "tst_profit.moc"
