#pragma once

#include "browse/reportpage.h"
#include "exporting/exportcommands.h"
#include "shell/actions.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QTreeView;

namespace sv::browse {
class ProfitPage;
class ReportBrowser;
class ScriptNotePage;
class TradesPage;
} // namespace sv::browse
namespace sv::highlight {
class HighlightAttributes;
}

namespace sv::shell {

// What the export commands read from the window.
struct ExportSources {
    browse::ReportBrowser* browser = nullptr;
    browse::ScriptNotePage* scriptNote = nullptr;
    browse::TradesPage* trades = nullptr;
    browse::ProfitPage* profit = nullptr;
    const highlight::HighlightAttributes* highlight = nullptr;
    std::function<browse::Page()> currentPage;
    std::function<QColor()> scriptBackground;
};

// The export and clipboard commands: the main Export menu (the page table, or the script on the
// Script and Comparison pages), the reports tree's and the tables' popups, the editors' popup
// exports, the chart bitmap, the File/View mode, and which formats fit the selected page.
class ExportBindings : public QObject {
    Q_OBJECT

public:
    ExportBindings(const ActionList& actions, ExportSources sources, QWidget* window);

    [[nodiscard]] exporting::ExportCommands& commands() { return *m_commands; }

    // Gives a page table the table popup (copies and exports).
    void addTablePopup(QTreeView* table, bool withExport = true);
    // Enables the formats that fit the page.
    void pageSelected(browse::Page page);

private:
    void exportPage(exporting::ExportFormat format);
    void exportEditor(exporting::DocumentFormat format);
    void exportScript(const QStringList& lines, exporting::DocumentFormat format);

    const ActionList& m_actions;
    ExportSources m_sources;
    exporting::ExportCommands* m_commands;
    QPointer<QTreeView> m_popupTable;
};

} // namespace sv::shell
