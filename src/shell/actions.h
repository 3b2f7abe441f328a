#pragma once

#include <QAction>
#include <QHash>
#include <QString>

#include <initializer_list>

class QMenu;
class QMenuBar;
class QObject;

namespace sv::shell {

// Every command of the main window, one QAction each, found by its action name.
class ActionList {
public:
    explicit ActionList(QObject* owner);

    [[nodiscard]] QAction* operator[](const char* name) const;
    [[nodiscard]] QAction* find(const QString& name) const { return m_actions.value(name); }
    [[nodiscard]] QList<QAction*> all() const { return m_actions.values(); }

    // Fills the menu bar with the main menu in its fixed order.
    void buildMainMenu(QMenuBar* menuBar) const;
    // Adds the named actions to a menu in order; "-" adds a separator.
    void addTo(QMenu* menu, std::initializer_list<const char*> entries) const;

private:
    QHash<QString, QAction*> m_actions;
};

} // namespace sv::shell
