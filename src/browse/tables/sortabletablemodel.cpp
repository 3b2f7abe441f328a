/*
 * Sorts a flat table model's rows through two hooks of the derived class: compareRows() orders two
 * rows and permuteRows() moves them. sort() keeps the column and direction, wraps the move in
 * layout signals and remaps persistent indexes. sortWithoutSignals() reuses the kept state inside
 * a model reset.
 */
#include "browse/tables/sortabletablemodel.h"

#include <algorithm>
#include <numeric>

namespace sv::browse {

std::vector<int> SortableTableModel::sortedOrder() const {
    // order[r] is the old row placed at r; rows 0, 1, 2 with keys 5, 1, 3 sorted ascending give 1,
    // 2, 0.
    std::vector<int> order(static_cast<size_t>(rowCount()));
    std::iota(order.begin(), order.end(), 0);
    const int column = m_sortColumn;
    // The tolerant comparisons are not transitive; a merge sort stays within bounds regardless.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return compareRows(a, b, column) < 0; });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return compareRows(a, b, column) > 0; });
    return order;
}

void SortableTableModel::sortWithoutSignals() {
    if (m_sortColumn < 0 || m_sortColumn >= columnCount() || rowCount() < 2)
        return;
    permuteRows(sortedOrder());
}

void SortableTableModel::sort(int column, Qt::SortOrder order) {
    // The state is stored before the early return, so a later refill is sorted by it even when
    // nothing moves now.
    m_sortColumn = column;
    m_sortOrder = order;
    if (column < 0 || column >= columnCount() || rowCount() < 2)
        return;

    const std::vector<int> newToOld = sortedOrder();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    if (!before.isEmpty()) {
        // Inverting the permutation lets each old row find its new place: newToOld 1, 2, 0 gives
        // oldToNew 2, 0, 1.
        std::vector<int> oldToNew(newToOld.size());
        for (size_t r = 0; r < newToOld.size(); ++r)
            oldToNew[size_t(newToOld[r])] = int(r);
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(index.isValid() ? createIndex(oldToNew[size_t(index.row())], index.column())
                                         : QModelIndex());
    }
    permuteRows(newToOld);
    if (!before.isEmpty())
        changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SortableTableModel::allCellsChanged() {
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace sv::browse
