#include "hostmainwindow.h"

#include "capture/desktop/hostmessages.h"
#include "childwindows.h"
#include "hostwidgets.h"
#include "qtstandin.h"

#include <QApplication>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace sv::standin {

HostMainWindow::HostMainWindow(const HostSetup& setup, capture::HostProcess& process, QWidget* parent)
    : QMainWindow(parent), m_process(process), m_publisher(process), m_mdi(new QMdiArea) {
    setWindowTitle(qtText(setup.caption));
    resize(1200, 820);
    setCentralWidget(m_mdi);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), qApp, &QApplication::quit);
    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->addAction(QStringLiteral("&Cascade"), m_mdi, &QMdiArea::cascadeSubWindows);
    window->addAction(QStringLiteral("&Tile"), m_mdi, &QMdiArea::tileSubWindows);
    statusBar()->showMessage(QStringLiteral("Stand-in host: windows published for Stratovault"));

    // The main window is published first, because the children are published under the MDI client
    // handle created below it.
    const WindowHandle main = m_publisher.titled(0, QStringLiteral("TfrmMain"), this);
    // Key messages posted to the main handle are replayed into the Qt window; other posted
    // messages are ignored.
    m_process.setPostHandler(main, [this](const capture::WindowMessage& m) {
        if (m.message == capture::WM_KEYDOWN || m.message == capture::WM_KEYUP)
            deliverPostedKey(this, m.wParam, m.message == capture::WM_KEYDOWN);
    });
    m_publisher.window(main, QStringLiteral("TToolbar97"));
    const WindowHandle mdiClient = m_publisher.window(main, QStringLiteral("MDIClient"));
    m_publisher.window(main, QStringLiteral("TStatusBar"));

    // The setup's overrides are applied over the system locale. The process is given the same
    // conventions the children use to write their texts.
    const HostFormat format = setup.format.appliedTo(hostFormatFromLocale(QLocale::system()));
    m_process.setConventions(hostConventions(format));
    QMdiSubWindow* active = nullptr;
    QPoint corner(0, 0);
    for (const ChildSetup& child : setup.children) {
        QWidget* widget = nullptr;
        WindowHandle handle = 0;
        if (child.kind == ChildKind::ChartScript) {
            auto* w = new ChartScriptWindow(child, format);
            handle = w->publish(m_publisher, mdiClient);
            widget = w;
        } else {
            auto* w = new SimulatorWindow(child, format);
            handle = w->publish(m_publisher, mdiClient);
            widget = w;
        }
        QMdiSubWindow* sub = m_mdi->addSubWindow(widget);
        sub->resize(900, 600);
        sub->move(corner);
        // Each new child is offset 28 pixels down and right from the previous one, cascading.
        corner += QPoint(28, 28);
        sub->show();
        m_children.insert(sub, handle);
        connect(sub, &QObject::destroyed, this,
                [this, sub] { m_process.destroyWindow(m_children.take(sub)); });
        // setup.active is a zero-based index into the children; it matches when the map reaches
        // that many plus one entries.
        if (m_children.size() == setup.active + 1)
            active = sub;
    }
    // The MDI client's topmost child is the active one. A deactivated main window reports no active
    // child; the last active one then stays on top, as in the host.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub && m_children.contains(sub))
            m_process.bringToTop(m_children.value(sub));
    });
    // If setup.active names no child, nothing is activated, and the stacking stays as the children
    // were created.
    if (active) {
        m_mdi->setActiveSubWindow(active);
        m_process.bringToTop(m_children.value(active));
    }
}

} // namespace sv::standin
