/*
 * Owns the toolbars of a main window's top area and lays them out from ToolbarPlace records kept
 * in a vector parallel to the toolbar list. arrange adds the toolbars in (row, position) order,
 * with a break between rows and wherever wrapStarts finds a row too wide for the window. places
 * reads the shown layout back and folds wrapped lines into their row. A window resize schedules
 * reflow, which runs arrange again only when the new width moves a wrap break. m_wrapStarts, set
 * by arrange, is what places and reflow both compare against.
 */
#include "shell/toolbardock.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <numeric>

namespace sv::shell {

ToolbarDock::ToolbarDock(QMainWindow& window) : m_window(window) {
    m_window.installEventFilter(this);
}

QToolBar* ToolbarDock::add(const QString& title, const QString& name, ToolbarPlace builtIn) {
    auto* toolbar = new QToolBar(title, &m_window);
    toolbar->setObjectName(name);
    toolbar->setFloatable(false);
    toolbar->setAllowedAreas(Qt::TopToolBarArea);
    // The window's own toolbar menu would hide toolbars behind the commands' backs.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The button that shows the commands a short toolbar cannot fit says whose they are.
    if (auto* more = toolbar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More of ") + title);
    m_window.addToolBar(Qt::TopToolBarArea, toolbar);
    m_bars.push_back(toolbar);
    // m_places stays index-aligned with m_bars, and the built-in place holds until arrange
    // replaces it.
    m_places.push_back(builtIn);
    return toolbar;
}

QToolBar* ToolbarDock::bar(const QString& name) const {
    for (QToolBar* toolbar : m_bars)
        if (toolbar->objectName() == name)
            return toolbar;
    return nullptr;
}

std::vector<int> ToolbarDock::order(const std::vector<ToolbarPlace>& places) const {
    std::vector<int> result(m_bars.size());
    std::iota(result.begin(), result.end(), 0);
    // The sort is stable, so equal places keep their add order: places (0,5), (0,5), (0,2) give
    // the order 2, 0, 1.
    std::stable_sort(result.begin(), result.end(), [&](int a, int b) {
        const ToolbarPlace& pa = places[std::size_t(a)];
        const ToolbarPlace& pb = places[std::size_t(b)];
        return std::tie(pa.row, pa.position) < std::tie(pb.row, pb.position);
    });
    return result;
}

std::set<int> ToolbarDock::wrapStarts(const std::vector<ToolbarPlace>& places, int room) const {
    std::set<int> starts;
    int lineWidth = 0;
    bool first = true;
    int row = 0;
    for (int index : order(places)) {
        const ToolbarPlace& place = places[std::size_t(index)];
        // A hidden toolbar counts as zero width.
        const int width = place.visible ? m_bars[std::size_t(index)]->sizeHint().width() : 0;
        if (first || place.row != row)
            lineWidth = 0;
        else if (lineWidth > 0 && lineWidth + width > room) {
            starts.insert(index);
            lineWidth = 0;
        }
        lineWidth += width;
        row = place.row;
        first = false;
    }
    return starts;
}

void ToolbarDock::arrange(const std::vector<ToolbarPlace>& places) {
    m_places = places;
    // Extra places are dropped and missing ones default-constructed, so the vector matches the bar
    // count.
    m_places.resize(m_bars.size());
    m_wrapStarts = wrapStarts(m_places, m_window.width());
    for (QToolBar* toolbar : m_bars)
        m_window.removeToolBar(toolbar);
    bool first = true;
    int row = 0;
    for (int index : order(m_places)) {
        QToolBar* toolbar = m_bars[std::size_t(index)];
        const ToolbarPlace& place = m_places[std::size_t(index)];
        if (!first && (place.row != row || m_wrapStarts.count(index)))
            m_window.addToolBarBreak(Qt::TopToolBarArea);
        m_window.addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->setVisible(place.visible);
        row = place.row;
        first = false;
    }
}

std::vector<ToolbarPlace> ToolbarDock::places() const {
    std::vector<ToolbarPlace> result = m_places;
    // Activating the layout brings the geometry up to date, so x() and y() reflect the last
    // arrange.
    if (QLayout* layout = m_window.layout())
        layout->activate();
    // Visible toolbars by line, each line left to right.
    std::map<int, std::vector<int>> lines;
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        if (!m_bars[i]->isHidden())
            lines[m_bars[i]->y()].push_back(int(i));
    int row = -1;
    int offset = 0;
    for (auto& [top, members] : lines) {
        std::sort(members.begin(), members.end(),
                  [&](int a, int b) { return m_bars[std::size_t(a)]->x() < m_bars[std::size_t(b)]->x(); });
        // A line that only exists because its row was too wide continues that row.
        if (row >= 0 && m_wrapStarts.count(members.front())) {
            // A window 1000 wide puts a wrapped bar at x 0 at position 1000, after every bar on
            // the line above, so arrange puts it back after them.
            offset += m_window.width();
        } else {
            ++row;
            offset = 0;
        }
        for (int index : members) {
            result[std::size_t(index)].row = row;
            result[std::size_t(index)].position = offset + m_bars[std::size_t(index)]->x();
        }
    }
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        result[i].visible = !m_bars[i]->isHidden();
    return result;
}

bool ToolbarDock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Resize && !m_reflowPending) {
        // After the resize is through, so the layout is not asked to work inside its own resize.
        m_reflowPending = true;
        // The flag collapses a burst of resize events into one reflow.
        QTimer::singleShot(0, this, &ToolbarDock::reflow);
    }
    return QObject::eventFilter(watched, event);
}

void ToolbarDock::reflow() {
    m_reflowPending = false;
    const std::vector<ToolbarPlace> current = places();
    // A resize that leaves the same breaks leaves the toolbars as they are.
    if (wrapStarts(current, m_window.width()) != m_wrapStarts)
        arrange(current);
}

} // namespace sv::shell
