#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>

class QAbstractItemModel;

namespace sv::exporting {

// Every row of a model in tree order (children before the next sibling), collapsed ones included.
[[nodiscard]] QList<QModelIndex> allRows(const QAbstractItemModel& model);

// The clipboard text of a table: a line of the titles of `columns` (logical indexes in display
// order), then a line per row with the cell texts as the model shows them, cells separated by
// tabs and lines ended by CR LF. A cell holding a tab or a double quote is quoted with inner
// quotes doubled. In `treeColumn`, a row gets one leading tab per level below the top and trailing
// tabs up to the deepest copied level, so the columns after it stay aligned.
[[nodiscard]] QString tableText(const QAbstractItemModel& model, const QList<int>& columns,
                                const QList<QModelIndex>& rows, int treeColumn = 0);

} // namespace sv::exporting
