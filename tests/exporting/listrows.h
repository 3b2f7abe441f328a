/*
 * An in-memory RowSource for the export writer tests: each override reads a public field, and
 * fixtureRows fills one small five-column, three-row table.
 */
#pragma once

#include "exporting/cellformat.h"
#include "exporting/rowsource.h"

#include <QStringList>

#include <vector>

// A table held in memory for the writer tests.
class ListRows : public sv::exporting::RowSource {
public:
    QString name = QStringLiteral("Fixture <&\">");
    QStringList titles;
    // Holds one flag per column. rightAligned, columnTitle and readRow index without checks, so
    // each container must cover every column or row requested.
    std::vector<bool> right;
    std::vector<std::vector<sv::exporting::ExportCell>> rows;

    [[nodiscard]] QString title() const override { return name; }
    [[nodiscard]] int columnCount() const override { return int(titles.size()); }
    [[nodiscard]] QString columnTitle(int column) const override { return titles[column]; }
    [[nodiscard]] bool rightAligned(int column) const override { return right[size_t(column)]; }
    [[nodiscard]] qint64 rowCount() const override { return qint64(rows.size()); }
    // Copies the stored row over cells, replacing whatever the caller's vector held.
    void readRow(qint64 row, std::vector<sv::exporting::ExportCell>& cells) const override {
        cells = rows[size_t(row)];
    }
};

// Texts, a count, figures, dates and an empty cell, with characters every format must escape.
inline ListRows fixtureRows() {
    using namespace sv::exporting;
    ListRows t;
    t.titles = {QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Profit"),
                QStringLiteral("Date"), QStringLiteral("Note")};
    // Count, Profit and Date are right-aligned.
    t.right = {false, true, true, true, false};
    // 2023-03-15 is day 45000 after 1899-12-30; .5 is noon.
    t.rows.push_back({textCell(QStringLiteral("<&\">")), integerCell(42),
                      numberCell(1234.5, 3, QLatin1Char('.')), dateTimeCell(45000),
                      textCell(QStringLiteral("a,b"))});
    t.rows.push_back({textCell(QStringLiteral("Zürich €")), integerCell(-7),
                      numberCell(-0.125, 2, QLatin1Char('.')), dateTimeCell(45000.5),
                      textCell(QStringLiteral("say \"hi\""))});
    // The Date column of this row holds an empty text cell instead of a date.
    t.rows.push_back({textCell(QStringLiteral("back\\slash {x}")), integerCell(0),
                      numberCell(0, 3, QLatin1Char('.')), textCell({}), textCell({})});
    return t;
}
