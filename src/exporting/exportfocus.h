#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace sv::exporting {

// Which of the views that export a table of their own (the ranking) holds the keyboard focus, so
// the main Export menu's table commands export that view's table instead of the page's. The menu
// bar and menus taking the focus on the way to a command, or the window losing it, leave the
// choice as it was; any other widget taking it decides again.
class ExportFocus : public QObject {
    Q_OBJECT

public:
    // Follows the application's focus.
    explicit ExportFocus(QObject* parent = nullptr);

    void addView(QWidget* view);
    // The view that holds the focus (or one of its children does); null for none.
    [[nodiscard]] QWidget* current() const { return m_current; }

    // The focus moved to `now` (null: to no widget of this program).
    void focusMoved(QWidget* now);

Q_SIGNALS:
    void currentChanged(QWidget* view);

private:
    std::vector<QPointer<QWidget>> m_views;
    QPointer<QWidget> m_current;
};

} // namespace sv::exporting
