/*
 * Decides which export commands the main window enables and which commands each Export menu lists,
 * all derived from the rows of kFormatTable. exportActionStates yields one state per format in
 * table order, with the bitmap last, and UpdateExportActions applies those states to whatever
 * actions the caller's lookup returns. exportMenuCommands chooses the commands for each menu.
 * addViewExportMenu turns them into popup entries. commandFormat maps a page or tree command back
 * to its format.
 */
#include "exporting/exportactions.h"

#include <QAction>
#include <QMenu>

namespace sv::exporting {

std::array<ExportActionState, kExportFormatCount + 1> exportActionStates(browse::Page page,
                                                                         bool tableViewFocused) {
    const browse::PageInfo& shown = browse::pageInfo(page);
    std::array<ExportActionState, kExportFormatCount + 1> states{};
    // A format is enabled when a table view has the focus, when the page shows no script, or when
    // the format can also write the script; on a script page Excel is disabled while Text, Rtf and
    // Html stay enabled.
    for (std::size_t i = 0; i < kExportFormatCount; ++i)
        states[i] = {kFormatTable[i].command,
                     tableViewFocused || !shown.showsScript || kFormatTable[i].script.has_value()};
    // The bitmap depends only on the chart, whatever has the focus.
    states.back() = {options::Command::AExport_Bmp, shown.showsChart};
    return states;
}

void UpdateExportActions(browse::Page page, const std::function<QAction*(options::Command)>& action,
                         bool tableViewFocused) {
    for (const ExportActionState& state : exportActionStates(page, tableViewFocused)) {
        // A null action from the lookup leaves that command untouched.
        if (QAction* a = action(state.command))
            a->setEnabled(state.enabled);
    }
}

std::vector<options::Command> exportMenuCommands(ExportMenu menu) {
    std::vector<options::Command> commands;
    if (menu == ExportMenu::Chart)
        return {options::Command::AExport_Bmp};
    for (const FormatInfo& info : kFormatTable) {
        // Main and Table list every page command; ReportsTree lists only rows marked inTreeMenu,
        // which drops Word and Rtf and leaves five entries.
        if (menu != ExportMenu::ReportsTree)
            commands.push_back(info.command);
        else if (info.inTreeMenu)
            commands.push_back(info.treeCommand);
    }
    // Only Main adds the bitmap after the seven formats, giving eight entries.
    if (menu == ExportMenu::Main)
        commands.push_back(options::Command::AExport_Bmp);
    return commands;
}

std::optional<ExportFormat> commandFormat(options::Command command) {
    // Either command of a row gives its format, so the page and the tree agree; the bitmap has no
    // row and gives none.
    for (const FormatInfo& info : kFormatTable)
        if (info.command == command || info.treeCommand == command)
            return info.format;
    return std::nullopt;
}

QMenu* addViewExportMenu(QMenu& popup, ExportMenu menu,
                         const std::function<QString(options::Command)>& caption,
                         const std::function<void(options::Command)>& run) {
    QMenu* submenu = popup.addMenu(QStringLiteral("Export"));
    for (const options::Command command : exportMenuCommands(menu)) {
        QAction* entry = submenu->addAction(caption(command));
        QObject::connect(entry, &QAction::triggered, submenu, [run, command] { run(command); });
    }
    return submenu;
}

} // namespace sv::exporting
