#pragma once

#include "browse/reportpage.h"
#include "exporting/exportformat.h"
#include "options/commands.h"

#include <array>
#include <functional>
#include <vector>

class QAction;

namespace sv::exporting {

struct ExportActionState {
    options::Command command;
    bool enabled;
};

// Which of the main Export menu's commands fit a page: every format on the pages that show a
// table, only the formats that also write a script on the pages that show the script, and the
// bitmap on the page that shows the chart.
[[nodiscard]] std::array<ExportActionState, kExportFormatCount + 1> exportActionStates(browse::Page page);

// UpdateExportActions: enables and disables the commands' actions.
void UpdateExportActions(browse::Page page, const std::function<QAction*(options::Command)>& action);

// The menus titled "Export", each listing export commands.
enum class ExportMenu { Main, Table, ReportsTree, Chart };
// The commands of an Export menu in their order: the formats and the bitmap on the main menu, the
// formats on the table popup, the listed reports tree commands, the bitmap on the chart popup.
[[nodiscard]] std::vector<options::Command> exportMenuCommands(ExportMenu menu);

} // namespace sv::exporting
