#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>

namespace sv::browse {

// Grid and row settings of a table view.
struct GridSettings {
    bool horizontalLines = false;
    bool verticalLines = false;
    bool banded = false;
    bool dotted = false;
    int rowHeight = 15;
    bool boldHeader = false;
};

// A QTreeView used as a table or tree of fixed-height rows: optional grid lines, a settable row
// height and header weight, and the full text of a cut cell as its tooltip.
class TTableView : public QTreeView {
    Q_OBJECT

public:
    explicit TTableView(QWidget* parent = nullptr);

    void applyGrid(const GridSettings& settings);
    [[nodiscard]] const GridSettings& grid() const { return m_grid; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool viewportEvent(QEvent* event) override;

private:
    class RowDelegate : public QStyledItemDelegate {
    public:
        explicit RowDelegate(TTableView* view) : QStyledItemDelegate(view), m_view(view) {}
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    private:
        TTableView* m_view;
    };

    GridSettings m_grid;
};

} // namespace sv::browse
