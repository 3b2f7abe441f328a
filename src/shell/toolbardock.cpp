#include "shell/toolbardock.h"

#include <QLayout>
#include <QMainWindow>
#include <QToolBar>

#include <algorithm>
#include <numeric>

namespace sv::shell {

QToolBar* ToolbarDock::add(const QString& title, const QString& name, ToolbarPlace builtIn) {
    auto* toolbar = new QToolBar(title, &m_window);
    toolbar->setObjectName(name);
    toolbar->setFloatable(false);
    toolbar->setAllowedAreas(Qt::TopToolBarArea);
    // The window's own toolbar menu would hide toolbars behind the commands' backs.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_window.addToolBar(Qt::TopToolBarArea, toolbar);
    m_bars.push_back(toolbar);
    m_places.push_back(builtIn);
    return toolbar;
}

QToolBar* ToolbarDock::bar(const QString& name) const {
    for (QToolBar* toolbar : m_bars)
        if (toolbar->objectName() == name)
            return toolbar;
    return nullptr;
}

void ToolbarDock::arrange(const std::vector<ToolbarPlace>& places) {
    m_places = places;
    m_places.resize(m_bars.size());
    std::vector<int> order(m_bars.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const ToolbarPlace& pa = m_places[std::size_t(a)];
        const ToolbarPlace& pb = m_places[std::size_t(b)];
        return std::tie(pa.row, pa.position) < std::tie(pb.row, pb.position);
    });

    for (QToolBar* toolbar : m_bars)
        m_window.removeToolBar(toolbar);
    const int room = m_window.width();
    int lineWidth = 0;
    bool first = true;
    int row = 0;
    for (int index : order) {
        QToolBar* toolbar = m_bars[std::size_t(index)];
        const ToolbarPlace& place = m_places[std::size_t(index)];
        const int width = place.visible ? toolbar->sizeHint().width() : 0;
        if (!first && (place.row != row || (lineWidth > 0 && lineWidth + width > room))) {
            m_window.addToolBarBreak(Qt::TopToolBarArea);
            lineWidth = 0;
        }
        m_window.addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->setVisible(place.visible);
        lineWidth += width;
        row = place.row;
        first = false;
    }
}

std::vector<ToolbarPlace> ToolbarDock::places() const {
    std::vector<ToolbarPlace> result = m_places;
    if (QLayout* layout = m_window.layout())
        layout->activate();
    std::vector<int> rowTops;
    for (QToolBar* toolbar : m_bars)
        if (!toolbar->isHidden())
            rowTops.push_back(toolbar->y());
    std::sort(rowTops.begin(), rowTops.end());
    rowTops.erase(std::unique(rowTops.begin(), rowTops.end()), rowTops.end());
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const QToolBar* toolbar = m_bars[i];
        result[i].visible = !toolbar->isHidden();
        if (toolbar->isHidden())
            continue;
        result[i].row = int(std::lower_bound(rowTops.begin(), rowTops.end(), toolbar->y()) - rowTops.begin());
        result[i].position = toolbar->x();
    }
    return result;
}

} // namespace sv::shell
