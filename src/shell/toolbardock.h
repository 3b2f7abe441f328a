#pragma once

#include "shell/layoutstate.h"

#include <QObject>

#include <set>
#include <vector>

class QMainWindow;
class QToolBar;

namespace sv::shell {

// The toolbars of the window's top dock: their rows and their order within a row. A row that is
// wider than the window wraps onto extra lines, and joins up again when the window grows, so no
// toolbar hides behind an overflow button just because it came late in its row.
class ToolbarDock : public QObject {
    Q_OBJECT

public:
    // Held by value by its owner, so it has no parent object.
    explicit ToolbarDock(QMainWindow& window);

    // Adds a docked toolbar that cannot float; toolbars are listed in their built-in order.
    QToolBar* add(const QString& title, const QString& name, ToolbarPlace builtIn);

    [[nodiscard]] int count() const { return int(m_bars.size()); }
    [[nodiscard]] QToolBar* bar(int index) const { return m_bars[std::size_t(index)]; }
    [[nodiscard]] QToolBar* bar(const QString& name) const;

    // Lays the toolbars out in rows by (row, position), built-in order breaking ties, and shows or
    // hides each by its place's visibility. One place per toolbar, in the order they were added.
    void arrange(const std::vector<ToolbarPlace>& places);
    // The toolbars' rows and positions as they are shown now, wrapped lines counted with the row
    // they belong to. A hidden toolbar keeps the place it had when it was last laid out.
    [[nodiscard]] std::vector<ToolbarPlace> places() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Wraps the rows anew for the window's width when that changes where lines break.
    void reflow();
    [[nodiscard]] std::vector<int> order(const std::vector<ToolbarPlace>& places) const;
    // Toolbars (by index) that start a wrapped line, for the given places and width.
    [[nodiscard]] std::set<int> wrapStarts(const std::vector<ToolbarPlace>& places, int room) const;

    QMainWindow& m_window;
    std::vector<QToolBar*> m_bars;
    std::vector<ToolbarPlace> m_places;
    std::set<int> m_wrapStarts;
    bool m_reflowPending = false;
};

} // namespace sv::shell
