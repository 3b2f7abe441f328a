#include "shell/actions.h"

#include <QActionGroup>
#include <QMenuBar>

#include <array>

namespace sv::shell {

namespace {

struct ActionSpec {
    const char* name;
    const char* caption;
    const char* hint;
    const char* shortcut;
    bool checkable;
    int group;    // actions of one group behave as radio buttons; 0 for none
    bool checked; // state at start
};

constexpr ActionSpec kActions[] = {
    {"ASave_Execute", "Add", "Add Report", "Ctrl+Alt+A", false, 0, false},
    {"AReport_Delete", "Delete", "Delete Report", "", false, 0, false},
    {"ADatabase_Load", "Load...", "Load Database...", "", false, 0, false},
    {"ADatabase_Add", "Create...", "Create Database...", "", false, 0, false},
    {"ADatabase_Delete", "Delete", "Delete Database", "", false, 0, false},
    {"ASaveOpt_Perf", "Performance", "", "", true, 0, true},
    {"ASaveOpt_Trades", "Trades", "", "", true, 0, true},
    {"ASaveOpt_Equity", "Profit", "", "", true, 0, true},
    {"ASaveOpt_Script", "Script", "", "", true, 0, true},
    {"ALoadOpt_Perf", "Performance", "", "", true, 0, true},
    {"ALoadOpt_Trades", "Trades", "", "", true, 0, true},
    {"ALoadOpt_Equity", "Profit", "", "", true, 0, true},
    {"ALoadOpt_EquityTable", "Profit Table", "", "", true, 0, true},
    {"ALoadOpt_Script", "Script", "", "", true, 0, true},
    {"AExport_XLS", "*.xls", "", "", false, 0, false},
    {"AExport_CSV", "*.csv", "", "", false, 0, false},
    {"AExport_TXT", "*.txt", "", "", false, 0, false},
    {"AExport_TAB", "*.tab", "", "", false, 0, false},
    {"AExport_DOC", "*.doc", "", "", false, 0, false},
    {"AExport_RTF", "*.rtf", "", "", false, 0, false},
    {"AExport_HTML", "*.html", "", "", false, 0, false},
    {"AExport_Bmp", "*.bmp", "", "", false, 0, false},
    {"AExport_ModeFile", "File", "", "", true, 2, true},
    {"AExport_ModeView", "View", "", "", true, 2, false},
    {"AExportPopup_xls", "*.xls", "", "", false, 0, false},
    {"AExportPopup_csv", "*.csv", "", "", false, 0, false},
    {"AExportPopup_txt", "*.txt", "", "", false, 0, false},
    {"AExportPopup_tab", "*.tab", "", "", false, 0, false},
    {"AExportPopup_html", "*.html", "", "", false, 0, false},
    {"AEditorTree_CopyAll", "Copy All To Clipboard", "", "", false, 0, false},
    {"AEditorReports_CopyAll", "Copy All To Clipboard", "", "", false, 0, false},
    {"AEditorTree_CopySelected", "Copy Selected To Clipboard", "", "", false, 0, false},
    {"AEditorReports_CopySelected", "Copy Selected To Clipboard", "", "", false, 0, false},
    {"AChart_Copy", "Copy", "", "", false, 0, false},
    {"AEditor_Cut", "Cut", "", "", false, 0, false},
    {"AEditor_Copy", "Copy", "", "", false, 0, false},
    {"AEditor_Paste", "Paste", "", "", false, 0, false},
    {"AEditor_SelectAll", "Select All", "", "", false, 0, false},
    {"AEditor_Clipboard", "Copy All To Clipboard", "", "", false, 0, false},
    {"AEditor_Txt", "*.txt", "", "", false, 0, false},
    {"AEditor_Rtf", "*.rtf", "", "", false, 0, false},
    {"AEditor_Html", "*.html", "", "", false, 0, false},
    {"ACompare_Compare", "Compare", "", "", false, 0, false},
    {"ACompare_First", "First Script", "", "", false, 0, false},
    {"ACompare_Second", "Second Script", "", "", false, 0, false},
    {"ACompare_NextDiff", "Next Difference", "", "", false, 0, false},
    {"ACompare_PrevDiff", "Previous Difference", "", "", false, 0, false},
    {"ACompare_ModeManual", "Manual", "", "", true, 3, true},
    {"ACompare_ModeAuto", "Auto", "", "", true, 3, false},
    {"ACompare_ModeRotate", "Rotate", "", "", true, 3, false},
    {"AOptions_Options", "Options...", "", "F12", false, 0, false},
    {"AHelp_SVHelp", "Stratovault Help", "", "F1", false, 0, false},
    {"AHelp_HomePage", "Home Page", "", "", false, 0, false},
    {"AHelp_About", "About...", "", "", false, 0, false},
    {"AView_Left", "Left", "", "", true, 1, true},
    {"AView_Top", "Top", "", "", true, 1, false},
    {"AView_Right", "Right", "", "", true, 1, false},
    {"AView_Bottom", "Bottom", "", "", true, 1, false},
    {"AView_ReportsPanel", "Reports Pane", "", "F8", true, 5, false},
    {"AView_DataPanel", "Data Pane", "", "F9", true, 5, false},
    {"AView_ReportsAndDataPanel", "Reports and Data Panes", "", "F10", true, 5, true},
    {"AView_Note", "Note", "", "F7", true, 0, true},
    {"AView_FullScreen", "Full Screen", "", "F11", true, 0, false},
    {"AView_FloatingWindow", "Floating Window", "", "", true, 0, false},
    {"AView_Expanded", "Expand All", "", "", false, 0, false},
    {"AView_Collapsed", "Collapse All", "", "", false, 0, false},
    {"APages_Performance", "Performance", "", "", true, 0, true},
    {"APages_Trades", "Trades", "", "", true, 0, true},
    {"APages_Profit", "Profit", "", "", true, 0, true},
    {"APages_Script", "Script", "", "", true, 0, true},
    {"APages_Comparison", "Comparison", "", "", true, 0, true},
    {"AViewTabs_Performance", "", "", "", false, 0, false},
    {"AViewTabs_Trades", "", "", "", false, 0, false},
    {"AViewTabs_Profit", "", "", "", false, 0, false},
    {"AViewTabs_Script", "", "", "", false, 0, false},
    {"AViewTabs_Comparison", "", "", "", false, 0, false},
    {"AToolbar_Report", "Report", "", "", true, 0, true},
    {"AToolbar_Database", "Database", "", "", true, 0, true},
    {"AToolbar_SelectDB", "Select Database", "", "", true, 0, true},
    {"AToolbar_LoadSaveOptions", "Load/Add Options", "", "", true, 0, true},
    {"AToolbar_Comparison", "Comparison", "", "", true, 0, true},
    {"AToolbar_Panels", "Panes", "", "", true, 0, true},
    {"AForm_Close", "Close", "", "", false, 0, false},
};

} // namespace

void ActionList::addTo(QMenu* menu, std::initializer_list<const char*> entries) const
{
    for (const char* entry : entries) {
        if (qstrcmp(entry, "-") == 0)
            menu->addSeparator();
        else
            menu->addAction((*this)[entry]);
    }
}

ActionList::ActionList(QObject* owner)
{
    QHash<int, QActionGroup*> groups;
    for (const ActionSpec& spec : kActions) {
        auto* action = new QAction(QString::fromLatin1(spec.caption), owner);
        action->setObjectName(QString::fromLatin1(spec.name));
        if (*spec.hint)
            action->setToolTip(QString::fromLatin1(spec.hint));
        if (*spec.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        action->setCheckable(spec.checkable);
        action->setChecked(spec.checked);
        if (spec.group != 0) {
            QActionGroup*& group = groups[spec.group];
            if (!group)
                group = new QActionGroup(owner);
            group->addAction(action);
        }
        // Commands are enabled as their features are wired to them.
        action->setEnabled(spec.checkable);
        m_actions.insert(action->objectName(), action);
    }
}

QAction* ActionList::operator[](const char* name) const
{
    QAction* action = m_actions.value(QString::fromLatin1(name));
    Q_ASSERT_X(action, "ActionList", name);
    return action;
}

void ActionList::buildMainMenu(QMenuBar* bar) const
{
    auto submenu = [&](QMenu* parent, const char* title, std::initializer_list<const char*> entries) {
        QMenu* menu = parent->addMenu(QString::fromLatin1(title));
        addTo(menu, entries);
        return menu;
    };

    QMenu* report = bar->addMenu(QStringLiteral("Report"));
    addTo(report, {"ASave_Execute", "AReport_Delete"});

    QMenu* database = bar->addMenu(QStringLiteral("Database"));
    addTo(database, {"ADatabase_Load", "ADatabase_Add", "ADatabase_Delete"});

    QMenu* exporting = bar->addMenu(QStringLiteral("Export"));
    addTo(exporting, {"AExport_XLS", "AExport_CSV", "AExport_TXT", "AExport_TAB", "AExport_DOC", "AExport_RTF",
                      "AExport_HTML", "AExport_Bmp", "-"});
    submenu(exporting, "Mode", {"AExport_ModeFile", "AExport_ModeView"});

    QMenu* comparison = bar->addMenu(QStringLiteral("Comparison"));
    addTo(comparison, {"ACompare_Compare", "-", "ACompare_First", "ACompare_Second", "-", "ACompare_NextDiff",
                       "ACompare_PrevDiff", "-"});
    submenu(comparison, "Mode", {"ACompare_ModeManual", "ACompare_ModeAuto", "ACompare_ModeRotate"});

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    submenu(tools, "Load Options",
            {"ALoadOpt_Perf", "ALoadOpt_Trades", "ALoadOpt_Equity", "ALoadOpt_EquityTable", "ALoadOpt_Script"});
    submenu(tools, "Add Options", {"ASaveOpt_Perf", "ASaveOpt_Trades", "ASaveOpt_Equity", "ASaveOpt_Script"});
    addTo(tools, {"-", "AOptions_Options"});

    QMenu* view = bar->addMenu(QStringLiteral("View"));
    QMenu* pane = submenu(view, "Reports Pane", {"AView_Left", "AView_Top", "AView_Right", "AView_Bottom"});
    pane->setObjectName(QStringLiteral("MenuReportsPane"));
    submenu(view, "Toolbars",
            {"AToolbar_Report", "AToolbar_Database", "AToolbar_SelectDB", "AToolbar_LoadSaveOptions",
             "AToolbar_Comparison", "AToolbar_Panels"});
    submenu(view, "Tabs",
            {"APages_Performance", "APages_Trades", "APages_Profit", "APages_Script", "APages_Comparison"});
    view->addSeparator();
    submenu(view, "Panes", {"AView_ReportsPanel", "AView_DataPanel", "AView_ReportsAndDataPanel"});
    addTo(view, {"-", "AView_Note", "-", "AView_FloatingWindow", "-", "AView_FullScreen"});

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    addTo(help, {"AHelp_SVHelp", "-", "AHelp_HomePage", "AHelp_About"});
}

} // namespace sv::shell
