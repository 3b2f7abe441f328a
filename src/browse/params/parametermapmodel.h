#pragma once

#include "browse/params/parametermap.h"

#include <QAbstractTableModel>
#include <QLocale>

namespace sv::browse {

// The map as a table: a column per value of the first parameter, a row per value of the second,
// each cell showing its figure on a red (lowest) to green (highest) background; a cell without a
// figure stays blank.
class ParameterMapModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kIdRole = Qt::UserRole; // the report a cell opens, 0 for none

    explicit ParameterMapModel(QObject* parent = nullptr);

    // `decimals` for the figures' texts.
    void setMap(ParameterMap map, int decimals);
    [[nodiscard]] const ParameterMap& map() const { return m_map; }

    // The background of a figure at `shade` (0 lowest .. 1 highest).
    [[nodiscard]] static QColor shadeColour(double shade);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ParameterMap m_map;
    int m_decimals = 2;
    QLocale m_locale;
};

} // namespace sv::browse
