// The Statistics view on the Profit page: computed off the window's thread, the figures in its tables,
// a newer report winning over an older one still being computed.
#include "browse/profit/profitpage.h"
#include "browse/tables/reporttableview.h"
#include "store/blobs.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace sv::browse;
using sv::store::TTradeRecord;

namespace {

// Builds a simulator report whose equity starts at 10000, with each trade's profit added on a new
// bar 30 days after the previous one. Symbols cycle through the given list, and change percent is
// the profit divided by 100.
LoadedReport makeReport(const QList<double>& profits, const QStringList& symbols) {
    QList<TTradeRecord> trades;
    QList<sv::store::TSimulatorEquityRecord> bars;
    double equity = 10000;
    // The opening bar carries the starting equity, before any trade.
    bars.push_back({36526.0, 0, 0, 0, 0, float(equity)});
    for (qsizetype i = 0; i < profits.size(); ++i) {
        TTradeRecord t;
        t.symbol.set(symbols[i % symbols.size()]);
        t.netProfit = float(profits[i]);
        t.changePct = float(profits[i] / 100);
        trades.push_back(t);
        equity += profits[i];
        bars.push_back({36526.0 + double(i + 1) * 30, 0, 0, 0, 0, float(equity)});
    }
    LoadedReport report;
    report.simulator = true;
    report.tradesBlob = sv::store::encodeTrades(trades);
    report.equityBlob = sv::store::encodeSimulatorEquity(bars);
    return report;
}

// Returns the display text of one cell.
QString cell(const QAbstractItemModel* model, int row, int column) {
    return model->index(row, column).data().toString();
}

} // namespace

class TestStatisticsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresOfTheNewestReport() {
        ProfitPage page;
        page.resize(900, 700);
        page.show();
        // Switches the page to the Statistics view before any report arrives.
        page.statisticsToggle()->click();
        QVERIFY(page.isShowingStatistics());
        StatisticsView* view = page.statisticsView();
        QSignalSpy computed(view, &StatisticsView::computed);

        // A long report first, replaced at once: only the second one's figures arrive.
        QList<double> many;
        // 20000 trades keep the first computation busy long enough for the second report to
        // replace it.
        for (int i = 0; i < 20000; ++i)
            many << (i % 3 ? 50.0 : -80.0);
        page.reportLoaded(makeReport(many, {QStringLiteral("A")}));
        QVERIFY(view->isComputing());
        page.reportLoaded(
            makeReport({100, -50, -50, 200, -300}, {QStringLiteral("MSFT"), QStringLiteral("AAPL")}));
        // Waits for the first signal, then waits 50 ms more so that a late signal from the dropped
        // report would be counted.
        QTRY_COMPARE(computed.count(), 1);
        QTest::qWait(50);
        QCOMPARE(computed.count(), 1);

        const std::vector<ReportTableView*> tables = view->tables();
        const QAbstractItemModel* summary = tables[0]->model();
        QCOMPARE(cell(summary, 0, 0), QStringLiteral("Trades"));
        QCOMPARE(cell(summary, 0, 1), QStringLiteral("5"));
        // The losing streak is -50, -50.
        QCOMPARE(cell(summary, 4, 1), QStringLiteral("2")); // losing streak
        // Equity 10000 10100 10050 10000 10200 9900: the deepest fall is the last, not recovered.
        const QAbstractItemModel* drawdowns = tables[1]->model();
        // The fall from 10100 to 10000 recovers at 10200, but the fall from 10200 to 9900 does
        // not, which gives two rows.
        QCOMPARE(drawdowns->rowCount(), 2);
        QCOMPARE(cell(drawdowns, 0, 3), QStringLiteral("not recovered"));
        QCOMPARE(cell(drawdowns, 0, 4), QLocale().toString(-300.0, 'f', 2));
        QCOMPARE(tables[2]->model()->rowCount(), 3);
        QVERIFY(tables[3]->isVisible()); // two symbols
        QCOMPARE(cell(tables[3]->model(), 0, 0), QStringLiteral("AAPL"));

        // Clearing the report empties the tables and hides the per-symbol one.
        page.clearPage(ClearKind::ClearReport);
        QCOMPARE(summary->rowCount(), 0);
        QVERIFY(!tables[3]->isVisible());
        // Switching to the periods view leaves Statistics and unchecks its toggle.
        page.periodsToggle()->click();
        QVERIFY(!page.isShowingStatistics());
        QVERIFY(!page.statisticsToggle()->isChecked());
    }
};

// The page is a widget, so this main creates a full application.
QTEST_MAIN(TestStatisticsView)
#include "tst_statisticsview.moc"
