#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace sv::exporting {

// How a value goes into a file: the text formats write `text`; a workbook writes numbers as
// numbers (with `decimals` places shown) and date-times as dates.
enum class CellKind { Text, Integer, Number, DateTime };

struct ExportCell {
    CellKind kind = CellKind::Text;
    QString text;     // what the table shows (dates in the export's date form)
    double value = 0; // Integer, Number: the value; DateTime: days since 1899-12-30
    int decimals = 0; // Number: decimal places shown
    // Number: a workbook's number format for a figure shown with more than its decimals (a currency
    // sign, thousands separators, a percent sign); empty for the plain form.
    QString format;

    [[nodiscard]] bool isNumeric() const { return kind != CellKind::Text; }
};

// The rows of one table as an export reads them: every column in design order, every row in tree
// order (children before the next sibling), hidden and collapsed ones included.
class RowSource {
public:
    virtual ~RowSource() = default;

    // Title of the exported table (the document title).
    [[nodiscard]] virtual QString title() const = 0;
    [[nodiscard]] virtual int columnCount() const = 0;
    [[nodiscard]] virtual QString columnTitle(int column) const = 0;
    // Whether the column's cells sit on the right (figures) or on the left (texts).
    [[nodiscard]] virtual bool rightAligned(int column) const = 0;
    [[nodiscard]] virtual qint64 rowCount() const = 0;
    // Fills `cells` (resized to columnCount()) with the values of row `row`, 0 <= row < rowCount().
    virtual void readRow(qint64 row, std::vector<ExportCell>& cells) const = 0;
};

// Told the number of rows written so far and the total; false stops the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

} // namespace sv::exporting
