#pragma once

#include "shell/actions.h"

#include <QObject>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;

namespace sv::shell {

// The notification-area icon, its menu, and the click that shows or minimises the window. With
// minimize-to-tray on, a minimised window leaves the taskbar until the icon brings it back.
// A desktop without a notification area is no error: the icon simply stays hidden, and a
// minimised window then keeps its taskbar button, since nothing could bring it back.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(QMainWindow& window, const ActionList& actions);

    [[nodiscard]] QSystemTrayIcon* icon() const { return m_tray; }
    [[nodiscard]] QMenu* menu() const { return m_menu; }

    void setMinimizeToTray(bool on) { m_minimizeToTray = on; }
    [[nodiscard]] bool minimizeToTray() const { return m_minimizeToTray; }
    // The icon's click: back from minimised (or from the tray), else minimised.
    void toggleWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The program's mark at the sizes a window manager and a tray ask for.
    [[nodiscard]] static QIcon programIcon();
    QMainWindow& m_window;
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
    bool m_minimizeToTray = false;
};

} // namespace sv::shell
