/*
 * Tests the report filter parser and how the report tree model applies a parsed filter. parse
 * checks parseReportFilter on its own, with describe turning each result into one comparable line.
 * match runs filters against a five-report tree built once in initTestCase and collects the shown
 * report paths with shownPaths. ReportTreeModel::match returns a FilterMatch that marks shown
 * nodes by node index and counts the shown reports. Header tooltips of the metric columns are also
 * checked.
 */
#include "browse/reportfilter.h"
#include "browse/reporttreemodel.h"

#include <QSet>
#include <QTest>

using namespace sv::browse;

namespace {

// Metric indexes (column - 1) used below.
constexpr int kNetProfitPct = 1;
constexpr int kTrades = 4;
constexpr int kMaxDrawdownPct = 18;

// "texts: a, b; conditions: 1 > 10" or "error: ...", so a whole parse compares in one line.
QString describe(const ReportFilter& filter) {
    // An invalid filter is described by its error text alone.
    if (!filter.isValid())
        return QStringLiteral("error: ") + filter.error;
    // Indexed by the op enum's value, so this order must follow the enum. As the parse data shows,
    // = and == both parse to =, and != and <> both parse to !=.
    static const char* const kOps[] = {"<", "<=", ">", ">=", "=", "!="};
    QStringList conditions;
    for (const MetricCondition& c : filter.conditions)
        conditions
            << QStringLiteral("%1 %2 %3").arg(c.metric).arg(QLatin1String(kOps[int(c.op)])).arg(c.value);
    return QStringLiteral("texts: %1; conditions: %2")
        .arg(QStringList(filter.texts.begin(), filter.texts.end()).join(QStringLiteral(", ")),
             conditions.join(QStringLiteral(", ")));
}

// Builds a report whose id equals its test number, so every test in the tree is distinct. Only the
// three metrics above are set.
ReportRow report(bool simulator, const QString& script, const QString& symbol, int test, double netProfitPct,
                 int trades, double maxDrawdownPct) {
    ReportRow row;
    row.simulator = simulator;
    row.script = script;
    row.symbolName = symbol;
    row.test = test;
    row.id = test;
    row.metrics[kNetProfitPct] = netProfitPct;
    row.metrics[kTrades] = trades;
    row.metrics[kMaxDrawdownPct] = maxDrawdownPct;
    return row;
}

// Paths of the shown nodes, "Kind/Script/Symbol/Test" for reports, depth first.
void shownPaths(const ReportTreeModel& model, const FilterMatch& match, const QModelIndex& parent,
                const QString& prefix, QStringList& out) {
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        // A hidden node is skipped together with its whole subtree, since the recursion runs only
        // below shown nodes.
        if (!match.shown[size_t(ReportTreeModel::nodeIndex(index))])
            continue;
        const QString path = prefix + index.data().toString();
        // Level 3 is the report. The kind, script and symbol levels above it only extend the path.
        if (model.node(index)->level == 3)
            out << path;
        shownPaths(model, match, index, path + QLatin1Char('/'), out);
    }
}

} // namespace

// m_model is built once in initTestCase and read by every test slot without being changed.
class TestReportFilter : public QObject {
    Q_OBJECT

    ReportTreeModel m_model;

private Q_SLOTS:
    // ChartScript/Breakout holds MSFT tests 1 and 2 and IBM test 3. ChartScript/Crossover holds
    // MSFT test 4, and Simulator/Crossover holds Dow 30 test 5.
    void initTestCase() {
        ReportTreeModel::Builder builder;
        builder.add(report(false, "Breakout", "MSFT", 1, 12.5, 40, 20));
        builder.add(report(false, "Breakout", "MSFT", 2, 8, 10, 30));
        builder.add(report(false, "Breakout", "IBM", 3, 10, 30, 25));
        builder.add(report(false, "Crossover", "MSFT", 4, -5, 100, 50));
        builder.add(report(true, "Crossover", "Dow 30", 5, 30, 300, 10));
        m_model.reset(std::move(builder));
    }

