// The parameter map window: a grid coloured from red to green with the figures in the cells and
// N/A cells blank, a line for one parameter, a click opening the report, and a slow read shown.
#include "browse/params/parameterlinechart.h"
#include "browse/params/parametermapwindow.h"
#include "browse/params/parameterprogress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>

using namespace sv;
using browse::ParameterMapModel;
using browse::ParameterMapWindow;

namespace {

// A quiet NaN. It is the figure report 1 gets under any metric other than 0, and the grid shows
// such a cell blank.
constexpr double kNa = std::numeric_limits<double>::quiet_NaN();

// Four reports with ids 1 to 4. Reports 2 and 4 carry identical texts, so Fast 7 / Slow 20 has two
// reports and that cell must pick one.
browse::ScriptParameters makeParameters() {
    browse::ParameterExtractor extractor;
    // Fast 5 and 7 across, Slow 20 and 30 down; Fast 7 with Slow 30 has no report.
    extractor.addReport(1, 1, "Fast := 5;\nSlow := 20;\n");
    extractor.addReport(2, 2, "Fast := 7;\nSlow := 20;\n");
    extractor.addReport(3, 3, "Fast := 5;\nSlow := 30;\n");
    extractor.addReport(4, 4, "Fast := 7;\nSlow := 20;\n");
    return extractor.result();
}

} // namespace

// Every test builds its window from sources(), so the parameters and figures below are shared by
// all of them and live as long as the test object.
class TestParameterMap : public QObject {
    Q_OBJECT

    browse::ScriptParameters m_parameters = makeParameters();
    // Metric 0's figures by report id. Report 1 (-100) is the lowest and report 3 (300) the
    // highest, while reports 2 and 4 both fall on Fast 7 / Slow 20 with 50 and 80.
    QHash<qint64, double> m_netProfit{{1, -100.0}, {2, 50.0}, {3, 300.0}, {4, 80.0}};

    // The three callbacks, in order: the script names (Alpha alone), the parameters of a script
    // (the same member for any name, returned by reference), and a metric's figures by report id.
    ParameterMapWindow::Sources sources() {
        return {[] { return QStringList{"Alpha"}; },
                [this](const QString&) -> const browse::ScriptParameters& { return m_parameters; },
                [this](int metric) {
                    // Metric 0 answers with the net profits. Any other metric gives report 1 a NaN
                    // and the other reports nothing.
                    return metric == 0 ? m_netProfit : QHash<qint64, double>{{1, kNa}};
                }};
    }

private Q_SLOTS:
    void gridShowsTheFiguresInColour() {
        ParameterMapWindow window(sources());
        window.reload(QStringLiteral("Alpha"));
        // Fast (parameter 0) runs across and Slow (parameter 1) runs down, so the columns are Fast
        // 5 and 7 and the rows Slow 20 and 30, as the header checks show.
        window.choose(QStringLiteral("Alpha"), 0, 1, 0);
        const ParameterMapModel& model = window.model();
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("7"));
        QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("30"));
        // Two reports share Fast 7 / Slow 20: the higher figure shows and opens.
        QCOMPARE(model.index(0, 1).data(ParameterMapModel::kIdRole).toLongLong(), 4);
        // Report 4's 80 beats report 2's 50. The text is the locale's two-decimal form, so the
        // check builds it the same way.
        QCOMPARE(model.index(0, 1).data().toString(), QLocale().toString(80.0, 'f', 2));
        // Fast 7 with Slow 30 has no report, so the cell has no text and no background.
        QCOMPARE(model.index(1, 1).data().toString(), QString());
        QVERIFY(!model.index(1, 1).data(Qt::BackgroundRole).isValid());
        // Cell (0,0) holds report 1 at -100 and cell (1,0) report 3 at 300, the two ends of the
        // red-to-green scale.
        const QColor lowest = model.index(0, 0).data(Qt::BackgroundRole).value<QColor>();
        const QColor highest = model.index(1, 0).data(Qt::BackgroundRole).value<QColor>();
        QVERIFY(lowest.red() > lowest.green());
        QVERIFY(highest.green() > highest.red());

        QSignalSpy opened(&window, &ParameterMapWindow::reportOpened);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView* grid = window.grid();
        // Cell (1,0) is Fast 5 / Slow 30, report 3; the signal's first argument carries that id.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model.index(1, 0)).center());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().front().toLongLong(), 3);

        // A figure no report has leaves every cell blank.
        window.choose(QStringLiteral("Alpha"), 0, 1, 4);
        // Cell (0,0) is report 1, whose figure here is NaN, and the other reports have no figure,
        // so the whole grid is blank.
        QCOMPARE(model.index(0, 0).data().toString(), QString());
    }

    void oneParameterIsALine() {
        ParameterMapWindow window(sources());
        window.reload(QStringLiteral("Alpha"));
        // Only Slow is chosen (-1 for the second parameter), so the window shows the line chart
        // and hides the grid.
        window.choose(QStringLiteral("Alpha"), 1, -1, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        browse::ParameterLineChart* line = window.lineChart();
        QVERIFY(line->isVisible());
        QVERIFY(!window.grid()->isVisible());
        QSignalSpy opened(&window, &ParameterMapWindow::reportOpened);
        // Slow 30's only report is 3.
        QTest::mouseClick(line, Qt::LeftButton, {}, line->dotCentre(1).toPoint());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().front().toLongLong(), 3);
        // A click at (2, 2), away from every dot, must emit nothing more.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(opened.size(), 1);
    }

    // A slow read of the parameters (its steps more than a throttle interval apart) is shown in the
    // window's label with the wait cursor; an answer without a read shows nothing.
    void slowReadShowsProgress() {
        // While slow is true, the source reports steps 0 to 4 with 60 ms sleeps between them.
        // After each step it records the label text if the label is visible and the wait cursor is
        // up.
        bool slow = true;
        QStringList seen;
        // Set to the window only once it is built; the lambda reads it only from inside reload,
        // which runs later.
        ParameterMapWindow* window = nullptr;
        ParameterMapWindow::Sources slowSources = sources();
        slowSources.parameters = [&](const QString& script) -> const browse::ScriptParameters& {
            // The listener of the scope that reload opens. Without one, the loop reports nothing.
            browse::ParameterReadListener* listener = browse::ParameterReadScope::current();
            for (int done = 0; slow && listener && done <= 4; ++done) {
                if (done > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(60));
                listener->progressed(script, done, 4);
                const QCursor* cursor = QGuiApplication::overrideCursor();
                if (window->progressLabel()->isVisibleTo(window) && cursor &&
                    cursor->shape() == Qt::WaitCursor)
                    seen << window->progressLabel()->text();
            }
            return m_parameters;
        };
        ParameterMapWindow map(slowSources);
        window = &map;
        map.reload(QStringLiteral("Alpha"));
        QVERIFY(!seen.isEmpty());
        QVERIFY2(seen.front().contains(QLatin1String("Alpha")), qPrintable(seen.front()));
        // Once reload returns, the label must be hidden again and the override cursor removed.
        QVERIFY(!map.progressLabel()->isVisibleTo(&map));
        QVERIFY(!QGuiApplication::overrideCursor());

        // With slow false the loop never runs, so nothing is reported and nothing may show, yet
        // reload must still fill the model.
        slow = false;
        seen.clear();
        map.reload(QStringLiteral("Alpha"));
        QVERIFY(seen.isEmpty());
        QCOMPARE(map.model().columnCount(), 2);
    }
};

QTEST_MAIN(TestParameterMap)
#include "tst_parametermap.moc"
