/*
 * Sets up a QTreeView as a table of fixed-height rows and draws the optional grid over each
 * painted row. The nested delegate reads the row height from the view's kept GridSettings, so
 * applyGrid() stores the settings first and then has the rows laid out again. drawRow() reads the
 * same settings on every paint, and tooltips are answered in viewportEvent().
 */
#include "browse/tableview.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace sv::browse {

TTableView::TTableView(QWidget* parent) : QTreeView(parent)
{
    setUniformRowHeights(true);
    // The delegate is parented to the view, which deletes it.
    setItemDelegate(new RowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
}

QSize TTableView::RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // qMax keeps a zero or negative setting from collapsing rows to no height.
    size.setHeight(qMax(1, m_view->m_grid.rowHeight));
    return size;
}

void TTableView::applyGrid(const GridSettings& settings)
{
    m_grid = settings;
    setAlternatingRowColors(settings.banded);
    QFont headerFont = header()->font();
    headerFont.setBold(settings.boldHeader);
    header()->setFont(headerFont);
    // Row heights are cached by the view; a new delegate size needs a relayout.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TTableView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    if (!m_grid.horizontalLines && !m_grid.verticalLines)
        return;
    painter->save();
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(m_grid.dotted ? Qt::DotLine : Qt::SolidLine);
    painter->setPen(pen);
    const QRect row = option.rect;
    if (m_grid.horizontalLines)
        painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    if (m_grid.verticalLines) {
        const QHeaderView* head = header();
        for (int visual = 0; visual < head->count(); ++visual) {
            const int logical = head->logicalIndex(visual);
            if (head->isSectionHidden(logical))
                continue;
            // The x position is the section's last pixel in viewport coordinates, so the lines
            // follow moved columns and horizontal scrolling. Hidden sections are skipped so no
            // line is drawn for them.
            const int x = head->sectionViewportPosition(logical) + head->sectionSize(logical) - 1;
            painter->drawLine(x, row.top(), x, row.bottom());
        }
    }
    painter->restore();
}

bool TTableView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font = this->font();
    if (const QVariant f = index.data(Qt::FontRole); f.isValid())
        font = f.value<QFont>();
    // This allows for the cell's padding on both sides of the text: the focus frame margin plus
    // one pixel, on the left and on the right.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // Only a cell whose text is cut shows it in full.
    if (index.isValid() && !text.isEmpty() &&
        QFontMetrics(font).horizontalAdvance(text) + margin > visualRect(index).width())
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    else
        QToolTip::hideText();
    // Returning true in both branches keeps the base view from showing the model's ToolTipRole
    // text itself.
    return true;
}

} // namespace sv::browse
