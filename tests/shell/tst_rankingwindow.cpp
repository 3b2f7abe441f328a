/*
 * These tests drive the whole main window over a temporary program folder. Each test first writes
 * report table "t" through DatabaseFolder and ReportTable, then builds TFormMain, selects "t" in
 * the database chooser and shows the ranking dock through its toggle action. Assertions then go
 * through the dock's RankingModel and view, the browser's filter line and tree, and the session's
 * current report id. The table must be written, and sb.ini too where a test uses it, before the
 * form is created. writeTwoScripts gives the parameter tests a script whose tests differ in Fast
 * and Slow and a script with a single test.
 */
#include "programfolder.h"
#include "testapp.h"

#include "browse/overlay/overlaywindow.h"
#include "browse/params/parametermapwindow.h"
#include "browse/rankingview.h"
#include "shell/formmain.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

using namespace sv;
using browse::RankingModel;

namespace {

// Table "t": three tests of Alpha (parameters Fast and Slow) and one of Beta (Length).
void writeTwoScripts(const TestProgramFolder& folder) {
    // The table's columns come from the dictionary file in the same program folder; insert takes
    // column-name and value pairs.
    store::DatabaseFolder db(folder.path(QStringLiteral("db")));
    db.createTable(QStringLiteral("t"),
                   store::Dictionary::fromFile(folder.path(QStringLiteral("dictionary"))));
    store::ReportTable table(db, QStringLiteral("t"));
    const struct {
        const char* script;
        const char* symbol;
        const char* text;
    } rows[] = {{"Alpha", "MSFT", "Fast := 5;\r\nSlow := 20;\r\n"},
                {"Alpha", "IBM", "Fast := 7;\r\nSlow := 20;\r\n"},
                {"Alpha", "IBM", "Fast := 9;\r\nSlow := 25;\r\n"},
                {"Beta", "MSFT", "Length := 3;\r\n"}};
    // The ++test in the loop numbers the rows 1 to 4 in order. The overlay labels later expect
    // "test 1" and "test 2" for the first two Alpha rows.
    int test = 0;
    for (const auto& row : rows)
        table.insert({{QStringLiteral("Script"), row.script},
                      {QStringLiteral("SymbolName"), row.symbol},
                      {QStringLiteral("Test"), ++test},
                      {QStringLiteral("PerfBlob"), QByteArray("Net Profit\t$1.00\r\n")},
                      {QStringLiteral("ScriptBlob"), QByteArray(row.text)}});
}

} // namespace

