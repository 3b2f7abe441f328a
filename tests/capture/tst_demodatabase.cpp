// The demo database sv-fixture writes: reports of both kinds whose figures agree with their trades
// and equity, as a capture of the stand-in would store them.
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace sv::store;

class TestDemoDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reportsAgreeWithThemselves() {
        QTemporaryDir dir;
        QProcess tool;
        // The tool gets the database path and the number 28, which must match the report count
        // checked after the scan.
        tool.start(QStringLiteral(SV_BIN_DIR "/sv-fixture"),
                   {dir.filePath(QStringLiteral("Demo.sqlite")), "28"});
        // Waits up to two minutes. A timeout fails the test before the folder is opened.
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitCode(), 0);

        DatabaseFolder folder(dir.path());
        ReportTable table(folder, QStringLiteral("Demo"));
        QSet<QString> scripts, symbols;
        int simulators = 0;
        int reports = 0;
        // The callback reads columns by index in this order: 0 kind, 1 script, 2 symbol, 3 trade
        // count, 4 net profit, 5 winning percentage, then 6 to 8 for the trade, equity and script
        // blobs.
        table.scan(
            {QStringLiteral("Un1"), QStringLiteral("Script"), QStringLiteral("SymbolName"),
             QStringLiteral("Trades"), QStringLiteral("NetProfit"), QStringLiteral("WinningPct"),
             QStringLiteral("TradesBlob"), QStringLiteral("EquityBlob"), QStringLiteral("ScriptBlob")},
            ReportTable::Order::Id, [&](const Statement& s) {
                ++reports;
                const bool simulator = isSimulatorKind(s.columnValue(0));
                // The bool adds as 0 or 1, so this counts the simulator reports.
                simulators += simulator;
                scripts << s.columnValue(1).toString();
                symbols << s.columnValue(2).toString();
                const QString name =
                    QStringLiteral("%1/%2").arg(s.columnValue(1).toString(), s.columnValue(2).toString());
                const QList<TTradeRecord> trades = decodeTrades(s.columnValue(6).toByteArray());
                QVERIFY2(!trades.isEmpty(), qPrintable(name));
                // The stored trade count must equal the number of trades the blob decodes to.
                QCOMPARE(s.columnValue(3).toInt(), trades.size());
                double sum = 0;
                for (const TTradeRecord& trade : trades)
                    sum += trade.netProfit;
                // With 5 trades, the check below lets the trade sum and this stored figure differ
                // by at most 0.06.
                const double netProfit = s.columnValue(4).toDouble();
                // Each trade's profit was written in cents: the sum may be off by a cent per trade.
                QVERIFY2(
                    std::abs(sum - netProfit) <= 0.01 * trades.size() + 0.01,
                    qPrintable(
                        QStringLiteral("%1: trades %2, net profit %3").arg(name).arg(sum).arg(netProfit)));
                const double winning = s.columnValue(5).toDouble();
                // The winning share is a percentage, so it must lie in 0 to 100.
                QVERIFY2(winning >= 0 && winning <= 100, qPrintable(name));
                if (!simulator) {
                    const auto equity = decodeChartScriptEquity(s.columnValue(7).toByteArray());
                    QVERIFY(!equity.isEmpty());
                    // The last equity point gets a cent per trade plus a whole unit of slack. For
                    // example, 10 trades allow a gap of up to 1.10 from the net profit.
                    QVERIFY2(std::abs(equity.last().profit - netProfit) <= 0.01 * trades.size() + 1,
                             qPrintable(QStringLiteral("%1: equity %2, net profit %3")
                                            .arg(name)
                                            .arg(equity.last().profit)
                                            .arg(netProfit)));
                } else {
                    // Simulator equity is decoded with its own function, and only non-emptiness is
                    // checked; no figure is compared against the net profit.
                    QVERIFY(!decodeSimulatorEquity(s.columnValue(7).toByteArray()).isEmpty());
                }
                QVERIFY(!decodeTextBlob(s.columnValue(8).toByteArray()).isEmpty());
            });
        QCOMPARE(reports, 28);
        // Both kinds must occur: at least one simulator report and at least one of the other kind.
        QVERIFY(simulators > 0 && simulators < reports);
        // At least three distinct scripts and three distinct symbols must appear across the
        // reports.
        QVERIFY(scripts.size() >= 3);
        QVERIFY(symbols.size() >= 3);
    }
};

QTEST_GUILESS_MAIN(TestDemoDatabase)
#include "tst_demodatabase.moc"
