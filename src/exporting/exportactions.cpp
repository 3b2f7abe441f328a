#include "exporting/exportactions.h"

#include <QAction>

namespace sv::exporting {

std::array<ExportActionState, 8> exportActionStates(browse::Page page) {
    const bool tables = !exportsScript(page);
    const bool chart = page == browse::Page::Profit;
    return {{{options::Command::AExport_XLS, tables},
             {options::Command::AExport_CSV, tables},
             {options::Command::AExport_TXT, true},
             {options::Command::AExport_TAB, tables},
             {options::Command::AExport_DOC, tables},
             {options::Command::AExport_RTF, true},
             {options::Command::AExport_HTML, true},
             {options::Command::AExport_Bmp, chart}}};
}

void UpdateExportActions(browse::Page page, const std::function<QAction*(options::Command)>& action) {
    for (const ExportActionState& state : exportActionStates(page)) {
        if (QAction* a = action(state.command))
            a->setEnabled(state.enabled);
    }
}

} // namespace sv::exporting
