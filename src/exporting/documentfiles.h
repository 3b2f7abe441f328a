#pragma once

#include <QString>

class QImage;
class QIODevice;

namespace sv::exporting {

// The folder the save dialogs start in, and the scratch folder of View-mode files, both in the
// program folder (with a trailing '/'). ensureFolder creates a missing one.
[[nodiscard]] QString exportFolder();
[[nodiscard]] QString tempFolder();
void ensureFolder(const QString& path);
// Deletes every file in the scratch folder; files that cannot be deleted and subfolders stay.
void emptyTempFolder();

// The chart's picture as a Windows bitmap, drawn over white where it is transparent, with
// `caption` (when there is one) written in a band above it.
void writeBitmap(const QImage& image, QIODevice& device, const QString& caption = {});

} // namespace sv::exporting
