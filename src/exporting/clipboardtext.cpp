/*
 * Produces tab-separated clipboard text from an item model. allRows lists the model's rows depth
 * first, and tableText writes a title line and one line per row. The tree column is spread over
 * extra cells so nesting shows as indentation.
 */
#include "exporting/clipboardtext.h"

#include <QAbstractItemModel>

#include <functional>

namespace sv::exporting {

namespace {

QString quoted(const QString& text) {
    // Only a tab or a double quote triggers quoting; any other text is copied as it is.
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('"')))
        return text;
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

int depthOf(QModelIndex index) {
    int depth = 0;
    for (index = index.parent(); index.isValid(); index = index.parent())
        ++depth;
    return depth;
}

} // namespace

QList<QModelIndex> allRows(const QAbstractItemModel& model) {
    QList<QModelIndex> rows;
    // A std::function lets the lambda call itself. It collects column-0 indexes, each parent
    // before its children.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        const int count = model.rowCount(parent);
        for (int r = 0; r < count; ++r) {
            const QModelIndex index = model.index(r, 0, parent);
            rows.append(index);
            if (model.hasChildren(index))
                walk(index);
        }
    };
    walk({});
    return rows;
}

QString tableText(const QAbstractItemModel& model, const QList<int>& columns, const QList<QModelIndex>& rows,
                  int treeColumn) {
    // Depths are gathered first because the title line already needs the deepest level to pad the
    // tree column.
    std::vector<int> depths;
    depths.reserve(size_t(rows.size()));
    int deepest = 0;
    for (const QModelIndex& row : rows) {
        depths.push_back(depthOf(row));
        deepest = qMax(deepest, depths.back());
    }

    QString text;
    const QString tab(QLatin1Char('\t'));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c > 0)
            text += tab;
        text += quoted(model.headerData(columns[c], Qt::Horizontal, Qt::DisplayRole).toString());
        if (columns[c] == treeColumn)
            text += tab.repeated(deepest);
    }
    text += QLatin1String("\r\n");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QModelIndex& row = rows[r];
        const int depth = depths[size_t(r)];
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                text += tab;
            const QModelIndex cell = row.siblingAtColumn(columns[c]);
            const QString value = quoted(model.data(cell, Qt::DisplayRole).toString());
            if (columns[c] == treeColumn)
                text += tab.repeated(depth) + value + tab.repeated(deepest - depth);
            else
                text += value;
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace sv::exporting
