#pragma once

#include "hostformat.h"
#include "scenario.h"

#include <string>

namespace sv::win32 {

// The user locale's separators, short date and time pictures and names, as the host reads them.
[[nodiscard]] standin::HostFormat userLocaleFormat();

// Writes the conventions a scenario pins into the user locale of this Wine prefix, as a user would in
// the control panel, so that every program of the prefix (the Wine bridge too) reads them; the
// currency symbol goes with them, being the one the stand-in writes its money with. Nothing is written
// when the scenario pins nothing. Returns the problems, one per line; empty when all went in as pinned.
[[nodiscard]] std::string pinUserLocale(const standin::FormatOverrides& pinned, const std::string& currency);

} // namespace sv::win32
