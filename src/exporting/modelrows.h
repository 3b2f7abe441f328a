#pragma once

#include "exporting/rowsource.h"

class QAbstractItemModel;

namespace sv::exporting {

// The rows of a flat item model as shown: display texts, and a number where a cell's
// Qt::UserRole holds a double (shown with Qt::UserRole + 1 decimal places). The model must outlive
// the source and stay unchanged while an export reads it.
class ItemModelRows : public RowSource {
public:
    ItemModelRows(const QAbstractItemModel& model, QString title);

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString columnTitle(int column) const override;
    [[nodiscard]] bool rightAligned(int column) const override;
    [[nodiscard]] qint64 rowCount() const override;
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override;

private:
    const QAbstractItemModel& m_model;
    QString m_title;
};

} // namespace sv::exporting
