#pragma once

#include <QAbstractTableModel>

#include <vector>

namespace sv::browse {

// A flat table model whose rows live in one contiguous vector of the derived class and are sorted
// by a kept column and direction. Sorting is stable, so rows that compare equal keep the order they
// had; the sort state survives every refill, and a refill is sorted again before it is shown.
class SortableTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // -1 until the first sort: rows keep the order they were filled in.
    [[nodiscard]] int sortColumn() const { return m_sortColumn; }
    [[nodiscard]] Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Keeps column and direction and reorders the rows (selection and other persistent indexes follow).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Comparison of rows a and b in ascending order for a column: -1, 0 or 1.
    [[nodiscard]] virtual int compareRows(int a, int b, int column) const = 0;

protected:
    // Puts the rows in the order given: the new row r is the old row order[r].
    virtual void permuteRows(const std::vector<int>& order) = 0;

    // For use between beginResetModel and endResetModel after a fill.
    void sortWithoutSignals();
    // Tells the views that every cell's text or colour may have changed (new settings or locale).
    void allCellsChanged();

private:
    [[nodiscard]] std::vector<int> sortedOrder() const;

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace sv::browse
