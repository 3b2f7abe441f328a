#include "exporting/exportactions.h"

#include <QAction>

namespace sv::exporting {

std::array<ExportActionState, 8> exportActionStates(browse::Page page) {
    const bool tables = !exportsScript(page);
    const bool chart = page == browse::Page::Profit;
    return {{{"AExport_XLS", tables},
             {"AExport_CSV", tables},
             {"AExport_TXT", true},
             {"AExport_TAB", tables},
             {"AExport_DOC", tables},
             {"AExport_RTF", true},
             {"AExport_HTML", true},
             {"AExport_Bmp", chart}}};
}

void UpdateExportActions(browse::Page page, const std::function<QAction*(const char*)>& action) {
    for (const ExportActionState& state : exportActionStates(page)) {
        if (QAction* a = action(state.name))
            a->setEnabled(state.enabled);
    }
}

} // namespace sv::exporting
