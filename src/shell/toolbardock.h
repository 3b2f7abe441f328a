#pragma once

#include "shell/layoutstate.h"

#include <vector>

class QMainWindow;
class QToolBar;

namespace sv::shell {

// The toolbars of the window's top dock: their rows and their order within a row. A row that is
// wider than the window when the toolbars are laid out wraps onto the next row, so no toolbar hides
// behind an overflow button just because it came late in its row.
class ToolbarDock {
public:
    explicit ToolbarDock(QMainWindow& window) : m_window(window) {}

    // Adds a docked toolbar that cannot float; toolbars are listed in their built-in order.
    QToolBar* add(const QString& title, const QString& name, ToolbarPlace builtIn);

    [[nodiscard]] int count() const { return int(m_bars.size()); }
    [[nodiscard]] QToolBar* bar(int index) const { return m_bars[std::size_t(index)]; }
    [[nodiscard]] QToolBar* bar(const QString& name) const;

    // Lays the toolbars out in rows by (row, position), built-in order breaking ties, and shows or
    // hides each by its place's visibility. One place per toolbar, in the order they were added.
    void arrange(const std::vector<ToolbarPlace>& places);
    // The toolbars' rows and positions as they are shown now. Rows are counted from the top; a
    // hidden toolbar keeps the place it had when it was last laid out.
    [[nodiscard]] std::vector<ToolbarPlace> places() const;

private:
    QMainWindow& m_window;
    std::vector<QToolBar*> m_bars;
    std::vector<ToolbarPlace> m_places;
};

} // namespace sv::shell
