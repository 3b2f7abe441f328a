#include "exporting/cellformat.h"
#include "exporting/exportfile.h"
#include "exporting/tablewriter.h"

namespace sv::exporting {

namespace {

// Page white, table RGB(207,255,255), odd rows white (below), header RGB(153,102,51) with white text.
const QLatin1StringView kPageColor("#FFFFFF");
const QLatin1StringView kTableColor("#CFFFFF");
const QLatin1StringView kHeaderColor("#996633");
const QLatin1StringView kHeaderTextColor("#FFFFFF");
const QLatin1StringView kFonts("Arial,Helvetica");

// Text with <, >, & and " escaped, the runs between them appended as they are.
void appendEscaped(OutputBuffer& out, QStringView text) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1StringView entity;
        switch (text[i].unicode()) {
        case u'<':
            entity = QLatin1StringView("&lt;");
            break;
        case u'>':
            entity = QLatin1StringView("&gt;");
            break;
        case u'&':
            entity = QLatin1StringView("&amp;");
            break;
        case u'"':
            entity = QLatin1StringView("&quot;");
            break;
        default:
            continue;
        }
        out.append(text.sliced(from, i - from));
        out.append(entity);
        from = i + 1;
    }
    out.append(text.sliced(from));
}

// Escaped cell text; a web or mail address becomes a link.
void appendCell(OutputBuffer& out, const QString& text) {
    const bool link = (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                       text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                       text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) &&
                      !text.contains(QLatin1Char(' '));
    if (!link) {
        appendEscaped(out, text);
        return;
    }
    out.append(QLatin1StringView("<a href=\""));
    appendEscaped(out, text);
    out.append(QLatin1StringView("\">"));
    appendEscaped(out, text);
    out.append(QLatin1StringView("</a>"));
}

// Spreadsheets that open the page would run a text such as "=1+1"; a cell holding one carries the
// text format of Calc (sdnum) and of Excel (mso-number-format), so both show it as it is.
QLatin1StringView textFormat(const QString& text) {
    return mayRunAsFormula(text) ? QLatin1StringView(" sdnum=\"1033;0;@\" style=\"mso-number-format:'\\@'\"")
                                 : QLatin1StringView();
}

} // namespace

void writeHtmlTable(const RowSource& rows, QIODevice& device, const TableWriteOptions& options,
                    const ExportProgress& progress) {
    OutputBuffer out(device);
    const QString title = rows.title().toHtmlEscaped();
    out.append(QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>") +
               title + QStringLiteral("</title>\r\n</head>\r\n"));
    out.append(QStringLiteral("<body bgcolor=\"%1\" style=\"font-family: %2\">\r\n<h2>%3</h2>\r\n")
                   .arg(kPageColor, kFonts, title));
    out.append(QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" bgcolor=\"%1\" "
                              "style=\"border-collapse: collapse; font-family: %2\">\r\n")
                   .arg(kTableColor, kFonts));

    const int columns = rows.columnCount();
    QString line = QStringLiteral("<tr bgcolor=\"%1\">").arg(kHeaderColor);
    for (int c = 0; c < columns; ++c)
        line +=
            QStringLiteral("<th%1><font color=\"%2\"><b>%3</b></font></th>")
                .arg(textFormat(rows.columnTitle(c)), kHeaderTextColor, rows.columnTitle(c).toHtmlEscaped());
    out.append(line + QStringLiteral("</tr>\r\n"));

    const std::vector<bool> right = rightAlignedColumns(rows);
    RowWalker walker(rows, progress);
    std::vector<ExportCell> cells;
    while (walker.next(cells)) {
        // The first data row is odd and white; even rows keep the table's colour.
        out.append(walker.index() % 2 == 0 ? QLatin1StringView("<tr bgcolor=\"#FFFFFF\">")
                                           : QLatin1StringView("<tr>"));
        for (int c = 0; c < columns; ++c) {
            const ExportCell& cell = cells[size_t(c)];
            out.append(right[size_t(c)] ? QLatin1StringView("<td align=\"right\"")
                                        : QLatin1StringView("<td"));
            if (!cell.isNumeric())
                out.append(textFormat(cell.text));
            out.append('>');
            appendCell(out, cell.text);
            out.append(QLatin1StringView("</td>"));
        }
        out.append(QLatin1StringView("</tr>\r\n"));
    }
    out.append(QStringLiteral("</table>\r\n<p>Created: %1</p>\r\n</body>\r\n</html>\r\n")
                   .arg(options.created.toString(QLatin1String(kExportDateTimeFormat)).toHtmlEscaped()));
    out.flush();
}

} // namespace sv::exporting
