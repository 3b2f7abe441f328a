#pragma once

#include "common/uiscale.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;

namespace sv::shell {

// The small always-on-top window with the Add button: no caption, no border, no taskbar entry,
// and not owned by the main window, so it stays on screen while the main window is minimised.
// It is dragged from anywhere but its button; its popup menu is the tray menu.
class TFormFloating : public QWidget {
    Q_OBJECT

public:
    TFormFloating(QAction* add, QMenu* popup, UiScale scale = UiScale::ofApplicationFont());

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_popup;
    // Set while the window is dragged by hand, when the window manager cannot move it.
    std::optional<QPoint> m_dragOffset;
};

} // namespace sv::shell
