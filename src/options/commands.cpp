/*
 * Holds one constant row per main-window command: its action name, caption, hint, default
 * shortcut, whether it is checkable, its radio group and its starting check state. Rows sit in the
 * order of the Command enumeration, and a compile-time check keeps them there, so a command's row
 * is found from its enumerator value alone. Four radio groups are used: 1 for the pane positions
 * with Left checked, 2 for the export mode with File checked, 3 for the comparison mode with
 * Manual checked, and 5 for pane visibility with the reports-and-data entry checked. Shortcuts
 * given here are Ctrl+Alt+A for adding a report and F1, F7 to F12 for help, note, panes, full
 * screen and options; an empty one means none.
 */
#include "options/commands.h"

#include <iterator>

namespace sv::options {

namespace {

// The pages' and the export formats' commands have no caption here: the window takes it from the
// page table and the format table, where each page and each format is one row.
constexpr CommandSpec kCommands[] = {
    {Command::ASave_Execute, "ASave_Execute", "Add", "Add Report", "Ctrl+Alt+A", false, 0, false},
    {Command::AReport_Delete, "AReport_Delete", "Delete", "Delete Report", "", false, 0, false},
    {Command::ADatabase_Load, "ADatabase_Load", "Load...", "Load Database...", "", false, 0, false},
    {Command::ADatabase_Add, "ADatabase_Add", "Create...", "Create Database...", "", false, 0, false},
    {Command::ADatabase_Delete, "ADatabase_Delete", "Delete", "Delete Database", "", false, 0, false},
    {Command::ASaveOpt_Perf, "ASaveOpt_Perf", "Performance", "", "", true, 0, true},
    {Command::ASaveOpt_Trades, "ASaveOpt_Trades", "Trades", "", "", true, 0, true},
    {Command::ASaveOpt_Equity, "ASaveOpt_Equity", "Profit", "", "", true, 0, true},
    {Command::ASaveOpt_Script, "ASaveOpt_Script", "Script", "", "", true, 0, true},
    {Command::ALoadOpt_Perf, "ALoadOpt_Perf", "Performance", "", "", true, 0, true},
    {Command::ALoadOpt_Trades, "ALoadOpt_Trades", "Trades", "", "", true, 0, true},
    {Command::ALoadOpt_Equity, "ALoadOpt_Equity", "Profit", "", "", true, 0, true},
    {Command::ALoadOpt_EquityTable, "ALoadOpt_EquityTable", "Profit Table", "", "", true, 0, true},
    {Command::ALoadOpt_Script, "ALoadOpt_Script", "Script", "", "", true, 0, true},
    {Command::AExport_XLS, "AExport_XLS", "", "", "", false, 0, false},
    {Command::AExport_CSV, "AExport_CSV", "", "", "", false, 0, false},
    {Command::AExport_TXT, "AExport_TXT", "", "", "", false, 0, false},
    {Command::AExport_TAB, "AExport_TAB", "", "", "", false, 0, false},
    {Command::AExport_DOC, "AExport_DOC", "", "", "", false, 0, false},
    {Command::AExport_RTF, "AExport_RTF", "", "", "", false, 0, false},
    {Command::AExport_HTML, "AExport_HTML", "", "", "", false, 0, false},
    {Command::AExport_Bmp, "AExport_Bmp", "*.bmp", "", "", false, 0, false},
    {Command::AExport_ModeFile, "AExport_ModeFile", "File", "", "", true, 2, true},
    {Command::AExport_ModeView, "AExport_ModeView", "View", "", "", true, 2, false},
    {Command::AExportPopup_xls, "AExportPopup_xls", "", "", "", false, 0, false},
    {Command::AExportPopup_csv, "AExportPopup_csv", "", "", "", false, 0, false},
    {Command::AExportPopup_txt, "AExportPopup_txt", "", "", "", false, 0, false},
    {Command::AExportPopup_tab, "AExportPopup_tab", "", "", "", false, 0, false},
    {Command::AExportPopup_html, "AExportPopup_html", "", "", "", false, 0, false},
    {Command::AExportPopup_rtf, "AExportPopup_rtf", "", "", "", false, 0, false},
    {Command::AExportPopup_doc, "AExportPopup_doc", "", "", "", false, 0, false},
    {Command::AEditorTree_CopyAll, "AEditorTree_CopyAll", "Copy All To Clipboard", "", "", false, 0, false},
    {Command::AEditorReports_CopyAll, "AEditorReports_CopyAll", "Copy All To Clipboard", "", "", false, 0,
     false},
    {Command::AEditorTree_CopySelected, "AEditorTree_CopySelected", "Copy Selected To Clipboard", "", "",
     false, 0, false},
    {Command::AEditorReports_CopySelected, "AEditorReports_CopySelected", "Copy Selected To Clipboard", "",
     "", false, 0, false},
    {Command::AChart_Copy, "AChart_Copy", "Copy", "", "", false, 0, false},
    {Command::AEditor_Cut, "AEditor_Cut", "Cut", "", "", false, 0, false},
    {Command::AEditor_Copy, "AEditor_Copy", "Copy", "", "", false, 0, false},
    {Command::AEditor_Paste, "AEditor_Paste", "Paste", "", "", false, 0, false},
    {Command::AEditor_SelectAll, "AEditor_SelectAll", "Select All", "", "", false, 0, false},
    {Command::AEditor_Clipboard, "AEditor_Clipboard", "Copy All To Clipboard", "", "", false, 0, false},
    {Command::AEditor_Txt, "AEditor_Txt", "*.txt", "", "", false, 0, false},
    {Command::AEditor_Rtf, "AEditor_Rtf", "*.rtf", "", "", false, 0, false},
    {Command::AEditor_Html, "AEditor_Html", "*.html", "", "", false, 0, false},
    {Command::ACompare_Compare, "ACompare_Compare", "Compare", "", "", false, 0, false},
    {Command::ACompare_First, "ACompare_First", "First Script", "", "", false, 0, false},
    {Command::ACompare_Second, "ACompare_Second", "Second Script", "", "", false, 0, false},
    {Command::ACompare_NextDiff, "ACompare_NextDiff", "Next Difference", "", "", false, 0, false},
    {Command::ACompare_PrevDiff, "ACompare_PrevDiff", "Previous Difference", "", "", false, 0, false},
    {Command::ACompare_ModeManual, "ACompare_ModeManual", "Manual", "", "", true, 3, true},
    {Command::ACompare_ModeAuto, "ACompare_ModeAuto", "Auto", "", "", true, 3, false},
    {Command::ACompare_ModeRotate, "ACompare_ModeRotate", "Rotate", "", "", true, 3, false},
    {Command::AOptions_Options, "AOptions_Options", "Options...", "", "F12", false, 0, false},
    {Command::AHelp_SVHelp, "AHelp_SVHelp", "Stratovault Help", "", "F1", false, 0, false},
    {Command::AHelp_HomePage, "AHelp_HomePage", "Home Page", "", "", false, 0, false},
    {Command::AHelp_About, "AHelp_About", "About...", "", "", false, 0, false},
    {Command::AView_Left, "AView_Left", "Left", "", "", true, 1, true},
    {Command::AView_Top, "AView_Top", "Top", "", "", true, 1, false},
    {Command::AView_Right, "AView_Right", "Right", "", "", true, 1, false},
    {Command::AView_Bottom, "AView_Bottom", "Bottom", "", "", true, 1, false},
    {Command::AView_ReportsPanel, "AView_ReportsPanel", "Reports Pane", "", "F8", true, 5, false},
    {Command::AView_DataPanel, "AView_DataPanel", "Data Pane", "", "F9", true, 5, false},
    {Command::AView_ReportsAndDataPanel, "AView_ReportsAndDataPanel", "Reports and Data Panes", "", "F10",
     true, 5, true},
    {Command::AView_Note, "AView_Note", "Note", "", "F7", true, 0, true},
    {Command::AView_FullScreen, "AView_FullScreen", "Full Screen", "", "F11", true, 0, false},
    {Command::AView_FloatingWindow, "AView_FloatingWindow", "Floating Window", "", "", true, 0, false},
    {Command::AView_Expanded, "AView_Expanded", "Expand All", "", "", false, 0, false},
    {Command::AView_Collapsed, "AView_Collapsed", "Collapse All", "", "", false, 0, false},
    {Command::AView_CompareFigures, "AView_CompareFigures", "Comparison Figures", "", "", true, 0, true},
    {Command::APages_Performance, "APages_Performance", "", "", "", true, 0, true},
    {Command::APages_Trades, "APages_Trades", "", "", "", true, 0, true},
    {Command::APages_Profit, "APages_Profit", "", "", "", true, 0, true},
    {Command::APages_Script, "APages_Script", "", "", "", true, 0, true},
    {Command::APages_Comparison, "APages_Comparison", "", "", "", true, 0, true},
    {Command::AViewTabs_Performance, "AViewTabs_Performance", "", "", "", false, 0, false},
    {Command::AViewTabs_Trades, "AViewTabs_Trades", "", "", "", false, 0, false},
    {Command::AViewTabs_Profit, "AViewTabs_Profit", "", "", "", false, 0, false},
    {Command::AViewTabs_Script, "AViewTabs_Script", "", "", "", false, 0, false},
    {Command::AViewTabs_Comparison, "AViewTabs_Comparison", "", "", "", false, 0, false},
    {Command::AToolbar_Report, "AToolbar_Report", "Report", "", "", true, 0, true},
    {Command::AToolbar_Database, "AToolbar_Database", "Database", "", "", true, 0, true},
    {Command::AToolbar_SelectDB, "AToolbar_SelectDB", "Select Database", "", "", true, 0, true},
    {Command::AToolbar_LoadSaveOptions, "AToolbar_LoadSaveOptions", "Load/Add Options", "", "", true, 0,
     true},
    {Command::AToolbar_Comparison, "AToolbar_Comparison", "Comparison", "", "", true, 0, true},
    {Command::AToolbar_Panels, "AToolbar_Panels", "Panes", "", "", true, 0, true},
    {Command::AForm_Close, "AForm_Close", "Close", "", "", false, 0, false},
};

// Runs at compile time: row i must name the enumerator whose value is i. For example,
// ASave_Execute has value 0 and must be row 0, and AExport_XLS, the fifteenth enumerator with
// value 14, must be row 14. Inserting an enumerator without a row at the same place, or moving a
// row, shifts the rows after it and fails the build, so commandSpec never returns another
// command's row.
constexpr bool inEnumerationOrder() {
    // commandIndex is constexpr, so this loop can run inside a constant expression.
    for (std::size_t i = 0; i < std::size(kCommands); ++i)
        if (commandIndex(kCommands[i].command) != i)
            return false;
    // Reached only when each row matched its position.
    return true;
}
// Without this check, a row out of place would surface only as a command with another command's
// caption, shortcut or group.
static_assert(inEnumerationOrder(), "the command table follows the enumeration");

} // namespace

// The span views the static table, so it stays valid for the whole run and yields the rows in
// enumeration order.
std::span<const CommandSpec> commandSpecs() {
    return kCommands;
}

// Finds the row by position instead of by search, which is right only because the assertion above
// keeps each row at its enumerator's value; commandSpec(Command::AForm_Close), for instance,
// returns the last row.
const CommandSpec& commandSpec(Command command) {
    return kCommands[commandIndex(command)];
}

} // namespace sv::options
