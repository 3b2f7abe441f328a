// Texts that a spreadsheet would run as formulas are written so that it shows them instead; figures
// stay figures.
#include "exporting/cellformat.h"
#include "exporting/exportfile.h"
#include "exporting/tablewriter.h"
#include "listrows.h"

#include <QBuffer>
#include <QTest>

using namespace sv::exporting;

class TestFormulaTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Texts led by =, +, -, @, a tab or a carriage return gain a leading apostrophe, while
    // number-like texts, a lone dash, an inner equals sign, the empty text and a text already led
    // by an apostrophe stay as they are.
    void spreadsheetText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("formula") << "=1+1"
                                 << "'=1+1";
        QTest::newRow("command") << "=cmd|' /C calc'!A0"
                                 << "'=cmd|' /C calc'!A0";
        QTest::newRow("plus formula") << "+SUM(A1:A9)"
                                      << "'+SUM(A1:A9)";
        QTest::newRow("minus formula") << "-1+1"
                                       << "'-1+1";
        QTest::newRow("at function") << "@SUM(1)"
                                     << "'@SUM(1)";
        // A control character before the sign still gets guarded, so "\t=1" becomes "'\t=1".
        QTest::newRow("tab first") << "\t=1"
                                   << "'\t=1";
        QTest::newRow("carriage return first") << "\r=1"
                                               << "'\r=1";
        // With separators, a percent sign or a currency sign after the minus, the text still stays
        // bare, whereas "-1+1" above is guarded.
        QTest::newRow("negative figure") << "-1,234.50"
                                         << "-1,234.50";
        QTest::newRow("negative percent") << "-12.5%"
                                          << "-12.5%";
        QTest::newRow("negative money") << "-$1,234"
                                        << "-$1,234";
        QTest::newRow("positive figure") << "+3"
                                         << "+3";
        QTest::newRow("lone dash") << "-"
                                   << "-";
        QTest::newRow("inner equals") << "a=b"
                                      << "a=b";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("apostrophe already") << "'=x"
                                            << "'=x";
    }
    void spreadsheetText() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        // The comparison is exact, so a missing or doubled apostrophe fails the row.
        QCOMPARE(sv::exporting::spreadsheetText(text), written);
    }

    // Titles and text cells are guarded in both delimited formats; figures, even negative ones, are not.
    void delimitedTables_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("expected");
        // In both formats the title "=Name" and the text "=1+1" gain an apostrophe, the integer -7
        // stays bare, and each line ends in CRLF; only the separator differs.
        QTest::newRow("csv") << int(ExportFormat::Csv) << QByteArray("'=Name,Profit\r\n'=1+1,-7\r\n");
        QTest::newRow("tab") << int(ExportFormat::Tab) << QByteArray("'=Name\tProfit\r\n'=1+1\t-7\r\n");
    }
    void delimitedTables() {
        QFETCH(int, format);
        QFETCH(QByteArray, expected);
        ListRows rows;
        rows.titles = {QStringLiteral("=Name"), QStringLiteral("Profit")};
        rows.right = {false, true};
        // The integer cell starts with a minus yet must stay bare, so this case shows that
        // guarding depends on the cell's kind.
        rows.rows.push_back({textCell(QStringLiteral("=1+1")), integerCell(-7)});
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeTable(ExportFormat(format), rows, buffer);
        QCOMPARE(buffer.data(), expected);
    }

    // The other formats hold texts as texts already and write them unchanged.
    void otherFormatsKeepTheText_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("html") << int(ExportFormat::Html);
        QTest::newRow("txt") << int(ExportFormat::Text);
        QTest::newRow("rtf") << int(ExportFormat::Rtf);
    }
    void otherFormatsKeepTheText() {
        QFETCH(int, format);
        ListRows rows;
        rows.titles = {QStringLiteral("Name")};
        rows.right = {false};
        // A leading @ would be guarded by spreadsheetText, but these writers must keep the text
        // unchanged.
        rows.rows.push_back({textCell(QStringLiteral("@x=1+1"))});
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeTable(ExportFormat(format), rows, buffer);
        // The text must appear in the output, and it must not appear in its guarded form.
        QVERIFY(buffer.data().contains("@x=1+1"));
        QVERIFY(!buffer.data().contains("'@x=1+1"));
    }
};

// No application object is created, since only strings and buffers are used.
QTEST_APPLESS_MAIN(TestFormulaTexts)
#include "tst_formulatexts.moc"
