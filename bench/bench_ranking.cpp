// Times the ranking on a large database. Run by hand: build/<dir>/bench/bench_ranking [N]
#include "benchtiming.h"

#include "browse/rankingmodel.h"
#include "browse/reporttreemodel.h"
#include "store/databasefolder.h"
#include "store/fixture.h"
#include "store/reporttable.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Prints the label left-aligned in 52 columns and the time right-aligned in 8 with one decimal;
// the filter labels are cut to 52 characters so they keep this layout.
void report(const char* what, double ms) {
    std::printf("%-52s %8.1f ms\n", what, ms);
}

// The ranking's columns through the C API alone: the floor for filling it.
void plainScan(const QString& path) {
    sqlite3* db = nullptr;
    // The table file is opened read-only, so the scan cannot change the fixture that the timings
    // below read.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Six fixed columns come first (indices 0 to 5), then one column for each entry of kMetrics in
    // its order, with rows in Id order.
    QByteArray sql = "SELECT Id, Un1, Script, SymbolName, Test, Created";
    for (const auto& m : sv::store::kMetrics)
        sql += ", " + QByteArray(m.field.data(), qsizetype(m.field.size()));
    sql += " FROM Reports ORDER BY Id";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    double sum = 0;
    // Columns are fetched only to make SQLite convert them: the text columns are read and
    // discarded, and Id plus columns 6 through 35 are summed as numbers.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(stmt, 0));
        sqlite3_column_text(stmt, 2);
        sqlite3_column_text(stmt, 3);
        sqlite3_column_text(stmt, 5);
        for (int c = 6; c < 36; ++c)
            sum += sqlite3_column_double(stmt, c);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // The sum depends on every row read, and printing it under this condition keeps the reads from
    // being optimised away.
    if (sum == 0.5)
        std::printf("%f\n", sum);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The first argument gives the number of reports, 100000 by default; std::atoi turns a
    // non-numeric argument into 0.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    sv::store::DatabaseFolder db(dir.path());
    sv::store::writeFixtureDatabase(db, QStringLiteral("big"), QStringLiteral(SV_DICTIONARY), count, 42);
    std::printf("%d reports, best of 3 runs\n", count);

    report("plain SQLite scan of the ranking columns",
           bestMs(3, [&] { plainScan(db.tablePath(QStringLiteral("big"))); }));
    // Each run opens the table anew, reserves room for every record, adds the table and resets the
    // tree, so the figure covers the whole fill, including opening the table.
    report("fill the reports tree (for its budget)", bestMs(3, [&] {
               sv::store::ReportTable table(db, QStringLiteral("big"));
               sv::browse::ReportTreeModel tree;
               sv::browse::ReportTreeModel::Builder builder;
               builder.reserve(table.recordCount());
               builder.addTable(table);
               tree.reset(std::move(builder));
           }));
    // The model lives outside the timed lambda, so the last fill stays in it for the sort and
    // filter timings below.
    sv::browse::RankingModel model;
    report("fill the ranking", bestMs(3, [&] {
               sv::store::ReportTable table(db, QStringLiteral("big"));
               sv::browse::RankingModel::Builder builder;
               builder.reserve(table.recordCount());
               builder.addTable(table);
               model.reset(std::move(builder));
           }));

    using sv::browse::RankingModel;
    // Each entry pairs a label with a model column; the Trades column is the fifth metric column,
    // FirstMetric + 4.
    const struct {
        const char* what;
        int column;
    } columns[] = {{"sort by Net Profit", RankingModel::FirstMetric},
                   {"sort by Trades", RankingModel::FirstMetric + 4},
                   {"sort by Script", RankingModel::Script},
                   {"sort by Created", RankingModel::Created}};
    // Each column is sorted up, then down, three runs each; every run acts on the model as the
    // previous sort left it.
    for (const auto& c : columns)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const QByteArray what = QByteArray(c.what) + (order == Qt::AscendingOrder ? " up" : " down");
            report(what.constData(), bestMs(3, [&] { model.sort(c.column, order); }));
        }
    // One filter compares metrics and one matches words, so both kinds of filter are timed on the
    // same filled model.
    for (const char* line :
         {"Net Profit % > 10 and Max Drawdown % < 25 and Trades >= 30", "breakout and msft"}) {
        const auto filter = sv::browse::parseReportFilter(QString::fromLatin1(line));
        const QByteArray what = QByteArray("filter \"") + line + "\"";
        report(what.left(52).constData(), bestMs(3, [&] { model.setFilter(filter); }));
        // The rows left after the filter show whether it matched anything at all.
        std::printf("%-52s %8d\n", "  reports shown", model.rowCount());
    }
    // Exits with status 1 when the ranking does not hold exactly the requested number of reports,
    // so a short fill fails the run.
    return model.reportCount() == count ? 0 : 1;
}