// The ranking inside the window: shown from the View menu, filled from the open table, sorted
// across scripts, filtered by the filter line, and opening the report the user picks.
class TestRankingWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rankingSortsAcrossScriptsAndOpensAReport() {
        TestProgramFolder folder;
        // ids maps "script/symbol" to the id returned by insert, so expected orders and targets
        // can be written by name.
        QHash<QString, qint64> ids;
        {
            // The block ends these store objects before the form opens the same folder.
            store::DatabaseFolder db(folder.path(QStringLiteral("db")));
            db.createTable(QStringLiteral("t"),
                           store::Dictionary::fromFile(folder.path(QStringLiteral("dictionary"))));
            store::ReportTable table(db, QStringLiteral("t"));
            const struct {
                const char* script;
                const char* symbol;
                // An empty QVariant leaves Alpha/IBM with no Net Profit; it is expected to sort
                // last.
                QVariant netProfit;
            } rows[] = {{"Alpha", "MSFT", 500.0},
                        {"Beta", "IBM", 1500.0},
                        {"Alpha", "IBM", QVariant()},
                        {"Gamma", "AAPL", -10.0},
                        {"Beta", "MSFT", 700.0}};
            for (const auto& row : rows)
                ids.insert(
                    QStringLiteral("%1/%2").arg(row.script, row.symbol),
                    table.insert({{QStringLiteral("Script"), row.script},
                                  {QStringLiteral("SymbolName"), row.symbol},
                                  {QStringLiteral("Test"), 1},
                                  {QStringLiteral("NetProfit"), row.netProfit},
                                  {QStringLiteral("Created"), QDateTime(QDate(2025, 3, 4), QTime(10, 0))},
                                  {QStringLiteral("PerfBlob"), QByteArray("Net Profit\t$1.00\r\n")}}));
        }
        shell::TFormMain form;
        form.create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));

        auto* dock = form.findChild<browse::RankingDock*>(QStringLiteral("DockRanking"));
        QVERIFY(dock);
        // The dock starts hidden and is shown only through its toggle action.
        QVERIFY(dock->isHidden());
        dock->toggleViewAction()->trigger();
        QTRY_VERIFY(dock->isVisible());
        RankingModel& model = dock->model();
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(!dock->view()->accessibleName().isEmpty());

        // A header click sorts Net Profit descending over every script; the undefined one is last.
        Q_EMIT dock->view()->header()->sectionClicked(RankingModel::FirstMetric);
        const QList<qint64> byProfit{ids["Beta/IBM"], ids["Beta/MSFT"], ids["Alpha/MSFT"], ids["Gamma/AAPL"],
                                     ids["Alpha/IBM"]};
        QList<qint64> shown;
        for (int r = 0; r < model.rowCount(); ++r)
            shown << model.idAt(r);
        QCOMPARE(shown, byProfit);

        // "msft" keeps Alpha/MSFT and Beta/MSFT, so the ranking follows the browser's filter in
        // either letter case.
        form.browser()->filterLine()->setText(QStringLiteral("msft"));
        QCOMPARE(model.rowCount(), 2);

        // Enter on a row opens its report, as selecting it in the tree does.
        const qint64 wanted = ids["Beta/MSFT"];
        dock->view()->setFocus();
        // rowOfId is needed because the row depends on the sort and filter just applied.
        dock->view()->setCurrentIndex(model.index(model.rowOfId(wanted), RankingModel::Script));
        QTest::keyClick(dock->view(), Qt::Key_Return);
        QTRY_COMPARE(form.session()->CurrentReportId(), wanted);
        // The ranking selects the report in the tree as well as in the session.
        QCOMPARE(form.browser()->treeScript()->currentIndex().siblingAtColumn(0),
                 form.browser()->treeModel().indexOfId(wanted));

        // A report deleted in the tree leaves the ranking too.
        form.browser()->treeScript()->setFocus();
        // The tree's current node is the report just opened, so deleting it removes Beta/MSFT.
        // reportCount stays the unfiltered count, 4 of 5, while rowCount follows the filter.
        form.browser()->deleteFocusedNode();
        QCOMPARE(model.rowOfId(wanted), -1);
        QCOMPARE(model.reportCount(), 4);
    }

    // Filtered to one script, the ranking shows that script's parameters right after the names,
    // and reads them again when a report of it is deleted.
    void oneScriptShowsItsParameters() {
        TestProgramFolder folder;
        writeTwoScripts(folder);
        shell::TFormMain form;
        form.create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
        auto* dock = form.findChild<browse::RankingDock*>(QStringLiteral("DockRanking"));
        dock->toggleViewAction()->trigger();
        QTRY_VERIFY(dock->isVisible());
        RankingModel& model = dock->model();
        // Without a filter more than one script is shown, so no parameter columns are added.
        QCOMPARE(model.columnCount(), RankingModel::kColumnCount);

        form.browser()->filterLine()->setText(QStringLiteral("alpha"));
        QCOMPARE(model.rowCount(), 3);
        // Alpha's three tests differ in both Fast (5, 7, 9) and Slow (20, 25), so two parameter
        // columns are added.
        QCOMPARE(model.columnCount(), RankingModel::kColumnCount + 2);
        QStringList names;
        QStringList fast;
        for (int p = 0; p < 2; ++p) {
            const int column = RankingModel::kColumnCount + p;
            names << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // Parameter columns sit past kColumnCount in the model but are moved in the header to
            // just before the first metric.
            QCOMPARE(dock->view()->header()->visualIndex(column), RankingModel::FirstMetric + p);
        }
        for (int r = 0; r < model.rowCount(); ++r)
            fast << model.index(r, RankingModel::kColumnCount).data().toString();
        QCOMPARE(names, (QStringList{"Fast", "Slow"}));
        QCOMPARE(fast, (QStringList{"5", "7", "9"}));

        // The map of the shown script, from the keyboard: Fast across, Slow down; a click opens the
        // cell's report.
        form.activateWindow();
        // The Ctrl+Shift+M shortcut only reaches the view with the window active and the view
        // focused.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        dock->view()->setFocus();
        QTest::keyClick(dock->view(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        browse::ParameterMapWindow* map = dock->parameterMapWindow();
        QVERIFY(map && map->isVisible());
        // Three columns for Fast values 5, 7 and 9 and two rows for Slow values 20 and 25.
        QCOMPARE(map->model().columnCount(), 3);
        QCOMPARE(map->model().rowCount(), 2);
        const QModelIndex cell = map->model().index(1, 2); // Fast 9, Slow 25
        QTest::mouseClick(map->grid()->viewport(), Qt::LeftButton, {},
                          map->grid()->visualRect(cell).center());
        // Row 2 is the test with Fast 9 and Slow 25, the report behind the clicked cell.
        QTRY_COMPARE(form.session()->CurrentReportId(), model.idAt(2));
        map->close();

        // The selected reports' curves on one chart, named by script, symbol and test.
        dock->view()->selectionModel()->select(model.index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Rows 0 and 1 are Alpha/MSFT test 1 and Alpha/IBM test 2, the two curves expected below.
        dock->view()->selectionModel()->select(model.index(1, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        dock->view()->setFocus();
        QTest::keyClick(dock->view(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(dock->overlayWindow() && dock->overlayWindow()->isVisible());
        QStringList labels;
        for (const browse::OverlayCurve& curve : dock->overlayWindow()->chart()->curves())
            labels << curve.label;
        QCOMPARE(labels, (QStringList{"Alpha / MSFT / test 1", "Alpha / IBM / test 2"}));
        dock->overlayWindow()->close();

        // Without the test that set Slow apart, only Fast varies.
        form.browser()->treeScript()->setFocus();
        // Deleting test 3 removes the only Slow 25, leaving Slow at 20 for both remaining tests.
        // QTRY waits for the columns to be re-read.
        form.browser()->selectReport(model.idAt(2));
        form.browser()->deleteFocusedNode();
        QTRY_COMPARE(model.columnCount(), RankingModel::kColumnCount + 1);

        // Clearing the filter shows several scripts again, so the parameter columns go.
        form.browser()->filterLine()->setText(QString());
        QCOMPARE(model.columnCount(), RankingModel::kColumnCount);
    }

    void mapChoiceComesBackWhereItStillExists_data() {
        // Each saved value is raw ini text appended after the geometry keys of the [ParameterMap]
        // section.
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QStringList>("choice"); // script, across, down, figure
        QTest::newRow("all there")
            << QByteArray("Script=Alpha\r\nAcross=Slow\r\nDown=Fast\r\nFigure=Net Profit %\r\n")
            << QStringList{"Alpha", "Slow", "Fast", "Net Profit %"};
        // An empty Down stays empty, and a missing Figure falls back to "Net Profit".
        QTest::newRow("one parameter") << QByteArray("Script=Alpha\r\nAcross=Slow\r\nDown=\r\n")
                                       << QStringList{"Alpha", "Slow", "", "Net Profit"};
        // One test of Beta: its Length sets nothing apart, so the map has no parameter to show.
        QTest::newRow("other script")
            << QByteArray("Script=Beta\r\nAcross=Length\r\n") << QStringList{"Beta", "", "", "Net Profit"};
        // With the saved script gone, the map falls back to Alpha with Fast across and Slow down,
        // yet keeps the saved figure.
        QTest::newRow("script gone") << QByteArray("Script=Gamma\r\nAcross=Slow\r\nFigure=Net Profit %\r\n")
                                     << QStringList{"Alpha", "Fast", "Slow", "Net Profit %"};
        // Length is not a parameter of Alpha, so the across and down pair is replaced by Fast and
        // Slow, not kept in part.
        QTest::newRow("parameter gone") << QByteArray("Script=Alpha\r\nAcross=Length\r\nDown=Fast\r\n")
                                        << QStringList{"Alpha", "Fast", "Slow", "Net Profit"};
    }

    // The Parameter Map opens where it was, on the script, parameters and figure chosen before the
    // restart, as far as they still exist.
    void mapChoiceComesBackWhereItStillExists() {
        QFETCH(QByteArray, saved);
        QFETCH(QStringList, choice);
        TestProgramFolder folder;
        writeTwoScripts(folder);
        {
            QFile ini(folder.path(QStringLiteral("sb.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // The geometry written here is what the QRect comparison after showParameterMap
            // expects.
            ini.write("[ParameterMap]\r\nLeft=70\r\nTop=80\r\nWidth=640\r\nHeight=450\r\n" + saved);
        }
        shell::TFormMain form;
        form.create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
        auto* dock = form.findChild<browse::RankingDock*>(QStringLiteral("DockRanking"));
        dock->toggleViewAction()->trigger();
        QTRY_VERIFY(dock->isVisible());
        // Calling showParameterMap directly avoids the keyboard shortcut and its need for an
        // active window.
        dock->showParameterMap();
        browse::ParameterMapWindow* map = dock->parameterMapWindow();
        QVERIFY(map);
        QCOMPARE(QRect(map->pos(), map->size()), QRect(70, 80, 640, 450));
        const browse::ParameterMapWindow::Choice shown = map->choice();
        QCOMPARE((QStringList{shown.script, shown.across, shown.down, shown.figure}), choice);
        map->close();
    }
};

SV_TEST_APP_MAIN(TestRankingWindow)
#include "tst_rankingwindow.moc"
