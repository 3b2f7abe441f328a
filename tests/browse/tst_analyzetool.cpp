// sv-analyze against figures worked out here from the stored bytes, read by offsets rather than
// through the program's record types.
#include "store/databasefolder.h"
#include "store/fixture.h"
#include "store/sqlite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run analyze(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(SV_BIN_DIR "/sv-analyze"), arguments);
    // The status is the exit code only after a normal exit; a crash, or a run still going after
    // the 60-second wait, gives -1, so a QCOMPARE against 0, 1 or 2 fails rather than passing by
    // chance.
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Copies the bytes before converting, so no alignment is needed at any offset; the caller must
// keep offset plus sizeof(T) within the array, as the record loops below do.
template <typename T> T at(const QByteArray& bytes, qsizetype offset) {
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return qFromLittleEndian(value);
}

// Whole days since 1899-12-30, with the time of day floored away, so 42006.5 gives 2015-01-02; a
// date of exactly 0 is reported as null.
QJsonValue isoDay(double oleDate) {
    if (oleDate == 0)
        return QJsonValue::Null;
    return QDate(1899, 12, 30).addDays(qint64(std::floor(oleDate))).toString(Qt::ISODate);
}

// The expected object, key by key, worked out the plain way.
QJsonObject expectedFigures(const QByteArray& trades, const QByteArray& equity, bool simulator) {
    QJsonObject out;
    int winners = 0, losers = 0, winRun = 0, lossRun = 0, maxWin = 0, maxLoss = 0;
    QMap<QString, QPair<int, double>> bySymbol;
    // Trade records are 136 bytes each with the profit as a float at offset 64; a shorter tail is
    // ignored, as is the integer division in the count below.
    for (qsizetype r = 0; r + 136 <= trades.size(); r += 136) {
        const double profit = at<float>(trades, r + 64);
        // A trade with zero profit ends both a winning and a losing run and counts as neither
        // winner nor loser.
        winRun = profit > 0 ? winRun + 1 : 0;
        lossRun = profit < 0 ? lossRun + 1 : 0;
        winners += profit > 0;
        losers += profit < 0;
        maxWin = std::max(maxWin, winRun);
        maxLoss = std::max(maxLoss, lossRun);
        // The symbol is a length byte at offset 6 followed by its text, cut to at most 20 bytes.
        const QString symbol = QString::fromUtf8(trades.mid(r + 7, std::min<int>(20, quint8(trades[r + 6]))));
        bySymbol[symbol].first += 1;
        bySymbol[symbol].second += profit;
    }
    out[QStringLiteral("trades")] = QJsonObject{{"count", int(trades.size() / 136)},
                                                {"winners", winners},
                                                {"losers", losers},
                                                {"max_win_streak", maxWin},
                                                {"max_loss_streak", maxLoss}};
    // QMap iterates in key order, so by_symbol lists symbols alphabetically.
    QJsonArray symbols;
    for (auto it = bySymbol.begin(); it != bySymbol.end(); ++it)
        symbols.append(QJsonObject{{"symbol", it.key()}, {"trades", it->first}, {"net_profit", it->second}});
    out[QStringLiteral("by_symbol")] = symbols;

    // Simulator equity records are 32 bytes with the value at offset 24; ChartScript ones are 24
    // bytes with it at offset 8.
    const int size = simulator ? 32 : 24;
    QList<double> dates;
    QList<double> values;
    for (qsizetype r = 0; r + size <= equity.size(); r += size) {
        dates << at<double>(equity, r);
        values << at<float>(equity, r + (simulator ? 24 : 8));
    }
    QJsonArray monthly;
    // Each month's profit is its last value minus the previous month's last, or minus the first
    // bar for the first month: 100 on Jan 5, 120 on Jan 31 and 90 on Feb 3 give January 20 and
    // February -30.
    double base = values.value(0);
    for (qsizetype i = 0; i < dates.size(); ++i) {
        const QDate day = QDate(1899, 12, 30).addDays(qint64(dates[i]));
        const bool lastOfMonth =
            i + 1 == dates.size() || QDate(1899, 12, 30).addDays(qint64(dates[i + 1])).month() != day.month();
        if (lastOfMonth) {
            monthly.append(
                QJsonObject{{"year", day.year()}, {"month", day.month()}, {"profit", values[i] - base}});
            base = values[i];
        }
    }
    out[QStringLiteral("monthly")] = monthly;

    // Every fall below a peak, then the five deepest, earlier first among equals.
    struct Fall {
        qsizetype start, trough, end;
        double depth;
    };
    QList<Fall> falls;
    qsizetype peak = 0;
    // Runs one step past the last bar so a fall still open at the end is recorded, with end -1
    // shown as null. A fall closes at the first bar at or above the peak: 100, 120, 90, 130 gives
    // one fall from bar 1 to trough 2, ended at 3, depth -30.
    for (qsizetype i = 1; i <= values.size(); ++i) {
        if (i == values.size() || values[i] >= values[peak]) {
            qsizetype trough = peak;
            for (qsizetype k = peak + 1; k < i; ++k)
                if (values[k] < values[trough])
                    trough = k;
            // A new high straight after the peak has no bar below it, so it only moves the peak.
            if (trough != peak)
                falls.append({peak, trough, i == values.size() ? -1 : i, values[trough] - values[peak]});
            peak = i;
        }
    }
    // Depths are negative, so ascending order puts the deepest first, and the stable sort keeps
    // the earlier of equal falls ahead.
    std::stable_sort(falls.begin(), falls.end(),
                     [](const Fall& a, const Fall& b) { return a.depth < b.depth; });
    QJsonArray drawdowns;
    for (const Fall& f : falls.mid(0, 5))
        drawdowns.append(QJsonObject{{"start", isoDay(dates[f.start])},
                                     {"trough", isoDay(dates[f.trough])},
                                     {"end", f.end < 0 ? QJsonValue(QJsonValue::Null) : isoDay(dates[f.end])},
                                     {"depth", f.depth}});
    out[QStringLiteral("drawdowns")] = drawdowns;
    return out;
}

