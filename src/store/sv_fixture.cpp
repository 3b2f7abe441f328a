// sv-fixture DATABASE_FILE N [SEED]: writes a database of N made-up reports.
#include "store/databasefolder.h"
#include "store/fixture.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: sv-fixture DATABASE_FILE N [SEED]\n");
        return 2;
    }
    bool countOk = false;
    bool seedOk = true;
    const int count = args[2].toInt(&countOk);
    const quint32 seed = args.size() == 4 ? args[3].toUInt(&seedOk) : 1;
    const QFileInfo file(args[1]);
    const QString extension = QLatin1String(sv::store::DatabaseFolder::kExtension);
    if (!countOk || count < 0 || !seedOk || !file.fileName().endsWith(extension)) {
        std::fprintf(stderr, "sv-fixture: DATABASE_FILE must end in %s, N must be 0 or more\n",
                     qPrintable(extension));
        return 2;
    }
    try {
        const sv::store::DatabaseFolder database(file.absolutePath());
        const QString dictionary = QCoreApplication::applicationDirPath() + QStringLiteral("/dictionary");
        sv::store::writeFixtureDatabase(database, file.fileName().chopped(extension.size()), dictionary,
                                        count, seed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sv-fixture: %s\n", error.what());
        return 1;
    }
    return 0;
}
