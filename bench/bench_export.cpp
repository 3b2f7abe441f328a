// Times the table exports: N reports (100,000 by default) written in every format, and 20,000
// trades. Run by hand: build/<dir>/bench/bench_export [N]
#include "benchtiming.h"
#include "browse/reporttreemodel.h"
#include "browse/trades/tradesmodel.h"
#include "exporting/exportfile.h"
#include "exporting/tablesources.h"
#include "exporting/tablewriter.h"
#include "store/blobs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace sv::exporting;

namespace {

// N reports over 40 scripts and 25 symbols, both kinds, with figures of every sign.
void fillTree(sv::browse::ReportTreeModel& model, int n) {
    QRandomGenerator random(7);
    sv::browse::ReportTreeModel::Builder builder;
    std::array<double, sv::store::kMetricCount> metrics{};
    const int perGroup = qMax(1, n / (2 * 40 * 25));
    int made = 0;
    for (int kind = 0; kind < 2 && made < n; ++kind)
        for (int script = 0; made < n && script < 40; ++script)
            for (int symbol = 0; made < n && symbol < 25; ++symbol)
                for (int test = 1;
                     made < n && (test <= perGroup || (kind == 1 && script == 39 && symbol == 24));
                     ++test, ++made) {
                    for (auto& m : metrics)
                        m = random.bounded(2'000'000) / 100.0 - 10'000;
                    metrics[4] = random.bounded(500);
                    const QByteArray scriptName = "Script number " + QByteArray::number(script);
                    const QByteArray symbolName = "SYM" + QByteArray::number(symbol);
                    builder.add(kind == 1, scriptName, symbolName, test, made + 1, metrics, test % 7 == 0);
                }
    model.reset(std::move(builder));
}

QByteArray tradesBlob(int n) {
    QRandomGenerator random(11);
    QList<sv::store::TTradeRecord> trades;
    for (int i = 0; i < n; ++i) {
        sv::store::TTradeRecord t;
        t.position.set(u"Long");
        t.symbol.set(QStringLiteral("SYM%1").arg(i % 50));
        t.shares = 100 + i % 900;
        t.entryDate = 40'000 + i * 0.5;
        t.exitDate = t.entryDate + 3.25;
        t.entryPrice = float(random.bounded(10'000) / 100.0);
        t.exitPrice = t.entryPrice * 1.01f;
        t.netProfit = float(random.bounded(20'000) / 10.0 - 1'000);
        t.entrySignal.set(u"Breakout");
        t.exitSignal.set(u"Stop");
        trades.append(t);
    }
    return sv::store::encodeTrades(trades);
}

void timeFormats(const RowSource& rows, const QString& folder, const char* what) {
    for (const ExportFormat format : kExportFormats) {
        const QString path = folder + QStringLiteral("/bench.") + tableExtension(format);
        const double ms = bestMs(3, [&] {
            writeFileAtomically(path, [&](QIODevice& device) { writeTable(format, rows, device); });
        });
        std::printf("%-10s %-6s %9.0f ms %10.1f MB\n", what, qPrintable(tableExtension(format)), ms,
                    double(QFileInfo(path).size()) / 1e6);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100'000;
    QTemporaryDir dir;

    sv::browse::ReportTreeModel tree;
    fillTree(tree, n);
    const ReportTreeRows reportRows(tree);
    std::printf("%d reports, %lld rows with the group rows\n", n,
                static_cast<long long>(reportRows.rowCount()));
    timeFormats(reportRows, dir.path(), "reports");

    sv::browse::TradesModel trades;
    trades.setTrades(tradesBlob(20'000));
    const TradesRows tradeRows(trades);
    timeFormats(tradeRows, dir.path(), "trades");
    return 0;
}
