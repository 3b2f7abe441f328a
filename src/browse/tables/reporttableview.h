#pragma once

#include "browse/tables/tablegrid.h"

#include <QByteArray>
#include <QTreeView>

namespace sv::browse {

// A tree view used as a table (flat unless the caller turns indentation back on): rows of one fixed
// height, full-row single selection, movable columns, a header menu for showing and hiding columns,
// optional grid lines, row tints from the model's background of column 0, tooltips only for texts
// that do not fit. When sortable, a left click on a header makes that column the sort column and
// flips the direction on every click, also when the column changes; the model's sort() does the work.
class ReportTableView : public QTreeView {
    Q_OBJECT

public:
    explicit ReportTableView(QWidget* parent = nullptr);

    void applyGrid(const TableGridSettings& grid);

    // Column order, widths and visibility. Restoring keeps the view's own sort indicator, since
    // the sort state is not part of the saved columns.
    [[nodiscard]] QByteArray columnState() const;
    bool restoreColumnState(const QByteArray& state);

    // The header click: new sort column, flipped direction.
    void sortByHeaderClick(int column);
    // Tables whose rows keep their stored order ignore header clicks.
    void setSortable(bool sortable);

    static constexpr int kHeaderHeight = 18;

    // What the view says while it has no rows; empty for nothing.
    void setPlaceholderText(const QString& text);
    [[nodiscard]] const QString& placeholderText() const { return m_placeholder; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    bool viewportEvent(QEvent* event) override;

private:
    void showHeaderMenu(const QPoint& pos);
    void syncSortIndicator();

    TableGridSettings m_grid;
    class RowDelegate* m_delegate = nullptr;
    bool m_sortable = true;
    QString m_placeholder;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace sv::browse
