/*
 * Holds the machinery that all the table writers share. writeTable dispatches on ExportFormat to
 * one writer. RowWalker feeds that writer the rows in order and checks progress as it goes.
 * Cancellation travels as an ExportCancelled exception thrown from RowWalker::next, so the writers
 * need no cancel checks of their own. The text helpers quote delimited fields and add an
 * apostrophe to any text a spreadsheet might run as a formula.
 */
#include "exporting/tablewriter.h"

#include "exporting/exportfile.h"

namespace sv::exporting {

RowWalker::RowWalker(const RowSource& rows, const ExportProgress& progress)
    : m_rows(rows), m_progress(progress), m_count(rows.rowCount()) {}

bool RowWalker::next(std::vector<ExportCell>& cells) {
    constexpr qint64 kReportEvery = 512;
    // Progress is asked at row 0 and every 512th row after it, and a false answer throws. With
    // 1,000 rows the calls come at rows 0 and 512, then once more at the end below.
    if (m_progress && m_row % kReportEvery == 0 && !m_progress(m_row, m_count))
        throw ExportCancelled();
    // The final count/count report lets the caller show completion, or still cancel, before next
    // returns false.
    if (m_row >= m_count) {
        if (m_progress && !m_progress(m_count, m_count))
            throw ExportCancelled();
        return false;
    }
    cells.resize(size_t(m_rows.columnCount()));
    // Post-increment reads row m_row and advances, which is why index() reports m_row - 1.
    m_rows.readRow(m_row++, cells);
    return true;
}

std::vector<bool> rightAlignedColumns(const RowSource& rows) {
    std::vector<bool> right(size_t(rows.columnCount()));
    for (size_t c = 0; c < right.size(); ++c)
        right[c] = rows.rightAligned(int(c));
    return right;
}

QString delimitedField(const QString& text, QChar delimiter) {
    // Quoting starts on if the text begins or ends with a space. Otherwise the loop stops at the
    // first delimiter, quote, CR or LF. Example: a"b with ',' becomes "a""b".
    bool quote = !text.isEmpty() && (text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '));
    for (qsizetype i = 0; i < text.size() && !quote; ++i) {
        const QChar c = text[i];
        quote = c == delimiter || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// A sign followed by digits, separators, a percent sign, blanks or currency symbols (or by nothing):
// spreadsheets read it as a number or as plain text, never as a formula.
bool isSignedFigure(QStringView text) {
    // sliced(1) skips the sign. The only caller checks that the first character is '+' or '-', so
    // the text is never empty here. "-12.50%" passes; "-A1" fails at 'A'.
    for (const QChar c : text.sliced(1)) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('%') &&
            c != QLatin1Char(' ') && c.category() != QChar::Symbol_Currency)
            return false;
    }
    return true;
}

} // namespace

bool mayRunAsFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // A leading sign only counts as a formula start when the rest is not a plain figure, so shown
    // negative numbers get no prefix.
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return !isSignedFigure(text);
    return first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') ||
           first == QLatin1Char('\r');
}

QString spreadsheetText(const QString& text) {
    // Example: "=SUM(A1)" becomes "'=SUM(A1)", while "-3.5" is returned unchanged.
    return mayRunAsFormula(text) ? QLatin1Char('\'') + text : text;
}

void writeTable(ExportFormat format, const RowSource& rows, QIODevice& device,
                const TableWriteOptions& options, const ExportProgress& progress) {
    // Word and Rtf share the RTF writer, and only the HTML writer takes the options.
    switch (format) {
    case ExportFormat::Html:
        writeHtmlTable(rows, device, options, progress);
        return;
    case ExportFormat::Excel:
        writeXlsTable(rows, device, progress);
        return;
    case ExportFormat::Word:
    case ExportFormat::Rtf:
        writeRtfTable(rows, device, progress);
        return;
    case ExportFormat::Text:
        writeFixedTextTable(rows, device, progress);
        return;
    case ExportFormat::Csv:
        writeDelimitedTable(rows, device, QLatin1Char(','), progress);
        return;
    case ExportFormat::Tab:
        writeDelimitedTable(rows, device, QLatin1Char('\t'), progress);
        return;
    }
}

} // namespace sv::exporting
