/*
 * Shows a ParameterMap as a read-only Qt table. Row and column counts come straight from the map.
 * Each cell's figure is formatted with the stored decimals through the model's locale and tinted
 * by the map's shade of that figure, and the cell's report Id is given under kIdRole. setMap swaps
 * map and decimals inside a model reset, so attached views fetch everything again.
 */
#include "browse/params/parametermapmodel.h"

#include <QColor>

#include <cmath>

namespace sv::browse {

ParameterMapModel::ParameterMapModel(QObject* parent) : QAbstractTableModel(parent) {}

void ParameterMapModel::setMap(ParameterMap map, int decimals) {
    beginResetModel();
    m_map = std::move(map);
    m_decimals = decimals;
    endResetModel();
}

QColor ParameterMapModel::shadeColour(double shade) {
    // Hue from red (0) over yellow to green (120 degrees), light enough for black text.
    return QColor::fromHsvF(float(std::clamp(shade, 0.0, 1.0) / 3.0), 0.55f, 1.0f);
}

int ParameterMapModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : m_map.rowCount();
}

int ParameterMapModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_map.columnCount();
}

QVariant ParameterMapModel::data(const QModelIndex& index, int role) const {
    // checkIndex turns away invalid or out-of-range indexes before cell() is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ParameterMap::Cell& cell = m_map.cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A NaN figure means the cell has none, so it shows empty text and, below, no background.
        return std::isnan(cell.figure) ? QString() : m_locale.toString(cell.figure, 'f', m_decimals);
    case Qt::BackgroundRole:
        return std::isnan(cell.figure) ? QVariant() : QVariant(shadeColour(m_map.shade(cell.figure)));
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // A single report needs no explanation; only a shared cell says which of its reports it
        // shows.
        if (cell.reportCount > 1)
            return QStringLiteral("%1 reports; the highest is shown and opens").arg(cell.reportCount);
        return {};
    case kIdRole:
        return cell.reportId;
    default:
        return {};
    }
}

QVariant ParameterMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    const std::vector<double>& values =
        orientation == Qt::Horizontal ? m_map.columnValues() : m_map.rowValues();
    // A view may ask for sections beyond the map's value list; those get no header.
    if (section < 0 || size_t(section) >= values.size())
        return {};
    // 'g' with 12 significant digits drops trailing zeros, so a value of 0.5 reads "0.5" and 20
    // reads "20".
    return std::isnan(values[size_t(section)]) ? QString()
                                               : m_locale.toString(values[size_t(section)], 'g', 12);
}

} // namespace sv::browse
