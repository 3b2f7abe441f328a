/*
 * A tree view set up as a flat, single-selection table: RowDelegate fixes the row height, a header
 * click flips the sort direction and asks the model to sort, and the header's context menu shows
 * and hides columns. applyGrid stores the grid settings that drawRow reads to paint a row tint,
 * row lines and column lines. paintEvent draws a placeholder over a model with no rows, and
 * viewportEvent shows a tooltip only for cells whose text is cut. The sort column and order are
 * held by the view itself and copied to the header by syncSortIndicator.
 */
#include "browse/tables/reporttableview.h"

#include "browse/tables/placeholder.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace sv::browse {

// Keeps the width the style computes and replaces the height with rowHeight, which applyGrid sets
// from the grid settings.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int rowHeight = 15;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // At least 1, so a zero or negative setting never collapses the rows.
        size.setHeight(std::max(1, rowHeight));
        return size;
    }
};

ReportTableView::ReportTableView(QWidget* parent) : QTreeView(parent), m_delegate(new RowDelegate(this)) {
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    // The view can then take one row's height for all rows, which matches the fixed height the
    // delegate returns.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false); // the header click below decides the direction
    setTextElideMode(Qt::ElideRight);

    QHeaderView* head = header();
    head->setSectionsMovable(true);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    // Column -1 shows no indicator until the first header click.
    head->setSortIndicator(-1, Qt::AscendingOrder);
    head->setStretchLastSection(false);
    head->setFixedHeight(kHeaderHeight);
    head->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(head, &QHeaderView::sectionClicked, this, &ReportTableView::sortByHeaderClick);
    connect(head, &QHeaderView::customContextMenuRequested, this, &ReportTableView::showHeaderMenu);
    // Applies the defaults held in m_grid, so the delegate, the banding and the header font start
    // out matching them.
    applyGrid(m_grid);
}

void ReportTableView::applyGrid(const TableGridSettings& grid) {
    m_grid = grid;
    m_delegate->rowHeight = grid.rowHeight;
    setAlternatingRowColors(grid.banded);
    QFont font = header()->font();
    font.setBold(grid.boldHeader);
    header()->setFont(font);
    // The row height may have changed, so the items are laid out again rather than only repainted.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void ReportTableView::sortByHeaderClick(int column) {
    if (!m_sortable || !model())
        return;
    m_sortColumn = column;
    // The direction flips on every click, also when a different column is clicked, so a new column
    // starts from the opposite of the last order.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    model()->sort(column, m_sortOrder);
    syncSortIndicator();
}

void ReportTableView::setSortable(bool sortable) {
    m_sortable = sortable;
    // When sorting is off the indicator is hidden and set to column -1, but m_sortColumn is kept,
    // so turning it back on shows the last sort again.
    header()->setSortIndicatorShown(sortable);
    syncSortIndicator();
}

void ReportTableView::syncSortIndicator() {
    header()->setSortIndicator(m_sortable ? m_sortColumn : -1, m_sortOrder);
}

QByteArray ReportTableView::columnState() const {
    return header()->saveState();
}

bool ReportTableView::restoreColumnState(const QByteArray& state) {
    const bool ok = header()->restoreState(state);
    // The restored header state can carry its own sort indicator; this puts back the one the view
    // holds.
    syncSortIndicator();
    return ok;
}

void ReportTableView::showHeaderMenu(const QPoint& pos) {
    QAbstractItemModel* m = model();
    if (!m)
        return;
    QHeaderView* head = header();
    QMenu menu(this);
    const int count = m->columnCount();
    // Walks the visual order, so the menu lists columns as the user arranged them.
    for (int visual = 0; visual < count; ++visual) {
        const int logical = head->logicalIndex(visual);
        QAction* action = menu.addAction(m->headerData(logical, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!head->isSectionHidden(logical));
        // count is taken when the menu opens; hiddenSectionCount is read on each toggle, so the
        // last-column check sees earlier toggles.
        connect(action, &QAction::toggled, this, [head, logical, count](bool on) {
            // The last visible column stays, or the header could not be clicked again.
            if (!on && count - head->hiddenSectionCount() <= 1)
                return;
            head->setSectionHidden(logical, !on);
        });
    }
    // exec blocks until the menu closes; the menu and its actions live on the stack and are
    // destroyed on return.
    menu.exec(head->viewport()->mapToGlobal(pos));
}

void ReportTableView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The tint comes from column 0's background role and spans the whole viewport width, past the
    // last column, under the cells painted next.
    const QVariant tint = index.siblingAtColumn(0).data(Qt::BackgroundRole);
    if (tint.isValid())
        painter->fillRect(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()),
                          tint.value<QColor>());
    QTreeView::drawRow(painter, option, index);

    if (!m_grid.rowLines && !m_grid.colLines)
        return;
    const QHeaderView* head = header();
    // Right edge of the last column in viewport coordinates, so row lines stop where the columns
    // end.
    const int right = head->length() - head->offset() - 1;
    const QRect r = option.rect;
    painter->save();
    // lineStyle 0 gives solid lines and any other value dotted; width 0 makes a one-pixel cosmetic
    // pen.
    QPen pen(palette().color(QPalette::Mid), 0, m_grid.lineStyle == 0 ? Qt::SolidLine : Qt::DotLine);
    painter->setPen(pen);
    if (m_grid.rowLines)
        painter->drawLine(0, r.bottom(), right, r.bottom());
    if (m_grid.colLines) {
        for (int visual = 0; visual < head->count(); ++visual) {
            const int logical = head->logicalIndex(visual);
            if (head->isSectionHidden(logical))
                continue;
            // The right edge of each visible column in viewport coordinates, so columns scrolled
            // off or moved still line up with the header.
            const int x = head->sectionViewportPosition(logical) + head->sectionSize(logical) - 1;
            painter->drawLine(x, r.top(), x, r.bottom());
        }
    }
    painter->restore();
}

void ReportTableView::setPlaceholderText(const QString& text) {
    // An unchanged text skips the repaint.
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    viewport()->update();
}

void ReportTableView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    // The placeholder appears only when the model has no top-level rows.
    if (m_placeholder.isEmpty() || !model() || model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    drawPlaceholder(painter, *this, viewport()->rect(), m_placeholder);
}

bool ReportTableView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect rect = visualRect(index);
    QFont font = this->font();
    if (const QVariant f = index.data(Qt::FontRole); f.isValid())
        font = f.value<QFont>();
    // The horizontal space the style keeps inside a cell; text wider than the cell minus this
    // margin on both sides counts as cut.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Only a cell whose text is cut shows it in full.
    if (!index.isValid() || text.isEmpty() ||
        QFontMetrics(font).horizontalAdvance(text) <= rect.width() - 2 * margin) {
        // The event is ignored but still reported as handled, so the base view does not show the
        // model's tooltip for a cell that shows its whole text.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // A tooltip from the model wins; otherwise the cell's own text is shown in full.
    const QString tip = index.data(Qt::ToolTipRole).toString();
    QToolTip::showText(help->globalPos(), tip.isEmpty() ? text : tip, viewport(), rect);
    return true;
}

} // namespace sv::browse
