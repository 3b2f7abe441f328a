// Times the reports tree on a large database. Run by hand: build/<dir>/bench/bench_browse [N]
#include "browse/reportbrowser.h"
#include "common/statusbar.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/fixture.h"
#include "store/reportsession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

void report(const char* what, qint64 ms) {
    std::printf("%-52s %8lld ms\n", what, static_cast<long long>(ms));
}

long peakResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The tree's columns read through the C API alone, in the tree's order from ind_tree: the floor for
// filling the tree. With `noteOfRow` each row's note length too, which visits the row itself.
qint64 plainScan(const QString& path, bool noteOfRow) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QByteArray sql = "SELECT Id, Un1, Script, SymbolName, Test";
    for (const auto& m : sv::store::kMetrics)
        sql += ", " + QByteArray(m.field.data(), qsizetype(m.field.size()));
    if (noteOfRow)
        sql += ", length(NoteBlob) > 0";
    sql += " FROM Reports ORDER BY Un1, Script, SymbolName, Id";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(stmt, 0));
        sqlite3_column_text(stmt, 2);
        sqlite3_column_text(stmt, 3);
        for (int c = 4; c < columns; ++c)
            sum += sqlite3_column_double(stmt, c);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (sum == 0.5)
        std::printf("%f\n", sum);
    return timer.elapsed();
}

void dropNoteIndex(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "DROP INDEX IF EXISTS sv_noted", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void ratio(const char* what, qint64 ms, qint64 floorMs) {
    std::printf("%-52s %8lld ms  %5.2fx the plain scan\n", what, static_cast<long long>(ms),
                double(ms) / double(std::max<qint64>(floorMs, 1)));
}

} // namespace

// bench_browse [N] [FOLDER]: with a FOLDER the fixture is kept there and reused by the next run.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    sv::store::DatabaseFolder db(argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.path());
    const QString name = QStringLiteral("big%1").arg(count);
    QElapsedTimer timer;
    timer.start();
    if (!db.tableExists(name)) {
        sv::store::writeFixtureDatabase(db, name, QStringLiteral(SV_DICTIONARY), count, 42);
        std::printf("fixture of %d reports written in %lld ms\n", count,
                    static_cast<long long>(timer.elapsed()));
    }
    // As a database of an older program: no index of noted reports yet.
    dropNoteIndex(db.tablePath(name));

    // The file is read once before, so that each figure finds it in the page cache alike.
    plainScan(db.tablePath(name), false);
    const qint64 floorMs = plainScan(db.tablePath(name), false);
    report("plain SQLite scan of the tree columns (ind_tree)", floorMs);
    // Each row visited costs minutes on a large database; the small one shows the point.
    if (count <= 200000)
        ratio("the same with each row's note length", plainScan(db.tablePath(name), true), floorMs);

    QComboBox chooser;
    sv::StatusBar status;
    sv::store::ReportSession session;
    sv::store::DatabaseController databases(db, QStringLiteral(SV_DICTIONARY), session, &chooser, nullptr);
    QAction perf, trades, equity, equityTable, script;
    for (QAction* a : {&perf, &trades, &equity, &equityTable, &script}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // Every tab shown, as in a new window.
    struct AllTabs : sv::browse::PageTabs {
        bool isTabVisible(sv::browse::Page) const override { return true; }
        void UpdateScriptTabs() override {}
        void restoreScriptTabs() override {}
    } tabs;
    sv::browse::ReportBrowser browser(db, session, status, tabs,
                                      {&perf, &trades, &equity, &equityTable, &script});
    databases.RefreshTableList();
    const long before = peakResidentKilobytes();
    timer.restart();
    // Chosen as the user chooses it: the schema check, then the tree.
    chooser.setCurrentIndex(chooser.findText(name));
    ratio("first open into the tree (makes the note index)", timer.elapsed(), floorMs);
    std::printf("%-52s %8ld KB (before %ld KB)\n", "peak resident memory after opening",
                peakResidentKilobytes(), before);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        browser.LoadReportTree(name);
        best = std::min(best, timer.elapsed());
    }
    ratio("open the database into the reports tree (best of 3)", best, floorMs);
    std::printf("%-52s %8ld KB\n", "peak resident memory after reopening", peakResidentKilobytes());

    timer.restart();
    browser.treeModel().sort(1, Qt::DescendingOrder);
    report("sort by Net Profit", timer.elapsed());
    timer.restart();
    browser.treeModel().sort(0, Qt::AscendingOrder);
    report("sort by name", timer.elapsed());

    // The filter line: the match alone, then with the tree's rows hidden and shown again.
    for (const char* line : {"Net Profit % > 10 and Max Drawdown % < 25 and Trades >= 30",
                             "breakout and msft", "rsi and Winning % >= 50"}) {
        const sv::browse::ReportFilter filter = sv::browse::parseReportFilter(QString::fromLatin1(line));
        qint64 shown = 0;
        timer.restart();
        shown = browser.treeModel().match(filter).reports;
        const QByteArray what = QByteArray("match \"") + line + "\"";
        report(what.left(52).constData(), timer.elapsed());
        std::printf("%-52s %8lld\n", "  reports shown", static_cast<long long>(shown));
        timer.restart();
        browser.applyFilter(filter);
        report("  the same with the tree's rows hidden", timer.elapsed());
    }
    timer.restart();
    browser.applyFilter({});
    report("clear the filter: every row shown again", timer.elapsed());

    const QModelIndex first = browser.treeModel().indexOfId(count / 2);
    timer.restart();
    session.showReport(count / 2, QString(), sv::store::ReportMode::NoReport);
    browser.LoadReport(count / 2);
    report("load one report (performance page)", timer.elapsed());
    return first.isValid() ? 0 : 1;
}
