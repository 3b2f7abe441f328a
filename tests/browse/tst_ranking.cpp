/*
 * Tests the browse ranking model, a flat Qt table of reports that sorts by any column, filters
 * with a parsed filter line and can add per-script parameter columns. Each test builds the model
 * from the six rows of kReports through fill. fill packs every row into a Builder and hands it to
 * reset. The test then drives sort, setFilter, addReport, removeReports or setParameters and reads
 * the shown order back through shownIds. Expected orders rely on ties keeping table order in both
 * directions and on undefined figures sorting last. Created times come from ISO text through
 * createdFromIso, with kUnknownCreated for text it cannot read.
 */
#include "browse/rankingmodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <cmath>
#include <limits>

using namespace sv;
using browse::RankingModel;

namespace {

// NaN marks an undefined figure: the model shows it as N/A, no filter condition holds for it, and
// it sorts after all defined values in both orders.
constexpr double kNa = std::numeric_limits<double>::quiet_NaN();
// Net Profit, Trades (a count) and Max Drawdown % in the model's columns.
constexpr int kNetProfit = RankingModel::FirstMetric + 0;
constexpr int kTrades = RankingModel::FirstMetric + 4;

// One report of the test table. Figures are doubles so that NaN can stand for an undefined one,
// and created is ISO text for createdFromIso, empty for an unknown time.
struct Report {
    qint64 id;
    bool simulator;
    const char* script;
    const char* symbol;
    qint32 test;
    double netProfit;
    double trades;
    const char* created;
};

// Ids follow the order of the table; scripts and kinds interleave so that a sort has to cross them.
const Report kReports[] = {
    {1, false, "beta", "MSFT", 1, 500.0, 10, "2025-03-04T10:11:12.000"},
    {2, true, "Alpha", "List", 7, -20.0, 3, "2024-01-01T09:30:00.000"},
    {3, false, "Gamma", "IBM", 2, kNa, kNa, ""},
    {4, false, "alpha", "IBM", 12, 1000.0, 10, "2025-03-04T10:11:11.999"},
    {5, true, "beta", "MSFT", 3, 500.0, 25, "2023-12-31T23:59:59.000"},
    {6, false, "Delta", "AAPL", 1, 0.0, 0, "2024-06-01T00:00:00.000"},
};

// Rebuilds the model from reports, by default all of kReports in table order. Every metric except
// Net Profit (index 0) and Trades (index 4) stays NaN.
void fill(RankingModel& model,
          const std::vector<Report>& reports = {std::begin(kReports), std::end(kReports)}) {
    RankingModel::Builder builder;
    for (const Report& r : reports) {
        std::array<double, store::kMetricCount> metrics{};
        metrics.fill(kNa);
        metrics[0] = r.netProfit;
        metrics[4] = r.trades;
        builder.add(r.simulator, r.script, r.symbol, r.test, r.id, RankingModel::createdFromIso(r.created),
                    metrics);
    }
    // The table order is the order of the add calls, which the tie expectations below rely on.
    model.reset(std::move(builder));
}

// Ids of the rows as currently shown, top to bottom, after sorting and filtering.
QList<qint64> shownIds(const RankingModel& model) {
    QList<qint64> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids << model.idAt(r);
    return ids;
}

} // namespace

