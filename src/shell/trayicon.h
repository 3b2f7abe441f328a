#pragma once

#include "shell/actions.h"

#include <QObject>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;

namespace sv::shell {

// The notification-area icon, its menu, and the click that shows or minimises the window.
// A desktop without a notification area is no error: the icon simply stays hidden.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(QMainWindow& window, const ActionList& actions);

    [[nodiscard]] QSystemTrayIcon* icon() const { return m_tray; }
    [[nodiscard]] QMenu* menu() const { return m_menu; }

    // The program's mark at the sizes a window manager and a tray ask for.
    [[nodiscard]] static QIcon programIcon();

private:
    void toggleWindow();

    QMainWindow& m_window;
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
};

} // namespace sv::shell
