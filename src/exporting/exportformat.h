#pragma once

#include <QString>

#include <array>

namespace sv::exporting {

// Table export formats; the values are the format numbers the commands and settings use.
enum class ExportFormat : int { Html = 0, Excel = 1, Word = 2, Text = 3, Csv = 4, Tab = 5, Rtf = 6 };
inline constexpr std::array<ExportFormat, 7> kExportFormats{
    ExportFormat::Html, ExportFormat::Excel, ExportFormat::Word, ExportFormat::Text,
    ExportFormat::Csv,  ExportFormat::Tab,   ExportFormat::Rtf};

// Script, note and chart exports.
enum class DocumentFormat : int { Text, Rtf, Html, Bitmap };

// File or View: ask for a name and write there, or write into the scratch folder and open it.
enum class ExportMode : int { File = 0, View = 1 };

// "HTML", "XLS", "DOC", "TXT", "CSV", "TXT", "RTF": the extension a table export gets.
[[nodiscard]] QString tableExtension(ExportFormat format);
// The save dialog's filter, literally "*.xls|*.xls|All files| *.*" and so on (description and
// pattern fields separated by bars).
[[nodiscard]] QString tableFilter(ExportFormat format);
// The same for the script, note and chart exports.
[[nodiscard]] QString documentFilter(DocumentFormat format);
// ".txt", ".rtf", ".html", ".bmp".
[[nodiscard]] QString documentExtension(DocumentFormat format);
// A bar-separated filter as a Qt file dialog filter list ("*.xls (*.xls);;All files (*.*)").
[[nodiscard]] QString toDialogFilter(const QString& barFilter);
// The format of a command-line name ("html", "xls", "doc", "txt", "csv", "tab", "rtf").
[[nodiscard]] bool formatFromName(const QString& name, ExportFormat& format);

// A chosen table file name with its extension replaced by the format's: report.tab as Excel gives
// report.XLS, report as tab-separated gives report.TXT.
[[nodiscard]] QString tableFileName(const QString& chosen, ExportFormat format);
// A chosen document name with the extension appended: report.html as HTML gives report.html.html.
[[nodiscard]] QString documentFileName(const QString& chosen, DocumentFormat format);
// The file name a save dialog proposes for an export titled `title`: characters that file systems
// or the other desktop refuse (/ \\ : * ? " < > | and controls) become spaces, runs of blanks one
// space; `extension` (with its dot) follows. Empty when nothing of the title is left.
[[nodiscard]] QString proposedFileName(const QString& title, const QString& extension);
// A View-mode file in `folder`: "SB" and the tick count, bumped until the name is unused there,
// and `extension` (with its dot).
[[nodiscard]] QString viewFileName(const QString& folder, qint64 tick, const QString& extension);

} // namespace sv::exporting
