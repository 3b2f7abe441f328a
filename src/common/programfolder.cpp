#include "common/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace sv {

namespace {

QString withSlash(const QString& folder) {
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool isWritableFolder(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

const QStringList& resourceFileNames() {
    static const QStringList names{
        QStringLiteral("dictionary"), QStringLiteral("stlbold"), QStringLiteral("stlcolor"),
        QStringLiteral("signal.wav"), QStringLiteral("Stratovault Help.html"),
        // the help page's pictures
        QStringLiteral("main-window-default.png"), QStringLiteral("main-window-profit.png"),
        QStringLiteral("main-window-filter-periods.png"), QStringLiteral("main-window-script.png"),
        QStringLiteral("main-window-comparison.png")};
    return names;
}

QString chooseProgramFolder(const QString& executableFolder, const QString& dataFolder) {
    if (isWritableFolder(executableFolder))
        return withSlash(executableFolder);
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder))
        return {};
    const QString from = withSlash(executableFolder);
    const QString to = withSlash(dataFolder);
    for (const QString& name : resourceFileNames()) {
        // A copy the user (or the options dialog) changed is theirs: only missing files are copied.
        if (QFile::exists(to + name) || !QFile::exists(from + name))
            continue;
        QFile::copy(from + name, to + name);
        QFile::setPermissions(to + name, QFile::permissions(to + name) | QFile::WriteOwner);
    }
    return to;
}

QString programFolder() {
    const QString home = qEnvironmentVariable("STRATOVAULT_HOME");
    if (!home.isEmpty())
        return withSlash(home);
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (executableFolder.isEmpty())
        return withSlash(QDir::currentPath());
    // Decided once per run: the answer must not move while the program works.
    static const QString chosen = [&] {
        const QString folder = chooseProgramFolder(
            executableFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        return folder.isEmpty() ? withSlash(executableFolder) : folder;
    }();
    return chosen;
}

QString programFile(const QString& name) {
    return programFolder() + name;
}

} // namespace sv
