#include "common/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace sv {

QString programFolder() {
    QString folder = qEnvironmentVariable("STRATOVAULT_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        folder = QDir::currentPath();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString programFile(const QString& name) {
    return programFolder() + name;
}

} // namespace sv
