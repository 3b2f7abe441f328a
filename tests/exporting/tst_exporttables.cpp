// The export rows of the four tables, read from their models and from a database file, and the
// sv-export command.
#include "browse/perfmodel.h"
#include "browse/profit/equitymodel.h"
#include "browse/reporttreemodel.h"
#include "browse/trades/tradesmodel.h"
#include "exporting/exportfile.h"
#include "exporting/storedtables.h"
#include "exporting/tablesources.h"
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/fixture.h"
#include "store/reporttable.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::exporting;
using sv::browse::ReportRow;
using sv::store::TTradeRecord;

namespace {

// The cell vector is sized to the column count before readRow fills it, so the result has the
// table's width.
std::vector<ExportCell> rowOf(const RowSource& rows, qint64 r) {
    std::vector<ExportCell> cells(size_t(rows.columnCount()));
    rows.readRow(r, cells);
    return cells;
}

// Only the shown texts, for comparing a whole row at once.
QStringList textsOf(const std::vector<ExportCell>& cells) {
    QStringList texts;
    for (const ExportCell& c : cells)
        texts << c.text;
    return texts;
}

// Fills the naming fields and four metrics; every other metric keeps its default. Metric i lands
// in column i + 1 of the export, so metrics[4] is column 5.
ReportRow report(bool simulator, const char* script, const char* symbol, int test, qint64 id,
                 double netProfit) {
    ReportRow row;
    row.simulator = simulator;
    row.script = QString::fromLatin1(script);
    row.symbolName = QString::fromLatin1(symbol);
    row.test = test;
    row.id = id;
    row.metrics[0] = netProfit; // Net Profit
    row.metrics[1] = 12.345;    // Net Profit %
    row.metrics[4] = 17;        // Trades
    row.metrics[7] = 9;         // Winning Trades
    return row;
}

// Every trade shares these values, except symbol, net profit and exit date. An exit date of 0 is
// exported as an open position, with empty exit cells.
TTradeRecord trade(const char* symbol, float netProfit, double exitDate) {
    TTradeRecord t;
    t.position.set(u"Long");
    t.symbol.set(QString::fromLatin1(symbol));
    t.shares = 300;
    t.entryDate = 45000;
    t.entryPrice = 12.5f;
    t.exitDate = exitDate;
    t.exitPrice = 13.25f;
    t.changePct = 4.256f;
    t.netProfit = netProfit;
    t.barsHeld = 6;
    t.entrySignal.set(u"Break <out>");
    return t;
}

} // namespace

// Builds one fixture database for the whole class; m_database is its table path, used by the
// stored-table and command tests.
class TestExportTables : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_database;

