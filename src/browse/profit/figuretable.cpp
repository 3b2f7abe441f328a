/*
 * Read-only table model over rows of FigureCell, with a fixed title and column captions. setRows
 * replaces all rows in one reset. data serves each cell's text and alignment, and through the two
 * user roles the number and the decimals behind it.
 */
#include "browse/profit/figuretable.h"

namespace sv::browse {

FigureTableModel::FigureTableModel(QString title, QStringList columns, QObject* parent)
    : QAbstractTableModel(parent), m_title(std::move(title)), m_columns(std::move(columns)) {}

void FigureTableModel::setRows(std::vector<FigureRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int FigureTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FigureTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant FigureTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const FigureRow& row = m_rows[size_t(index.row())];
    // A row may hold fewer cells than there are columns; a missing cell gives empty data for every
    // role.
    if (size_t(index.column()) >= row.size())
        return {};
    const FigureCell& cell = row[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::TextAlignmentRole:
        return int((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case kValueRole:
        // Text cells carry no number and give an invalid QVariant.
        return cell.value ? QVariant(*cell.value) : QVariant();
    case kDecimalsRole:
        return cell.decimals;
    default:
        return {};
    }
}

QVariant FigureTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section];
    if (role == Qt::TextAlignmentRole)
        return int((section == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return {};
}

} // namespace sv::browse
