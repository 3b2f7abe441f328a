#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <vector>

namespace sv::browse {

class ReportTableView;

// One cell of a figures table: its text, and the number behind it for exports (none for texts).
struct FigureCell {
    QString text;
    std::optional<double> value;
    int decimals = 0;
};

using FigureRow = std::vector<FigureCell>;

// A small read-only table of figures: the first column left, the others right aligned. The number
// behind a cell is its kValueRole (a double, absent for texts) with kDecimalsRole places shown.
class FigureTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kValueRole = Qt::UserRole;
    static constexpr int kDecimalsRole = Qt::UserRole + 1;

    FigureTableModel(QString title, QStringList columns, QObject* parent = nullptr);

    [[nodiscard]] const QString& title() const { return m_title; }
    void setRows(std::vector<FigureRow> rows);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

private:
    QString m_title;
    QStringList m_columns;
    std::vector<FigureRow> m_rows;
};

} // namespace sv::browse
