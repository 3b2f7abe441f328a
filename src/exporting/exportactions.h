#pragma once

#include "browse/reportpage.h"
#include "exporting/exportformat.h"
#include "options/commands.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace sv::exporting {

struct ExportActionState {
    options::Command command;
    bool enabled;
};

// Which of the main Export menu's commands fit a page: every format on the pages that show a
// table, only the formats that also write a script on the pages that show the script, and the
// bitmap on the page that shows the chart. While a view with a table of its own (the ranking) has
// the focus, the formats export that table, so every format fits whatever the page.
[[nodiscard]] std::array<ExportActionState, kExportFormatCount + 1>
exportActionStates(browse::Page page, bool tableViewFocused = false);

// UpdateExportActions: enables and disables the commands' actions.
void UpdateExportActions(browse::Page page, const std::function<QAction*(options::Command)>& action,
                         bool tableViewFocused = false);

// The menus titled "Export", each listing export commands.
enum class ExportMenu { Main, Table, ReportsTree, Chart };
// The commands of an Export menu in their order: the formats and the bitmap on the main menu, the
// formats on the table popup, the listed reports tree commands, the bitmap on the chart popup.
[[nodiscard]] std::vector<options::Command> exportMenuCommands(ExportMenu menu);

// The table format a command of the page or of the reports tree writes; none for other commands.
[[nodiscard]] std::optional<ExportFormat> commandFormat(options::Command command);

// A view's own "Export" submenu on its popup: the commands of `menu` (Table: every format, Chart:
// the bitmap) as entries captioned as `caption` gives, each calling `run` with its command. The
// entries act on the view that shows the popup, whatever the main window's page.
QMenu* addViewExportMenu(QMenu& popup, ExportMenu menu,
                         const std::function<QString(options::Command)>& caption,
                         const std::function<void(options::Command)>& run);

} // namespace sv::exporting