    void parse_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "texts: ; conditions: ";
        QTest::newRow("blank") << "   "
                               << "texts: ; conditions: ";
        QTest::newRow("text") << " msft "
                              << "texts: msft; conditions: ";
        // Column names map to metric indexes: Net Profit % is 1, Max Drawdown % is 18 and Trades
        // is 4. Conditions keep the order of the line.
        QTest::newRow("conditions") << "Net Profit % > 10 and Max Drawdown % < 25 and Trades >= 30"
                                    << "texts: ; conditions: 1 > 10, 18 < 25, 4 >= 30";
        // Names ignore letter case, and operators need no spaces around them.
        QTest::newRow("letter case and spacing") << "trades<=5 AND net profit %=-2.5"
                                                 << "texts: ; conditions: 4 <= 5, 1 = -2.5";
        QTest::newRow("every operator") << "Trades < 1 and Trades <= 2 and Trades > 3 and Trades >= 4 and "
                                           "Trades = 5 and Trades == 6 and Trades != 7 and Trades <> 8"
                                        << "texts: ; conditions: 4 < 1, 4 <= 2, 4 > 3, 4 >= 4, 4 = 5, 4 = 6, "
                                           "4 != 7, 4 != 8";
        // A comma is read as the decimal point and a trailing percent sign is dropped, giving
        // 10.5.
        QTest::newRow("comma and percent sign") << "Net Profit % > 10,5 %"
                                                << "texts: ; conditions: 1 > 10.5";
        QTest::newRow("text and condition") << "Breakout and Trades > 20"
                                            << "texts: Breakout; conditions: 4 > 20";
        // "and" inside a word is no joint.
        QTest::newRow("and inside a word") << "Sandbox"
                                           << "texts: Sandbox; conditions: ";
        QTest::newRow("unknown column") << "Profit > 10"
                                        << "error: Unknown column \"Profit\"";
        QTest::newRow("no number") << "Trades >"
                                   << "error: \"Trades >\" has no number after >";
        QTest::newRow("not a number") << "Trades > many"
                                      << "error: \"many\" is no number";
        // Only the first operator is taken, so the rest, "> 3", has to be the number and fails.
        QTest::newRow("two operators") << "Trades > > 3"
                                       << "error: \"> 3\" is no number";
        QTest::newRow("no name") << ">= 3"
                                 << "error: \">= 3\" has no column name before >=";
        QTest::newRow("dangling and") << "Trades > 3 and"
                                      << "error: \"and\" needs a condition on both sides";
        QTest::newRow("leading and") << "and msft"
                                     << "error: \"and\" needs a condition on both sides";
        QTest::newRow("double and") << "msft and and ibm"
                                    << "error: \"and\" needs a condition on both sides";
        // Infinity is refused as a value.
        QTest::newRow("infinite") << "Trades > inf"
                                  << "error: \"inf\" is no number";
        // 64 names joined by "and" exceed the limit of 63 that the error states.
        QStringList names;
        for (int i = 0; i < 64; ++i)
            names << QStringLiteral("n%1").arg(i);
        QTest::newRow("too many names") << names.join(QStringLiteral(" and ")) << "error: More than 63 names";
    }
    void parse() {
        QFETCH(QString, line);
        QTEST(describe(parseReportFilter(line)), "expected");
    }

    void match_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"ChartScript/Breakout/MSFT/1", "ChartScript/Breakout/MSFT/2",
                              "ChartScript/Breakout/IBM/3", "ChartScript/Crossover/MSFT/4",
                              "Simulator/Crossover/Dow 30/5"};
        QTest::newRow("empty shows all") << "" << all;
        // Text matches part of a name with letter case ignored: breakout picks the three Breakout
        // reports.
        QTest::newRow("script") << "breakout" << all.mid(0, 3);
        QTest::newRow("symbol") << "MSFT" << QStringList{all[0], all[1], all[3]};
        // 5 matches test 5 only. Figures such as report 4's Net Profit of -5 are not searched as
        // text.
        QTest::newRow("test name") << "5" << QStringList{all[4]};
        // The kind's name is no report name.
        QTest::newRow("kind is not matched") << "Simulator" << QStringList{};
        // Each text may match a different level of one path: cross matches report 4's script and
        // msft its symbol.
        QTest::newRow("texts from different levels") << "cross and msft" << QStringList{all[3]};
        // Greater is strict: report 3 with exactly 10 is left out, while 12.5 and 30 pass.
        QTest::newRow("greater") << "Net Profit % > 10" << QStringList{all[0], all[4]};
        // 10 >= 10 holds; the integer column compares exactly.
        QTest::newRow("bounds") << "Net Profit % >= 10 and Trades >= 30"
                                << QStringList{all[0], all[2], all[4]};
        // Drawdowns of 20 and 10 pass, while report 3's 25 fails the strict bound.
        QTest::newRow("drawdown") << "Max Drawdown % < 25" << QStringList{all[0], all[4]};
        QTest::newRow("negative") << "Net Profit % < 0" << QStringList{all[3]};
        QTest::newRow("text and condition")
            << "Breakout and Max Drawdown % <= 25" << QStringList{all[0], all[2]};
        QTest::newRow("nothing") << "Trades > 1000" << QStringList{};
        // A parse error hides every report instead of showing them all.
        QTest::newRow("malformed shows nothing") << "Trades >" << QStringList{};
    }
    // Compares the shown report paths and checks that match.reports counts the same number of
    // reports.
    void match() {
        QFETCH(QString, line);
        QFETCH(QStringList, shown);
        const FilterMatch match = m_model.match(parseReportFilter(line));
        QStringList paths;
        shownPaths(m_model, match, {}, {}, paths);
        QCOMPARE(paths, shown);
        QCOMPARE(match.reports, qint64(shown.size()));
    }

    // Each metric header explains its metric; the names column has no tooltip.
    void metricHeadersHaveDefinitions() {
        QVERIFY(!m_model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // Column 22 holds metric 21 by the column - 1 rule.
        QCOMPARE(m_model.headerData(22, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Net profit divided by the maximum drawdown"));
        QSet<QString> texts;
        // The set must end up with kMetricCount texts and no empty one, so two columns sharing a
        // text would shrink it.
        for (int c = 1; c < ReportTreeModel::kColumnCount; ++c)
            texts.insert(m_model.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString());
        QCOMPARE(texts.size(), sv::store::kMetricCount);
        QVERIFY(!texts.contains(QString()));
    }

    // Groups are shown exactly when a report below them is.
    void groupsFollowTheirReports() {
        // IBM shows exactly four nodes: the ChartScript kind, the Breakout script, the IBM symbol
        // and test 3.
        const FilterMatch match = m_model.match(parseReportFilter(QStringLiteral("IBM")));
        QCOMPARE(std::count(match.shown.begin(), match.shown.end(), true), 4);
    }
};

QTEST_GUILESS_MAIN(TestReportFilter)
#include "tst_reportfilter.moc"
