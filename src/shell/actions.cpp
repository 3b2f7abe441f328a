/*
 * Creates one QAction per command spec and places these actions on the main menu bar. The
 * constructor walks commandSpecs() in order, so each action's position in m_actions is its spec's
 * position, and operator[] finds it through commandIndex. After that, the page table and the
 * format table overwrite some captions. buildMainMenu and the popup code only look actions up, so
 * the constructor must finish before any menu is built. Specs that share a nonzero group number
 * end up in one QActionGroup, which Qt makes exclusive by default.
 */
#include "shell/actions.h"

#include "browse/reportpage.h"
#include "exporting/exportactions.h"

#include <QActionGroup>
#include <QHash>
#include <QMenuBar>

namespace sv::shell {

using options::CommandSpec;
using options::commandSpecs;

void ActionList::addTo(QMenu* menu, std::initializer_list<MenuItem> entries) const {
    for (const MenuItem& entry : entries) {
        // A MenuItem built from the separator tag holds no command and becomes a separator line.
        if (entry.command())
            menu->addAction((*this)[*entry.command()]);
        else
            menu->addSeparator();
    }
}

void ActionList::addCommands(QMenu* menu, std::span<const Command> commands) const {
    // Unlike addTo, this takes a span, so a command list built elsewhere (such as
    // exportMenuCommands) can be added without spelling it out.
    for (const Command command : commands)
        menu->addAction((*this)[command]);
}

ActionList::ActionList(QObject* owner) {
    // Maps a spec's group number to its action group. The map lives only while the constructor
    // runs, so only specs with the same number share a group.
    QHash<int, QActionGroup*> groups;
    m_actions.reserve(commandSpecs().size());
    for (const CommandSpec& spec : commandSpecs()) {
        auto* action = new QAction(QString::fromLatin1(spec.caption), owner);
        action->setObjectName(QString::fromLatin1(spec.name));
        // An empty hint or shortcut string leaves the tooltip or shortcut unset. The pointers
        // themselves are read without a null check.
        if (*spec.hint)
            action->setToolTip(QString::fromLatin1(spec.hint));
        if (*spec.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        action->setCheckable(spec.checkable);
        action->setChecked(spec.checked);
        if (spec.group != 0) {
            // This is a reference into the hash. The first spec of a group creates the group and
            // stores it in place, and later specs of that group reuse it.
            QActionGroup*& group = groups[spec.group];
            if (!group)
                group = new QActionGroup(owner);
            group->addAction(action);
        }
        // Commands are enabled as their features are wired to them.
        action->setEnabled(spec.checkable);
        // Appending in spec order keeps each action at the index its command maps to.
        m_actions.push_back(action);
    }
    // These loops need every action to exist, because operator[] indexes m_actions. They replace
    // spec captions with page names and format patterns. A format's page command and tree command
    // get the same text.
    for (const browse::PageInfo& page : browse::kPages)
        (*this)[page.showCommand]->setText(QLatin1String(page.name));
    for (const exporting::FormatInfo& format : exporting::kFormatTable) {
        (*this)[format.command]->setText(QLatin1String(format.pattern));
        (*this)[format.treeCommand]->setText(QLatin1String(format.pattern));
    }
}

void ActionList::buildMainMenu(QMenuBar* bar) const {
    // Alt with a menu's underlined letter opens it. The letters differ from each other and from the
    // tabs' built-in keys Alt+P, T, O, E and C.
    auto submenu = [&](QMenu* parent, const char* title, std::initializer_list<MenuItem> entries) {
        // Each submenu is filled immediately through addTo, in the order of its entries.
        QMenu* menu = parent->addMenu(QString::fromLatin1(title));
        addTo(menu, entries);
        return menu;
    };

    // Menus appear on the bar in the order they are added here.
    QMenu* report = bar->addMenu(QStringLiteral("&Report"));
    addTo(report, {Command::ASave_Execute, Command::AReport_Delete});

    QMenu* database = bar->addMenu(QStringLiteral("&Database"));
    addTo(database, {Command::ADatabase_Load, Command::ADatabase_Add, Command::ADatabase_Delete});

    QMenu* exportMenu = bar->addMenu(QStringLiteral("E&xport"));
    // The main Export menu takes its commands from the export table for the Main menu. The
    // File/View mode pair follows in a submenu.
    addCommands(exportMenu, exporting::exportMenuCommands(exporting::ExportMenu::Main));
    exportMenu->addSeparator();
    submenu(exportMenu, "Mode", {Command::AExport_ModeFile, Command::AExport_ModeView});

    QMenu* comparison = bar->addMenu(QStringLiteral("Co&mparison"));
    addTo(comparison,
          {Command::ACompare_Compare, separator, Command::ACompare_First, Command::ACompare_Second, separator,
           Command::ACompare_NextDiff, Command::ACompare_PrevDiff, separator});
    submenu(comparison, "Mode",
            {Command::ACompare_ModeManual, Command::ACompare_ModeAuto, Command::ACompare_ModeRotate});

    QMenu* tools = bar->addMenu(QStringLiteral("Too&ls"));
    submenu(tools, "Load Options",
            {Command::ALoadOpt_Perf, Command::ALoadOpt_Trades, Command::ALoadOpt_Equity,
             Command::ALoadOpt_EquityTable, Command::ALoadOpt_Script});
    submenu(tools, "Add Options",
            {Command::ASaveOpt_Perf, Command::ASaveOpt_Trades, Command::ASaveOpt_Equity,
             Command::ASaveOpt_Script});
    addTo(tools, {separator, Command::AOptions_Options});

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    QMenu* pane =
        submenu(view, "Reports Pane",
                {Command::AView_Left, Command::AView_Top, Command::AView_Right, Command::AView_Bottom});
    // Reports Pane is the only submenu here that gets an object name.
    pane->setObjectName(QStringLiteral("MenuReportsPane"));
    submenu(view, "Toolbars",
            {Command::AToolbar_Report, Command::AToolbar_Database, Command::AToolbar_SelectDB,
             Command::AToolbar_LoadSaveOptions, Command::AToolbar_Comparison, Command::AToolbar_Panels});
    QMenu* tabs = view->addMenu(QStringLiteral("Tabs"));
    // Tabs lists one action per entry of the page table, in table order, instead of a fixed list.
    for (const browse::PageInfo& page : browse::kPages)
        tabs->addAction((*this)[page.showCommand]);
    view->addSeparator();
    submenu(view, "Panes",
            {Command::AView_ReportsPanel, Command::AView_DataPanel, Command::AView_ReportsAndDataPanel});
    addTo(view, {separator, Command::AView_Note, Command::AView_CompareFigures, separator,
                 Command::AView_FloatingWindow, separator, Command::AView_FullScreen});

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    addTo(help, {Command::AHelp_SVHelp, separator, Command::AHelp_HomePage, Command::AHelp_About});
}

} // namespace sv::shell
