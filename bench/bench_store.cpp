// Times the report store on realistic volumes. Run by hand: build/<dir>/bench/bench_store
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/metrics.h"
#include "store/reporttable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace sv::store;

namespace {

// Prints the label, the milliseconds and the item count in fixed columns.
void report(const char* what, qint64 ms, qint64 count) {
    std::printf("%-48s %8lld ms  (%lld items)\n", what, static_cast<long long>(ms),
                static_cast<long long>(count));
}

// Positions alternate by index (odd is Long); the exit date is always one after the entry date;
// the entry price cycles from 10.5 to 59.5 and the net profit from -100 to 99.
QList<TTradeRecord> makeTrades(int count) {
    QList<TTradeRecord> trades(count);
    for (int i = 0; i < count; ++i) {
        TTradeRecord& t = trades[i];
        t.position.set(i % 2 ? u"Long" : u"Short");
        t.symbol.set(u"MSFT");
        t.shares = 100 + i;
        t.entryDate = 38000 + i;
        t.exitDate = 38001 + i;
        t.entryPrice = 10.5f + float(i % 50);
        t.netProfit = float(i % 200) - 100.0f;
        t.entrySignal.set(u"Breakout long");
        t.exitSignal.set(u"Trailing stop");
    }
    return trades;
}

} // namespace

int main(int argc, char** argv) {
    // The first argument gives the number of reports to insert, 10000 by default.
    const int reports = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    DatabaseFolder db(dir.path());
    QFile dictionaryFile(QStringLiteral(SV_DICTIONARY));
    if (!dictionaryFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", SV_DICTIONARY);
        return 1;
    }
    // The table is created from the dictionary's SQL text; without the dictionary file the program
    // exits with status 1.
    db.createTable(QStringLiteral("bench"), Dictionary::fromSql(QString::fromUtf8(dictionaryFile.readAll())));

    QElapsedTimer timer;
    // The timer starts before makeTrades, so the encode figure also covers building the 20,000
    // records.
    timer.start();
    const QList<TTradeRecord> trades = makeTrades(20000);
    const QByteArray tradesBlob = encodeTrades(trades);
    // restart returns the time since the last start and starts again, so each figure covers only
    // its own step.
    report("encode 20,000 trades", timer.restart(), trades.size());
    const QList<TTradeRecord> decodedTrades = decodeTrades(tradesBlob);
    report("decode 20,000 trades", timer.restart(), decodedTrades.size());

    QList<TChartScriptEquityRecord> bars(100000);
    for (int i = 0; i < bars.size(); ++i)
        bars[i] = {38000.0 + i, float(i), float(i) * 0.5f, 20.0f + float(i % 100)};
    // Restarting here keeps the filling of the bars out of the encode figure.
    timer.restart();
    const QByteArray equityBlob = encodeChartScriptEquity(bars);
    report("encode 100,000 equity records", timer.restart(), bars.size());
    const auto decodedBars = decodeChartScriptEquity(equityBlob);
    report("decode 100,000 equity records", timer.restart(), decodedBars.size());

    // A typical captured report: a few hundred trades, a few thousand bars, a script and a note.
    const QByteArray smallTrades = encodeTrades(makeTrades(200));
    const QByteArray smallEquity = encodeChartScriptEquity(bars.mid(0, 2500));
    const QByteArray script = encodeTextBlob(QStringList(300, QStringLiteral("var x: integer; { comment }")));
    {
        ReportTable table(db, QStringLiteral("bench"));
        // One transaction wraps every insert and is committed after them, so the figure includes
        // the commit.
        Transaction transaction(table.connection());
        timer.restart();
        for (int i = 0; i < reports; ++i) {
            // Un1 is 1 for every third report and null otherwise; scripts cycle through 40 names
            // and symbols through 25.
            FieldValues values{{QStringLiteral("Un1"), i % 3 == 0 ? QVariant(1) : QVariant()},
                               {QStringLiteral("Script"), QStringLiteral("Script %1").arg(i % 40)},
                               {QStringLiteral("SymbolName"), QStringLiteral("SYM%1").arg(i % 25)},
                               {QStringLiteral("Test"), i},
                               {QStringLiteral("TradesBlob"), smallTrades},
                               {QStringLiteral("EquityBlob"), smallEquity},
                               {QStringLiteral("ScriptBlob"), script},
                               {QStringLiteral("NoteBlob"), QByteArray("note\r\n")}};
            // Every metric of a report gets the same value, (i % 997) / 7; for i = 1000 that is 3
            // / 7, about 0.43.
            for (const Metric& m : kMetrics)
                values.append({metricText(m.field), double(i % 997) / 7.0});
            table.insert(values);
        }
        transaction.commit();
    }
    // The timer was restarted before the loop, so this figure also covers closing the transaction
    // and the table at the end of the block.
    report("insert reports with blobs (one transaction)", timer.restart(), reports);

    {
        ReportTable table(db, QStringLiteral("bench"));
        timer.restart();
        // Unlike the loop above, no Transaction object wraps these inserts.
        for (int i = 0; i < 100; ++i)
            table.insert({{QStringLiteral("Script"), QStringLiteral("single")},
                          {QStringLiteral("TradesBlob"), smallTrades}});
        report("insert 100 reports, one transaction each", timer.restart(), 100);
    }

    {
        ReportTable table(db, QStringLiteral("bench"));
        // Id, Un1, Script, SymbolName and Test come first, so column 5 read below is the first
        // metric.
        QStringList fields{QStringLiteral("Id"), QStringLiteral("Un1"), QStringLiteral("Script"),
                           QStringLiteral("SymbolName"), QStringLiteral("Test")};
        for (const Metric& m : kMetrics)
            fields << metricText(m.field);
        qint64 rows = 0;
        double sum = 0;
        timer.restart();
        // The callback runs once for each row in tree order, counting the rows and summing the
        // first metric.
        table.scan(fields, ReportTable::Order::Tree, [&](const Statement& row) {
            ++rows;
            sum += row.columnDouble(5);
        });
        report("read all rows in ind_tree order (no blobs)", timer.restart(), rows);
        // The stored metric values are never negative, so this print only keeps the summing from
        // being optimised away.
        if (sum < 0)
            std::printf("%f\n", sum);
    }
    return 0;
}
