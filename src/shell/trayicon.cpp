#include "shell/trayicon.h"

#include "common/programmark.h"

#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>

namespace sv::shell {

QIcon TrayIcon::programIcon() {
    QIcon icon;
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
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void TrayIcon::toggleWindow() {
    if (m_window.isMinimized() || !m_window.isVisible()) {
        m_window.showNormal();
        m_window.activateWindow();
    } else {
        m_window.showMinimized();
    }
}

} // namespace sv::shell
