#pragma once

#include <cstddef>
#include <span>

namespace sv::options {

// Every user command of the main window. The enumerator is the command's action name.
enum class Command {
    ASave_Execute,
    AReport_Delete,
    ADatabase_Load,
    ADatabase_Add,
    ADatabase_Delete,
    ASaveOpt_Perf,
    ASaveOpt_Trades,
    ASaveOpt_Equity,
    ASaveOpt_Script,
    ALoadOpt_Perf,
    ALoadOpt_Trades,
    ALoadOpt_Equity,
    ALoadOpt_EquityTable,
    ALoadOpt_Script,
    AExport_XLS,
    AExport_CSV,
    AExport_TXT,
    AExport_TAB,
    AExport_DOC,
    AExport_RTF,
    AExport_HTML,
    AExport_Bmp,
    AExport_ModeFile,
    AExport_ModeView,
    AExportPopup_xls,
    AExportPopup_csv,
    AExportPopup_txt,
    AExportPopup_tab,
    AExportPopup_html,
    AExportPopup_rtf,
    AExportPopup_doc,
    AEditorTree_CopyAll,
    AEditorReports_CopyAll,
    AEditorTree_CopySelected,
    AEditorReports_CopySelected,
    AChart_Copy,
    AEditor_Cut,
    AEditor_Copy,
    AEditor_Paste,
    AEditor_SelectAll,
    AEditor_Clipboard,
    AEditor_Txt,
    AEditor_Rtf,
    AEditor_Html,
    ACompare_Compare,
    ACompare_First,
    ACompare_Second,
    ACompare_NextDiff,
    ACompare_PrevDiff,
    ACompare_ModeManual,
    ACompare_ModeAuto,
    ACompare_ModeRotate,
    AOptions_Options,
    AHelp_SVHelp,
    AHelp_HomePage,
    AHelp_About,
    AView_Left,
    AView_Top,
    AView_Right,
    AView_Bottom,
    AView_ReportsPanel,
    AView_DataPanel,
    AView_ReportsAndDataPanel,
    AView_Note,
    AView_FullScreen,
    AView_FloatingWindow,
    AView_Expanded,
    AView_Collapsed,
    AView_CompareFigures,
    APages_Performance,
    APages_Trades,
    APages_Profit,
    APages_Script,
    APages_Comparison,
    AViewTabs_Performance,
    AViewTabs_Trades,
    AViewTabs_Profit,
    AViewTabs_Script,
    AViewTabs_Comparison,
    AToolbar_Report,
    AToolbar_Database,
    AToolbar_SelectDB,
    AToolbar_LoadSaveOptions,
    AToolbar_Comparison,
    AToolbar_Panels,
    AForm_Close,
};

// How a command first appears: caption, hint, default shortcut, check state and radio group.
struct CommandSpec {
    Command command;
    const char* name; // the action's object name
    const char* caption;
    const char* hint;
    const char* shortcut; // default key, "" for none
    bool checkable;
    int group;    // commands of one group behave as radio buttons; 0 for none
    bool checked; // state at start
};

// Every command, in enumeration order.
[[nodiscard]] std::span<const CommandSpec> commandSpecs();
[[nodiscard]] const CommandSpec& commandSpec(Command command);
[[nodiscard]] constexpr std::size_t commandIndex(Command command) {
    return static_cast<std::size_t>(command);
}

} // namespace sv::options