// Two figures agree to a cent; any other value must be the same.
bool agree(const QJsonValue& a, const QJsonValue& b) {
    // Floats read from the blobs and the tool's doubles differ slightly, hence the cent tolerance:
    // 1.004 and 1.0 agree.
    if (a.isDouble() && b.isDouble())
        return std::abs(a.toDouble() - b.toDouble()) < 0.01;
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!agree(x[i], y[i]))
                return false;
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // keys() is sorted, so the objects must carry exactly the same keys in any order.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!agree(*it, y[it.key()]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

class TestAnalyzeTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_database;

private Q_SLOTS:
    // Builds the database once for all tests; the path is kept for every run of the tool.
    void initTestCase() {
        const sv::store::DatabaseFolder folder(m_dir.path());
        sv::store::writeFixtureDatabase(folder, QStringLiteral("fx"),
                                        QStringLiteral(SV_RESOURCES_DIR "/dictionary"), 24, 11);
        m_database = folder.tablePath(QStringLiteral("fx"));
    }

    void agreesWithTheBlobs() {
        sv::store::Connection connection(m_database, sv::store::Connection::Mode::ReadOnly);
        sv::store::Statement select(
            connection, QStringLiteral("SELECT Id, Un1, TradesBlob, EquityBlob FROM Reports ORDER BY Id"));
        int simulators = 0;
        int reports = 0;
        while (select.step()) {
            const qint64 id = select.columnInt(0);
            // A report counts as a simulator only when Un1 is 1; a null Un1 is read as
            // ChartScript.
            const bool simulator = !select.isNull(1) && select.columnInt(1) == 1;
            simulators += simulator;
            ++reports;
            const Run run = analyze({m_database, QString::number(id), QStringLiteral("--runs=300")});
            QCOMPARE(run.status, 0);
            const QJsonObject actual = QJsonDocument::fromJson(run.out).object();
            const QJsonObject expected =
                expectedFigures(select.columnBlob(2), select.columnBlob(3), simulator);
            // Only keys computed here are checked; monte_carlo is random and is checked below only
            // for its run count and the order of its percentiles.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QVERIFY2(agree(actual[it.key()], *it),
                         qPrintable(QStringLiteral("report %1 %2:\n%3\nexpected\n%4")
                                        .arg(id)
                                        .arg(it.key(),
                                             QString::fromUtf8(
                                                 QJsonDocument(QJsonObject{{it.key(), actual[it.key()]}})
                                                     .toJson(QJsonDocument::Compact)),
                                             QString::fromUtf8(QJsonDocument(QJsonObject{{it.key(), *it}})
                                                                   .toJson(QJsonDocument::Compact)))));
            const QJsonObject mc = actual[QStringLiteral("monte_carlo")].toObject();
            QCOMPARE(mc[QStringLiteral("runs")].toInt(), 300);
            const QJsonObject points = mc[QStringLiteral("max_drawdown")].toObject();
            QVERIFY(points[QStringLiteral("p5")].toDouble() <= points[QStringLiteral("p50")].toDouble());
            QVERIFY(points[QStringLiteral("p50")].toDouble() <= points[QStringLiteral("p95")].toDouble());
            // Drawdowns are falls, so even the mildest percentile may not be above 0.
            QVERIFY(points[QStringLiteral("p95")].toDouble() <= 0);
        }
        // Guards against a database lacking either report kind, which would leave one of the two
        // equity record sizes untested.
        QVERIFY(reports > 0 && simulators > 0);
    }

    // The same seed must repeat the output byte for byte, in either option form, and a different
    // seed must change it.
    void seededRunsRepeat() {
        const QStringList args{m_database, QStringLiteral("2"), QStringLiteral("--seed"),
                               QStringLiteral("99")};
        const Run first = analyze(args);
        QCOMPARE(first.status, 0);
        QCOMPARE(analyze(args).out, first.out);
        QVERIFY(analyze({m_database, QStringLiteral("2"), QStringLiteral("--seed=98")}).out != first.out);
    }

    // Usage mistakes exit with 2, failures on reading the database or report exit with 1, and help
    // exits with 0.
    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("one argument") << QStringList{QStringLiteral("x.sqlite")} << 2;
        QTest::newRow("no number") << QStringList{QStringLiteral("DB"), QStringLiteral("first")} << 2;
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--fast"), QStringLiteral("DB"), QStringLiteral("1")} << 2;
        QTest::newRow("no runs") << QStringList{QStringLiteral("DB"), QStringLiteral("1"),
                                                QStringLiteral("--runs=0")}
                                 << 2;
        QTest::newRow("unknown report") << QStringList{QStringLiteral("DB"), QStringLiteral("100000")} << 1;
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("/nonexistent/x.sqlite"), QStringLiteral("1")} << 1;
        QTest::newRow("not a database")
            << QStringList{QStringLiteral(SV_RESOURCES_DIR "/dictionary"), QStringLiteral("1")} << 1;
    }
    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        // Rows name the database as DB because the data function runs before the fixture path is
        // known here.
        arguments.replaceInStrings(QStringLiteral("DB"), m_database);
        const Run run = analyze(arguments);
        QCOMPARE(run.status, status);
        // stderr carries a message exactly when the tool fails with 1 or 2; stdout has output only
        // on success, help included.
        QCOMPARE(run.err.isEmpty(), status != 1 && status != 2);
        QCOMPARE(run.out.isEmpty(), status != 0);
    }
};

QTEST_GUILESS_MAIN(TestAnalyzeTool)
#include "tst_analyzetool.moc"
