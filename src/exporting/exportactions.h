#pragma once

#include "browse/reportpage.h"
#include "options/commands.h"

#include <array>
#include <functional>

class QAction;

namespace sv::exporting {

struct ExportActionState {
    options::Command command;
    bool enabled;
};

// Which of the main Export menu's commands fit a page: the seven formats on the table pages (and
// the bitmap on Profit), only text, RTF and HTML on the Script and Comparison pages.
[[nodiscard]] std::array<ExportActionState, 8> exportActionStates(browse::Page page);

// UpdateExportActions: enables and disables the commands' actions.
void UpdateExportActions(browse::Page page, const std::function<QAction*(options::Command)>& action);

// On the Script and Comparison pages, "*.txt", "*.rtf" and "*.html" export the script editor.
[[nodiscard]] constexpr bool exportsScript(browse::Page page) {
    return page == browse::Page::Script || page == browse::Page::Comparison;
}

} // namespace sv::exporting
