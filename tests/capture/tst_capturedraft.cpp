/*
 * Tests CaptureDraft against a real report table, kept in a temporary database folder and built
 * from the resource dictionary. Each test starts with that table deleted and recreated. Drafts are
 * filled from tab-separated host texts and written, then the stored fields and decoded blobs are
 * read back and compared. The numbering tests call nextTestNumber directly to check how reports
 * are grouped and which earlier report the next number follows.
 */
#include "capture/capturedraft.h"
#include "store/blobs.h"
#include "store/databasefolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <memory>

using namespace sv;
using namespace sv::capture;

namespace {

// US locale with the short date forced to M/d/yyyy, so "1/2/2003" in the host texts reads as
// January 2, as the equity bar check confirms.
FormatSnapshot usSnapshot() {
    FormatSnapshot s = FormatSnapshot::fromLocale(QLocale(QStringLiteral("en_US")));
    s.shortDateFormat = QStringLiteral("M/d/yyyy");
    return s;
}

} // namespace

// The row a capture writes and the test numbers it counts, on a real report table.
class TestCaptureDraft : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void testNumbers_data();
    void testNumbers();
    void groupsAreSeparate();
    void rowOfAChartScript();
    void partsNotCapturedStayNull();
    void simulatorKind();

private:
    qint64 add(bool simulator, const QString& script, const QString& symbol);
    QVariant field(qint64 id, const QString& name) { return m_table->readField(id, name); }

    QTemporaryDir m_dir;
    std::unique_ptr<store::DatabaseFolder> m_db;
    std::unique_ptr<store::ReportTable> m_table;
};

// The temporary folder is shared by all tests, so every table in it is deleted and "Tests" is
// recreated, which makes numbering start at 1 in each test. The table is reset before the folder
// is replaced so it never refers to a destroyed database.
void TestCaptureDraft::init() {
    QVERIFY(m_dir.isValid());
    m_table.reset();
    m_db = std::make_unique<store::DatabaseFolder>(m_dir.path() + QStringLiteral("/db"));
    for (const QString& name : m_db->tableNames())
        m_db->deleteTable(name);
    m_db->createTable(QStringLiteral("Tests"),
                      store::Dictionary::fromFile(QStringLiteral(SV_RESOURCES_DIR "/dictionary")));
    m_table = std::make_unique<store::ReportTable>(*m_db, QStringLiteral("Tests"));
}

// Names are cut to kNameWidth before numbering, so the group lookup uses the same text that gets
// stored. Returns the new row's id.
qint64 TestCaptureDraft::add(bool simulator, const QString& script, const QString& symbol) {
    CaptureDraft::Names names;
    names.simulator = simulator;
    names.script = store::cutToWidth(script, kNameWidth);
    names.symbol = store::cutToWidth(symbol, kNameWidth);
    names.test = nextTestNumber(*m_table, simulator, names.script, names.symbol);
    names.created = QDateTime::currentDateTime();
    return CaptureDraft(names).write(*m_table).id;
}

// Three reports numbered 1, 2 and 3 are added, then the report numbered "deleted" is removed (0
// means none). Deleting 3 leaves 2 as the newest, so next is 3. Deleting 1 or 2 leaves 3 as the
// newest, so next is 4.
void TestCaptureDraft::testNumbers_data() {
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("next");
    QTest::newRow("none_deleted") << 0 << 4;
    QTest::newRow("third_deleted") << 3 << 3;
    QTest::newRow("second_deleted") << 2 << 4;
    QTest::newRow("first_deleted") << 1 << 4;
}

// Numbers follow the group's most recently added report, not its largest number.
void TestCaptureDraft::testNumbers() {
    QFETCH(int, deleted);
    QFETCH(int, next);
    QList<qint64> ids;
    for (int i = 1; i <= 3; ++i) {
        ids << add(false, QStringLiteral("MA Crossover"), QStringLiteral("MSFT"));
        QCOMPARE(field(ids.last(), QStringLiteral("Test")).toInt(), i);
    }
    // remove reports how many rows went, which must be exactly the one id.
    if (deleted > 0)
        QCOMPARE(m_table->remove({ids[deleted - 1]}), 1);
    QCOMPARE(nextTestNumber(*m_table, false, QStringLiteral("MA Crossover"), QStringLiteral("MSFT")), next);
}

