#pragma once

#include <QString>
#include <QStringList>

namespace sv {

// The folder that holds the program's own files, always ending in '/'. $STRATOVAULT_HOME wins
// (tests and portable installs); otherwise the folder of the executable when the program may
// write there, else the user's data folder (an installed program's folder is read-only), which
// then gets copies of the read-only resource files.
[[nodiscard]] QString programFolder();

// The path of a file in the program folder.
[[nodiscard]] QString programFile(const QString& name);

// The files shipped beside the executable that the program reads from its folder.
[[nodiscard]] const QStringList& resourceFileNames();

// The program folder for an executable in `executableFolder`: that folder when writable, else
// `dataFolder`, created and given copies of the resource files it lacks. Empty when neither works.
[[nodiscard]] QString chooseProgramFolder(const QString& executableFolder, const QString& dataFolder);

} // namespace sv
