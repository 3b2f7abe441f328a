#pragma once

#include "capture/desktop/hostdesktop.h"

#include <QString>

namespace sv::capture {

// True when system process `pid` is a Wine process of this user running in the prefix `winePrefix`
// (compared as folders, so links to it count): Wine's loader runs it and its environment names the
// prefix, or none, which is Wine's default prefix in the home folder.
[[nodiscard]] bool isWineProcessOf(quint32 pid, const QString& winePrefix);

// True when system process `owner` may hold a copy made by the program of `source`.
[[nodiscard]] bool isClipboardSource(const ClipboardSource& source, quint32 owner);

} // namespace sv::capture
