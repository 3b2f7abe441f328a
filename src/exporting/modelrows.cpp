/*
 * Reads a QAbstractItemModel through the RowSource calls the table writers use, taking headers
 * from its horizontal header data and cells from each index's display and user roles, asking the
 * model afresh on every call.
 */
#include "exporting/modelrows.h"

#include <QAbstractItemModel>

namespace sv::exporting {

ItemModelRows::ItemModelRows(const QAbstractItemModel& model, QString title)
    : m_model(model), m_title(std::move(title)) {}

int ItemModelRows::columnCount() const {
    return m_model.columnCount();
}

QString ItemModelRows::columnTitle(int column) const {
    return m_model.headerData(column, Qt::Horizontal).toString();
}

bool ItemModelRows::rightAligned(int column) const {
    const QVariant alignment = m_model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    // An empty alignment variant gives 0, so a column without one is left-aligned.
    return (Qt::Alignment(alignment.toInt()) & Qt::AlignRight) != 0;
}

qint64 ItemModelRows::rowCount() const {
    return m_model.rowCount();
}

void ItemModelRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    cells.resize(size_t(columnCount()));
    for (int column = 0; column < columnCount(); ++column) {
        const QModelIndex index = m_model.index(int(row), column);
        ExportCell& cell = cells[size_t(column)];
        // The writers reuse one vector for every row, so the reset drops a previous row's kind,
        // value and format.
        cell = ExportCell{};
        cell.text = index.data().toString();
        const QVariant value = index.data(Qt::UserRole);
        if (value.typeId() == QMetaType::Double) {
            cell.kind = CellKind::Number;
            cell.value = value.toDouble();
            cell.decimals = index.data(Qt::UserRole + 1).toInt();
        }
    }
}

} // namespace sv::exporting
