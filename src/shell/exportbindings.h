#pragma once

#include "browse/reportpage.h"
#include "exporting/exportactions.h"
#include "exporting/exportcommands.h"
#include "shell/actions.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QTreeView;

namespace sv::browse {
class OverlayWindow;
class ParameterMapWindow;
class ProfitPage;
class RankingDock;
class ReportBrowser;
class ScriptNotePage;
class TradesPage;
} // namespace sv::browse
namespace sv::highlight {
class HighlightAttributes;
}
namespace sv::exporting {
class ExportFocus;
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
    // The ranking, its chart and its map export their own table and charts.
    browse::RankingDock* ranking = nullptr;
};

// The export and clipboard commands: the main Export menu (the page table, or the script on the
// Script and Comparison pages, or the ranking while it has the focus), the reports tree's and the
// tables' popups, the editors' popup exports, the chart bitmap, the Export submenus of the
// ranking's, its chart's and its map's popups, the File/View mode, and which formats fit.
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
    void exportRanking(exporting::ExportFormat format);
    void updateActions();
    // The popups of the ranking's windows, once the ranking makes them.
    void addOverlayPopup(browse::OverlayWindow* window);
    void addMapPopups(browse::ParameterMapWindow* window);
    // Gives a view a popup with the Export submenu of `menu`, running `run` with the picked command.
    void addViewPopup(QWidget* view, exporting::ExportMenu menu, std::function<void(Command)> run);
    [[nodiscard]] QString commandCaption(Command command) const;
    void exportEditor(exporting::DocumentFormat format);
    void exportScript(const QStringList& lines, exporting::DocumentFormat format);

    const ActionList& m_actions;
    ExportSources m_sources;
    exporting::ExportCommands* m_commands;
    exporting::ExportFocus* m_focus;
    QPointer<QTreeView> m_popupTable;
    browse::Page m_page;
};

} // namespace sv::shell
