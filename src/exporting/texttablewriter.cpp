// Plain-text layouts: fixed columns, CSV and tab-separated. The delimited ones are read by
// spreadsheets, so their texts never start a formula.
#include "exporting/exportfile.h"
#include "exporting/tablewriter.h"

namespace sv::exporting {

namespace {

const QLatin1StringView kLineEnd("\r\n");

} // namespace

void writeDelimitedTable(const RowSource& rows, QIODevice& device, QChar delimiter,
                         const ExportProgress& progress) {
    OutputBuffer out(device);
    const int columns = rows.columnCount();
    QString line;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            line += delimiter;
        line += delimitedField(spreadsheetText(rows.columnTitle(c)), delimiter);
    }
    out.append(line + kLineEnd);
    const char separator = char(delimiter.unicode()); // a comma or a tab
    RowWalker walker(rows, progress);
    std::vector<ExportCell> cells;
    while (walker.next(cells)) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out.append(separator);
            const ExportCell& cell = cells[size_t(c)];
            // Figures are written as they are; only texts can carry a formula.
            out.append(delimitedField(cell.isNumeric() ? cell.text : spreadsheetText(cell.text), delimiter));
        }
        out.append(kLineEnd);
    }
    out.flush();
}

void writeFixedTextTable(const RowSource& rows, QIODevice& device, const ExportProgress& progress) {
    // Columns as wide as their widest text, figures on the right; one pass to measure, one to write.
    const int columns = rows.columnCount();
    std::vector<qsizetype> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = rows.columnTitle(c).size();
    std::vector<ExportCell> cells;
    for (qint64 r = 0; r < rows.rowCount(); ++r) {
        cells.resize(size_t(columns));
        rows.readRow(r, cells);
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = qMax(widths[size_t(c)], cells[size_t(c)].text.size());
    }

    OutputBuffer out(device);
    QString line;
    // A tab or line break inside a cell would break the columns: it becomes a space.
    auto addCell = [&](int c, const QString& text) {
        if (c > 0)
            line += QLatin1Char(' ');
        const qsizetype padding = widths[size_t(c)] - text.size();
        const bool right = rows.rightAligned(c);
        if (right && padding > 0)
            line.resize(line.size() + padding, QLatin1Char(' '));
        for (const QChar ch : text)
            line += ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')
                        ? QLatin1Char(' ')
                        : ch;
        if (!right && padding > 0)
            line.resize(line.size() + padding, QLatin1Char(' '));
    };
    auto endLine = [&] {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        line += kLineEnd;
        out.append(line);
        line.truncate(0);
    };
    for (int c = 0; c < columns; ++c)
        addCell(c, rows.columnTitle(c));
    endLine();
    RowWalker walker(rows, progress);
    while (walker.next(cells)) {
        for (int c = 0; c < columns; ++c) {
            addCell(c, cells[size_t(c)].text);
        }
        endLine();
    }
    out.flush();
}

} // namespace sv::exporting
