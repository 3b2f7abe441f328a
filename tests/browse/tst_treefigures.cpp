// The reports tree shows each figure as the stored value rounded to its column's decimals, whether
// the value fits the node's 32-bit float or is kept beside the tree.
#include "browse/figures.h"
#include "browse/reporttreemodel.h"

#include <QTest>

using namespace sv::browse;

namespace {

// Column 1 (Net Profit) is a float figure, column 2 (Net Profit %) a percentage, column 5 (Trades)
// a count.
ReportRow reportWith(int column, double value) {
    ReportRow row{false, QStringLiteral("MA Crossover"), QStringLiteral("MSFT"), 1, 7, {}};
    row.metrics[size_t(column - 1)] = value;
    return row;
}

} // namespace

class TestTreeFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedValueRounded_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inFloat"); // the node's float gives the value back
        QTest::newRow("float artefact gone") << 1 << 19442.12 << 3 << "19442.120" << true;
        QTest::newRow("rounded down") << 1 << 19442.12 << 1 << "19442.1" << true;
        QTest::newRow("negative") << 1 << -0.3 << 3 << "-0.300" << true;
        QTest::newRow("cents beyond a float") << 1 << 12345678.91 << 2 << "12345678.91" << false;
        QTest::newRow("digits beyond a float") << 1 << 0.1234567891 << 9 << "0.123456789" << false;
        QTest::newRow("percent") << 2 << 12.346 << 2 << "12.35" << true;
        QTest::newRow("count") << 5 << 37.0 << 3 << "37" << true;
    }
    void storedValueRounded() {
        QFETCH(int, column);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, inFloat);
        QCOMPARE(carriedByFloat(value), inFloat);
        ReportTreeSettings settings;
        settings.floatDecimals = decimals;
        settings.percentDecimals = decimals;
        // Built from a table and added by a capture: both keep the value.
        ReportTreeModel built;
        ReportTreeModel::Builder builder;
        builder.add(reportWith(column, value));
        built.reset(std::move(builder));
        ReportTreeModel added;
        added.addReport(reportWith(column, value));
        for (ReportTreeModel* model : {&built, &added}) {
            model->applySettings(settings);
            const QModelIndex report = model->indexOfId(7);
            QCOMPARE(model->figure(*model->node(report), column - 1), value);
            QTEST(report.siblingAtColumn(column).data().toString(), "text");
        }
    }
};

QTEST_APPLESS_MAIN(TestTreeFigures)
#include "tst_treefigures.moc"