class TestRanking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tester checks the model's signals and consistency after each change below. kept is held
    // only so that the model has a persistent index to update through every change.
    void modelTesterAcceptsEveryChange() {
        RankingModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model);
        QPersistentModelIndex kept = model.index(2, kNetProfit);
        model.sort(kNetProfit, Qt::DescendingOrder);
        model.setFilter(browse::parseReportFilter(u"beta"));
        // Report 7 is new and its script passes the beta filter, so removing ids 1 and 7 takes out
        // one old row and one just-added row.
        model.addReport({true, "beta", "X", 9, 7, {}, false}, RankingModel::kUnknownCreated);
        model.removeReports({1, 7});
        model.setFilter({});
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        (void)kept;
    }

    void sortsTheWholeTable_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QList<qint64>>("ids");
        // Ties keep the order of the table (Id order here); undefined figures come last both ways.
        QTest::newRow("net profit up") << kNetProfit << Qt::AscendingOrder << QList<qint64>{2, 6, 1, 5, 4, 3};
        QTest::newRow("net profit down")
            << kNetProfit << Qt::DescendingOrder << QList<qint64>{4, 1, 5, 6, 2, 3};
        QTest::newRow("trades up") << kTrades << Qt::AscendingOrder << QList<qint64>{6, 2, 1, 4, 5, 3};
        QTest::newRow("trades down") << kTrades << Qt::DescendingOrder << QList<qint64>{5, 1, 4, 2, 6, 3};
        // Alpha (2) and alpha (4) compare equal and keep table order. beta 1 and 5 follow, then
        // Delta and Gamma.
        QTest::newRow("script, letter case ignored")
            << int(RankingModel::Script) << Qt::AscendingOrder << QList<qint64>{2, 4, 1, 5, 6, 3};
        QTest::newRow("symbol down") << int(RankingModel::Symbol) << Qt::DescendingOrder
                                     << QList<qint64>{1, 5, 2, 3, 4, 6};
        // Reports with simulator false come before the simulator ones, each group in table order.
        QTest::newRow("kind") << int(RankingModel::Kind) << Qt::AscendingOrder
                              << QList<qint64>{1, 3, 4, 6, 2, 5};
        // Test numbers compare as numbers: 12 (id 4) follows 7 (id 2), where text order would put
        // it right after the two 1s.
        QTest::newRow("test") << int(RankingModel::Test) << Qt::AscendingOrder
                              << QList<qint64>{1, 6, 3, 5, 2, 4};
        // Id 1 at 10:11:12.000 precedes id 4 at 10:11:11.999, so milliseconds count. Id 3's empty
        // text is unknown and comes last.
        QTest::newRow("created, unknown last")
            << int(RankingModel::Created) << Qt::DescendingOrder << QList<qint64>{1, 4, 6, 2, 5, 3};
    }
    // Checks the sorted order, then removes the first shown report and adds it back. The result
    // must match a model whose table has that report last. For symbol down, id 1 ties with id 5 on
    // MSFT, so after re-adding the order becomes 5, 1, 2, 3, 4, 6.
    void sortsTheWholeTable() {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QList<qint64>, ids);
        RankingModel model;
        fill(model);
        model.sort(column, order);
        QCOMPARE(shownIds(model), ids);
        // A report added later lands where a sort of the whole table puts it.
        const Report& moved = kReports[ids.first() - 1];
        std::vector<Report> reordered;
        for (const Report& r : kReports)
            if (r.id != moved.id)
                reordered.push_back(r);
        reordered.push_back(moved);
        RankingModel expected;
        fill(expected, reordered);
        expected.sort(column, order);
        model.removeReports({moved.id});
        std::array<double, store::kMetricCount> metrics{};
        metrics.fill(kNa);
        metrics[0] = moved.netProfit;
        metrics[4] = moved.trades;
        // addReport takes the fields in a different order from Builder::add: id comes before the
        // metrics, and the created time is a separate argument.
        model.addReport({moved.simulator, moved.script, moved.symbol, moved.test, moved.id, metrics, false},
                        RankingModel::createdFromIso(moved.created));
        QCOMPARE(shownIds(model), shownIds(expected));
    }

    void undefinedFiguresShowAsNa() {
        RankingModel model;
        fill(model);
        const int row = model.rowOfId(3);
        QCOMPARE(model.index(row, kNetProfit).data().toString(), QStringLiteral("N/A"));
        QCOMPARE(model.index(row, kTrades).data().toString(), QStringLiteral("N/A"));
        // An unknown created time shows as an empty string, not as N/A.
        QCOMPARE(model.index(row, RankingModel::Created).data().toString(), QString());
        // Defined figures print with three decimals.
        QCOMPARE(model.index(model.rowOfId(4), kNetProfit).data().toString(), QStringLiteral("1000.000"));
        QCOMPARE(model.index(model.rowOfId(2), RankingModel::Kind).data().toString(),
                 QStringLiteral("Simulator"));
    }

    void filterLineChoosesTheRows_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("empty") << "" << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("script, any case") << "ALPHA" << QList<qint64>{2, 4};
        QTest::newRow("symbol") << "ibm" << QList<qint64>{3, 4};
        // 12 is a test number here and picks only id 4.
        QTest::newRow("test number") << "12" << QList<qint64>{4};
        // Joined terms must all hold for one report: of the beta reports 1 and 5, only 5 has test
        // 3.
        QTest::newRow("terms joined") << "beta and 3" << QList<qint64>{5};
        QTest::newRow("condition") << "Net Profit >= 500" << QList<qint64>{1, 4, 5};
        // <> 1 holds for every defined Net Profit here, so only the NaN row, id 3, drops out.
        QTest::newRow("N/A meets no condition") << "Net Profit <> 1" << QList<qint64>{1, 2, 4, 5, 6};
        // Trades > 10 is strict: beta report 1 with exactly 10 trades fails, while report 5 with
        // 25 passes.
        QTest::newRow("text and condition") << "beta and Trades > 10" << QList<qint64>{5};
        QTest::newRow("nothing") << "zzz" << QList<qint64>{};
    }
    void filterLineChoosesTheRows() {
        QFETCH(QString, line);
        QFETCH(QList<qint64>, ids);
        RankingModel model;
        fill(model);
        model.setFilter(browse::parseReportFilter(line));
        QCOMPARE(shownIds(model), ids);
        // Sorting keeps the filter.
        model.sort(RankingModel::Test, Qt::AscendingOrder);
        QCOMPARE(model.rowCount(), ids.size());
    }

    // The persistent index on id 4 follows its row when a sort moves it. Net Profit 1000 is the
    // largest, so the index goes to row 0 and keeps its column.
    void sortKeepsSelectedReports() {
        RankingModel model;
        fill(model);
        const QPersistentModelIndex selected = model.index(model.rowOfId(4), kTrades);
        model.sort(kNetProfit, Qt::DescendingOrder);
        QCOMPARE(selected.row(), 0);
        QCOMPARE(selected.column(), kTrades);
        // Ascending moves id 4 to row 4, just above the NaN row, id 3, and the index still points
        // at it.
        model.sort(kNetProfit, Qt::AscendingOrder);
        QCOMPARE(model.idAt(selected.row()), 4);
    }

    void removingReportsKeepsTheOthersInOrder() {
        RankingModel model;
        fill(model);
        model.sort(kNetProfit, Qt::DescendingOrder);
        // Removal keeps the current sort. Id 99 is not in the model and is skipped, so reportCount
        // drops to 4.
        model.removeReports({1, 6, 99});
        QCOMPARE(shownIds(model), (QList<qint64>{4, 5, 2, 3}));
        QCOMPARE(model.reportCount(), 4);
    }

    void createdReadsStoredTimes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("ms");
        // One day plus 1.25 s gives 86400000 + 1000 + 250 = 86401250, so the text is read as UTC
        // with milliseconds.
        QTest::newRow("with ms") << QByteArray("1970-01-02T00:00:01.250") << qint64(86401250);
        QTest::newRow("seconds")
            << QByteArray("2025-03-04T10:11:12")
            << QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12), Qt::UTC).toMSecsSinceEpoch();
        // Date-only text is accepted, and 2024 is a leap year. 2023-02-29 below is no real date
        // and reads as unknown.
        QTest::newRow("date only") << QByteArray("2024-02-29")
                                   << QDateTime(QDate(2024, 2, 29), QTime(), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("no date") << QByteArray("2023-02-29T00:00:00") << RankingModel::kUnknownCreated;
        // Empty or unreadable text gives kUnknownCreated rather than an error.
        QTest::newRow("empty") << QByteArray() << RankingModel::kUnknownCreated;
        QTest::newRow("words") << QByteArray("yesterday at noon") << RankingModel::kUnknownCreated;
    }
    void createdReadsStoredTimes() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, ms);
        QCOMPARE(RankingModel::createdFromIso(text), ms);
    }

    // One script's parameters as columns after the figures: its reports' values, blank for the
    // others, sortable with the blanks last, gone again when cleared.
    void parameterColumnsFollowTheFigures() {
        RankingModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model);
        browse::ParameterExtractor extractor;
        // The extracted Period is 30 for report 1 and 12 for report 5, both beta reports.
        extractor.addReport(1, 1, "Period := 30;\n");
        extractor.addReport(5, 3, "Period := 12;\n");
        model.setParameters(QStringLiteral("beta"), extractor.result());
        // Parameter columns start right after the fixed ones, so the first has index kColumnCount.
        const int column = RankingModel::kColumnCount;
        QCOMPARE(model.columnCount(), column + 1);
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Period"));
        // Ascending puts 12 (id 5) before 30 (id 1), and the four reports without a value follow.
        model.sort(column, Qt::AscendingOrder);
        QCOMPARE(shownIds(model).mid(0, 2), (QList<qint64>{5, 1}));
        QCOMPARE(model.index(model.rowOfId(1), column).data().toString(), QStringLiteral("30"));
        QCOMPARE(model.index(model.rowOfId(4), column).data().toString(), QString());
        QCOMPARE(model.shownScript(), QString());
        model.setFilter(browse::parseReportFilter(u"beta"));
        QCOMPARE(model.shownScript(), QStringLiteral("beta"));
        model.clearParameters();
        QCOMPARE(model.columnCount(), RankingModel::kColumnCount);
        // Removing the parameter column also drops the sort that used it, so sortColumn goes back
        // to -1.
        QCOMPARE(model.sortColumn(), -1);
    }
};

QTEST_GUILESS_MAIN(TestRanking)
#include "tst_ranking.moc"