void TestCaptureDraft::groupsAreSeparate() {
    // The apostrophe, double quotes, % and _ must match only themselves and must not widen or
    // break the group match.
    const QString quoted = QStringLiteral("O'Neil \"Breakout\" % _");
    add(false, quoted, QStringLiteral("MSFT"));
    add(false, quoted, QStringLiteral("MSFT"));
    // The kind, the script and the symbol each make a group of their own; quotes count literally.
    QCOMPARE(nextTestNumber(*m_table, false, quoted, QStringLiteral("MSFT")), 3);
    QCOMPARE(nextTestNumber(*m_table, true, quoted, QStringLiteral("MSFT")), 1);
    QCOMPARE(nextTestNumber(*m_table, false, quoted, QStringLiteral("IBM")), 1);
    // A prefix of a stored script name is a different group.
    QCOMPARE(nextTestNumber(*m_table, false, QStringLiteral("O'Neil"), QStringLiteral("MSFT")), 1);

    // Names are compared in their first 50 characters, as they are stored.
    const QString longName = QString(60, QLatin1Char('x'));
    const qint64 id = add(false, longName, QStringLiteral("MSFT"));
    QCOMPARE(field(id, QStringLiteral("Script")).toString(), QString(50, QLatin1Char('x')));
    // The 62-character name cut to 50 equals the stored 50 x's, so it joins that group and gets 2.
    QCOMPARE(nextTestNumber(*m_table, false, store::cutToWidth(longName + QStringLiteral("yy"), kNameWidth),
                            QStringLiteral("MSFT")),
             2);
}

void TestCaptureDraft::rowOfAChartScript() {
    const HostTextRules rules(usSnapshot(), QLocale::c(), 2025);
    CaptureDraft::Names names;
    names.script = QStringLiteral("MA Crossover");
    names.symbol = QStringLiteral("MSFT");
    names.posSizing = QStringLiteral("$10K Dollar");
    names.barsToLoad = QStringLiteral("500");
    names.test = 1;
    names.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    CaptureDraft draft(names);
    // Line ends mix CR LF and a bare LF; the stored PerfBlob has CR LF on every line.
    const QString performance = QStringLiteral("Performance\tAll Trades\r\nNet Profit\t$1,500.25\r\n"
                                               "Number of Trades\t12\nExposure\tN/A\r\n");
    draft.setPerformance(performance, rules);
    // The {Note} tag is removed from its line and only that line goes to NoteBlob, so "{ x }
    // {Note} first" becomes "{ x }  first" with two spaces.
    draft.setScript(QStringLiteral("begin\r\n{ x } {Note} first\nend;"));
    // One long trade with empty exit fields. It decodes with exitDate 0.0, and the -1.00% column
    // gives maePct -1.
    draft.setTrades(
        QStringLiteral("header\r\nLong\tMSFT\t100\t1/2/2003\t10.00\t\t\t1.00%\t$10.00\t3\t$3.33\tIn\t\t"
                       "$10.00\t-1.00%\t2.00%\r\n"),
        rules);
    // Equity text and price text share a date. The bar joins the date with the 9:30 AM time, takes
    // cash from the equity text and takes close from the price text.
    draft.setChartScriptEquity(
        QStringLiteral("Date\tEquity\tCash\r\n1/2/2003\t$0.00\t$100,000.00\r\n"),
        QStringLiteral("Date\tTime\tHigh\tLow\tClose\tVolume\r\n1/2/2003\t9:30 AM\t11\t9\t10.50\t7\r\n"),
        rules);
    const CapturedReport report = draft.write(*m_table);
    QVERIFY(report.id > 0);
    QCOMPARE(report.test, 1);
    // Metric slots 0, 3 and 4 hold net profit, exposure and trade count, matching the field checks
    // below.
    QCOMPARE(report.metrics[0], 1500.25);
    QCOMPARE(report.metrics[4], 12.0);
    // "N/A" reaches the tree as no number, not as 0.
    QVERIFY(std::isnan(report.metrics[3]));

    // Un1 stays null for a chart script draft; simulatorKind shows a simulator draft storing 1.
    QVERIFY(field(report.id, QStringLiteral("Un1")).isNull());
    QCOMPARE(field(report.id, QStringLiteral("Script")).toString(), names.script);
    QCOMPARE(field(report.id, QStringLiteral("SymbolName")).toString(), names.symbol);
    QCOMPARE(field(report.id, QStringLiteral("PosSizing")).toString(), names.posSizing);
    QCOMPARE(field(report.id, QStringLiteral("BarsToLoad")).toString(), names.barsToLoad);
    // Created is stored as ISO text with milliseconds and must round-trip exactly.
    QCOMPARE(QDateTime::fromString(field(report.id, QStringLiteral("Created")).toString(), Qt::ISODateWithMs),
             names.created);
    QCOMPARE(field(report.id, QStringLiteral("NetProfit")).toDouble(), 1500.25);
    QCOMPARE(field(report.id, QStringLiteral("Trades")).toLongLong(), 12);
    QVERIFY(field(report.id, QStringLiteral("Exposure")).isNull());    // N/A
    // A metric missing from the performance text is null, just like one given as N/A.
    QVERIFY(field(report.id, QStringLiteral("SharpeRatio")).isNull()); // missing
    // Text blobs are re-serialised with CR LF after every line.
    QCOMPARE(
        field(report.id, QStringLiteral("PerfBlob")).toByteArray(),
        QByteArray(
            "Performance\tAll Trades\r\nNet Profit\t$1,500.25\r\nNumber of Trades\t12\r\nExposure\tN/A\r\n"));
    QCOMPARE(field(report.id, QStringLiteral("ScriptBlob")).toByteArray(),
             QByteArray("begin\r\n{ x } {Note} first\r\nend;\r\n"));
    QCOMPARE(field(report.id, QStringLiteral("NoteBlob")).toByteArray(), QByteArray("{ x }  first\r\n"));

    const QList<store::TTradeRecord> trades =
        store::decodeTrades(field(report.id, QStringLiteral("TradesBlob")).toByteArray());
    QCOMPARE(trades.size(), 1);
    QCOMPARE(trades[0].exitDate, 0.0);
    QCOMPARE(trades[0].maePct, -1.0f);
    const QList<store::TChartScriptEquityRecord> bars =
        store::decodeChartScriptEquity(field(report.id, QStringLiteral("EquityBlob")).toByteArray());
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars[0].date, store::toOleDate(QDateTime(QDate(2003, 1, 2), QTime(9, 30))));
    QCOMPARE(bars[0].cash, 100000.0f);
    QCOMPARE(bars[0].close, 10.5f);
}

