// The reports tree shows each figure as the stored value rounded to its column's decimals, whether
// the value fits the node's 32-bit float or is kept beside the tree.
#include "browse/figures.h"
#include "browse/reportfilter.h"
#include "browse/reporttreemodel.h"

#include <QTest>

#include <limits>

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
        const double undefined = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("undefined figure") << 1 << undefined << 3 << "N/A" << true;
        QTest::newRow("undefined count") << 5 << undefined << 3 << "N/A" << true;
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

    // A figure the host showed as "N/A" is no number: it sorts after every number whichever way the
    // column is sorted, and no condition on it holds.
    void undefinedFigures() {
        ReportTreeModel model;
        ReportTreeModel::Builder builder;
        const double undefined = std::numeric_limits<double>::quiet_NaN();
        qint64 id = 0;
        for (const double value : {2.0, undefined, -1.0, 3.0}) {
            ReportRow row = reportWith(1, value);
            row.id = ++id;
            row.test = qint32(id);
            builder.add(row);
        }
        model.reset(std::move(builder));
        const auto columnOrder = [&](Qt::SortOrder order) {
            model.sort(1, order);
            const QModelIndex symbol = model.indexOfId(1).parent();
            QStringList texts;
            for (int r = 0; r < model.rowCount(symbol); ++r)
                texts << model.index(r, 1, symbol).data().toString();
            return texts;
        };
        QCOMPARE(columnOrder(Qt::AscendingOrder), (QStringList{"-1.000", "2.000", "3.000", "N/A"}));
        QCOMPARE(columnOrder(Qt::DescendingOrder), (QStringList{"3.000", "2.000", "-1.000", "N/A"}));
        for (const char* line : {"Net Profit > 0", "Net Profit < 100", "Net Profit <> 5"}) {
            const FilterMatch match = model.match(parseReportFilter(QString::fromLatin1(line)));
            QVERIFY2(!match.shown[size_t(ReportTreeModel::nodeIndex(model.indexOfId(2)))], line);
        }
    }
};

QTEST_APPLESS_MAIN(TestTreeFigures)
#include "tst_treefigures.moc"
