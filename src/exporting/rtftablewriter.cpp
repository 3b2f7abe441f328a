// The RTF table of the RTF and Word exports. The body's cell layout is defined once and every row
// reuses it, so a row costs its texts and a few control words.
#include "exporting/exportfile.h"
#include "exporting/rtftext.h"
#include "exporting/tablewriter.h"

namespace sv::exporting {

namespace {

constexpr int kCellWidth = 1400; // twips
// Colour table indexes.
constexpr int kWhite = 2;
constexpr int kTableColor = 3;  // RGB(207,255,255), even rows
constexpr int kHeaderColor = 4; // RGB(153,102,51)

// A row definition: bordered cells 1400 twips wide, of one background when `background` > 0.
QString rowDefinition(int columns, int background, bool header) {
    QString row = QStringLiteral("\\trowd\\trgaph40\\trleft0");
    if (header)
        row += QLatin1String("\\trhdr");
    for (int c = 0; c < columns; ++c) {
        row += QLatin1String("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                             "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
        if (background > 0)
            row += QStringLiteral("\\clcbpat%1").arg(background);
        row += QStringLiteral("\\cellx%1").arg(kCellWidth * (c + 1));
    }
    return row + QLatin1String("\r\n");
}

} // namespace

void writeRtfTable(const RowSource& rows, QIODevice& device, const ExportProgress& progress) {
    OutputBuffer out(device);
    out.append(
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n"
                       "{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\r\n"
                       "{\\colortbl;") +
        rtfColor(0, 0, 0) + rtfColor(255, 255, 255) + rtfColor(207, 255, 255) + rtfColor(153, 102, 51) +
        QStringLiteral("}\r\n{\\info{\\title ") + rtfEscape(rows.title()) +
        QStringLiteral("}}\r\n"
                       "\\paperw16838\\paperh11906\\landscape\\margl461\\margr562\\margt101\\margb101\r\n"
                       "\\pard\\plain\\f0\\fs16\r\n"));

    const int columns = rows.columnCount();
    out.append(rowDefinition(columns, kHeaderColor, true));
    out.append(QLatin1StringView("\\pard\\intbl"));
    for (int c = 0; c < columns; ++c) {
        out.append(QStringLiteral("{\\b\\cf%1 ").arg(kWhite));
        out.append(rtfEscape(rows.columnTitle(c)));
        out.append(QLatin1StringView("}\\cell"));
    }
    out.append(QLatin1StringView("\\row\r\n"));

    // White bordered cells for every body row; even rows shade their paragraphs in the table's
    // colour, which leaves the layout unchanged.
    out.append(rowDefinition(columns, 0, false));
    const std::vector<bool> right = rightAlignedColumns(rows);
    const QString evenRow = QStringLiteral("\\pard\\intbl\\cbpat%1 ").arg(kTableColor);
    RowWalker walker(rows, progress);
    std::vector<ExportCell> cells;
    QString text;
    while (walker.next(cells)) {
        if (walker.index() % 2 == 0)
            out.append(QLatin1StringView("\\pard\\intbl "));
        else
            out.append(evenRow);
        // Paragraph properties carry from cell to cell: the alignment is said where it changes.
        bool rightNow = false;
        for (int c = 0; c < columns; ++c) {
            if (right[size_t(c)] != rightNow) {
                rightNow = right[size_t(c)];
                out.append(rightNow ? QLatin1StringView("\\qr ") : QLatin1StringView("\\ql "));
            }
            text.truncate(0); // keeps the capacity
            appendRtfEscaped(text, cells[size_t(c)].text);
            out.append(text);
            out.append(QLatin1StringView("\\cell "));
        }
        out.append(QLatin1StringView("\\row\r\n"));
    }
    out.append(QLatin1String("\\pard\\par\r\n}\r\n"));
    out.flush();
}

} // namespace sv::exporting
