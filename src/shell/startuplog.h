#pragma once

#include "common/formatsnapshot.h"

#include <QString>

namespace sv::shell {

// "Mb" of the free-memory line uses a Cyrillic capital EM.
[[nodiscard]] QString freeMemoryLogLine(qint64 availableKilobytes);
// "OS major.minor.build" from a kernel release text such as "6.1.0-18-amd64".
[[nodiscard]] QString osLogLine(const QString& kernelRelease);

// The lines that open every run's log: version, program folder, system and free memory.
void writeStartupLog(const QString& programFolder);
// The locale's formats as read at start-up, and the host's currency symbol.
void writeFormatLog(const FormatSnapshot& format);

} // namespace sv::shell
