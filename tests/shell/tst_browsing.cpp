/*
 * Drives the main window against a small report database rebuilt for every test, checking the
 * report tree, deletion, loading into the pages, comparison, export, filtering and how edits are
 * stored. init creates a fresh program folder and writes table t through the store classes;
 * openForm then builds the window and chooses t, and cleanup destroys the window before the
 * folder. Tree rows are found by the display names along their path, and m_ids maps each written
 * row's key to the Id the table returned, so expected database contents are compared by Id.
 * Message boxes are replaced through setMessagePresenter and put back by a scope guard.
 */
#include "programfolder.h"
#include "testapp.h"

#include "common/messagebox.h"
#include "common/statusbar.h"
#include "shell/formmain.h"
#include "store/blobs.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/reportsession.h"
#include "store/reporttable.h"

#include "browse/codeeditor.h"
#include "browse/profit/profitpage.h"
#include "compare/comparisonpage.h"
#include "exporting/exportcommands.h"
#include "shell/exportbindings.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <QScopeGuard>

#include <functional>

using namespace sv;
using browse::ReportMode;
using browse::ReportTreeModel;

namespace {

// One report to write; simulator rows get the field Un1 set to 1 and then appear under Simulator
// in the tree, and a null netProfit leaves the metric empty, which the tree shows as N/A.
struct Row {
    bool simulator;
    QString script;
    QString symbol;
    int test;
    QVariant netProfit;
};

// Tab-separated performance table with CRLF line ends, stored in every row. The loaded model shows
// it as four rows: the header line is not a row, the blank line is an empty row, the long caption
// and the twenty-digit figure are cut to 30 and 15 characters, and the Exposure row ends in an
// empty text.
const QByteArray kPerfBlob = "Performance\tAll\tLong\tShort\tB&H\r\n"
                             "Net Profit\t$1,000.00\t-$5.00\tN/A\tINF\r\n"
                             "\r\n"
                             "A caption that runs to forty characters\t12345678901234567890\t1\t2\t3\r\n"
                             "Exposure\t1\t2\t3\t\r\n";

} // namespace

