/*
 * Gives the main window a tray icon whose menu offers program commands and whose click shows,
 * restores or minimises the window. The menu items reuse actions from the ActionList. Some of them
 * are new items with their own text that trigger the listed action. An event filter on the window
 * hides it once it is minimised, but only while minimise-to-tray is on and the icon is shown. A
 * later click brings it back through toggleWindow.
 */
#include "shell/trayicon.h"

#include "common/programmark.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace sv::shell {

QIcon TrayIcon::programIcon() {
    QIcon icon;
    // Several sizes let the tray pick the pixmap closest to its own icon size.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(drawProgramMark(size)));
    return icon;
}

TrayIcon::TrayIcon(QMainWindow& window, const ActionList& actions)
    : QObject(&window), m_window(window), m_tray(new QSystemTrayIcon(programIcon(), this)),
      m_menu(new QMenu(&window)) {
    m_tray->setToolTip(QStringLiteral("Stratovault"));
    actions.addTo(m_menu, {Command::ASave_Execute});
    actions.addTo(m_menu->addMenu(QStringLiteral("Add Options")),
                  {Command::ASaveOpt_Perf, Command::ASaveOpt_Trades, Command::ASaveOpt_Equity,
                   Command::ASaveOpt_Script});
    m_menu->addSeparator();
    // A new item with its own text whose click triggers the window's load action.
    m_menu->addAction(QStringLiteral("Load Database..."), actions[Command::ADatabase_Load],
                      &QAction::trigger);
    m_menu->addSeparator();
    m_menu->addAction(actions[Command::AView_FloatingWindow]);
    m_menu->addSeparator();
    m_menu->addAction(actions[Command::AHelp_About]);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Exit"), actions[Command::AForm_Close], &QAction::trigger);
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            toggleWindow();
    });
    // Where no tray exists, the menu is built but the icon is never shown.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    m_window.installEventFilter(this);
}

void TrayIcon::toggleWindow() {
    if (m_window.isMinimized() || !m_window.isVisible()) {
        // The minimised bit is cleared before show(), so the window comes back in its other states
        // instead of staying minimised.
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
        m_window.show();
        m_window.raise();
        m_window.activateWindow();
    } else {
        m_window.showMinimized();
    }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::WindowStateChange && m_minimizeToTray &&
        m_window.isMinimized() && m_tray->isVisible()) {
        // Hidden once the state change is through, so the window manager sees a minimised window go.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the window may have been restored before this deferred call
            // runs.
            if (m_window.isMinimized())
                m_window.hide();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sv::shell
