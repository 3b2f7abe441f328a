#pragma once

#include <QString>

class QFileDevice;

namespace sv {

// Why a write to `file` failed. Qt says "Unknown error" when a buffered write fails late (a flush
// on a full disk); the system's own reason, `savedErrno` taken right after the failed call, is
// given then.
[[nodiscard]] QString fileErrorText(const QFileDevice& file, int savedErrno);

} // namespace sv
