#pragma once

#include <QString>

namespace sv {

// The folder that holds the program's own files, always ending in '/'. $STRATOVAULT_HOME wins
// (tests and portable installs); otherwise the folder of the executable.
[[nodiscard]] QString programFolder();

// The path of a file in the program folder.
[[nodiscard]] QString programFile(const QString& name);

} // namespace sv
