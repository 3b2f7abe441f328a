// The export commands: save dialog and names, View-mode files and their opener, progress and
// cancelling, errors, the enabled export actions and the clipboard copies of the views.
#include "exporting/documentfiles.h"
#include "exporting/exportactions.h"
#include "exporting/exportcommands.h"
#include "exporting/exportfile.h"
#include "highlight/attributes.h"
#include "listrows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

using namespace sv::exporting;
using sv::browse::Page;

namespace {

// Rows that take a while to read, so an export lasts long enough to see the event loop turn.
class SlowRows : public ListRows {
public:
    // Sleeps 4 ms on every 500th row, so a full read of 20,000 rows pauses 40 times, about 160 ms
    // in all. That is long enough for timers in the tests below to fire while an export is still
    // running. Each row is its number as an integer cell, then the text "r".
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override {
        if (row % 500 == 0)
            QThread::msleep(4);
        cells = {integerCell(row), textCell(QStringLiteral("r"))};
    }
    // A fixed count, so the last row read is 19999, which longExportKeepsTheEventLoopTurning looks
    // for in the HTML.
    [[nodiscard]] qint64 rowCount() const override { return 20'000; }
};

// The right flags run parallel to the titles, so only the number column is right-aligned; that is
// why the HTML cell for 19999 carries align="right".
SlowRows slowRows() {
    SlowRows rows;
    rows.titles = {QStringLiteral("N"), QStringLiteral("T")};
    rows.right = {true, false};
    return rows;
}

// Returns an empty array when the file cannot be opened, so a wrong path fails a comparison
// instead of stopping the test.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test gets one ExportCommands whose save dialog, file opener and clock are replaced by
// lambdas. The lambdas record into the members below, so tests can check what would have been
// asked or opened without any real dialog or program.
class TestExportCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Parent widget handed to each ExportCommands.
    QWidget m_window;
    ExportCommands* m_commands = nullptr;
    QStringList m_asked; // title, folder, filter of the last save dialog
    QString m_answer;    // the name the "user" types
    // Paths passed to the opener, in call order; only View mode is expected to add to it.
    QStringList m_opened;
    // The value the clock hook returns; View-mode file names are built from it, so 777 gives
    // SB777.
    qint64 m_tick = 1000;

private Q_SLOTS:
    // Runs once before any ExportCommands exists, pointing the home variable at a temporary
    // directory that is removed with the fixture.
    void initTestCase() { qputenv("STRATOVAULT_HOME", m_home.path().toUtf8()); }

    // Runs before every test, so a mode set by one test (View) never carries into the next. The
    // hooks belong to the instance and must be installed again on each new one. m_answer is
    // cleared, so a test that sets no answer sees the dialog cancelled.
    void init() {
        delete m_commands;
        m_commands = new ExportCommands(&m_window);
        m_asked.clear();
        m_opened.clear();
        m_answer.clear();
        // Stands in for the save dialog: keeps title, proposed path and filter, then returns
        // whatever the test typed.
        m_commands->askFileName = [this](const QString& title, const QString& folder, const QString& filter) {
            m_asked = {title, folder, filter};
            return m_answer;
        };
        // Records the path instead of launching a program for it.
        m_commands->openFile = [this](const QString& path) { m_opened << path; };
        // Fixes the number used in View-mode names, so they are predictable.
        m_commands->tickCount = [this] { return m_tick; };
    }

