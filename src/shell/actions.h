#pragma once

#include "options/commands.h"

#include <QAction>

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

class QMenu;
class QMenuBar;
class QObject;

namespace sv::shell {

using options::Command;

// One entry of a menu or toolbar: a command, or a separator line.
struct SeparatorTag {};
inline constexpr SeparatorTag separator{};

class MenuItem {
public:
    MenuItem(Command command) : m_command(command) {} // NOLINT: menus list commands directly
    MenuItem(SeparatorTag) {}                         // NOLINT
    [[nodiscard]] const std::optional<Command>& command() const { return m_command; }

private:
    std::optional<Command> m_command;
};

// Every command of the main window, one QAction each, its object name the command's name. The
// pages' and the export formats' commands take their captions from the page and format tables.
class ActionList {
public:
    explicit ActionList(QObject* owner);

    [[nodiscard]] QAction* operator[](Command command) const { return m_actions[commandIndex(command)]; }
    [[nodiscard]] QList<QAction*> all() const { return {m_actions.begin(), m_actions.end()}; }

    // Fills the menu bar with the main menu in its fixed order.
    void buildMainMenu(QMenuBar* menuBar) const;
    // Adds the commands to a menu in order.
    void addTo(QMenu* menu, std::initializer_list<MenuItem> entries) const;
    void addCommands(QMenu* menu, std::span<const Command> commands) const;

private:
    std::vector<QAction*> m_actions;
};

} // namespace sv::shell
