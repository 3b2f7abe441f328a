// The writers of every format, the naming rules and the atomic file writing, without widgets.
#include "exporting/cellformat.h"
#include "exporting/documentfiles.h"
#include "exporting/exportfile.h"
#include "exporting/exportformat.h"
#include "exporting/rtftext.h"
#include "exporting/scriptwriter.h"
#include "exporting/tablewriter.h"
#include "highlight/attributes.h"
#include "listrows.h"
#include "xlsreader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::exporting;

namespace {

// Every table in this file is written through this helper, so the Created stamp that HTML output
// carries comes from a fixed UTC time rather than the clock. This keeps whole-text comparisons
// stable from run to run.
QByteArray written(ExportFormat format, const RowSource& rows, const ExportProgress& progress = {}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableWriteOptions options;
    options.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8), Qt::UTC);
    writeTable(format, rows, buffer, options, progress);
    return buffer.data();
}

// Decodes the writer's bytes as UTF-8. The delimited and HTML expectations therefore hold
// characters such as ü and € as text rather than as byte sequences.
QString text(ExportFormat format, const RowSource& rows) {
    return QString::fromUtf8(written(format, rows));
}

// A table of n rows, two columns: a running number and a text that differs per row.
ListRows longRows(int n) {
    // Row i holds integerCell(i) and the text "row i ü". A test can therefore check a far row by
    // number: sheet row r, after the title row, must read "row r-1 ü".
    ListRows t;
    t.titles = {QStringLiteral("N"), QStringLiteral("Text")};
    t.right = {true, false};
    t.rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        t.rows.push_back({integerCell(i), textCell(QStringLiteral("row %1 ü").arg(i))});
    return t;
}

} // namespace

