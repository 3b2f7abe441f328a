#pragma once

#include <QImage>

namespace sv {

// The program's mark (a rising line on a blue tile) drawn at any size; the tray, the window and the
// installed icons all use it. packaging/stratovault.svg is the same drawing as a vector file.
[[nodiscard]] QImage drawProgramMark(int size);

} // namespace sv