// A blob is null when its part was never set, while a script that was set writes a non-null
// NoteBlob even when it is empty. With no performance text, every metric field stays null.
void TestCaptureDraft::partsNotCapturedStayNull() {
    CaptureDraft::Names names;
    names.script = QStringLiteral("S");
    names.symbol = QStringLiteral("X");
    CaptureDraft draft(names);
    // A script without note lines still writes an (empty) note.
    draft.setScript(QStringLiteral("begin\r\nend;\r\n"));
    const qint64 id = draft.write(*m_table).id;
    for (const char* blob : {"PerfBlob", "TradesBlob", "EquityBlob"})
        QVERIFY2(field(id, QString::fromLatin1(blob)).isNull(), blob);
    QVERIFY(!field(id, QStringLiteral("NoteBlob")).isNull());
    QCOMPARE(field(id, QStringLiteral("NoteBlob")).toByteArray(), QByteArray());
    for (const store::Metric& metric : store::kMetrics)
        QVERIFY(field(id, store::metricText(metric.field)).isNull());
}

void TestCaptureDraft::simulatorKind() {
    const HostTextRules rules(usSnapshot(), QLocale::c(), 2025);
    CaptureDraft::Names names;
    names.simulator = true;
    names.script = QStringLiteral("Breakout");
    names.symbol = QStringLiteral("Dow 30 Daily or IntraDay");
    CaptureDraft draft(names);
    // Six money columns after the date. Drawdown ($5.00) is not among the decoded fields checked.
    draft.setSimulatorEquity(QStringLiteral("Date\tEquity\tLong\tShort\tBuy & Hold\tDrawdown\tCash\r\n"
                                            "1/2/2003\t$1.00\t$2.00\t$3.00\t$4.00\t$5.00\t$6.00\r\n"),
                             rules);
    const qint64 id = draft.write(*m_table).id;
    QCOMPARE(field(id, QStringLiteral("Un1")).toDouble(), 1.0);
    QVERIFY(field(id, QStringLiteral("ScriptBlob")).isNull());
    QVERIFY(field(id, QStringLiteral("NoteBlob")).isNull());
    const QByteArray equity = field(id, QStringLiteral("EquityBlob")).toByteArray();
    // One input row gives exactly one fixed-size record.
    QCOMPARE(equity.size(), store::kSimulatorEquityRecordSize);
    const QList<store::TSimulatorEquityRecord> bars = store::decodeSimulatorEquity(equity);
    // profit comes from the Equity column.
    QCOMPARE(bars[0].profit, 1.0f);
    QCOMPARE(bars[0].longEquity, 2.0f);
    QCOMPARE(bars[0].shortEquity, 3.0f);
    QCOMPARE(bars[0].buyAndHold, 4.0f);
    QCOMPARE(bars[0].cash, 6.0f);
}

QTEST_APPLESS_MAIN(TestCaptureDraft)
#include "tst_capturedraft.moc"