private Q_SLOTS:
    // Writes the fixture database "fx" into the temporary folder.
    void initTestCase() {
        const sv::store::DatabaseFolder folder(m_dir.path());
        sv::store::writeFixtureDatabase(folder, QStringLiteral("fx"),
                                        QStringLiteral(SV_RESOURCES_DIR "/dictionary"), 40, 7);
        m_database = folder.tablePath(QStringLiteral("fx"));
    }

    // The model groups reports by kind, script, symbol and test. Sorting by Net Profit descending
    // swaps the two AAPL tests, so test 2 (2500.5) comes before test 1. A report name joins
    // script, symbol and test, leaving out the empty symbol of a simulator report; an unknown id
    // gives an empty name.
    void reportTreeRowsInTreeOrderWithGroups() {
        sv::browse::ReportTreeModel model;
        sv::browse::ReportTreeModel::Builder builder;
        builder.add(report(false, "Alpha", "AAPL", 1, 11, 1000.0));
        builder.add(report(false, "Alpha", "AAPL", 2, 12, 2500.5));
        builder.add(report(true, "Beta", "", 1, 13, -5.0));
        model.reset(std::move(builder));
        model.sort(1, Qt::DescendingOrder); // Net Profit: reorders the reports of AAPL only

        QCOMPARE(reportName(model, 12), QStringLiteral("Alpha AAPL 2"));
        QCOMPARE(reportName(model, 13), QStringLiteral("Beta 1")); // a simulator report has no symbol
        QCOMPARE(reportName(model, 99), QString());
        QCOMPARE(reportTableTitle(reportName(model, 12), QStringLiteral("Trades")),
                 QStringLiteral("Alpha AAPL 2 - Trades"));
        QCOMPARE(reportTableTitle(QString(), QStringLiteral("Trades")), QStringLiteral("Trades"));

        const ReportTreeRows rows(model);
        QCOMPARE(rows.columnCount(), 31);
        QCOMPARE(rows.columnTitle(0), QStringLiteral("Script"));
        QCOMPARE(rows.columnTitle(29), QStringLiteral("Pessimistic Rate Of Return"));
        // Nine rows, groups included: kind, script and symbol group rows, then tests. The
        // simulator report adds an empty symbol row above its test.
        QCOMPARE(rows.rowCount(), 9);
        QStringList names;
        for (qint64 r = 0; r < rows.rowCount(); ++r)
            names << rowOf(rows, r)[0].text;
        QCOMPARE(names,
                 (QStringList{"ChartScript", "Alpha", "AAPL", "2", "1", "Simulator", "Beta", "", "1"}));

        // A group row exports its metrics as zero, in each column's format: three places for Net
        // Profit, none for Trades.
        const auto group = rowOf(rows, 1);
        QCOMPARE(group[1].text, QStringLiteral("0.000"));
        QCOMPARE(group[5].text, QStringLiteral("0"));
        // Row 3 is test 2. Net Profit is a three-place number, Net Profit % is rounded from 12.345
        // to two places, Trades is an integer cell holding 17, and Winning Trades is 9.
        const auto best = rowOf(rows, 3);
        QCOMPARE(best[1].text, QStringLiteral("2500.500"));
        QCOMPARE(best[1].kind, CellKind::Number);
        QCOMPARE(best[2].text, QStringLiteral("12.35"));
        QCOMPARE(best[5].kind, CellKind::Integer);
        QCOMPARE(best[5].value, 17.0);
        QCOMPARE(best[8].text, QStringLiteral("9"));
        // Row 8 is the simulator's test, with its negative profit.
        QCOMPARE(rowOf(rows, 8)[1].text, QStringLiteral("-5.000"));
    }

    // The blob's first line is a header that does not become a row; the titles are fixed instead,
    // with column 1 "Long + Short". The empty last line becomes a row of five empty cells.
    // "$1,000.00" becomes a number worth 1000 that keeps its text, while "N/A" stays text.
    void perfRows() {
        sv::browse::PerformanceModel model;
        model.setRows(sv::store::encodeTextBlob(
            {QStringLiteral("h1\th2\th3\th4\th5"),
             QStringLiteral("Net Profit\t$1,000.00\t$900.00\t$100.00\tN/A"), QString()}));
        const PerfRows rows(model);
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.columnTitle(1), QStringLiteral("Long + Short"));
        QCOMPARE(textsOf(rowOf(rows, 0)),
                 (QStringList{"Net Profit", "$1,000.00", "$900.00", "$100.00", "N/A"}));
        QCOMPARE(textsOf(rowOf(rows, 1)), (QStringList{"", "", "", "", ""}));
        // Captions stay texts; figures are numbers that keep their look.
        QCOMPARE(rowOf(rows, 0)[0].kind, CellKind::Text);
        QCOMPARE(rowOf(rows, 0)[1].kind, CellKind::Number);
        QCOMPARE(rowOf(rows, 0)[1].value, 1000.0);
        QCOMPARE(rowOf(rows, 0)[4].kind, CellKind::Text);
    }

    // Sorting by Net Profit descending puts BBB (310.25) first, and the export follows that order.
    // Date serial 45000 shows as 15/03/2023, and the closed trade's 45003.5 as noon three days
    // later. Prices and profits get three places, and the change gets two: 4.256 shows as 4.26.
    void tradesRowsFollowTheSortedTable() {
        sv::browse::TradesModel model;
        model.setLocale(QLocale::c());
        model.setTrades(sv::store::encodeTrades({trade("AAA", -20.5f, 45003.5), trade("BBB", 310.25f, 0)}));
        model.sort(int(sv::browse::TradeColumn::NetProfit), Qt::DescendingOrder);
        const TradesRows rows(model);
        QCOMPARE(rows.columnCount(), 16);
        QCOMPARE(rows.columnTitle(15), QStringLiteral("MFE %"));
        QVERIFY(!rows.rightAligned(0) && !rows.rightAligned(11) && rows.rightAligned(2) &&
                rows.rightAligned(13));

        const auto open = rowOf(rows, 0);
        QCOMPARE(open[1].text, QStringLiteral("BBB"));
        QCOMPARE(open[2].kind, CellKind::Integer);
        QCOMPARE(open[2].value, 300.0);
        QCOMPARE(open[3].kind, CellKind::DateTime);
        QCOMPARE(open[3].text, QStringLiteral("15/03/2023"));
        QCOMPARE(open[4].text, QStringLiteral("12.500"));
        QCOMPARE(open[5].text, QString()); // open position: no exit date or price
        QCOMPARE(open[5].kind, CellKind::Text);
        QCOMPARE(open[6].text, QString());
        QCOMPARE(open[7].text, QStringLiteral("4.26"));
        QCOMPARE(open[8].text, QStringLiteral("310.250"));
        QCOMPARE(open[11].text, QStringLiteral("Break <out>"));

        const auto closed = rowOf(rows, 1);
        QCOMPARE(closed[5].text, QStringLiteral("12:00 18/03/2023"));
        QCOMPARE(closed[6].text, QStringLiteral("13.250"));
        // The value is the float -20.5, which a double holds exactly.
        QCOMPARE(closed[8].value, -20.5);
    }

    // Runs the equity test once for each kind of report.
    void equityRowsForEveryKind_data() {
        QTest::addColumn<bool>("simulator");
        QTest::newRow("chartscript") << false;
        QTest::newRow("simulator") << true;
    }
    // The same seven columns serve both kinds, and a column the bar never set for its kind is
    // exported as 0.000.
    void equityRowsForEveryKind() {
        QFETCH(bool, simulator);
        sv::browse::EquityModel model;
        model.setLocale(QLocale::c());
        sv::browse::TEquityNode bar;
        bar.date = 45000;
        bar.profit = 12.5f;
        bar.cash = 1000;
        bar.buyAndHold = 3;
        if (simulator) {
            bar.longEquity = 700;
            bar.shortEquity = -300;
        } else {
            bar.close = 101.25f;
        }
        model.setRows({bar}, simulator);
        const EquityRows rows(model);
        QCOMPARE(rows.columnCount(), 7);
        const QStringList texts = textsOf(rowOf(rows, 0));
        // Cells the table leaves empty are exported as their value: 0 where it was never set.
        if (simulator)
            QCOMPARE(texts, (QStringList{"15/03/2023", "0.000", "12.500", "1000.000", "3.000", "700.000",
                                         "-300.000"}));
        else
            QCOMPARE(texts,
                     (QStringList{"15/03/2023", "101.250", "12.500", "1000.000", "3.000", "0.000", "0.000"}));
    }

    // The reports table exports more rows than the table has records because group rows are added,
    // the first being ChartScript. The trades of report 2 must match its decoded TradesBlob in
    // count and in the first symbol. The performance and equity tables only need to be
    // non-trivial.
    void storedTables() {
        const StoredTable reports(m_database, TableKind::Reports, 0, {});
        sv::store::ReportTable table(sv::store::DatabaseFolder(m_dir.path()), QStringLiteral("fx"));
        QCOMPARE(reports.rows().title(), QStringLiteral("fx"));
        QVERIFY(reports.rows().rowCount() > table.recordCount());
        QCOMPARE(rowOf(reports.rows(), 0)[0].text, QStringLiteral("ChartScript"));

        const StoredTable trades(m_database, TableKind::Trades, 2, {});
        const QList<TTradeRecord> stored =
            sv::store::decodeTrades(table.readField(2, QStringLiteral("TradesBlob")).toByteArray());
        QCOMPARE(trades.rows().rowCount(), stored.size());
        QCOMPARE(rowOf(trades.rows(), 0)[1].text, stored[0].symbol.text());

        const StoredTable perf(m_database, TableKind::Performance, 2, {});
        QVERIFY(perf.rows().rowCount() > 10);
        // One report's tables carry its name, as the window's caption gives it.
        const QString name = QStringList{table.readField(2, QStringLiteral("Script")).toString(),
                                         table.readField(2, QStringLiteral("SymbolName")).toString(),
                                         table.readField(2, QStringLiteral("Test")).toString()}
                                 .join(QLatin1Char(' '))
                                 .simplified();
        QVERIFY(!name.isEmpty());
        QCOMPARE(trades.rows().title(), name + QStringLiteral(" - Trades"));
        QCOMPARE(perf.rows().title(), name + QStringLiteral(" - Performance"));
        const StoredTable equity(m_database, TableKind::Equity, 2, {});
        QVERIFY(equity.rows().rowCount() > 10);
    }

    // An unknown report id and a missing file must both raise ExportError. A file that is not a
    // database only has to raise some std::exception.
    void storedTableErrors() {
        QVERIFY_THROWS_EXCEPTION(ExportError, StoredTable(m_database, TableKind::Trades, 999'999, {}));
        QVERIFY_THROWS_EXCEPTION(ExportError, StoredTable(m_dir.filePath(QStringLiteral("none.sqlite")),
                                                          TableKind::Reports, 0, {}));
        QFile junk(m_dir.filePath(QStringLiteral("junk.sqlite")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database at all, just some text that fills a page or so");
        junk.close();
        QVERIFY_THROWS_EXCEPTION(std::exception, StoredTable(junk.fileName(), TableKind::Reports, 0, {}));
    }

    // DB, NODB, OUT and BADOUT are placeholders replaced in command(). Status 0 is success, 1 a
    // failure while exporting, and 2 bad arguments. The message is a text that standard error must
    // contain.
    void command_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("reports csv") << QStringList{"DB", "reports", "csv", "OUT"} << 0 << "";
        QTest::newRow("trades xls") << QStringList{"DB", "trades", "xls", "OUT", "3"} << 0 << "";
        QTest::newRow("equity tab") << QStringList{"DB", "equity", "tab", "OUT", "3"} << 0 << "";
        QTest::newRow("performance html") << QStringList{"DB", "performance", "html", "OUT", "3"} << 0 << "";
        QTest::newRow("no such report") << QStringList{"DB", "trades", "csv", "OUT", "4711"} << 1 << "4711";
        QTest::newRow("missing id") << QStringList{"DB", "equity", "csv", "OUT"} << 2 << "report id";
        QTest::newRow("bad format") << QStringList{"DB", "reports", "pdf", "OUT"} << 2 << "pdf";
        QTest::newRow("bad table") << QStringList{"DB", "notes", "csv", "OUT"} << 2 << "notes";
        QTest::newRow("no database") << QStringList{"NODB", "reports", "csv", "OUT"} << 1 << "none.sqlite";
        QTest::newRow("unwritable out") << QStringList{"DB", "reports", "csv", "BADOUT"} << 1 << "out.csv";
        QTest::newRow("too few arguments") << QStringList{"DB", "reports"} << 2 << "usage";
    }
    // Runs the built sv-export with the home variable pointing at a fresh folder. The output file
    // must exist exactly when the status is 0. For the reports CSV, the header starts with the
    // Script and Net Profit titles, and a later row has 31 fields, every one after the first
    // parsing as a number.
    void command() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("out.csv"));
        QFile blocker(out.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        for (QString& a : args) {
            if (a == QLatin1String("DB"))
                a = m_database;
            else if (a == QLatin1String("NODB"))
                a = m_dir.filePath(QStringLiteral("none.sqlite"));
            else if (a == QLatin1String("OUT"))
                a = target;
            else if (a == QLatin1String("BADOUT"))
                a = out.filePath(QStringLiteral("file/out.csv")); // a file where a folder should be
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STRATOVAULT_HOME"), out.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SV_BIN_DIR "/sv-export"), args);
        QVERIFY(process.waitForFinished(60'000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), status);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        QCOMPARE(QFile::exists(target), status == 0);
        if (status != 0)
            return;
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 100);
        if (args[1] == QLatin1String("reports")) {
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
            QVERIFY(lines[0].startsWith(QStringLiteral("Script,Net Profit,Net Profit %,")));
            // Figures a spreadsheet reads as numbers: a '.' and no thousands separators.
            const QStringList report = lines[4].split(QLatin1Char(','));
            QCOMPARE(report.size(), 31);
            for (qsizetype c = 1; c < report.size(); ++c) {
                bool ok = false;
                report[c].toDouble(&ok);
                QVERIFY2(ok, qPrintable(report[c]));
            }
        }
    }
};

// The command and the stored tables need no widgets.
QTEST_GUILESS_MAIN(TestExportTables)
#include "tst_exporttables.moc"
