// The RTF table of the RTF and Word exports.
#include "exporting/exportfile.h"
#include "exporting/rtftext.h"
#include "exporting/tablewriter.h"

namespace sv::exporting {

namespace {

constexpr int kCellWidth = 1400; // twips
// Colour table indexes.
constexpr int kBlack = 1;
constexpr int kWhite = 2;
constexpr int kTableColor = 3;  // RGB(207,255,255), even rows
constexpr int kHeaderColor = 4; // RGB(153,102,51)

// The row definition: bordered cells of one background, 1400 twips each.
QString rowDefinition(int columns, int background, bool header) {
    QString row = QStringLiteral("\\trowd\\trgaph40\\trleft0");
    if (header)
        row += QLatin1String("\\trhdr");
    for (int c = 0; c < columns; ++c) {
        row += QLatin1String("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                             "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
        row += QStringLiteral("\\clcbpat%1\\cellx%2").arg(background).arg(kCellWidth * (c + 1));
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
    QString line = rowDefinition(columns, kHeaderColor, true);
    for (int c = 0; c < columns; ++c) {
        line += QLatin1String("\\pard\\intbl\\ql{\\b\\cf");
        line += QString::number(kWhite);
        line += QLatin1Char(' ');
        appendRtfEscaped(line, rows.columnTitle(c));
        line += QLatin1String("}\\cell\r\n");
    }
    out.append(line + QLatin1String("\\row\r\n"));

    const QString oddRow = rowDefinition(columns, kWhite, false);
    const QString evenRow = rowDefinition(columns, kTableColor, false);
    RowWalker walker(rows, progress);
    std::vector<ExportCell> cells;
    while (walker.next(cells)) {
        line.truncate(0); // keeps the capacity
        line += walker.index() % 2 == 0 ? oddRow : evenRow;
        for (int c = 0; c < columns; ++c) {
            line += rows.rightAligned(c) ? QLatin1String("\\pard\\intbl\\qr\\cf")
                                         : QLatin1String("\\pard\\intbl\\ql\\cf");
            line += QString::number(kBlack);
            line += QLatin1Char(' ');
            appendRtfEscaped(line, cells[size_t(c)].text);
            line += QLatin1String("\\cell\r\n");
        }
        line += QLatin1String("\\row\r\n");
        out.append(line);
    }
    out.append(QLatin1String("\\pard\\par\r\n}\r\n"));
    out.flush();
}

} // namespace sv::exporting
