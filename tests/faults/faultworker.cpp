// sv-faultworker OPERATION FOLDER [--once] [--fsize BYTES]: repeats one real write of the program on
// the program folder FOLDER until it is killed (or once), so that a test can crash it mid-write or
// starve it of disk space. OPERATION is capture, delete, restructure, settings or export.
// Prints "ready" before the first write and "done" after each one; exits with 3 when a write fails.
#include "faultreport.h"

#include "exporting/exportfile.h"
#include "exporting/storedtables.h"
#include "exporting/tablewriter.h"
#include "options/inifile.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <sys/resource.h>

using namespace sv;

namespace {

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Each call performs one whole write.
std::function<void()> operation(const QString& name, const QString& folder) {
    const QString dictionaryPath = folder + QStringLiteral("/dictionary");
    auto database = std::make_shared<store::DatabaseFolder>(folder + QStringLiteral("/db"));
    const QString table = QLatin1String(faults::kDatabaseName);
    if (name == QLatin1String("capture")) {
        auto next =
            std::make_shared<int>(100000 + int(store::ReportTable(*database, table).recordCount()) * 10);
        return [=] { store::ReportTable(*database, table).insert(faults::faultReport(++*next)); };
    }
    if (name == QLatin1String("delete")) {
        return [=] {
            store::ReportTable cursor(*database, table);
            const qint64 id = cursor.insert(faults::faultReport(900000));
            cursor.remove({id});
        };
    }
    if (name == QLatin1String("restructure")) {
        const store::Dictionary current = store::Dictionary::fromFile(dictionaryPath);
        const store::Dictionary older = store::Dictionary::fromSql(faults::olderDictionarySql(current.sql()));
        auto toOlder = std::make_shared<bool>(database->dictionaryOf(table) == current);
        return [=] {
            database->startRestructure(table, *toOlder ? older : current)->finish();
            *toOlder = !*toOlder;
        };
    }
    if (name == QLatin1String("settings")) {
        auto ini = std::make_shared<options::IniFile>(folder + QStringLiteral("/sb.ini"));
        auto round =
            std::make_shared<int>(ini->readInteger(QStringLiteral("Fault"), QStringLiteral("Round"), 0));
        return [=] {
            ++*round;
            ini->update([&](options::IniDocument& document) {
                document.writeInteger(QStringLiteral("Fault"), QStringLiteral("Round"), *round);
                document.writeString(QStringLiteral("Fault"), QStringLiteral("Text"),
                                     faults::settingsText(*round));
            });
        };
    }
    if (name == QLatin1String("export")) {
        return [=] {
            const exporting::StoredTable rows(database->existingTablePath(table),
                                              exporting::TableKind::Reports, 0, {});
            exporting::writeFileAtomically(
                folder + QStringLiteral("/export/reports.csv"), [&](QIODevice& device) {
                    exporting::writeTable(exporting::ExportFormat::Csv, rows.rows(), device);
                });
        };
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: sv-faultworker OPERATION FOLDER [--once] [--fsize BYTES]\n", stderr);
        return 2;
    }
    const bool once = args.contains(QStringLiteral("--once"));
    if (const qsizetype at = args.indexOf(QStringLiteral("--fsize")); at >= 0 && at + 1 < args.size()) {
        // A full disk, as far as this process can tell: writes past the size fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = args[at + 1].toULongLong();
        const rlimit limit{size, size};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
    }
    try {
        const std::function<void()> write = operation(args[0], args[1]);
        if (!write)
            return 2;
        say("ready");
        do {
            write();
            say("done");
        } while (!once);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
    return 0;
}
