#pragma once

#include <QString>

namespace sv {

// "A.BB.DDDD" from a four-part version: major, minor with two digits, build with four digits;
// the third part is not shown (1.10.0.25 gives "1.10.0025").
[[nodiscard]] QString formatProgramVersion(int major, int minor, int patch, int build);

// The version this program was built with.
[[nodiscard]] QString programVersion();

} // namespace sv
