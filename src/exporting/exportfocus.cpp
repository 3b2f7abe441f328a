#include "exporting/exportfocus.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace sv::exporting {

ExportFocus::ExportFocus(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void ExportFocus::addView(QWidget* view) {
    m_views.emplace_back(view);
}

void ExportFocus::focusMoved(QWidget* now) {
    // On the way to a command through the menus, the view that had the focus still counts.
    if (!now || qobject_cast<QMenu*>(now) || qobject_cast<QMenuBar*>(now))
        return;
    QWidget* found = nullptr;
    for (const QPointer<QWidget>& view : m_views)
        if (view && (view == now || view->isAncestorOf(now)))
            found = view;
    if (found == m_current)
        return;
    m_current = found;
    Q_EMIT currentChanged(found);
}

} // namespace sv::exporting
