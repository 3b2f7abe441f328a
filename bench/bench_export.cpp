// Times the table exports against the sqlite3 shell: a database of N reports (100,000 by default)
// exported in every format as sv-export does it, beside `sqlite3 -csv`, `-tabs` and `-html` writing
// the same report rows; then the RTF/HTML size ratio, the same reports from the ranking (against
// the stored table's export) and the formats of 20,000 trades.
// Run by hand: build/<dir>/bench/bench_export [N]
#include "benchtiming.h"
#include "browse/rankingmodel.h"
#include "browse/trades/tradesmodel.h"
#include "exporting/exportfile.h"
#include "exporting/storedtables.h"
#include "exporting/tablesources.h"
#include "exporting/tablewriter.h"
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/metrics.h"
#include "store/reporttable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <cstdio>

using namespace sv::exporting;

namespace {

// N reports over 40 scripts and 25 symbols, both kinds, with figures of every sign.
QString makeDatabase(const QString& folder, int n) {
    // The table's columns come from the SQL in the file named by the SV_DICTIONARY macro, and an
    // unreadable file stops the run through qFatal.
    const sv::store::DatabaseFolder db(folder);
    QFile dictionaryFile(QStringLiteral(SV_DICTIONARY));
    if (!dictionaryFile.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", SV_DICTIONARY);
    const QString name = QStringLiteral("bench");
    db.createTable(name, sv::store::Dictionary::fromSql(QString::fromUtf8(dictionaryFile.readAll())));
    sv::store::ReportTable table(db, name);
    // All N inserts run inside one transaction, committed after the loop, rather than each insert
    // standing alone.
    sv::store::Transaction transaction(table.connection());
    // A fixed seed makes every run build the same figures, so timings from separate runs compare
    // like for like.
    QRandomGenerator random(7);
    for (int i = 0; i < n; ++i) {
        // Un1 is 1 for even i and null for odd i; Script cycles through 40 names, SymbolName
        // through 25, and Test rises by one every 1,000 reports. For example, i = 2500 gives
        // Script number 20, SYM0 and Test 3.
        sv::store::FieldValues values{
            {QStringLiteral("Un1"), i % 2 == 0 ? QVariant(1) : QVariant()},
            {QStringLiteral("Script"), QStringLiteral("Script number %1").arg(i % 40)},
            {QStringLiteral("SymbolName"), QStringLiteral("SYM%1").arg(i % 25)},
            {QStringLiteral("Test"), i / 1000 + 1}};
        for (const sv::store::Metric& m : sv::store::kMetrics)
            values.append({sv::store::metricText(m.field), random.bounded(2'000'000) / 100.0 - 10'000});
        table.insert(values);
    }
    transaction.commit();
    // Both the sqlite3 shell and StoredTable open the table's file path returned here.
    return db.tablePath(name);
}

// The report columns sv-export writes, in the tree's order.
QString reportQuery() {
    // Three text columns come first, then every metric in kMetrics order.
    QStringList fields{QStringLiteral("Script"), QStringLiteral("SymbolName"), QStringLiteral("Test")};
    for (const sv::store::Metric& m : sv::store::kMetrics)
        fields << sv::store::metricText(m.field);
    // The fixed sort gives the shell a set row order; in SQLite's ascending order the null Un1
    // rows of odd i come first.
    return QStringLiteral("SELECT %1 FROM Reports ORDER BY Un1, Script, SymbolName, Id;")
        .arg(fields.join(QLatin1Char(',')));
}

// Each timed run starts the shell with the mode, the database and the query as arguments and sends
// its standard output to `out`, so the time includes the process start and the file write.
double sqliteMs(const QString& sqlite, const QString& database, const char* mode, const QString& out) {
    return bestMs(3, [&] {
        QProcess process;
        process.setStandardOutputFile(out);
        process.start(sqlite, {QLatin1String(mode), database, reportQuery()});
        // The -1 waits with no timeout, and a failed start or a nonzero exit ends the whole bench.
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            qFatal("sqlite3 failed: %s", process.readAllStandardError().constData());
    });
}

// The command-line name of a format: the extensions repeat (TXT for fixed text and tabs).
const char* formatName(ExportFormat format) {
    // The table is indexed by the format's integer value, so its order must follow the
    // ExportFormat enumerators.
    static const char* const kNames[] = {"html", "xls", "doc", "txt", "csv", "tab", "rtf"};
    return kNames[int(format)];
}

double fileMb(const QString& path) {
    // Decimal megabytes: 2,500,000 bytes print as 2.5.
    return double(QFileInfo(path).size()) / 1e6;
}

QByteArray tradesBlob(int n) {
    // A seed different from the database's gives its own fixed sequence.
    QRandomGenerator random(11);
    QList<sv::store::TTradeRecord> trades;
    for (int i = 0; i < n; ++i) {
        sv::store::TTradeRecord t;
        t.position.set(u"Long");
        t.symbol.set(QStringLiteral("SYM%1").arg(i % 50));
        t.shares = 100 + i % 900;
        // Two trades fall on each day number and each exits 3.25 days after entry; i = 3 enters at
        // 40,001.5 and exits at 40,004.75.
        t.entryDate = 40'000 + i * 0.5;
        t.exitDate = t.entryDate + 3.25;
        // The entry price lies between 0 and 99.99, and the exit price is 1% higher.
        t.entryPrice = float(random.bounded(10'000) / 100.0);
        t.exitPrice = t.entryPrice * 1.01f;
        // Net profit lies between -1,000.0 and 999.9.
        t.netProfit = float(random.bounded(20'000) / 10.0 - 1'000);
        t.entrySignal.set(u"Breakout");
        t.exitSignal.set(u"Stop");
        trades.append(t);
    }
    return sv::store::encodeTrades(trades);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // std::atoi gives 0 for a non-numeric argument, which builds an empty database.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100'000;
    // The temporary folder and everything written into it are removed when dir is destroyed at the
    // end of main.
    QTemporaryDir dir;
    const QString database = makeDatabase(dir.path() + QStringLiteral("/db"), n);
    // findExecutable returns an empty string when sqlite3 is not found, and the shell times then
    // stay 0.
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));

    // The sqlite3 shell's output a format is held against (a workbook or document against CSV).
    struct Shell {
        const char* mode;
        double ms = 0;
    };
    Shell csv{"-csv"}, tabs{"-tabs"}, html{"-html"};
    // The else belongs to this if, and a zero shell time makes the ratio column print 0.
    if (!sqlite.isEmpty())
        for (Shell* shell : {&csv, &tabs, &html})
            shell->ms = sqliteMs(sqlite, database, shell->mode, dir.path() + QStringLiteral("/shell.out"));
    else
        std::printf("no sqlite3 on the PATH: no ratios\n");
    // HTML is held against -html and Tab against -tabs; every other format is held against -csv.
    auto shellOf = [&](ExportFormat format) -> const Shell& {
        return format == ExportFormat::Html ? html : format == ExportFormat::Tab ? tabs : csv;
    };

    // Opening the table alone is timed, so the export column below can be read as this read plus
    // the writing.
    const double readMs = bestMs(3, [&] { const StoredTable table(database, TableKind::Reports, 0, {}); });
    std::printf("%d reports from a database, as sv-export writes them (reading them: %.0f ms)\n", n, readMs);
    std::printf("%-6s %9s %9s %-6s %7s %10s\n", "format", "export", "sqlite3", "mode", "ratio", "size");
    double htmlMb = 0, rtfMb = 0;
    // Each format's stored-table time is kept, indexed by its integer value, as the base for the
    // ranking ratios.
    std::array<double, kExportFormatCount> storedMs{};
    for (const ExportFormat format : kExportFormats) {
        const QString path = dir.path() + QStringLiteral("/reports.") + QLatin1String(formatName(format));
        const double ms = bestMs(3, [&] {
            const StoredTable table(database, TableKind::Reports, 0, {});
            // Each timed run opens the table afresh, so the export time includes reading it.
            writeFileAtomically(path, [&](QIODevice& device) { writeTable(format, table.rows(), device); });
        });
        storedMs[size_t(format)] = ms;
        const Shell& shell = shellOf(format);
        std::printf("%-6s %6.0f ms %6.0f ms %-6s %6.2fx %7.1f MB\n", formatName(format), ms, shell.ms,
                    shell.mode, shell.ms > 0 ? ms / shell.ms : 0.0, fileMb(path));
        // The HTML and RTF sizes feed the ratio below; it prints 0 if the HTML file is empty.
        if (format == ExportFormat::Html)
            htmlMb = fileMb(path);
        if (format == ExportFormat::Rtf)
            rtfMb = fileMb(path);
    }
    std::printf("RTF/HTML size: %.2fx\n", htmlMb > 0 ? rtfMb / htmlMb : 0.0);

    // The same reports as the ranking holds them, sorted by Net Profit.
    sv::browse::RankingModel ranking;
    {
        // This reopens the folder and the "bench" table that makeDatabase created, and both are
        // released once the ranking is reset from the builder.
        const sv::store::DatabaseFolder db(dir.path() + QStringLiteral("/db"));
        sv::store::ReportTable table(db, QStringLiteral("bench"));
        sv::browse::RankingModel::Builder builder;
        builder.addTable(table);
        ranking.reset(std::move(builder));
    }
    ranking.sort(sv::browse::RankingModel::FirstMetric, Qt::DescendingOrder);
    // RankingRows hands the sorted ranking to writeTable in the same way StoredTable's rows are
    // handed on, and each ratio divides by the stored time of the same format.
    const RankingRows rankingRows(ranking);
    std::printf("%d reports from the ranking, against the stored table's export\n", ranking.rowCount());
    for (const ExportFormat format : kExportFormats) {
        const QString path = dir.path() + QStringLiteral("/ranking.") + QLatin1String(formatName(format));
        const double ms = bestMs(3, [&] {
            writeFileAtomically(path, [&](QIODevice& device) { writeTable(format, rankingRows, device); });
        });
        const double stored = storedMs[size_t(format)];
        std::printf("ranking %-6s %6.0f ms %6.2fx %7.1f MB\n", formatName(format), ms,
                    stored > 0 ? ms / stored : 0.0, fileMb(path));
    }

    sv::browse::TradesModel trades;
    // The model receives the encoded blob of 20,000 trades; trades get no shell or stored-table
    // comparison.
    trades.setTrades(tradesBlob(20'000));
    const TradesRows tradeRows(trades);
    for (const ExportFormat format : kExportFormats) {
        const QString path = dir.path() + QStringLiteral("/trades.") + QLatin1String(formatName(format));
        const double ms = bestMs(3, [&] {
            writeFileAtomically(path, [&](QIODevice& device) { writeTable(format, tradeRows, device); });
        });
        std::printf("trades %-6s %6.0f ms %7.1f MB\n", formatName(format), ms, fileMb(path));
    }
    return 0;
}
