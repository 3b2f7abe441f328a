#pragma once

#include <QString>

namespace sv {

// Where the program keeps its files, each path ending in '/'.
struct ProgramFolders {
    QString program;   // the files it writes: log, settings, column files, db/, temp/, export/
    QString resources; // the files it only reads: dictionary, caption lists, help, pictures, sound
};

// The folders for an executable in `executableFolder`. A folder that holds the resources beside
// the executable (a build folder or a portable copy) is the program folder when it is writable.
// Otherwise the program is installed: it reads its resources from `<prefix>/share/stratovault`
// beside the executable's `<prefix>/lib/stratovault` and writes only into `dataFolder` (created
// here), whoever runs it, so nothing is ever added to the installation.
[[nodiscard]] ProgramFolders chooseProgramFolders(const QString& executableFolder, const QString& dataFolder);

// The folder of the files the program writes. $STRATOVAULT_HOME wins (tests and portable
// installs); otherwise as chooseProgramFolders decides for the running executable and the user's
// data folder ($XDG_DATA_HOME/Stratovault).
[[nodiscard]] QString programFolder();

// The path of a file in the program folder.
[[nodiscard]] QString programFile(const QString& name);

// The path of a read-only resource file: the program folder's copy when it has one (the user's
// own dictionary or caption lists, a test's files), else the shipped one.
[[nodiscard]] QString resourceFile(const QString& name);

} // namespace sv
