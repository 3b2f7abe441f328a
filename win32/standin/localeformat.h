#pragma once

#include "hostformat.h"

#include <string>
#include <string_view>

namespace sv::win32 {

// A Windows date or time picture ("M/d/yyyy", "h:mm:ss tt") in the core's pattern letters.
[[nodiscard]] std::string corePattern(std::string_view windowsPicture);

// The user locale's separators, short date and time pictures and names, as the host reads them.
[[nodiscard]] standin::HostFormat userLocaleFormat();

} // namespace sv::win32