// Each test function gets its own folder, database and window through init, openForm and cleanup.
class TestBrowsing : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<shell::TFormMain> m_form;
    QHash<QString, qint64> m_ids; // "kind/script/symbol/test" -> Id

    // Dereferences the window, so it may only be called once openForm or emptyViewsSayWhatToDo has
    // created m_form.
    [[nodiscard]] browse::ReportBrowser& browser() const { return *m_form->browser(); }
    [[nodiscard]] ReportTreeModel& model() const { return browser().treeModel(); }

    // Linear search of column 0 among the direct children; returns an invalid index when no row
    // has that display text.
    QModelIndex child(const QModelIndex& parent, const QString& name) const {
        for (int r = 0; r < model().rowCount(parent); ++r) {
            const QModelIndex index = model().index(r, 0, parent);
            if (index.data().toString() == name)
                return index;
        }
        return {};
    }
    // Starts from the invisible root and descends one name per step, so an empty list yields the
    // root and a missing name yields an invalid index.
    QModelIndex path(const QStringList& names) const {
        QModelIndex index;
        for (const QString& name : names)
            index = child(index, name);
        return index;
    }
    // Display texts of the direct children in model order, so a comparison against a list also
    // checks the sort order; an invalid parent lists the top level.
    QStringList names(const QModelIndex& parent) const {
        QStringList list;
        for (int r = 0; r < model().rowCount(parent); ++r)
            list << model().index(r, 0, parent).data().toString();
        return list;
    }
    // Moves the tree's current index as a click would; the tests use only this to make the browser
    // load a report, store pending edits or forget the shown report.
    void select(const QModelIndex& index) { browser().treeScript()->setCurrentIndex(index); }
    // A message matches only in full, after logMessages has stripped the time from each line.
    int logCount(const QString& message) const { return int(m_folder->logMessages().count(message)); }

    // Creates table t with the dictionary copied into the program folder, then fills it; init
    // calls this, so every test starts from the same six rows.
    void writeDatabase(const QList<Row>& rows) {
        store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
        db.createTable(QStringLiteral("t"),
                       store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
        writeDatabaseRows(rows);
    }
    // Adds the rows to the database "t".
    void writeDatabaseRows(const QList<Row>& rows) {
        // Opens its own DatabaseFolder and ReportTable on each call, so it can also be called
        // after the window is open, as reportToldOfIsAddedAndShownWhenWanted does.
        store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
        store::ReportTable table(db, QStringLiteral("t"));
        for (const Row& row : rows) {
            store::FieldValues values{
                {QStringLiteral("Script"), row.script},
                {QStringLiteral("SymbolName"), row.symbol},
                {QStringLiteral("Test"), row.test},
                {QStringLiteral("NetProfit"), row.netProfit},
                {QStringLiteral("PosSizing"), QStringLiteral("$10000 Dollar")},
                {QStringLiteral("BarsToLoad"), QStringLiteral("All Data")},
                {QStringLiteral("Created"), QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12))},
                {QStringLiteral("PerfBlob"), kPerfBlob},
                {QStringLiteral("ScriptBlob"),
                 QByteArray("{ " + row.script.toUtf8() + " }\r\nvar Bar: integer;\r\n")},
                {QStringLiteral("NoteBlob"), QByteArray("note of " + row.symbol.toUtf8() + "\r\n")}};
            // ChartScript rows leave Un1 unset; only simulator rows carry it.
            if (row.simulator)
                values.append({QStringLiteral("Un1"), 1});
            // The bool goes through arg as 0 or 1 and the two-string arg fills %2 and %3, so the
            // simulator row becomes "1/Alpha/List/1". A second row with the same key would replace
            // the first row's Id in the hash.
            m_ids.insert(
                QStringLiteral("%1/%2/%3/%4").arg(row.simulator).arg(row.script, row.symbol).arg(row.test),
                table.insert(values));
        }
    }

    // Settings, when given, are written as sb.ini before the window is created, so they are in
    // place when it starts. The window then chooses t in the database chooser, and the helper
    // fails unless the window reports t as its current table.
    void openForm(const QByteArray& settings = {}) {
        if (!settings.isEmpty()) {
            QFile ini(m_folder->path(QStringLiteral("sb.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(settings);
        }
        m_form = std::make_unique<shell::TFormMain>();
        m_form->create();
        QComboBox* chooser = m_form->databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
        QCOMPARE(m_form->CurrentTableName(), QStringLiteral("t"));
    }

    // Every Id left in table t, in Id order, read through its own DatabaseFolder;
    // deleteRemovesExactlyTheRowsBelowTheNode sorts its expected Ids to match this order.
    [[nodiscard]] QList<qint64> storedIds() const {
        store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
        store::ReportTable table(db, QStringLiteral("t"));
        QList<qint64> ids;
        table.scan({QStringLiteral("Id")}, store::ReportTable::Order::Id,
                   [&](const store::Statement& s) { ids << s.columnInt(0); });
        return ids;
    }

    // Sixty characters, so the tree shows only the first 50 as the script name, which is why the
    // tests look it up with left(50).
    const QString m_longName = QString(60, QLatin1Char('L'));

private Q_SLOTS:
    // Runs before each test function and before each data row, so deletes and edits never carry
    // over; m_ids is cleared first because writing rows only adds to it.
    void init() {
        m_ids.clear();
        m_folder = std::make_unique<TestProgramFolder>();
        // Six reports: five ChartScript and one Simulator. MSFT tests 2 and 3 differ by only 0.05
        // in net profit, which sorting treats as a tie, Beta has no net profit at all, and the
        // long script name checks truncation.
        writeDatabase({{false, "Alpha", "MSFT", 1, 500.0},
                       {true, "Alpha", "List", 1, 10.0},
                       {false, "Alpha", "MSFT", 2, 1000.0},
                       {false, "Beta", "IBM", 1, QVariant()},
                       {false, "Alpha", "MSFT", 3, 1000.05},
                       {false, m_longName, "X", 1, 1.0}});
    }
    // The window goes first, while the program folder and its files still exist.
    void cleanup() {
        m_form.reset();
        m_folder.reset();
    }

    void treeListsKindsScriptsSymbolsAndReports() {
        openForm();
        // Levels are kind, script, symbol and test; the names come back in ascending order here,
        // ChartScript before Simulator and Alpha before Beta.
        QCOMPARE(names({}), (QStringList{"ChartScript", "Simulator"}));
        QCOMPARE(names(path({"ChartScript"})), (QStringList{"Alpha", "Beta", m_longName.left(50)}));
        QCOMPARE(names(path({"ChartScript", "Alpha", "MSFT"})), (QStringList{"1", "2", "3"}));
        QCOMPARE(names(path({"Simulator", "Alpha"})), QStringList{"List"});
        // After loading, the ChartScript kind is expanded while its scripts stay collapsed.
        QVERIFY(browser().treeScript()->isExpanded(path({"ChartScript"})));
        QVERIFY(!browser().treeScript()->isExpanded(path({"ChartScript", "Alpha"})));

        // An empty metric is undefined, not 0; group rows show no figures.
        const QModelIndex beta = path({"ChartScript", "Beta", "IBM", "1"});
        QCOMPARE(beta.siblingAtColumn(1).data().toString(), QStringLiteral("N/A"));
        QCOMPARE(beta.siblingAtColumn(2).data().toString(), QStringLiteral("N/A"));
        QCOMPARE(beta.siblingAtColumn(5).data().toString(), QStringLiteral("N/A"));
        QCOMPARE(path({"ChartScript", "Beta"}).siblingAtColumn(1).data().toString(), QString());
        // Column 1 holds net profit with three decimals: 1000.05 shows as 1000.050.
        QCOMPARE(path({"ChartScript", "Alpha", "MSFT", "3"}).siblingAtColumn(1).data().toString(),
                 QStringLiteral("1000.050"));
        // Opening the form and choosing t must load the tree exactly once.
        QVERIFY(m_folder->logMessages().filter(QStringLiteral("Duration load table ")).size() == 1);
        QCOMPARE(model().headerData(29, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Pessimistic Rate Of Return"));
    }

    void headerClicksSortInsideGroups() {
        openForm();
        QHeaderView* header = browser().treeScript()->header();
        // Emitting sectionClicked acts as a click on the header of column 1; the first click sorts
        // descending, 1000.00 (test 2) before 1000.05 (test 3) before 500 (test 1), with the tie
        // kept in its earlier order.
        Q_EMIT header->sectionClicked(1);
        // Descending; 1000.00 and 1000.05 compare equal and keep their order.
        QCOMPARE(names(path({"ChartScript", "Alpha", "MSFT"})), (QStringList{"2", "3", "1"}));
        // Kinds and scripts show no figures, so sorting by column 1 leaves them in name order.
        QCOMPARE(names({}), (QStringList{"ChartScript", "Simulator"}));
        QCOMPARE(names(path({"ChartScript"})), (QStringList{"Alpha", "Beta", m_longName.left(50)}));
        // A second click on the same column turns to ascending: 500, then the tied 1000.00 and
        // 1000.05 in their earlier order, giving 1, 2, 3.
        Q_EMIT header->sectionClicked(1);
        QCOMPARE(names(path({"ChartScript", "Alpha", "MSFT"})), (QStringList{"1", "2", "3"}));
        // The first click on column 0 sorts names descending at every level: the kinds swap and
        // the tests read 3, 2, 1.
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(names({}), (QStringList{"Simulator", "ChartScript"}));
        QCOMPARE(names(path({"ChartScript", "Alpha", "MSFT"})), (QStringList{"3", "2", "1"}));
    }

    // Each row selects a node, answers the confirmation with agree and lists the keys expected to
    // survive. A single report and a group holding one report are deleted without a question;
    // larger groups ask, naming the number of reports below the node.
    void deleteRemovesExactlyTheRowsBelowTheNode_data() {
        QTest::addColumn<QStringList>("node");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("question"); // empty: deleted without asking
        QTest::addColumn<QStringList>("kept"); // "kind/script/symbol/test" of the rows left
        // Keys of the six rows init writes, in the same format as m_ids.
        const QStringList all{"0/Alpha/MSFT/1", "1/Alpha/List/1", "0/Alpha/MSFT/2",
                              "0/Beta/IBM/1",   "0/Alpha/MSFT/3", "0/" + m_longName + "/X/1"};
        // Copies all and drops one occurrence of each listed key.
        const auto without = [&](const QStringList& gone) {
            QStringList rest = all;
            for (const QString& key : gone)
                rest.removeOne(key);
            return rest;
        };
        QTest::newRow("one report") << QStringList{"ChartScript", "Alpha", "MSFT", "2"} << false << QString()
                                    << without({"0/Alpha/MSFT/2"});
        QTest::newRow("group of one report")
            << QStringList{"ChartScript", "Beta"} << false << QString() << without({"0/Beta/IBM/1"});
        QTest::newRow("script declined")
            << QStringList{"ChartScript", "Alpha"} << false << "Delete 3 reports of Alpha?" << all;
        QTest::newRow("script agreed")
            << QStringList{"ChartScript", "Alpha"} << true << "Delete 3 reports of Alpha?"
            << without({"0/Alpha/MSFT/1", "0/Alpha/MSFT/2", "0/Alpha/MSFT/3"});
        QTest::newRow("symbol agreed")
            << QStringList{"ChartScript", "Alpha", "MSFT"} << true << "Delete 3 reports of MSFT in Alpha?"
            << without({"0/Alpha/MSFT/1", "0/Alpha/MSFT/2", "0/Alpha/MSFT/3"});
        // Deleting the ChartScript kind removes its five reports and keeps only the simulator row,
        // which lies under the other kind.
        QTest::newRow("kind agreed") << QStringList{"ChartScript"} << true
                                     << "Delete 5 reports of ChartScript?" << QStringList{"1/Alpha/List/1"};
    }
    void deleteRemovesExactlyTheRowsBelowTheNode() {
        QFETCH(QStringList, node);
        QFETCH(bool, agree);
        QFETCH(QString, question);
        QFETCH(QStringList, kept);
        QStringList asked;
        // Records every message instead of opening a box; the answer is yes only for a
        // confirmation and only when the row says agree.
        setMessagePresenter([&](MessageKind kind, const QString& text) {
            asked << text;
            return kind == MessageKind::Confirmation && agree;
        });
        // The guard puts the default presenter back on every exit from the function, including an
        // early return from a failed check.
        const auto restore = qScopeGuard([] { setMessagePresenter({}); });
        openForm();
        select(path(node));
        // The Delete key in the tree, as a user presses it.
        browser().treeScript()->setFocus();
        QTest::keyClick(browser().treeScript(), Qt::Key_Delete);
        // No message at all is expected when question is empty, otherwise exactly that one text.
        QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{question});
        // Expected Ids are looked up by key and sorted, since storedIds scans in Id order.
        QList<qint64> expected;
        for (const QString& key : kept)
            expected << m_ids.value(key);
        std::sort(expected.begin(), expected.end());
        QCOMPARE(storedIds(), expected);
        // The node is still in the tree only when a question was asked and declined.
        QCOMPARE(path(node).isValid(), !question.isEmpty() && !agree);
        // The model's report count must match the number of rows kept in the database.
        QCOMPARE(model().reportCount(), qint64(kept.size()));
    }

    void loadReportFillsPerformanceCaptionAndPanels() {
        // The TreePerf colours are given as integers and read back below as QColor(0,255,0) for
        // 65280 and QColor(255,0,0) for 255.
        openForm("[TreePerf]\r\nclrTreePerfFontPos=65280\r\nclrTreePerfFontNeg=255\r\n");
        select(path({"ChartScript", "Alpha", "MSFT", "2"}));
        QCOMPARE(browser().session().CurrentReportId(), m_ids.value(QStringLiteral("0/Alpha/MSFT/2")));
        QCOMPARE(browser().session().CurrentReportName(), QStringLiteral("2"));
        // The title is the program name, two spaces, then script, symbol and test inside brackets
        // with three spaces between them.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Stratovault  [Alpha   MSFT   2]"));
        const StatusBar& status = *m_form->status();
        QCOMPARE(status.panelText(StatusBar::Mode), QStringLiteral("ChartScript"));
        QCOMPARE(status.panelText(StatusBar::BarsToLoad), QStringLiteral("All Data"));
        QCOMPARE(status.panelText(StatusBar::PositionSizing), QStringLiteral("$10000 Dollar"));
        QVERIFY(!status.panelText(StatusBar::Created).isEmpty());
        QVERIFY(status.panelText(StatusBar::LoadTime).endsWith(QStringLiteral(" ms")));
        QCOMPARE(status.panelText(StatusBar::Message), QStringLiteral("Loading Report 100%"));

        const browse::PerformanceModel& perf = browser().perfModel();
        // Four rows from the blob: Net Profit, the empty line, the caption and Exposure; its
        // header line is not counted.
        QCOMPARE(perf.rowCount(), 4);
        auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
            return perf.data(perf.index(row, column), role);
        };
        QCOMPARE(cell(0, 0).toString(), QStringLiteral("Net Profit"));
        QVERIFY(cell(0, 0, Qt::FontRole).value<QFont>().bold());
        // A positive figure takes the positive colour and a negative one the negative colour,
        // while N/A and INF are shown in grey (128,128,128).
        QCOMPARE(cell(0, 1, Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
        QCOMPARE(cell(0, 2, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(cell(0, 3, Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        QCOMPARE(cell(0, 4, Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        QCOMPARE(cell(1, 0).toString(), QString());
        // The 39-character caption is cut to 30 characters and the 20-digit figure to 15, and the
        // figure row sets no foreground colour.
        QCOMPARE(cell(2, 0).toString(), QStringLiteral("A caption that runs to forty c"));
        QCOMPARE(cell(2, 1).toString(), QStringLiteral("123456789012345"));
        QVERIFY(!cell(2, 1, Qt::ForegroundRole).isValid());
        QCOMPARE(cell(3, 0).toString(), QString()); // five texts, the last empty: an empty row
    }

    void loadOptionsAndHiddenTabsLeavePagesEmpty() {
        openForm();
        // With the performance part switched off in the load options, loading a report leaves the
        // performance model empty.
        m_form->actions()[sv::options::Command::ALoadOpt_Perf]->setChecked(false);
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QCOMPARE(browser().perfModel().rowCount(), 0);

        m_form->actions()[sv::options::Command::ALoadOpt_Perf]->setChecked(true);
        auto* tabs = m_form->findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
        // Hiding tab 0 also keeps the performance page from loading, although the option is on
        // again; each step selects a different report because reselecting the shown one loads
        // nothing.
        tabs->setTabVisible(0, false);
        select(path({"ChartScript", "Alpha", "MSFT", "2"}));
        QCOMPARE(browser().perfModel().rowCount(), 0);

        tabs->setTabVisible(0, true);
        // With both back on, the next report fills the four rows.
        select(path({"ChartScript", "Alpha", "MSFT", "3"}));
        QCOMPARE(browser().perfModel().rowCount(), 4);
    }

    void simulatorReportDisablesOrHidesScriptTabs_data() {
        QTest::addColumn<bool>("hideInactive");
        QTest::newRow("disable") << false;
        QTest::newRow("hide") << true;
    }
    void simulatorReportDisablesOrHidesScriptTabs() {
        QFETCH(bool, hideInactive);
        // blMainHideInactiveTabs chooses between only disabling tabs 3 and 4 for a simulator
        // report and also hiding tab 3; when hidden, the Script page command is disabled as well,
        // otherwise it stays enabled.
        openForm(QByteArray("[Main]\r\nblMainHideInactiveTabs=") + (hideInactive ? "1" : "0") + "\r\n");
        auto* tabs = m_form->findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
        select(path({"Simulator", "Alpha", "List", "1"}));
        QCOMPARE(browser().session().reportMode(), ReportMode::Simulator);
        QCOMPARE(m_form->status()->panelText(StatusBar::Mode), QStringLiteral("Simulator"));
        QVERIFY(!tabs->isTabEnabled(3));
        QVERIFY(!tabs->isTabEnabled(4));
        QCOMPARE(tabs->isTabVisible(3), !hideInactive);
        QCOMPARE(m_form->actions()[sv::options::Command::APages_Script]->isEnabled(), !hideInactive);

        // A ChartScript report brings tab 3 back enabled and visible and enables the Comparison
        // page command.
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QVERIFY(tabs->isTabEnabled(3) && tabs->isTabVisible(3));
        QVERIFY(m_form->actions()[sv::options::Command::APages_Comparison]->isEnabled());
    }

    // A report stored into the open database reaches the tree through the session; the option decides
    // whether it is also shown.
    void reportToldOfIsAddedAndShownWhenWanted_data() {
        QTest::addColumn<bool>("selectAdded");
        QTest::newRow("shown") << true;
        QTest::newRow("only added") << false;
    }
    void reportToldOfIsAddedAndShownWhenWanted() {
        QFETCH(bool, selectAdded);
        openForm(QByteArray("[Main]\r\nblMainSelectReport=") + (selectAdded ? "1" : "0") + "\r\n");
        // The row is written through the store behind the window's back, so the tree learns of it
        // only through tellReportAdded.
        writeDatabaseRows({{false, "Gamma", "AAPL", 4, 7.0}});
        store::ReportSummary added;
        added.script = QStringLiteral("Gamma");
        added.symbolName = QStringLiteral("AAPL");
        added.test = 4;
        added.id = m_ids.value(QStringLiteral("0/Gamma/AAPL/4"));
        m_form->session()->tellReportAdded(added);
        const QModelIndex node = path({"ChartScript", "Gamma", "AAPL", "4"});
        QVERIFY(node.isValid());
        // -1 is the current Id when no report is shown; with the option off the earlier state,
        // nothing shown, is kept.
        QCOMPARE(browser().session().CurrentReportId(), selectAdded ? added.id : -1);
        QCOMPARE(browser().treeScript()->currentIndex() == node, selectAdded);
        QCOMPARE(browser().perfModel().rowCount() > 0, selectAdded);
    }

    void reselectingTheShownReportLoadsNothing() {
        openForm();
        const QModelIndex report = path({"ChartScript", "Alpha", "MSFT", "1"});
        select(report);
        // Load report is logged once per actual load.
        QCOMPARE(logCount(QStringLiteral("Load report")), 1);
        // Selecting a group in between does not forget the shown report: choosing it again logs no
        // second load and keeps its Id.
        select(path({"ChartScript", "Alpha"}));
        select(report);
        QCOMPARE(logCount(QStringLiteral("Load report")), 1);
        QCOMPARE(browser().session().CurrentReportId(), m_ids.value(QStringLiteral("0/Alpha/MSFT/1")));
    }

    // A database that cannot be read (here: not a database at all) must leave no report shown, so
    // that nothing typed afterwards can reach the report shown before.
    void failedOpenForgetsTheShownReport_data() {
        // damaged: 4096 bytes of x that are not a database; gone: the file exists when the list is
        // refreshed and is removed before it is chosen. Each message is compared exactly, trailing
        // spaces included.
        QTest::addColumn<QByteArray>("fileContent");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged")
            << QByteArray(4096, 'x')
            << QStringLiteral(
                   "Stratovault cannot read database Broken: the file is damaged or not a database.");
        QTest::newRow("gone") << QByteArray() << QStringLiteral("Database does not exists.         ");
    }
    void failedOpenForgetsTheShownReport() {
        QFETCH(QByteArray, fileContent);
        QFETCH(QString, message);
        QStringList shown;
        // Every message is recorded and answered yes.
        setMessagePresenter([&](MessageKind, const QString& text) {
            shown << text;
            return true;
        });
        const auto restore = qScopeGuard([] { setMessagePresenter({}); });
        openForm();
        const qint64 shownId = m_ids.value(QStringLiteral("0/Alpha/MSFT/1"));
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QCOMPARE(browser().session().CurrentReportId(), shownId);

        const QString broken = m_folder->path(QStringLiteral("db/Broken.sqlite"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // An empty row still writes one byte, so that Broken exists when the list is
            // refreshed.
            file.write(fileContent.isEmpty() ? QByteArray("x") : fileContent);
        }
        // Refreshing makes Broken appear in the chooser before it is chosen.
        m_form->databases()->RefreshTableList();
        if (fileContent.isEmpty())
            QFile::remove(broken); // listed, then gone before it is chosen
        QComboBox* chooser = m_form->databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("Broken")));

        // After the failed open nothing is current: no report Id, no table name, and the title
        // loses its report part.
        QCOMPARE(shown, QStringList{message});
        QCOMPARE(browser().session().CurrentReportId(), -1);
        QVERIFY(m_form->CurrentTableName().isEmpty());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Stratovault "));
        auto* note = m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
        // The note stays read-only, and the keys typed into it followed by SaveReportEdits must
        // leave the earlier report's note in t unchanged.
        QVERIFY(note->isReadOnly());
        QTest::keyClicks(note, QStringLiteral("typed into nothing"));
        browser().SaveReportEdits();
        store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
        QCOMPARE(store::ReportTable(db, QStringLiteral("t"))
                     .readField(shownId, QStringLiteral("NoteBlob"))
                     .toByteArray(),
                 QByteArray("note of MSFT\r\n"));
    }

    void damagedDatabaseCanBeDeleted() {
        // Every question, including the delete confirmation, is answered yes.
        setMessagePresenter([](MessageKind, const QString&) { return true; });
        const auto restore = qScopeGuard([] { setMessagePresenter({}); });
        openForm();
        QFile file(m_folder->path(QStringLiteral("db/Broken.sqlite")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        m_form->databases()->RefreshTableList();
        QComboBox* chooser = m_form->databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("Broken")));
        // Deleting must still work on a database that failed to open: the file and its chooser
        // entry go, while t.sqlite stays.
        m_form->actions()[sv::options::Command::ADatabase_Delete]->trigger();
        QVERIFY(!QFile::exists(file.fileName()));
        QCOMPARE(chooser->findText(QStringLiteral("Broken")), -1);
        QVERIFY(QFile::exists(m_folder->path(QStringLiteral("db/t.sqlite"))));
    }

    void editsAreStoredWhenTheWindowCloses() {
        openForm();
        const qint64 id = m_ids.value(QStringLiteral("0/Alpha/MSFT/1"));
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        auto* note = m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
        // The editor shows the note without its final CRLF, which comes back on storing, so the
        // stored text is the first line with " kept" appended and then CRLF.
        note->moveCursor(QTextCursor::End);
        QTest::keyClicks(note, QStringLiteral(" kept"));
        // Closing the window alone must store the pending edit; it is read back through a separate
        // DatabaseFolder.
        m_form->close();
        store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
        QCOMPARE(store::ReportTable(db, QStringLiteral("t"))
                     .readField(id, QStringLiteral("NoteBlob"))
                     .toByteArray(),
                 QByteArray("note of MSFT kept\r\n"));
    }

    void editorsAreReadOnlyWithoutAReportOrItsScript() {
        openForm();
        auto* note = m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
        auto* script = m_form->findChild<browse::CodeEditor*>(QStringLiteral("EditScript"));
        // Before any report is shown, neither editor takes typing.
        QVERIFY(note->isReadOnly());
        QVERIFY(script->isReadOnly());
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QVERIFY(!note->isReadOnly());
        QVERIFY(!script->isReadOnly());
        // The script left out by the load options: its empty page takes no typing.
        m_form->actions()[sv::options::Command::ALoadOpt_Script]->setChecked(false);
        select(path({"ChartScript", "Beta", "IBM", "1"}));
        QVERIFY(!note->isReadOnly());
        QVERIFY(script->isReadOnly());
    }

    void deleteLeavesNothingSelectedAndNothingShown() {
        setMessagePresenter([](MessageKind, const QString&) { return true; });
        const auto restore = qScopeGuard([] { setMessagePresenter({}); });
        openForm();
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        // The presenter answers yes, so the shown report is deleted.
        m_form->actions()[sv::options::Command::AReport_Delete]->trigger();
        // Afterwards nothing points at the deleted report: no Id, no selection, a bare title, an
        // empty performance model and an empty note.
        QCOMPARE(browser().session().CurrentReportId(), -1);
        QVERIFY(!browser().treeScript()->selectionModel()->hasSelection());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Stratovault "));
        QCOMPARE(browser().perfModel().rowCount(), 0);
        QVERIFY(m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"))->toPlainText().isEmpty());
    }

    void comparisonOfTwoReportsInTheWindow() {
        using sv::options::Command;
        openForm();
        auto* page = m_form->findChild<compare::ComparisonPage*>(QStringLiteral("PageComparison"));
        QVERIFY(page);
        auto* tabs = m_form->findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
        const auto counters = [&] {
            return QStringList{page->counterLabel(compare::dkAdded)->text(),
                               page->counterLabel(compare::dkModified)->text(),
                               page->counterLabel(compare::dkDeleted)->text()};
        };
        // The Alpha and Beta scripts differ only in their first line, which counts as one modified
        // line.
        const QStringList oneModified{" Added: 0", " Modified: 1", " Deleted: 0"};

        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        // First and Second each take the report selected when the command fires.
        m_form->actions()[Command::ACompare_First]->trigger();
        select(path({"ChartScript", "Beta", "IBM", "1"}));
        m_form->actions()[Command::ACompare_Second]->trigger();
        m_form->actions()[Command::ACompare_Compare]->trigger();
        // The comparison may finish later, so QTRY waits until the page is no longer comparing.
        QTRY_VERIFY(!page->isComparing());
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("  Comparison  "));
        // The name labels show the test name only, "1" for both reports.
        QCOMPARE(page->nameLabel(compare::Side::First)->text(), QStringLiteral("1"));
        // Both are called "1" in the tree; the tooltips and the figures strip tell them apart.
        QCOMPARE(page->nameLabel(compare::Side::First)->toolTip(),
                 QStringLiteral("ChartScript \u203A Alpha \u203A MSFT \u203A test 1"));
        QCOMPARE(page->nameLabel(compare::Side::Second)->toolTip(),
                 QStringLiteral("ChartScript \u203A Beta \u203A IBM \u203A test 1"));
        // Row 2 of the figures strip names the second report by script, symbol and test.
        QCOMPARE(page->metricsStrip()->cell(2, 0)->text(), QStringLiteral("Beta \u00B7 IBM \u00B7 test 1"));
        QCOMPARE(page->firstScriptLines(), (QStringList{"{ Alpha }", "var Bar: integer;"}));
        QCOMPARE(page->secondScriptLines(), (QStringList{"{ Beta }", "var Bar: integer;"}));
        QCOMPARE(counters(), oneModified);

        // Auto: each selected report is compared with the first at once.
        m_form->actions()[Command::ACompare_ModeAuto]->trigger();
        // Alpha MSFT 2 has the same script as the first report, so every counter is zero.
        select(path({"ChartScript", "Alpha", "MSFT", "2"}));
        QTRY_VERIFY(!page->isComparing());
        QCOMPARE(page->firstScriptLines(), (QStringList{"{ Alpha }", "var Bar: integer;"}));
        QCOMPARE(page->secondScriptLines(), (QStringList{"{ Alpha }", "var Bar: integer;"}));
        QCOMPARE(counters(), (QStringList{" Added: 0", " Modified: 0", " Deleted: 0"}));

        // Rotate: the second moves to the first place, the new report becomes the second.
        m_form->actions()[Command::ACompare_ModeRotate]->trigger();
        // After rotating, the first place holds Alpha MSFT 2 from the auto step and the newly
        // selected Beta becomes the second, so one line differs again.
        select(path({"ChartScript", "Beta", "IBM", "1"}));
        QTRY_VERIFY(!page->isComparing());
        QCOMPARE(page->firstScriptLines(), (QStringList{"{ Alpha }", "var Bar: integer;"}));
        QCOMPARE(page->secondScriptLines(), (QStringList{"{ Beta }", "var Bar: integer;"}));
        QCOMPARE(counters(), oneModified);
    }

    // The Export menu follows the selected page: the page's table, or the script.
    void exportFollowsThePage() {
        using sv::options::Command;
        openForm();
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QTemporaryDir out;
        QString asked;
        exporting::ExportCommands& commands = m_form->exportBindings()->commands();
        // Replacing askFileName means no dialog opens; it returns a path without extension and
        // remembers it, and the export adds .CSV or .txt.
        commands.askFileName = [&](const QString&, const QString&, const QString&) {
            return asked = out.filePath(QStringLiteral("export"));
        };
        auto* tabs = m_form->findChild<QTabBar*>(QStringLiteral("JvTabBar1"));

        // With the Performance page in front, CSV writes the performance table, which contains Net
        // Profit.
        m_form->actions()[Command::AExport_CSV]->trigger(); // the Performance page
        QFile perf(asked + QStringLiteral(".CSV"));
        QVERIFY2(perf.open(QIODevice::ReadOnly), qPrintable(perf.fileName()));
        QVERIFY(perf.readAll().contains("Net Profit"));

        // On the Script page CSV is disabled, and TXT writes the script bytes with their CRLF line
        // ends.
        tabs->setCurrentIndex(3); // Script
        QVERIFY(!m_form->actions()[Command::AExport_CSV]->isEnabled());
        QVERIFY(m_form->actions()[Command::AExport_TXT]->isEnabled());
        m_form->actions()[Command::AExport_TXT]->trigger();
        QFile script(asked + QStringLiteral(".txt"));
        QVERIFY2(script.open(QIODevice::ReadOnly), qPrintable(script.fileName()));
        QCOMPARE(script.readAll(), QByteArray("{ Alpha }\r\nvar Bar: integer;\r\n"));
    }

    // Empty views say what to do next, and say nothing once there is something to show.
    void emptyViewsSayWhatToDo() {
        // Built without openForm, so no database is chosen yet.
        m_form = std::make_unique<shell::TFormMain>();
        m_form->create();
        QCOMPARE(browser().treeScript()->placeholderText(), QStringLiteral("Choose a database"));
        QCOMPARE(browser().treePerf()->placeholderText(), QStringLiteral("Choose a database"));
        QComboBox* chooser = m_form->databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
        QVERIFY(browser().treeScript()->placeholderText().isEmpty());
        // Once t is chosen the tree has content, but the performance view still asks for a report.
        QCOMPARE(browser().treePerf()->placeholderText(), QStringLiteral("Select a report"));
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QVERIFY(browser().treePerf()->placeholderText().isEmpty());
        auto* note = m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
        QVERIFY(note->placeholderText().isEmpty());
        m_form->actions()[sv::options::Command::AReport_Delete]->trigger();
        // After the delete the note asks for a report again.
        QCOMPARE(note->placeholderText(), QStringLiteral("Select a report"));
    }

    // A selection made while a load runs must wait: the running load finishes with the first
    // report, then the second one is loaded and shown.
    void selectionDuringALoadIsLoadedAfterIt() {
        openForm();
        const QModelIndex second = path({"ChartScript", "Beta", "IBM", "1"});
        bool selectedDuringLoad = false;
        // A page that, once the first report's parts are in, selects another one.
        struct SelectingPage : browse::ReportPage {
            std::function<void()> onLoaded;
            // A page with no widget and no parts; only reportLoaded does anything.
            browse::Page page() const override { return browse::Page::Comparison; }
            QWidget* pageWidget() override { return nullptr; }
            std::span<const browse::ReportPart> parts() const override { return {}; }
            void loadPart(browse::ReportPart, const browse::LoadedReport&) override {}
            void clearPage(browse::ClearKind) override {}
            void reportLoaded(const browse::LoadedReport&) override { onLoaded(); }
        } page;
        page.onLoaded = [&] {
            // The flag limits the selection to the first load, since the second report's load
            // calls reportLoaded as well.
            if (!selectedDuringLoad) {
                selectedDuringLoad = true;
                select(second); // arrives while the first load still runs
                // While the first load is still running, the current Id is still the first
                // report's.
                QCOMPARE(browser().session().CurrentReportId(),
                         m_ids.value(QStringLiteral("0/Alpha/MSFT/1")));
            }
        };
        // Added before the first select, so its reportLoaded runs during that load.
        browser().addPage(page);
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QVERIFY(selectedDuringLoad);
        QCOMPARE(browser().session().CurrentReportId(), m_ids.value(QStringLiteral("0/Beta/IBM/1")));
        // The title ends up naming the report selected during the load.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Stratovault  [Beta   IBM   1]"));
    }

    void noteEditsAreStoredWhenAnotherReportIsSelected() {
        openForm();
        auto* note = m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
        auto* script = m_form->findChild<browse::CodeEditor*>(QStringLiteral("EditScript"));
        const QModelIndex a = path({"ChartScript", "Alpha", "MSFT", "1"});
        const QModelIndex b = path({"ChartScript", "Beta", "IBM", "1"});
        select(a);
        QCOMPARE(note->toPlainText(), QStringLiteral("note of MSFT"));
        QCOMPARE(script->lines(), (QStringList{"{ Alpha }", "var Bar: integer;"}));
        // A freshly loaded script starts with an unmodified document.
        QVERIFY(!script->document()->isModified());

        // Both edited: one edit of A's row stores both.
        note->moveCursor(QTextCursor::End);
        QTest::keyClicks(note, QStringLiteral(" - rising"));
        // The x goes after the last line, so the stored script ends in "var Bar: integer;x"
        // followed by CRLF.
        script->moveCursor(QTextCursor::End);
        QTest::keyClicks(script, QStringLiteral("x"));
        // Selecting B stores A's pending edits before B is loaded, which the reads below check.
        select(b);
        QCOMPARE(note->toPlainText(), QStringLiteral("note of IBM"));
        {
            store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
            store::ReportTable table(db, QStringLiteral("t"));
            const qint64 idA = m_ids.value(QStringLiteral("0/Alpha/MSFT/1"));
            QCOMPARE(table.readField(idA, QStringLiteral("NoteBlob")).toByteArray(),
                     QByteArray("note of MSFT - rising\r\n"));
            QCOMPARE(table.readField(idA, QStringLiteral("ScriptBlob")).toByteArray(),
                     QByteArray("{ Alpha }\r\nvar Bar: integer;x\r\n"));
            // B was not edited and stays byte for byte as it was.
            QCOMPARE(table.readField(m_ids.value(QStringLiteral("0/Beta/IBM/1")), QStringLiteral("NoteBlob"))
                         .toByteArray(),
                     QByteArray("note of IBM\r\n"));
        }
        // Back on A, the note comes from the database and shows the stored edit.
        select(a);
        QCOMPARE(note->toPlainText(), QStringLiteral("note of MSFT - rising"));
    }

    void noteMarkerFollowsTheStoredNote() {
        openForm();
        auto* note = m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
        // The marker is the row's decoration; a null DecorationRole value means no marker.
        const auto marked = [&](const QStringList& names) {
            return !path(names).data(Qt::DecorationRole).isNull();
        };
        const QStringList ibm{"ChartScript", "Beta", "IBM", "1"};
        // Only the report row carries the marker and the note as its tooltip; its symbol and
        // script groups carry neither.
        QVERIFY(marked(ibm));
        QCOMPARE(path(ibm).data(Qt::ToolTipRole).toString(), QStringLiteral("note of IBM"));
        QVERIFY(!marked({"ChartScript", "Beta", "IBM"}));
        QVERIFY(path({"ChartScript", "Beta"}).data(Qt::ToolTipRole).isNull());

        // Emptied down to blank lines: stored, and the marker goes.
        select(path(ibm));
        // The note is replaced by a space and a line break, which counts as empty.
        note->selectAll();
        QTest::keyClicks(note, QStringLiteral(" "));
        QTest::keyClick(note, Qt::Key_Return);
        // Selecting another report stores the note and updates the marker.
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QVERIFY(!marked(ibm));
        QVERIFY(path(ibm).data(Qt::ToolTipRole).isNull());

        // Written again: the marker returns with the new first line, also after a reload.
        select(path(ibm));
        // The typed line becomes the tooltip, not the blank line made by the Return before it.
        QTest::keyClick(note, Qt::Key_Return);
        QTest::keyClicks(note, QStringLiteral("wider stop"));
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        QVERIFY(marked(ibm));
        QCOMPARE(path(ibm).data(Qt::ToolTipRole).toString(), QStringLiteral("wider stop"));
        // LoadReportTree rebuilds the tree from t, so the marker now comes from the stored note
        // alone.
        browser().LoadReportTree(QStringLiteral("t"));
        QVERIFY(marked(ibm));
        QCOMPARE(path(ibm).data(Qt::ToolTipRole).toString(), QStringLiteral("wider stop"));
    }

    // A script waits while its page is hidden and is built when the page is shown; the latest one wins.
    void scriptIsBuiltWhenItsPageIsShown() {
        openForm();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        auto* tabs = m_form->findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
        auto* script = m_form->findChild<browse::CodeEditor*>(QStringLiteral("EditScript"));
        // The Script tab is found by its trimmed text, since tab texts carry padding such as "
        // Comparison  ".
        int scriptTab = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).trimmed() == QStringLiteral("Script"))
                scriptTab = i;
        // Greater than 0, so it cannot be the Performance tab at index 0 that is put in front
        // next.
        QVERIFY(scriptTab > 0);
        tabs->setCurrentIndex(0);

        // Two selections while the page is hidden: only Beta's lines wait, and lines() already
        // returns them although the document is empty.
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        select(path({"ChartScript", "Beta", "IBM", "1"}));
        QVERIFY(script->hasPendingLines());
        QVERIFY(script->document()->isEmpty());
        QCOMPARE(script->lines(), (QStringList{"{ Beta }", "var Bar: integer;"}));

        // Showing the page puts the waiting lines into the document, which stays unmodified.
        tabs->setCurrentIndex(scriptTab);
        QVERIFY(!script->hasPendingLines());
        QCOMPARE(script->toPlainText(), QStringLiteral("{ Beta }\nvar Bar: integer;"));
        QVERIFY(!script->document()->isModified());

        // In front, a script goes in at once.
        select(path({"ChartScript", "Alpha", "MSFT", "2"}));
        QVERIFY(!script->hasPendingLines());
        QCOMPARE(script->toPlainText(), QStringLiteral("{ Alpha }\nvar Bar: integer;"));
    }

    void nothingIsWrittenWhenNothingChanged() {
        openForm();
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        const QDateTime before = QFileInfo(m_folder->path(QStringLiteral("db/t.sqlite"))).lastModified();
        // Waits 1.1 seconds, so a write in between would show as a later modification time.
        QTest::qWait(1100);
        select(path({"ChartScript", "Beta", "IBM", "1"}));
        QCOMPARE(QFileInfo(m_folder->path(QStringLiteral("db/t.sqlite"))).lastModified(), before);
    }

    void popupActsOnItsEditorAndHidesHighlightExportsOnTheNote() {
        openForm();
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        auto* note = m_form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
        auto* script = m_form->findChild<browse::CodeEditor*>(QStringLiteral("EditScript"));
        auto* popup = m_form->findChild<QMenu*>(QStringLiteral("PopupScript"));
        QVERIFY(popup);
        // The note's popup hides the Rtf and Html exports and keeps Txt; the same popup opened for
        // the script shows Rtf.
        Q_EMIT note->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!m_form->actions()[sv::options::Command::AEditor_Rtf]->isVisible());
        QVERIFY(!m_form->actions()[sv::options::Command::AEditor_Html]->isVisible());
        QVERIFY(m_form->actions()[sv::options::Command::AEditor_Txt]->isVisible());
        popup->hide();
        Q_EMIT script->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(m_form->actions()[sv::options::Command::AEditor_Rtf]->isVisible());
        popup->hide();
        // Clipboard copy acts on the editor the popup was last opened for, the script, and keeps
        // its CRLF line ends.
        m_form->actions()[sv::options::Command::AEditor_Clipboard]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("{ Alpha }\r\nvar Bar: integer;\r\n"));
    }

    void vanishedReportShowsEmptyPages() {
        openForm();
        select(path({"ChartScript", "Alpha", "MSFT", "1"}));
        {
            store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
            store::ReportTable table(db, QStringLiteral("t"));
            // Removes report 2 through the store while the tree still lists it.
            table.remove({m_ids.value(QStringLiteral("0/Alpha/MSFT/2"))});
        }
        // Selecting the vanished report shows nothing and says so in the status bar.
        select(path({"ChartScript", "Alpha", "MSFT", "2"}));
        QCOMPARE(browser().session().CurrentReportId(), -1);
        QCOMPARE(browser().perfModel().rowCount(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Stratovault "));
        QCOMPARE(m_form->status()->panelText(StatusBar::Message), QStringLiteral("Report is not found"));
    }

    // The monthly returns copy like the other tables; their popup has no exports, which would
    // write the equity table.
    void periodsCopyToTheClipboard() {
        openForm();
        auto* page = m_form->findChild<browse::ProfitPage*>();
        QList<store::TChartScriptEquityRecord> records;
        // Two equity records a month apart early in 2020, dated in OLE form.
        records.append({store::toOleDate(QDateTime(QDate(2020, 1, 15), QTime(0, 0), Qt::UTC)), 100, 0, 1});
        records.append({store::toOleDate(QDateTime(QDate(2020, 2, 10), QTime(0, 0), Qt::UTC)), 110, 0, 1});
        page->load(store::encodeChartScriptEquity(records), false, QString(), true, true);
        page->showPeriods(true);
        QTreeView* periods = page->periodsView();
        QStringList entries;
        // The checks right after the emit expect the entries to be filled already, so the popup
        // runs its own event loop; this zero-delay timer reads its entries and closes it from
        // inside that loop.
        QTimer::singleShot(0, this, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    entries << action->text();
                menu->close();
            }
        });
        Q_EMIT periods->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(entries,
                 (QStringList{m_form->actions()[sv::options::Command::AEditorTree_CopyAll]->text(),
                              m_form->actions()[sv::options::Command::AEditorTree_CopySelected]->text()}));
        m_form->actions()[sv::options::Command::AEditorTree_CopyAll]->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        // Each month: percent, then the profit.
        QVERIFY2(copied.contains(QStringLiteral("2020\t0.00 · 0\t10.00 · 10\t")), qPrintable(copied));
        QVERIFY2(copied.contains(QStringLiteral("Total")), qPrintable(copied));
    }

    void filterHidesAndRestoresTreeRows() {
        openForm();
        browse::ReportFilterLine* line = browser().filterLine();
        QTreeView* tree = browser().treeScript();
        // The filter line sits beside the tree under the same parent and is visible in the window.
        QCOMPARE(line->parentWidget(), tree->parentWidget());
        QVERIFY(line->isVisibleTo(m_form.get()));
        auto hidden = [&](const QStringList& names) {
            const QModelIndex index = path(names);
            return tree->isRowHidden(index.row(), index.parent());
        };
        const QList<QStringList> rows{{"ChartScript"},
                                      {"ChartScript", "Alpha"},
                                      {"ChartScript", "Alpha", "MSFT", "1"},
                                      {"ChartScript", "Alpha", "MSFT", "2"},
                                      {"ChartScript", "Alpha", "MSFT", "3"},
                                      {"ChartScript", "Beta"},
                                      {"ChartScript", m_longName.left(50)},
                                      {"Simulator"}};
        auto hiddenRows = [&] {
            QList<bool> states;
            for (const QStringList& row : rows)
                states << hidden(row);
            return states;
        };
        const QList<bool> none(rows.size(), false);
        QCOMPARE(hiddenRows(), none);

        // Words match names regardless of case and combine with a metric comparison. With Net
        // Profit > 600 only MSFT 2 (1000.00) and 3 (1000.05) stay: test 1 (500), Beta, the long
        // script and Simulator are hidden while the Alpha group stays shown.
        QTest::keyClicks(line, QStringLiteral("alpha and Net Profit > 600"));
        QCOMPARE(hiddenRows(), (QList<bool>{false, false, true, false, false, true, true, true}));
        QCOMPARE(m_form->status()->panelText(StatusBar::Message), QStringLiteral("2 of 6 reports shown"));

        // Sorting keeps the hidden rows with their reports.
        Q_EMIT tree->header()->sectionClicked(1);
        QCOMPARE(names(path({"ChartScript", "Alpha", "MSFT"})), (QStringList{"2", "3", "1"}));
        QCOMPARE(hiddenRows(), (QList<bool>{false, false, true, false, false, true, true, true}));

        // An unreadable line is red with its reason and leaves the tree as it was.
        line->setText(QStringLiteral("alpha and Net Profit >"));
        QCOMPARE(line->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(line->toolTip(), QStringLiteral("\"Net Profit >\" has no number after >"));
        QCOMPARE(hiddenRows(), (QList<bool>{false, false, true, false, false, true, true, true}));

        line->clear();
        // Clearing the line shows every row again and removes the red text and the tooltip.
        QCOMPARE(hiddenRows(), none);
        QVERIFY(line->toolTip().isEmpty());
        QVERIFY(line->palette().color(QPalette::Text) != QColor(Qt::red));
        QCOMPARE(m_form->status()->panelText(StatusBar::Message), QStringLiteral("6 reports"));

        // A reloaded tree keeps the filter.
        line->setText(QStringLiteral("Simulator"));
        line->setText(QStringLiteral("beta"));
        browser().LoadReportTree(QStringLiteral("t"));
        QVERIFY(hidden({"ChartScript", "Alpha"}));
        QVERIFY(!hidden({"ChartScript", "Beta", "IBM", "1"}));
    }
};

// Runs the tests inside the program's application class.
SV_TEST_APP_MAIN(TestBrowsing)
#include "tst_browsing.moc"
