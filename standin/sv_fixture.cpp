// sv-fixture DATABASE_FILE N: writes a database of N demo reports, made by the stand-in host's
// backtest engine and stored the way a capture stores them.
#include "demodatabase.h"

#include "common/programfolder.h"
#include "store/databasefolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool countOk = false;
    const int count = args.size() == 3 ? args[2].toInt(&countOk) : -1;
    const QFileInfo file(args.value(1));
    const QString extension = QLatin1String(sv::store::DatabaseFolder::kExtension);
    if (!countOk || count < 0 || !file.fileName().endsWith(extension)) {
        std::fprintf(stderr, "usage: sv-fixture DATABASE_FILE N (DATABASE_FILE ends in %s, N is 0 or more)\n",
                     qPrintable(extension));
        return 2;
    }
    try {
        const sv::store::DatabaseFolder folder(file.absolutePath());
        const QString dictionary = sv::resourceFile(QStringLiteral("dictionary"));
        sv::standin::writeDemoDatabase(folder, file.fileName().chopped(extension.size()), dictionary, count);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sv-fixture: %s\n", error.what());
        return 1;
    }
    return 0;
}
