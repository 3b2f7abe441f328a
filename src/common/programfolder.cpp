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

// The dictionary is the one resource every start reads, so it marks the folder holding them.
bool holdsResources(const QString& folder) {
    return QFile::exists(folder + QStringLiteral("dictionary"));
}

QString resourceFolderOf(const QString& executableFolder) {
    const QString beside = withSlash(executableFolder);
    return holdsResources(beside) ? beside : withSlash(beside + QStringLiteral("../../share/stratovault"));
}

ProgramFolders runningFolders() {
    QString executableFolder = QCoreApplication::applicationDirPath();
    if (executableFolder.isEmpty())
        executableFolder = QDir::currentPath();
    const QString home = qEnvironmentVariable("STRATOVAULT_HOME");
    if (!home.isEmpty())
        return {withSlash(home), resourceFolderOf(executableFolder)};
    // Decided once per run: the answer must not move while the program works.
    static const ProgramFolders chosen = chooseProgramFolders(
        executableFolder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                              QStringLiteral("/Stratovault"));
    return chosen;
}

} // namespace

ProgramFolders chooseProgramFolders(const QString& executableFolder, const QString& dataFolder) {
    const QString beside = withSlash(executableFolder);
    if (holdsResources(beside) && isWritableFolder(beside))
        return {beside, beside};
    ProgramFolders folders;
    folders.resources = resourceFolderOf(beside);
    // A folder that cannot be made fails the writes into it, which the program reports as it does
    // for any file it cannot write.
    QDir().mkpath(dataFolder);
    folders.program = withSlash(dataFolder);
    return folders;
}

QString programFolder() {
    return runningFolders().program;
}

QString programFile(const QString& name) {
    return programFolder() + name;
}

QString resourceFile(const QString& name) {
    const ProgramFolders folders = runningFolders();
    if (QFile::exists(folders.program + name))
        return folders.program + name;
    return folders.resources + name;
}

} // namespace sv
