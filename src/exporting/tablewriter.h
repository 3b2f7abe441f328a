#pragma once

#include "exporting/exportformat.h"
#include "exporting/rowsource.h"

#include <QDateTime>

class QIODevice;

namespace sv::exporting {

struct TableWriteOptions {
    QDateTime created = QDateTime::currentDateTime(); // the "Created:" line of HTML documents
};

// Writes the whole table in one format. Throws ExportError on a failed write and ExportCancelled
// when `progress` says stop.
void writeTable(ExportFormat format, const RowSource& rows, QIODevice& device,
                const TableWriteOptions& options = {}, const ExportProgress& progress = {});

// The writers behind writeTable, one per file layout.
void writeHtmlTable(const RowSource& rows, QIODevice& device, const TableWriteOptions& options,
                    const ExportProgress& progress);
void writeRtfTable(const RowSource& rows, QIODevice& device, const ExportProgress& progress);
void writeFixedTextTable(const RowSource& rows, QIODevice& device, const ExportProgress& progress);
void writeDelimitedTable(const RowSource& rows, QIODevice& device, QChar delimiter,
                         const ExportProgress& progress);
void writeXlsTable(const RowSource& rows, QIODevice& device, const ExportProgress& progress);

// Which columns sit on the right, asked once per export instead of once per cell.
[[nodiscard]] std::vector<bool> rightAlignedColumns(const RowSource& rows);

// Walks the rows of a source in order, reporting progress every few rows.
class RowWalker {
public:
    RowWalker(const RowSource& rows, const ExportProgress& progress);
    // The next row's cells, or false at the end. Throws ExportCancelled when progress says stop.
    bool next(std::vector<ExportCell>& cells);
    [[nodiscard]] qint64 index() const { return m_row - 1; }

private:
    const RowSource& m_rows;
    const ExportProgress& m_progress;
    qint64 m_count;
    qint64 m_row = 0;
};

// A CSV or tab-separated field: quoted, inner quotes doubled, when it holds the delimiter, a quote,
// a line break or leading or trailing spaces.
[[nodiscard]] QString delimitedField(const QString& text, QChar delimiter);

// Whether a spreadsheet could take a text for a formula: it starts with '=', '+', '-', '@', a tab or
// a carriage return, and is no figure such as "-12.50%" or "-$1,234".
[[nodiscard]] bool mayRunAsFormula(const QString& text);
// A text as a spreadsheet should show it, not run it: one that may run as a formula gets a leading
// apostrophe, as delimited files have no other way to mark a text.
[[nodiscard]] QString spreadsheetText(const QString& text);

} // namespace sv::exporting