// Each slot writes into a QBuffer or a temporary folder and checks the bytes, or reads an Excel
// result back through xlsreader. No widget is involved.
class TestExportWriters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableFileNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        // A chosen extension that belongs to another format is replaced. Excel always gets the
        // upper-case .XLS.
        QTest::newRow("excel replaces tab") << "/x/report.tab" << int(ExportFormat::Excel) << "/x/report.XLS";
        QTest::newRow("tab without extension") << "/x/report" << int(ExportFormat::Tab) << "/x/report.TXT";
        // The only dot here sits in the folder name "v1.2". It must not be taken for an extension,
        // so .CSV is appended to the whole path.
        QTest::newRow("dot in folder only")
            << "/x/v1.2/report" << int(ExportFormat::Csv) << "/x/v1.2/report.CSV";
        // Only the last dot-part counts as the extension. "a.b.c" loses ".c" and keeps "a.b".
        QTest::newRow("html") << "/x/a.b.c" << int(ExportFormat::Html) << "/x/a.b.HTML";
        QTest::newRow("word") << "/x/r.doc" << int(ExportFormat::Word) << "/x/r.DOC";
        QTest::newRow("text") << "/x/r" << int(ExportFormat::Text) << "/x/r.TXT";
        QTest::newRow("rtf") << "/x/r.txt" << int(ExportFormat::Rtf) << "/x/r.RTF";
    }
    void tableFileNames() {
        QFETCH(QString, chosen);
        QFETCH(int, format);
        QFETCH(QString, expected);
        // The format travels through the data table as an int and is cast back to ExportFormat
        // here. The same pattern repeats in the other data-driven slots.
        QCOMPARE(tableFileName(chosen, ExportFormat(format)), expected);
    }

    void proposedFileNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("report table") << "MA Cross AAPL 3 - Trades"
                                      << "MA Cross AAPL 3 - Trades.XLS";
        // Every refused character becomes a separator. A run of them collapses into one space:
        // between e and f the three characters ?"< leave a single space.
        QTest::newRow("refused characters") << "a/b\\c:d*e?\"<f>|\tg"
                                            << "a b c d e f g.XLS";
        // Leading dots and spaces are dropped, so the proposal never starts hidden. ". .x" gives
        // "x.XLS".
        QTest::newRow("hidden") << ". .x"
                                << "x.XLS";
        // When nothing usable is left, the proposal is empty, without the extension.
        QTest::newRow("nothing left") << " ? "
                                      << "";
    }
    void proposedFileNames() {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(proposedFileName(title, QStringLiteral(".XLS")), expected);
    }

    void documentFileNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        // Unlike table names, document names always get their lower-case extension appended, even
        // when the chosen name already ends with it.
        QTest::newRow("html appended") << "/x/report" << int(DocumentFormat::Html) << "/x/report.html";
        QTest::newRow("html twice") << "/x/report.html" << int(DocumentFormat::Html) << "/x/report.html.html";
        QTest::newRow("rtf") << "/x/s.txt" << int(DocumentFormat::Rtf) << "/x/s.txt.rtf";
        QTest::newRow("bitmap") << "/x/chart" << int(DocumentFormat::Bitmap) << "/x/chart.bmp";
    }
    void documentFileNames() {
        QFETCH(QString, chosen);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(documentFileName(chosen, DocumentFormat(format)), expected);
    }

    void filters() {
        // Filters use the pipe-separated pairs of description and pattern. toDialogFilter below
        // turns each pair into the "description (pattern)" form joined by ";;" that Qt's file
        // dialog takes.
        QCOMPARE(tableFilter(ExportFormat::Tab), QStringLiteral("*.tab|*.tab|All files| *.*"));
        QCOMPARE(tableFilter(ExportFormat::Excel), QStringLiteral("*.xls|*.xls|All files| *.*"));
        QCOMPARE(documentFilter(DocumentFormat::Bitmap), QStringLiteral("*.bmp|*.bmp|All files| *.*"));
        QCOMPARE(toDialogFilter(tableFilter(ExportFormat::Html)),
                 QStringLiteral("*.html (*.html);;All files (*.*)"));
        ExportFormat f = ExportFormat::Html;
        QVERIFY(formatFromName(QStringLiteral("tab"), f));
        QCOMPARE(f, ExportFormat::Tab);
        // Only whether the lookup fails is checked for an unknown name, not what f holds
        // afterwards.
        QVERIFY(!formatFromName(QStringLiteral("pdf"), f));
    }

    void viewFileNameSkipsUsedNames() {
        QTemporaryDir dir;
        // In an empty folder the first proposal uses the starting number: 500 gives SB500 with the
        // requested extension.
        QCOMPARE(viewFileName(dir.path(), 500, QStringLiteral(".rtf")),
                 dir.filePath(QStringLiteral("SB500.rtf")));
        QFile used(dir.filePath(QStringLiteral("SB500.XLS")));
        QVERIFY(used.open(QIODevice::WriteOnly));
        used.close();
        // With SB500.XLS already present, the next number is tried. The proposal moves to
        // SB501.XLS.
        QCOMPARE(viewFileName(dir.path(), 500, QStringLiteral(".XLS")),
                 dir.filePath(QStringLiteral("SB501.XLS")));
    }

    void dateTexts_data() {
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("expected");
        // A whole day number shows the date alone. A fractional part adds h:mm in front, without a
        // leading zero on the hour.
        QTest::newRow("midnight") << 45000.0 << "15/03/2023";
        // A fraction of 0.5 is noon, and 1/24/60*5 adds five minutes, so the expected time is
        // 12:05.
        QTest::newRow("afternoon") << 45000.5 + 1.0 / 24 / 60 * 5 << "12:05 15/03/2023";
        QTest::newRow("morning") << 45000.25 << "6:00 15/03/2023";
        // Zero counts as no date and gives empty text.
        QTest::newRow("none") << 0.0 << "";
    }
    void dateTexts() {
        QFETCH(double, date);
        QFETCH(QString, expected);
        QCOMPARE(exportDateText(date), expected);
    }

    void numberCellsKeepTheShownValue() {
        // The float is rounded to 2 decimals and shown with the given comma. value keeps the
        // rounded 1234.57, not 1234.5678, so a workbook holds exactly the figure the text shows.
        const ExportCell cell = numberCell(1234.5678f, 2, QLatin1Char(','));
        QCOMPARE(cell.text, QStringLiteral("1234,57"));
        QCOMPARE(cell.value, 1234.57);
        QCOMPARE(cell.decimals, 2);
    }

    // Captured texts: figures become numbers whose workbook format shows them as they were.
    void shownCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::newRow("currency") << "$100,000.00" << true << 100000.0 << "\"$\"#,##0.00";
        QTest::newRow("negative currency") << "-$1,234.5" << true << -1234.5 << "\"$\"#,##0.0";
        // With the sign after the currency symbol, the format needs separate positive and negative
        // sections so the minus shows where it was.
        QTest::newRow("sign after currency") << "$-12" << true << -12.0 << "\"$\"0;\"$\"-0";
        QTest::newRow("percent") << "-0.73%" << true << -0.0073 << "0.00%";
        // Parentheses mark a negative number. The value turns negative, and the format's second
        // section puts the parentheses back.
        QTest::newRow("parentheses") << "(1,234.56)" << true << -1234.56 << "#,##0.00;(#,##0.00)";
        QTest::newRow("decimal comma, euro after") << "1.432,33 €" << true << 1432.33 << "#,##0.00\" €\"";
        QTest::newRow("plain") << "12.5" << true << 12.5 << "";
        QTest::newRow("count") << "17" << true << 17.0 << "";
        QTest::newRow("caption") << "Net Profit" << false << 0.0 << "";
        QTest::newRow("not available") << "N/A" << false << 0.0 << "";
        QTest::newRow("date") << "10/01/2005" << false << 0.0 << "";
        // Digit groups must have three digits. "1,23,456" is therefore kept as text instead of
        // being read as a number.
        QTest::newRow("bad grouping") << "1,23,456" << false << 0.0 << "";
        QTest::newRow("empty") << "" << false << 0.0 << "";
    }
    void shownCells() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        QFETCH(QString, format);
        const ExportCell cell = shownCell(text);
        // Whatever is recognised, the cell's text must stay exactly as captured. Only kind, value
        // and format change.
        QCOMPARE(cell.text, text);
        QCOMPARE(cell.kind == CellKind::Number, number);
        QCOMPARE(cell.value, value);
        QCOMPARE(cell.format, format);
    }

    void xlsKeepsTheShownFormat() {
        ListRows rows;
        rows.titles = {QStringLiteral("Parameter"), QStringLiteral("Long + Short")};
        rows.right = {false, true};
        // The four figures go into rows 1 to 4 of column 1, below the title row. "N/A" must stay a
        // label, as shownCells expects.
        for (const char* figure : {"$100,000.00", "-0.73%", "(1,234.56)", "N/A"})
            rows.rows.push_back({textCell(QStringLiteral("Net Profit")), shownCell(QLatin1String(figure))});
        const XlsBook book = xlsreader::read(written(ExportFormat::Excel, rows));
        // The cell lambda reads column 1 of the first sheet. value() yields a default XlsCell for
        // a missing key, so an absent cell fails the comparisons instead of crashing.
        auto cell = [&](int r) { return book.sheets[0].cells.value({r, 1}); };
        QCOMPARE(int(cell(1).type), int(XlsCell::Type::Number));
        QCOMPARE(cell(1).value, 100000.0);
        QCOMPARE(book.formatOf(cell(1).xf), QStringLiteral("\"$\"#,##0.00"));
        QCOMPARE(cell(2).value, -0.0073);
        QCOMPARE(book.formatOf(cell(2).xf), QStringLiteral("0.00%"));
        QCOMPARE(book.formatOf(cell(3).xf), QStringLiteral("#,##0.00;(#,##0.00)"));
        QCOMPARE(int(cell(4).type), int(XlsCell::Type::Label));
        // Five rows: the title row plus the four figures.
        QCOMPARE(book.sheets[0].rows, 5);
    }

    void htmlEscapesAndStyles() {
        const QString html = text(ExportFormat::Html, fixtureRows());
        // Markup characters in a cell are escaped. The second check confirms that the raw form
        // appears nowhere, not even in the title.
        QVERIFY(html.contains(QStringLiteral("<td>&lt;&amp;&quot;&gt;</td>")));
        QVERIFY(!html.contains(QStringLiteral("<&\">")));
        QVERIFY(html.contains(QStringLiteral("<title>Fixture &lt;&amp;&quot;&gt;</title>")));
        QVERIFY(html.contains(QStringLiteral("<td>Zürich €</td>")));
        QVERIFY(html.contains(
            QStringLiteral("<tr bgcolor=\"#996633\"><th><font color=\"#FFFFFF\"><b>Name</b></font></th>")));
        QVERIFY(html.contains(QStringLiteral("bgcolor=\"#CFFFFF\"")));
        QVERIFY(html.contains(QStringLiteral("Arial,Helvetica")));
        // Numbers are right-aligned and keep the three decimals the cell carries.
        QVERIFY(html.contains(QStringLiteral("<td align=\"right\">1234.500</td>")));
        // This text comes from the fixed creation time set in written().
        QVERIFY(html.contains(QStringLiteral("<p>Created: 7:08 06/05/2024</p>")));
        // Odd rows white, even rows in the table's colour.
        const QStringList rows = html.split(QStringLiteral("\r\n")).filter(QStringLiteral("<tr"));
        // One header row plus the fixture's three body rows.
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows[1].startsWith(QStringLiteral("<tr bgcolor=\"#FFFFFF\">")));
        QVERIFY(rows[2].startsWith(QStringLiteral("<tr><td>")));
        QVERIFY(rows[3].startsWith(QStringLiteral("<tr bgcolor=\"#FFFFFF\">")));
    }

    void rtfEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "abc 1"
                               << "abc 1";
        QTest::newRow("specials") << "a\\b{c}"
                                  << "a\\\\b\\{c\\}";
        QTest::newRow("latin") << "Zürich"
                               << "Z\\u252?rich";
        QTest::newRow("euro") << "€"
                              << "\\u8364?";
        QTest::newRow("high unit is negative") << QString(QChar(0xFFFD)) << "\\u-3?";
        QTest::newRow("tab and break") << "a\tb\r\nc"
                                       << "a\\tab b\\line c";
    }
    void rtfEscapes() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(rtfEscape(text), expected);
    }

    void rtfTableLayout_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("rtf") << int(ExportFormat::Rtf);
        QTest::newRow("word") << int(ExportFormat::Word);
    }
    void rtfTableLayout() {
        QFETCH(int, format);
        const QByteArray rtf = written(ExportFormat(format), fixtureRows());
        for (const char c : rtf)
            QVERIFY2(uchar(c) < 0x80, "RTF must be 7-bit");
        const QString s = QString::fromLatin1(rtf);
        QVERIFY(s.startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY(s.contains(QStringLiteral("\\margl461\\margr562\\margt101\\margb101")));
        QVERIFY(s.contains(QStringLiteral("MS Sans Serif")));
        // These RGB triples are the same colours as the HTML test's #CFFFFF body colour and
        // #996633 header colour, in RTF's decimal colour table.
        QVERIFY(s.contains(QStringLiteral("\\red207\\green255\\blue255;")));
        QVERIFY(s.contains(QStringLiteral("\\red153\\green102\\blue51;")));
        QVERIFY(s.contains(QStringLiteral("\\cellx1400")));
        QVERIFY(s.contains(QStringLiteral("\\cellx7000")));
        QVERIFY(s.contains(QStringLiteral("{\\b\\cf2 Name}\\cell")));
        QVERIFY(s.contains(QStringLiteral("back\\\\slash \\{x\\}\\cell")));
        QVERIFY(s.contains(QStringLiteral("Z\\u252?rich \\u8364?\\cell")));
        // One \row for the header and one for each of the three body rows.
        QCOMPARE(s.count(QStringLiteral("\\row")), 4);
        // The header's layout, then one layout that every body row reuses.
        QCOMPARE(s.count(QStringLiteral("\\trowd")), 2);
        // Balanced braces: every brace of the text is escaped.
        int depth = 0;
        // The scan skips the character after each backslash, so escaped braces and an escaped
        // backslash never change the depth. Depth must never drop below zero and must end at zero.
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            depth += s[i] == QLatin1Char('{') ? 1 : (s[i] == QLatin1Char('}') ? -1 : 0);
            QVERIFY(depth >= 0);
        }
        QCOMPARE(depth, 0);
    }

    // Rows reuse one cell layout, so a long table in RTF stays smaller than twice its HTML.
    void rtfStaysCompact() {
        // 2,000 rows are enough for a per-row layout to dominate the size if the writer repeated
        // one. The check allows RTF up to just under twice the HTML.
        const ListRows rows = longRows(2'000);
        const qsizetype rtf = written(ExportFormat::Rtf, rows).size();
        const qsizetype html = written(ExportFormat::Html, rows).size();
        QVERIFY2(rtf < 2 * html, qPrintable(QStringLiteral("RTF %1 bytes, HTML %2").arg(rtf).arg(html)));
    }

    void delimited_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("csv") << int(ExportFormat::Csv)
                             << "Name,Count,Profit,Date,Note\r\n"
                                "\"<&\"\">\",42,1234.500,15/03/2023,\"a,b\"\r\n"
                                "Zürich €,-7,-0.13,12:00 15/03/2023,\"say \"\"hi\"\"\"\r\n"
                                "back\\slash {x},0,0.000,,\r\n";
        // Tab output quotes a field with embedded quotes, doubling them, but leaves "a,b"
        // unquoted: the comma is not its separator. CSV quotes both.
        QTest::newRow("tab") << int(ExportFormat::Tab)
                             << "Name\tCount\tProfit\tDate\tNote\r\n"
                                "\"<&\"\">\"\t42\t1234.500\t15/03/2023\ta,b\r\n"
                                "Zürich €\t-7\t-0.13\t12:00 15/03/2023\t\"say \"\"hi\"\"\"\r\n"
                                "back\\slash {x}\t0\t0.000\t\t\r\n";
    }
    void delimited() {
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(text(ExportFormat(format), fixtureRows()), expected);
    }

    void delimitedFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("csv");
        QTest::newRow("plain") << "abc"
                               << "abc";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote") << "a\"b"
                               << "\"a\"\"b\"";
        QTest::newRow("line break") << "a\nb"
                                    << "\"a\nb\"";
        // A leading space forces quotes, so a reader that trims fields keeps it.
        QTest::newRow("leading space") << " a"
                                       << "\" a\"";
        QTest::newRow("empty") << ""
                               << "";
    }
    void delimitedFields() {
        QFETCH(QString, field);
        QFETCH(QString, csv);
        QCOMPARE(delimitedField(field, QLatin1Char(',')), csv);
    }

    void fixedText() {
        const QStringList lines = text(ExportFormat::Text, fixtureRows()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5); // header, three rows, the empty part after the last CR LF
        // Columns are padded to fixed widths. Text columns are left-aligned, and Count, Profit and
        // Date are right-aligned under their titles.
        QCOMPARE(lines[0], QStringLiteral("Name           Count   Profit             Date Note"));
        QCOMPARE(lines[1], QStringLiteral("<&\">              42 1234.500       15/03/2023 a,b"));
        QCOMPARE(lines[2], QStringLiteral("Zürich €          -7    -0.13 12:00 15/03/2023 say \"hi\""));
        // Trailing padding is trimmed. The empty date and note leave nothing after "0.000".
        QCOMPARE(lines[3], QStringLiteral("back\\slash {x}     0    0.000"));
    }

    void xlsCellsReadBack() {
        const XlsBook book = xlsreader::read(written(ExportFormat::Excel, fixtureRows()));
        QCOMPARE(book.sheets.size(), 1);
        const XlsSheet& sheet = book.sheets[0];
        QCOMPARE(sheet.name, QStringLiteral("Fixture <&\">"));
        // Four rows: the titles and the three fixture rows.
        QCOMPARE(sheet.rows, 4);
        // &P is the page-number code of workbook headers and footers.
        QCOMPARE(sheet.footer, QStringLiteral("&P"));
        QCOMPARE(sheet.margins, (QList<double>{0.3, 0.3, 0.3, 0.3}));
        // Column widths are counted in 1/256 of a character, so this is a 20-character width.
        QCOMPARE(sheet.columnWidth, 20 * 256);
        auto cell = [&](int r, int c) { return sheet.cells.value({r, c}); };
        QCOMPARE(cell(0, 0).text, QStringLiteral("Name"));
        QVERIFY(book.isBold(cell(0, 0).xf));
        QVERIFY(!book.isBold(cell(1, 0).xf));
        QCOMPARE(cell(1, 0).text, QStringLiteral("<&\">"));
        QCOMPARE(cell(2, 0).text, QStringLiteral("Zürich €"));
        QCOMPARE(int(cell(1, 1).type), int(XlsCell::Type::Number));
        QCOMPARE(cell(1, 1).value, 42.0);
        QCOMPARE(cell(1, 2).value, 1234.5);
        QCOMPARE(book.formatOf(cell(1, 2).xf), QStringLiteral("0.000"));
        QCOMPARE(cell(2, 2).value, -0.13);
        QCOMPARE(book.formatOf(cell(2, 2).xf), QStringLiteral("0.00"));
        QCOMPARE(cell(1, 3).value, 45000.0);
        QCOMPARE(book.formatOf(cell(1, 3).xf), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(cell(2, 3).value, 45000.5);
        QCOMPARE(book.formatOf(cell(2, 3).xf), QStringLiteral("h:mm dd/mm/yyyy"));
        // An empty date is written as a blank cell, not as zero or an empty label.
        QCOMPARE(int(cell(3, 3).type), int(XlsCell::Type::Blank));
        QCOMPARE(cell(2, 4).text, QStringLiteral("say \"hi\""));
        // Five titles, then Name and Note in each of the first two rows, and only Name in the
        // third, whose note is blank.
        QCOMPARE(book.sstTotal, 5 + 2 + 2 + 1); // every text cell, blanks aside
    }

    void xlsSharedStringsContinue() {
        // About 10,000 distinct strings overflow the first SST record many times over.
        const ListRows rows = longRows(10'000);
        const XlsBook book = xlsreader::read(written(ExportFormat::Excel, rows));
        // 10,000 distinct row texts plus the two column titles, each stored once in the
        // shared-string table.
        QCOMPARE(book.strings.size(), 10'000 + 2);
        const XlsSheet& sheet = book.sheets[0];
        // The checked rows cover the start, the middle and the last rows. A string split across
        // continuation records would surface as a wrong text here.
        for (int r : {1, 700, 5'000, 9'999, 10'000})
            QCOMPARE(sheet.cells.value({r, 1}).text, QStringLiteral("row %1 ü").arg(r - 1));
    }

    void xlsLongTablesGoOnInFurtherSheets() {
        const ListRows rows = longRows(70'000);
        const XlsBook book = xlsreader::read(written(ExportFormat::Excel, rows));
        QCOMPARE(book.sheets.size(), 2);
        // The first sheet is filled to 65,536 rows: the title row plus data rows 0 to 65,534.
        QCOMPARE(book.sheets[0].rows, 65'536);
        // The second sheet repeats the titles and takes the remaining 70,000 - 65,535 = 4,465 data
        // rows, so 4,466 rows in all.
        QCOMPARE(book.sheets[1].rows, 70'000 - 65'535 + 1);
        QCOMPARE(book.sheets[1].name, QStringLiteral("Fixture <&\"> (2)"));
        QCOMPARE(book.sheets[1].cells.value({0, 1}).text, QStringLiteral("Text"));
        // Its first data row carries integer 65,535, the first row the first sheet could not hold.
        QCOMPARE(book.sheets[1].cells.value({1, 0}).value, 65'535.0);
        QCOMPARE(book.sheets[1].cells.value({70'000 - 65'535, 0}).value, 69'999.0);
    }

    void emptyTableHasItsHeader_data() {
        QTest::addColumn<int>("format");
        for (const ExportFormat f : kExportFormats)
            QTest::newRow(qPrintable(tableExtension(f) + QString::number(int(f)))) << int(f);
    }
    void emptyTableHasItsHeader() {
        QFETCH(int, format);
        ListRows rows = fixtureRows();
        rows.rows.clear();
        const QByteArray bytes = written(ExportFormat(format), rows);
        if (ExportFormat(format) == ExportFormat::Excel) {
            const XlsBook book = xlsreader::read(bytes);
            QCOMPARE(book.sheets.size(), 1);
            // For Excel, the header must be a real cell: column 4 of row 0 holds the last title,
            // Note.
            QCOMPARE(book.sheets[0].cells.value({0, 4}).text, QStringLiteral("Note"));
        } else {
            QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("Note")));
        }
    }

    void progressCanStop() {
        const ListRows rows = longRows(5'000);
        qint64 last = -1;
        // The callback returns false once done reaches 1,000. The writer must then stop and throw
        // ExportCancelled rather than finish the 5,000 rows.
        QVERIFY_THROWS_EXCEPTION(ExportCancelled,
                                 written(ExportFormat::Csv, rows, [&](qint64 done, qint64 total) {
                                     // QCOMPARE returns from the enclosing function on failure.
                                     // Wrapping it in an immediately called void lambda lets it
                                     // sit inside a callback that returns bool.
                                     [&] { QCOMPARE(total, 5'000); }();
                                     last = done;
                                     return done < 1'000;
                                 }));
        // Progress must have been reported at least up to the stopping point, and never for the
        // full table.
        QVERIFY(last >= 1'000 && last < 5'000);
    }

    void atomicWriteLeavesNothingOnError() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.CSV"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        // The callback has already written bytes when it throws. The existing file must keep its
        // old content, and the folder listing below shows that no temporary file remains.
        QVERIFY_THROWS_EXCEPTION(ExportError, writeFileAtomically(path, [](QIODevice& device) {
                                     device.write("partial");
                                     throw ExportError(QStringLiteral("disk full"));
                                 }));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
        old.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.CSV")});

        const QString fresh = dir.filePath(QStringLiteral("new.CSV"));
        QVERIFY_THROWS_EXCEPTION(ExportCancelled,
                                 writeFileAtomically(fresh, [](QIODevice&) { throw ExportCancelled(); }));
        // When there was no file before, a cancelled write must not create one.
        QVERIFY(!QFile::exists(fresh));
    }

    void atomicWriteIntoUnwritablePlace_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("folder is a file") << false;
    }
    void atomicWriteIntoUnwritablePlace() {
        QFETCH(bool, readOnlyFolder);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        if (readOnlyFolder) {
            QVERIFY(QDir().mkdir(folder));
            // The folder is left readable and enterable but not writable. Some users, such as an
            // administrator, can write anyway, so a probe file is tried first and the test skips
            // if it succeeds.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("running with rights that ignore folder permissions");
            }
        } else {
            // The second case makes "locked" an ordinary file, so the target path lies below a
            // file and no folder can hold it.
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString path = folder + QStringLiteral("/report.HTML");
        try {
            writeFileAtomically(path, [](QIODevice& device) { device.write("x"); });
            QFAIL("no error for a place that cannot be written");
        } catch (const ExportError& error) {
            // The error message must name the file that could not be written.
            QVERIFY(QString::fromStdString(error.what()).contains(QStringLiteral("report.HTML")));
        }
        QVERIFY(!QFile::exists(path));
        if (readOnlyFolder)
            QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void writeToFullDevice() {
        // /dev/full fails every write, as a full disk does.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        QFile full(QStringLiteral("/dev/full"));
        // Unbuffered makes each write reach the device at once, so the failure comes from the
        // writer's own writes and not from a later flush. The 100,000 rows ensure a large amount
        // of output.
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QVERIFY_THROWS_EXCEPTION(ExportError, writeTable(ExportFormat::Csv, longRows(100'000), full));
    }

    void scriptText() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeLinesText({QStringLiteral("a"), QString(), QStringLiteral("ü")}, buffer);
        // Each line, including the empty and the last one, ends with CR LF, and the text is
        // encoded as UTF-8.
        QCOMPARE(buffer.data(), QByteArray("a\r\n\r\n\xC3\xBC\r\n"));
    }

    void scriptRtfAndHtmlFollowTheHighlighter() {
        sv::highlight::HighlightAttributes attributes;
        sv::highlight::HighlightStyle style;
        style.keywords = {sv::highlight::Rgb{0x12, 0x34, 0x56},
                          {.bold = true, .italic = false, .underline = true}};
        style.comment = {sv::highlight::Rgb{0x00, 0x80, 0x00},
                         {.bold = false, .italic = true, .underline = false}};
        style.strings = {sv::highlight::Rgb{0xAA, 0x00, 0x00}, {}};
        style.identifier = {sv::highlight::Rgb{0x00, 0x00, 0x00}, {}};
        attributes.applyStyle(style);
        // A brace comment left open on the first line keeps colouring the second.
        const QStringList lines{QStringLiteral("var x; { open"), QStringLiteral("still } x := '<a&b>\\{}';")};
        ScriptExportStyle look;
        look.background = QColor(0xFF, 0xFF, 0xE0);

        QBuffer rtf;
        rtf.open(QIODevice::WriteOnly);
        writeScriptRtf(lines, attributes, look, rtf);
        const QString r = QString::fromLatin1(rtf.data());
        QVERIFY(r.contains(QStringLiteral("Courier New")));
        QVERIFY(r.contains(QStringLiteral("\\fs20")));
        QVERIFY(r.contains(QStringLiteral("{\\title Stratovault}")));
        // 11 is the length of "{\colortbl;". The colours that follow are read up to the closing
        // brace.
        const qsizetype table = r.indexOf(QStringLiteral("{\\colortbl;")) + 11;
        const QStringList colors =
            r.mid(table, r.indexOf(QLatin1Char('}'), table) - table).split(QLatin1Char(';'));
        // The table's leading ";" is colour 0, so list entry k is colour k+1. A missing colour
        // gives -1 + 1 = 0, which the next check rejects.
        const qsizetype keyColor = colors.indexOf(QStringLiteral("\\red18\\green52\\blue86")) + 1;
        QVERIFY(keyColor > 0);
        QVERIFY(r.contains(QStringLiteral("{\\cf%1\\b\\ul var}").arg(keyColor)));
        QVERIFY(r.contains(QStringLiteral("\\i \\{ open}")));
        QVERIFY(r.contains(QStringLiteral("\\i still \\}}")));
        // The string literal's backslash and braces are escaped as RTF text, not taken as control
        // characters.
        QVERIFY(r.contains(QStringLiteral("'<a&b>\\\\\\{\\}'}")));
        QVERIFY(r.contains(QStringLiteral("\\red255\\green255\\blue224;")));

        QBuffer html;
        html.open(QIODevice::WriteOnly);
        writeScriptHtml(lines, attributes, look, html);
        const QString h = QString::fromUtf8(html.data());
        QVERIFY(h.contains(QStringLiteral("<title>Stratovault</title>")));
        QVERIFY(h.contains(QStringLiteral("background-color: #ffffe0")));
        QVERIFY(h.contains(QStringLiteral("font-size: 13px")));
        QVERIFY(h.contains(QStringLiteral(
            "<span style=\"color: #123456; font-weight: bold; text-decoration: underline;\">var</span>")));
        QVERIFY(
            h.contains(QStringLiteral("<span style=\"color: #008000; font-style: italic;\">still }</span>")));
        // In HTML only the markup characters are escaped. The backslash and braces pass through
        // unchanged.
        QVERIFY(h.contains(QStringLiteral("'&lt;a&amp;b&gt;\\{}'")));
        QVERIFY(!h.contains(QStringLiteral("<a&b>")));
    }

    void bitmapOnWhite() {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.setPixelColor(3, 4, Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeBitmap(image, buffer);
        QVERIFY(buffer.data().startsWith("BM"));
        const QImage back = QImage::fromData(buffer.data(), "BMP");
        QCOMPARE(back.size(), QSize(40, 20));
        // Transparent pixels come back white, while the opaque red pixel keeps its colour.
        QCOMPARE(back.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(back.pixelColor(3, 4), QColor(Qt::red));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no window system needed.
QTEST_GUILESS_MAIN(TestExportWriters)
#include "tst_exportwriters.moc"