    // Each row gives the name typed, the name actually written and the dialog filter. For Excel,
    // "report.tab" loses its typed extension and becomes report.XLS. For Tab, a bare "report"
    // becomes report.TXT even though the filter offers *.tab. For Word, "r.doc" comes back as
    // r.DOC.
    void fileModeTableNames_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("filter");
        QTest::newRow("excel from tab name") << int(ExportFormat::Excel) << "report.tab"
                                             << "report.XLS"
                                             << "*.xls (*.xls);;All files (*.*)";
        QTest::newRow("tab without extension") << int(ExportFormat::Tab) << "report"
                                               << "report.TXT"
                                               << "*.tab (*.tab);;All files (*.*)";
        QTest::newRow("word") << int(ExportFormat::Word) << "r.doc"
                              << "r.DOC"
                              << "*.doc (*.doc);;All files (*.*)";
    }
    // In File mode the returned path is the corrected name and the file is not empty. The dialog
    // gets a fixed title, a name proposed inside the export folder, and the format's filter.
    // Nothing is opened, and the target folder ends up holding that one file alone, with no
    // leftover from the write.
    void fileModeTableNames() {
        QFETCH(int, format);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, filter);
        QTemporaryDir target;
        m_answer = target.filePath(typed);
        const QString path = m_commands->exportTable(fixtureRows(), ExportFormat(format));
        QCOMPARE(path, target.filePath(written));
        QVERIFY(QFileInfo(path).size() > 0);
        // The dialog proposes the table's title, in characters every file system takes.
        const QString proposed =
            QDir(exportFolder())
                .filePath(QStringLiteral("Fixture &.") + tableExtension(ExportFormat(format)));
        // The proposed path joins the export folder, the table's title and the format's table
        // extension.
        QCOMPARE(m_asked, (QStringList{QStringLiteral("Save document"), proposed, filter}));
        // The export folder must exist as a directory once a table has been exported.
        QVERIFY(QFileInfo(exportFolder()).isDir());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{written});
    }

    // A titled chart gets a caption band above the picture. The dialog proposes the title itself
    // as the file name.
    void chartCarriesItsTitle() {
        QTemporaryDir target;
        m_answer = target.filePath(QStringLiteral("chart"));
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = m_commands->exportChart(image, QStringLiteral("Alpha AAPL 2 - Chart"));
        QCOMPARE(m_asked.value(1), QDir(exportFolder()).filePath(QStringLiteral("Alpha AAPL 2 - Chart")));
        // A caption band above the white chart, with dark text in it.
        const QImage written(path);
        QVERIFY(written.height() > 40);
        // The band is whatever the file gained over the 40-row chart. A 64-row file would give a
        // 24-row band, with the chart in rows 24 to 63.
        const int band = written.height() - 40;
        bool dark = false;
        // Any pixel darker than mid-grey in the band counts as caption text; the loops stop at the
        // first one.
        for (int y = 0; y < band && !dark; ++y)
            for (int x = 0; x < written.width() && !dark; ++x)
                dark = qGray(written.pixel(x, y)) < 128;
        QVERIFY(dark);
        // Point (100, band + 20) is the middle of the 200×40 chart, so the chart itself is copied
        // below the band unchanged.
        QCOMPARE(written.pixel(100, band + 20), QColor(Qt::white).rgb());
    }

    // With the answer left empty by init, both a table and a text export return an empty path. The
    // export folder keeps the files it had before, and nothing is opened.
    void cancelledDialogWritesNothing() {
        const QStringList before = QDir(exportFolder()).entryList(QDir::Files);
        QCOMPARE(m_commands->exportTable(fixtureRows(), ExportFormat::Html), QString());
        QCOMPARE(m_commands->exportText({QStringLiteral("x")}), QString());
        QCOMPARE(QDir(exportFolder()).entryList(QDir::Files), before);
        QVERIFY(m_opened.isEmpty());
    }

    // View mode never shows a dialog. It writes into the temp folder under SB plus the tick, then
    // opens each file. At tick 777, the second CSV becomes SB778 because SB777.CSV already exists,
    // while the text and the chart can still use 777 since their extensions differ. Table
    // extensions come out in upper case; text and bitmap extensions in lower case. Text lines end
    // in CR LF. An untitled chart keeps its 30×20 size, with no caption band.
    void viewModeWritesIntoTempAndOpens() {
        m_commands->setMode(ExportMode::View);
        m_tick = 777;
        const QString table = m_commands->exportTable(fixtureRows(), ExportFormat::Csv);
        QCOMPARE(table, tempFolder() + QStringLiteral("SB777.CSV"));
        const QString again = m_commands->exportTable(fixtureRows(), ExportFormat::Csv);
        QCOMPARE(again, tempFolder() + QStringLiteral("SB778.CSV"));
        const QString note = m_commands->exportText({QStringLiteral("note line")});
        QCOMPARE(note, tempFolder() + QStringLiteral("SB777.txt"));
        QCOMPARE(contentOf(note), QByteArray("note line\r\n"));
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString chart = m_commands->exportChart(image);
        QCOMPARE(chart, tempFolder() + QStringLiteral("SB777.bmp"));
        QCOMPARE(QImage(chart).size(), QSize(30, 20));
        QCOMPARE(m_opened, (QStringList{table, again, note, chart}));
        QVERIFY(m_asked.isEmpty());

        // Clears the temp folder that View mode wrote into.
        emptyTempFolder();
        QVERIFY(QDir(tempFolder()).entryList(QDir::Files).isEmpty());
    }

    // The format's extension is always appended, even when it is already typed: "report.html"
    // becomes report.html.html. The first bytes identify each document type.
    void scriptExportNames_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("html twice") << int(DocumentFormat::Html) << "report.html"
                                    << "report.html.html" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("html") << int(DocumentFormat::Html) << "report"
                              << "report.html" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("rtf") << int(DocumentFormat::Rtf) << "s"
                             << "s.rtf" << QByteArray("{\\rtf1");
        QTest::newRow("text") << int(DocumentFormat::Text) << "s"
                              << "s.txt" << QByteArray("begin\r\n");
    }
    // Exports a two-line script with default highlight attributes and checks the returned name and
    // the start of the file.
    void scriptExportNames() {
        QFETCH(int, format);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        QTemporaryDir target;
        m_answer = target.filePath(typed);
        const sv::highlight::HighlightAttributes attributes;
        const QString path = m_commands->exportScript({QStringLiteral("begin"), QStringLiteral("end;")},
                                                      DocumentFormat(format), attributes, {});
        QCOMPARE(path, target.filePath(written));
        QVERIFY(contentOf(path).startsWith(start));
    }

    // A regular file named "file" makes "file/report.csv" impossible to create, because its parent
    // is not a folder. The export must throw ExportError and leave only the blocker behind. It
    // must also leave no override cursor set, so the busy cursor is undone on the error path too.
    void writeErrorIsThrownAndLeavesNoFile() {
        QTemporaryDir target;
        QFile blocker(target.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_answer = target.filePath(QStringLiteral("file/report.csv"));
        QVERIFY_THROWS_EXCEPTION(ExportError, m_commands->exportTable(fixtureRows(), ExportFormat::Csv));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("file")});
        QVERIFY(!QApplication::overrideCursor());
    }

    // A zero-interval timer only fires when the event loop runs. Counting at least one tick during
    // the slow export shows that the export processes events while it writes. The last row checks
    // that the export still ran to the end.
    void longExportKeepsTheEventLoopTurning() {
        QTemporaryDir target;
        m_answer = target.filePath(QStringLiteral("long"));
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(0);
        const QString path = m_commands->exportTable(slowRows(), ExportFormat::Html);
        timer.stop();
        QVERIFY(ticks > 0);
        QVERIFY(contentOf(path).contains("<td align=\"right\">19999</td>"));
    }

    // Every 10 ms the timer searches the top-level widgets for the progress dialog, checks its
    // title and label, and cancels it. The cancelled export must return an empty path and leave
    // the target folder empty, hidden files included, so no partial or temporary file remains.
    void cancellingTheProgressLeavesNoFile() {
        QTemporaryDir target;
        m_answer = target.filePath(QStringLiteral("stopped"));
        QTimer timer;
        bool cancelled = false;
        connect(&timer, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QProgressDialog*>(w)) {
                    QCOMPARE(dialog->windowTitle(), QStringLiteral("Exporting..."));
                    QCOMPARE(dialog->labelText(), QStringLiteral("Processing..."));
                    dialog->cancel();
                    cancelled = true;
                }
            }
        });
        timer.start(10);
        QCOMPARE(m_commands->exportTable(slowRows(), ExportFormat::Csv), QString());
        timer.stop();
        QVERIFY(cancelled);
        QVERIFY(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Table pages enable the seven table formats, and Profit adds the bitmap. Script and
    // Comparison pages enable only text, RTF and HTML.
    void exportActionsByPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("enabled");
        const QStringList formats{"AExport_XLS", "AExport_CSV", "AExport_TXT", "AExport_TAB",
                                  "AExport_DOC", "AExport_RTF", "AExport_HTML"};
        QTest::newRow("performance") << int(Page::Performance) << formats;
        QTest::newRow("trades") << int(Page::Trades) << formats;
        QTest::newRow("profit") << int(Page::Profit) << (formats + QStringList{"AExport_Bmp"});
        const QStringList script{"AExport_TXT", "AExport_RTF", "AExport_HTML"};
        QTest::newRow("script") << int(Page::Script) << script;
        QTest::newRow("comparison") << int(Page::Comparison) << script;
    }
    // Each action starts in the opposite of its expected state, so the test passes only if
    // UpdateExportActions sets every action both ways. The lookup maps a command to an action by
    // its spec name; a name the hash lacks yields a null pointer.
    void exportActionsByPage() {
        QFETCH(int, page);
        QFETCH(QStringList, enabled);
        const QStringList all{"AExport_XLS", "AExport_CSV", "AExport_TXT",  "AExport_TAB",
                              "AExport_DOC", "AExport_RTF", "AExport_HTML", "AExport_Bmp"};
        QHash<QString, QAction*> actions;
        for (const QString& name : all) {
            actions.insert(name, new QAction(name, this));
            actions[name]->setEnabled(!enabled.contains(name)); // the opposite of what should come
        }
        UpdateExportActions(Page(page), [&](sv::options::Command command) {
            return actions.value(QLatin1String(sv::options::commandSpec(command).name));
        });
        for (const QString& name : all)
            QVERIFY2(actions[name]->isEnabled() == enabled.contains(name), qPrintable(name));
        // The actions are parented to the test object; deleting them here keeps them from piling
        // up across data rows.
        qDeleteAll(actions);
    }

    // The order matters, since QTEST compares whole lists. Main has all eight commands, Table
    // drops the bitmap, the reports-tree popup uses its own five commands, and Chart offers only
    // the bitmap.
    void exportMenusListTheirCommands_data() {
        QTest::addColumn<int>("menu");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("main") << int(ExportMenu::Main)
                              << QStringList{"AExport_XLS", "AExport_CSV", "AExport_TXT",  "AExport_TAB",
                                             "AExport_DOC", "AExport_RTF", "AExport_HTML", "AExport_Bmp"};
        QTest::newRow("table") << int(ExportMenu::Table)
                               << QStringList{"AExport_XLS", "AExport_CSV", "AExport_TXT", "AExport_TAB",
                                              "AExport_DOC", "AExport_RTF", "AExport_HTML"};
        QTest::newRow("reports tree")
            << int(ExportMenu::ReportsTree)
            << QStringList{"AExportPopup_xls", "AExportPopup_csv", "AExportPopup_txt", "AExportPopup_tab",
                           "AExportPopup_html"};
        QTest::newRow("chart") << int(ExportMenu::Chart) << QStringList{"AExport_Bmp"};
    }
    // Turns each command of the menu into its spec name, in the order returned.
    void exportMenusListTheirCommands() {
        QFETCH(int, menu);
        QStringList names;
        for (const sv::options::Command command : exportMenuCommands(ExportMenu(menu)))
            names << QLatin1String(sv::options::commandSpec(command).name);
        QTEST(names, "commands");
    }

    // Builds a three-level tree so the copy has to flatten depth into columns.
    void clipboardCopies() {
        // A tree like the reports tree: a group, two children, one of them with a child.
        QStandardItemModel model;
        model.setHorizontalHeaderLabels(
            {QStringLiteral("Script"), QStringLiteral("Net \"Profit\""), QStringLiteral("Hidden")});
        QList<QStandardItem*> group{new QStandardItem(QStringLiteral("ChartScript")), new QStandardItem(),
                                    new QStandardItem(QStringLiteral("h0"))};
        QList<QStandardItem*> child{new QStandardItem(QStringLiteral("Tab\there")),
                                    new QStandardItem(QStringLiteral("1.5")),
                                    new QStandardItem(QStringLiteral("h1"))};
        QList<QStandardItem*> leaf{new QStandardItem(QStringLiteral("7")),
                                   new QStandardItem(QStringLiteral("-2.0")),
                                   new QStandardItem(QStringLiteral("h2"))};
        QList<QStandardItem*> second{new QStandardItem(QStringLiteral("B")),
                                     new QStandardItem(QStringLiteral("3")),
                                     new QStandardItem(QStringLiteral("h3"))};
        child[0]->appendRow(leaf);
        group[0]->appendRow(child);
        group[0]->appendRow(second);
        model.appendRow(group);

        QTreeView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.header()->hideSection(2);
        view.header()->moveSection(1, 0); // "Net Profit" shown first
        // Collapsed rows are still exported, as the expected text includes every child.
        view.collapseAll();

        // Columns follow the visual order and leave out the hidden one. The tree column spreads
        // over one field per depth, so ChartScript sits in field 2, "Tab here" in field 3 and 7 in
        // field 4. The header is padded with empty fields to that width. Fields holding a quote or
        // a tab are quoted, with inner quotes doubled, and each line ends in CR LF.
        QCOMPARE(ExportCommands::viewText(view, false),
                 QStringLiteral("\"Net \"\"Profit\"\"\"\tScript\t\t\r\n"
                                "\tChartScript\t\t\r\n"
                                "1.5\t\t\"Tab\there\"\t\r\n"
                                "-2.0\t\t\t7\r\n"
                                "3\t\tB\t\r\n"));
        // Nothing selected: the header line alone.
        QCOMPARE(ExportCommands::viewText(view, true), QStringLiteral("\"Net \"\"Profit\"\"\"\tScript\r\n"));

        // Selects the leaf (depth 2) and the second child (depth 1) but not their parents. The
        // copy then keeps only those two rows, and they keep their depth fields.
        const QModelIndex leafIndex = model.indexFromItem(leaf[0]);
        view.selectionModel()->select(leafIndex, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->select(model.indexFromItem(second[0]),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Puts the selected rows on the clipboard; the header is padded to four fields because the
        // leaf needs a third tree field.
        ExportCommands::copyRows(view, true);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\"Net \"\"Profit\"\"\"\tScript\t\t\r\n"
                                                                   "-2.0\t\t\t7\r\n"
                                                                   "3\t\tB\t\r\n"));
    }

    // Deletes the last ExportCommands, which init would otherwise delete before the next test.
    void cleanupTestCase() { delete m_commands; }
};

// Widgets and the clipboard need a QApplication, hence QTEST_MAIN rather than the GUI-less form.
QTEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
