// Qt's model tester watches every signal and index of the table models while they go through
// the paths the program drives them through: fill, sort, add, remove, clear.
#include "browse/perfmodel.h"
#include "browse/profit/equitydata.h"
#include "browse/profit/equitymodel.h"
#include "browse/reporttreemodel.h"
#include "browse/trades/tradesmodel.h"
#include "store/blobs.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace sv::browse;
using sv::store::kMetricCount;

namespace {

// The tester reports each broken model rule as a QtTest failure, so the test function stops at the
// first one instead of only logging it.
constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::QtTest;

// Builds a report row whose metric m holds netProfit * (m + 1), so a net profit of 5 gives 5, 10,
// 15 and so on; every metric column then differs between rows and each sort has something to
// order. The last brace member starts empty and the loop fills it.
ReportRow row(bool simulator, const char* script, const char* symbol, qint32 test, qint64 id,
              double netProfit) {
    ReportRow r{simulator, QString::fromLatin1(script), QString::fromLatin1(symbol), test, id, {}};
    for (int m = 0; m < kMetricCount; ++m)
        r.metrics[size_t(m)] = netProfit * (m + 1);
    return r;
}

// A Long trade of 10 shares with the given symbol and net profit; every other field keeps the
// record's defaults.
sv::store::TTradeRecord trade(const char* symbol, float netProfit) {
    sv::store::TTradeRecord t;
    t.position.set(QStringLiteral("Long"));
    t.symbol.set(QString::fromLatin1(symbol));
    t.shares = 10;
    t.netProfit = netProfit;
    return t;
}

} // namespace

class TestModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds four reports, with two tests under Alpha/IBM, one under Alpha/MSFT and one simulator
    // report under Beta/Portfolio, then drives the model through sort, add, remove and clear.
    void reportsTree() {
        ReportTreeModel model;
        QAbstractItemModelTester tester(&model, kFatal);
        ReportTreeModel::Builder builder;
        builder.add(row(false, "Alpha", "IBM", 1, 1, 5));
        builder.add(row(false, "Alpha", "IBM", 2, 2, -3));
        builder.add(row(false, "Alpha", "MSFT", 1, 3, 7));
        builder.add(row(true, "Beta", "Portfolio", 1, 4, 1));
        model.reset(std::move(builder));
        QCOMPARE(model.reportCount(), 4);

        // Each column is sorted both ways, so the tester sees every re-sort of the tree.
        for (int column : {0, 1, 5})
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                model.sort(column, order);

        // addReport returns the new report's index, which carries the id it was given. The second
        // add lands in the existing Alpha/IBM group.
        const QModelIndex added = model.addReport(row(false, "Gamma", "AAPL", 1, 5, 2));
        QVERIFY(added.isValid());
        QCOMPARE(model.node(added)->id, 5);
        model.addReport(row(false, "Alpha", "IBM", 3, 6, 9));

        // The two adds bring the count to 6. Removing report 2 and the MSFT group, which holds
        // only report 3, takes it back to 4.
        model.removeNode(model.indexOfId(2));
        model.removeNode(model.indexOfId(3).parent()); // a symbol group with its report
        QCOMPARE(model.reportCount(), 4);
        QVERIFY(!model.indexOfId(3).isValid());

        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void performance() {
        PerformanceModel model;
        QAbstractItemModelTester tester(&model, kFatal);
        // Tab-separated lines: one header row and two metric rows. The second setRows replaces
        // them with a single row.
        model.setRows(sv::store::encodeTextBlob(
            {QStringLiteral("Parameter\tLong + Short\tLong\tShort\tBuy And Hold"),
             QStringLiteral("Net Profit\t$10\t$5\t$5\t$2"), QStringLiteral("Trades\t3\t2\t1\t1")}));
        QVERIFY(model.rowCount() > 0);
        model.setRows(sv::store::encodeTextBlob({QStringLiteral("Net Profit\t$1\t$1\t$0\t$0")}));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void trades() {
        TradesModel model;
        QAbstractItemModelTester tester(&model, kFatal);
        // The three trades are not in symbol order. Each column is sorted once, with odd columns
        // descending and even columns ascending.
        model.setTrades(sv::store::encodeTrades({trade("CCC", 3), trade("AAA", -1), trade("BBB", 2)}));
        QCOMPARE(model.rowCount(), 3);
        for (int column = 0; column < model.columnCount(); ++column)
            model.sort(column, column % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        model.setTrades(sv::store::encodeTrades({trade("DDD", 1)}));
        QCOMPARE(model.rowCount(), 1);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void equity() {
        EquityModel model;
        QAbstractItemModelTester tester(&model, kFatal);
        // Twenty simulator bars on consecutive dates from 43000, whose values change with i so
        // every column has distinct values to sort.
        QList<sv::store::TSimulatorEquityRecord> bars;
        for (int i = 0; i < 20; ++i)
            bars.append({43000.0 + i, float(i), float(-i), 50, float(7 * i), float(3 * i % 11)});
        EquityLoadRequest request;
        request.simulator = true;
        model.setRows(readEquity(sv::store::encodeSimulatorEquity(bars), request).rows, true);
        QCOMPARE(model.rowCount(), 20);
        for (int column = 0; column < model.columnCount(); ++column)
            model.sort(column, Qt::DescendingOrder);
        // The model is emptied both through an empty setRows and through clear.
        model.setRows({}, false);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestModels)
#include "tst_models.moc"
