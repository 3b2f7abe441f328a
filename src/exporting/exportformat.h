#pragma once

#include "options/commands.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace sv::exporting {

// Table export formats; the values are the format numbers the commands and settings use.
enum class ExportFormat : int { Html = 0, Excel = 1, Word = 2, Text = 3, Csv = 4, Tab = 5, Rtf = 6 };

// Script, note and chart exports.
enum class DocumentFormat : int { Text, Rtf, Html, Bitmap };

// Everything about one table export format, one row per format.
struct FormatInfo {
    ExportFormat format;
    // "*.xls": the caption of its commands, the save dialog's pattern and, without "*.", its
    // command-line name.
    const char* pattern;
    // "XLS": the extension a table export's file gets.
    const char* extension;
    // The page's command (main Export menu and table popup) and the reports tree's command.
    options::Command command;
    options::Command treeCommand;
    // The reports tree's Export menu lists the tree's command.
    bool inTreeMenu;
    // On pages that show the script, the page's command exports the script this way; without one
    // it is disabled there.
    std::optional<DocumentFormat> script;
};

// In the order of the Export menus.
inline constexpr std::array kFormatTable{
    FormatInfo{ExportFormat::Excel, "*.xls", "XLS", options::Command::AExport_XLS,
               options::Command::AExportPopup_xls, true, std::nullopt},
    FormatInfo{ExportFormat::Csv, "*.csv", "CSV", options::Command::AExport_CSV,
               options::Command::AExportPopup_csv, true, std::nullopt},
    FormatInfo{ExportFormat::Text, "*.txt", "TXT", options::Command::AExport_TXT,
               options::Command::AExportPopup_txt, true, DocumentFormat::Text},
    FormatInfo{ExportFormat::Tab, "*.tab", "TXT", options::Command::AExport_TAB,
               options::Command::AExportPopup_tab, true, std::nullopt},
    FormatInfo{ExportFormat::Word, "*.doc", "DOC", options::Command::AExport_DOC,
               options::Command::AExportPopup_doc, false, std::nullopt},
    FormatInfo{ExportFormat::Rtf, "*.rtf", "RTF", options::Command::AExport_RTF,
               options::Command::AExportPopup_rtf, false, DocumentFormat::Rtf},
    FormatInfo{ExportFormat::Html, "*.html", "HTML", options::Command::AExport_HTML,
               options::Command::AExportPopup_html, true, DocumentFormat::Html},
};
inline constexpr std::size_t kExportFormatCount = kFormatTable.size();

inline constexpr std::array<ExportFormat, kExportFormatCount> kExportFormats = [] {
    std::array<ExportFormat, kExportFormatCount> formats{};
    for (std::size_t i = 0; i < kExportFormatCount; ++i)
        formats[i] = kFormatTable[i].format;
    return formats;
}();

[[nodiscard]] constexpr const FormatInfo& formatInfo(ExportFormat format) {
    for (const FormatInfo& info : kFormatTable)
        if (info.format == format)
            return info;
    return kFormatTable.front(); // unreachable: every format has its row
}

namespace detail {
// Each format has one row, and the rows' commands are exactly the block of commands that starts
// at `first`, so a format without its commands, or a command without its row, does not build.
constexpr bool coversBlock(options::Command first, options::Command FormatInfo::*member) {
    std::array<bool, kExportFormatCount> formatSeen{};
    std::array<bool, kExportFormatCount> commandSeen{};
    for (const FormatInfo& info : kFormatTable) {
        const auto format = static_cast<std::size_t>(info.format);
        const std::size_t command = options::commandIndex(info.*member) - options::commandIndex(first);
        if (format >= kExportFormatCount || formatSeen[format] || command >= kExportFormatCount ||
            commandSeen[command])
            return false;
        formatSeen[format] = commandSeen[command] = true;
    }
    return true;
}
} // namespace detail
static_assert(detail::coversBlock(options::Command::AExport_XLS, &FormatInfo::command) &&
                  options::commandIndex(options::Command::AExport_Bmp) -
                          options::commandIndex(options::Command::AExport_XLS) ==
                      kExportFormatCount,
              "one page command per format, and no other");
static_assert(detail::coversBlock(options::Command::AExportPopup_xls, &FormatInfo::treeCommand) &&
                  options::commandIndex(options::Command::AEditorTree_CopyAll) -
                          options::commandIndex(options::Command::AExportPopup_xls) ==
                      kExportFormatCount,
              "one reports tree command per format, and no other");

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
