// The demo database's scripts: their varied periods come out as named parameters, through
// sv-params and through the map, against values read here from each stored script by pattern.
#include "browse/params/parametercache.h"
#include "browse/params/parametermap.h"
#include "store/blobs.h"
#include "store/sqlite.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace sv;

namespace {

// One report as read from the Reports table: its Id, Test and NetProfit columns, plus the
// FastPeriod and SlowPeriod values parsed from its stored script text, which are -1 when no
// assignment was found.
struct Stored {
    qint64 id = 0;
    int test = 0;
    double netProfit = 0;
    int fast = 0;
    int slow = 0;
};

// Returns the integer from a line such as "FastPeriod := 12;" (here 12). MultilineOption lets ^
// match at the start of each line, so the assignment may sit anywhere in the script. It returns -1
// when no line matches, and \d+ accepts only unsigned integers.
int assigned(const QString& text, const char* name) {
    const QRegularExpression pattern(QStringLiteral("^%1 := (\\d+);").arg(QLatin1String(name)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

// Every expected value comes from the reports read in initTestCase, so the test holds for whatever
// periods the fixture generates.
class TestDemoParameters : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    QMap<QString, QList<Stored>> m_scripts; // reports by script, in Id order

private Q_SLOTS:
    // Builds the demo database in the temporary directory with sv-fixture, allowing 180 seconds.
    // Each report is then read in Id order and grouped by script name. The later slots depend on
    // that Id order for their expected output, and on finding exactly five scripts.
    void initTestCase() {
        m_path = m_dir.filePath(QStringLiteral("Demo.sqlite"));
        QProcess tool;
        tool.start(QStringLiteral(SV_BIN_DIR "/sv-fixture"), {m_path, QStringLiteral("60")});
        QVERIFY(tool.waitForFinished(180000));
        QCOMPARE(tool.exitCode(), 0);
        store::Connection connection(m_path, store::Connection::Mode::ReadOnly);
        store::Statement select(
            connection,
            QStringLiteral("SELECT Id, Script, Test, NetProfit, ScriptBlob FROM Reports ORDER BY Id"));
        while (select.step()) {
            // The blob decodes to a list of lines. Joining them with '\n' lets the ^ anchor in
            // assigned find assignments on any line.
            const QString text = store::decodeTextBlob(select.columnBlob(4)).join(QLatin1Char('\n'));
            // QMap keeps the scripts sorted by name. Each list keeps the ORDER BY Id order, and
            // one sv-params run must reproduce that order line for line.
            m_scripts[select.columnText(1)]
                << Stored{select.columnInt(0), int(select.columnInt(2)), select.columnDouble(3),
                          assigned(text, "FastPeriod"), assigned(text, "SlowPeriod")};
        }
        QCOMPARE(m_scripts.size(), 5);
    }

    // For each script, sv-params must print one line per report in Id order: id, test number,
    // FastPeriod=n and SlowPeriod=n, separated by tabs. SkipEmptyParts drops the empty piece left
    // after the final newline.
    void toolPrintsTheNamedPeriods() {
        for (auto script = m_scripts.cbegin(); script != m_scripts.cend(); ++script) {
            QProcess tool;
            tool.start(QStringLiteral(SV_BIN_DIR "/sv-params"), {m_path, script.key()});
            QVERIFY(tool.waitForFinished(60000));
            QCOMPARE(tool.exitCode(), 0);
            QStringList expected;
            for (const Stored& r : script.value())
                expected << QStringLiteral("%1\t%2\tFastPeriod=%3\tSlowPeriod=%4")
                                .arg(r.id)
                                .arg(r.test)
                                .arg(r.fast)
                                .arg(r.slow);
            QCOMPARE(
                QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                expected);
        }
    }

    // Two failing cases: an unknown script in a valid database, and a path with "x" appended that
    // names no file. Each must exit with code 1, print nothing on stdout, and start its stderr
    // with the tool's name.
    void toolRefusesUnknownScriptsAndFiles() {
        for (const QStringList& arguments : {QStringList{m_path, QStringLiteral("No Such Script")},
                                             QStringList{m_path + "x", QStringLiteral("a")}}) {
            QProcess tool;
            tool.start(QStringLiteral(SV_BIN_DIR "/sv-params"), arguments);
            QVERIFY(tool.waitForFinished(60000));
            QCOMPARE(tool.exitCode(), 1);
            QVERIFY(tool.readAllStandardOutput().isEmpty());
            QVERIFY(tool.readAllStandardError().startsWith("sv-params: "));
        }
    }

    // Net Profit over the two periods: every report in the cell of its own periods, with its
    // stored figure; no other cell holds one.
    void mapHoldsEachReportsFigure() {
        store::Connection connection(m_path, store::Connection::Mode::ReadOnly);
        for (auto script = m_scripts.cbegin(); script != m_scripts.cend(); ++script) {
            const browse::ScriptParameters parameters =
                browse::readScriptParameters(connection, script.key());
            // Gives the map a figure per report Id. QHash::value yields 0.0 for an Id that is not
            // listed.
            QHash<qint64, double> netProfit;
            for (const Stored& r : script.value())
                netProfit.insert(r.id, r.netProfit);
            // Columns are keyed by FastPeriod and rows by SlowPeriod, which is the layout the
            // lookups below rely on.
            const browse::ParameterMap map(parameters,
                                           parameters.parameterIndex(QStringLiteral("FastPeriod")),
                                           parameters.parameterIndex(QStringLiteral("SlowPeriod")),
                                           [&](qint64 id) { return netProfit.value(id); });
            // Counting occupied cells shows whether reports share a cell or are missing: the count
            // equals the report count only when each report lands in its own cell.
            int filled = 0;
            for (int row = 0; row < map.rowCount(); ++row)
                for (int column = 0; column < map.columnCount(); ++column)
                    filled += map.cell(row, column).reportCount > 0;
            QCOMPARE(filled, script.value().size());
            for (const Stored& r : script.value()) {
                const auto& columns = map.columnValues();
                const auto& rows = map.rowValues();
                // std::find returns end() when the period is not on the axis. That gives an index
                // equal to the count, which the QVERIFY below rejects. Comparing doubles exactly
                // works here because the periods are whole numbers.
                const qsizetype column =
                    std::find(columns.begin(), columns.end(), double(r.fast)) - columns.begin();
                const qsizetype row = std::find(rows.begin(), rows.end(), double(r.slow)) - rows.begin();
                QVERIFY(column < map.columnCount() && row < map.rowCount());
                const browse::ParameterMap::Cell& cell = map.cell(int(row), int(column));
                QCOMPARE(cell.reportId, r.id);
                QCOMPARE(cell.reportCount, 1);
                QCOMPARE(cell.figure, r.netProfit);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoParameters)
#include "tst_demoparameters.moc"
