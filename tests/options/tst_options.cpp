/*
 * Tests reading and writing options through IniFile and the in-memory IniDocument. Reading a
 * missing file gives defaultOptions() without creating the file, and writing those defaults must
 * match a golden file byte for byte. A write followed by a read must return every value and leave
 * keys the options do not own in place. Broken or partial text falls back to defaults key by key.
 * The grid and highlight settings that gridOptions and highlightStyle derive from Options are
 * checked against the keys they read.
 */
#include "filebytes.h"
#include "options/options.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::options;

namespace {

// Merges the lambdas below into one callable, so std::visit picks the one whose parameter matches
// the member-pointer type held in key.member.
template <class... F> struct Overloaded : F... { using F::operator()...; };

// Every value different from its default and from the other keys' values.
Options unusualOptions() {
    Options options = defaultOptions();
    // Numbers the keys from 1 so colour, integer and string values differ from key to key. If the
    // third key is an int it gets -1003; if it is a colour it gets 0x80000003.
    int n = 0;
    for (const OptionKey& key : optionKeys()) {
        ++n;
        // Booleans can only flip, so they differ from their defaults but not from one another.
        // Strings carry leading and trailing spaces and a non-ASCII letter, and a write followed
        // by a read must keep all of these.
        std::visit(Overloaded{
                       [&](ColorValue Options::*m) { options.*m = 0x80000000u + static_cast<ColorValue>(n); },
                       [&](int Options::*m) { options.*m = -1000 - n; },
                       [&](bool Options::*m) { options.*m = !(options.*m); },
                       [&](QString Options::*m) { options.*m = QStringLiteral(" Ctrl+Ä %1 ").arg(n); },
                   },
                   key.member);
    }
    // Quotes, an equals sign, a semicolon and brackets inside a value must also survive; the
    // round-trip test compares this string on its own.
    options.strHotKeysPasteScriptInWld = QStringLiteral("\"anything=goes; [here]\"");
    return options;
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test, and init deletes the settings file inside it
    // before each test.
    QTemporaryDir m_dir;

    [[nodiscard]] QString iniPath() const { return m_dir.filePath(QStringLiteral("sb.ini")); }

private Q_SLOTS:
    void init() {
        // If the temporary directory could not be created, every path built from it is
        // meaningless, so each test stops here first.
        QVERIFY(m_dir.isValid());
        QFile::remove(iniPath());
    }

    // The golden file lists every key with its section, spelling, order and default.
    void defaultsWithoutFile() {
        IniFile file(iniPath());
        const Options options = ReadOptions(file);
        // Reading alone must not create the file.
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(options == defaultOptions());

        WriteOptions(file, options);
        // Writing the defaults into a missing file must produce exactly the bytes of the golden
        // file.
        QCOMPARE(readBytes(iniPath()), readBytes(QStringLiteral(SV_TESTDATA_DIR "/defaults.ini")));
    }

    void writeThenReadKeepsEveryValue() {
        // A section the options do not own, and a foreign key inside one they do own, are seeded
        // before writing and must still be there afterwards.
        writeBytes(iniPath(), "[Form]\nTop=12\n[Main]\nforeign=kept\n");
        IniFile file(iniPath());
        const Options written = unusualOptions();
        WriteOptions(file, written);
        const Options read = ReadOptions(file);
        // Whole-struct equality is checked first, then the hardest string alone, so that a
        // mismatch reports its text.
        QVERIFY(read == written);
        QCOMPARE(read.strHotKeysPasteScriptInWld, written.strHotKeysPasteScriptInWld);
        const IniDocument doc = file.read();
        QCOMPARE(doc.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 0), 12);
        QCOMPARE(doc.readString(QStringLiteral("Main"), QStringLiteral("foreign")), QStringLiteral("kept"));
    }

    void lowerCaseChartSectionSuppliesLoadMode() {
        // The section name is lower case here, and reading still finds it.
        writeBytes(iniPath(), "[chartequity]\nintChartEquityLoad=1\n");
        IniFile file(iniPath());
        Options options = ReadOptions(file);
        QCOMPARE(options.intChartEquityLoad, 1);
        WriteOptions(file, options);
        // The count ignores case, so writing must reuse the existing section rather than add a
        // second one under another spelling.
        QCOMPARE(readBytes(iniPath()).toLower().count("[chartequity]"), 1);
        QCOMPARE(ReadOptions(file).intChartEquityLoad, 1);
    }

    void brokenTextGivesDefaults() {
        writeBytes(iniPath(), "[Script]\n"
                              "intScriptFontSize=12pt\n"
                              "this line is broken\n"
                              "=7\n"
                              "strScriptFontName=Courier New\n"
                              "[Main\n"
                              "blMainLog=0\n"
                              "[Main]\n"
                              "blMainSignal=yes\n"
                              "blMainHint=2\n"
                              "blMainStayOnTop=0\n"
                              "[TreeScript]\n"
                              "intTreeScriptRowHeight=\n"
                              "clrTreeScriptFontNeg=255\n");
        // Each key either parses cleanly or keeps its default. "12pt" and "yes" are rejected, the
        // empty row height is ignored, and lines with no key or no "=" are skipped. blMainLog,
        // which follows the unclosed "[Main" header, is expected at its default. A font name
        // containing a space and a plain integer colour are accepted.
        const Options options = ReadOptions(IniFile(iniPath()));
        Options expected = defaultOptions();
        expected.strScriptFontName = QStringLiteral("Courier New");
        // The value 2 counts as true for a flag.
        expected.blMainHint = true;
        expected.blMainStayOnTop = false;
        expected.clrTreeScriptFontNeg = 255;
        QVERIFY(options == expected);
    }

    void gridOptions_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("banded");
        QTest::addColumn<bool>("dotted");
        QTest::addColumn<int>("rowHeight");
        // With no text at all, the reports tree has neither bands nor dotted lines and a row
        // height of 15.
        QTest::newRow("tree defaults") << QByteArray() << int(GridView::ReportsTree) << false << false << 15;
        // Line mode 0 turns bands on; mode 5 leaves them off, and line style 1 makes the lines
        // dotted.
        QTest::newRow("tree line mode 0 bands") << QByteArray("[TreeScript]\nintTreeScriptLineMode=0\n")
                                                << int(GridView::ReportsTree) << true << false << 15;
        QTest::newRow("tree line mode 5 plain")
            << QByteArray("[TreeScript]\nintTreeScriptLineMode=5\nintTreeScriptLineStyle=1\n")
            << int(GridView::ReportsTree) << false << true << 15;
        // Line style 2 is dotted as well, and each view reads its row height from its own section.
        QTest::newRow("trades style 2 dotted")
            << QByteArray("[TreeTrades]\nintTreeTradesLineStyle=2\nintTreeTradesRowHeight=22\n")
            << int(GridView::Trades) << false << true << 22;
        QTest::newRow("performance") << QByteArray(
                                            "[TreePerf]\nintTreePerfLineStyle=1\nintTreePerfRowHeight=30\n")
                                     << int(GridView::Performance) << false << true << 30;
        // Without a line style key, the equity grid is not dotted.
        QTest::newRow("equity") << QByteArray("[TreeEquity]\nintTreeEquityRowHeight=40\n")
                                << int(GridView::Equity) << false << false << 40;
    }

    void gridOptions() {
        QFETCH(QByteArray, file);
        QFETCH(int, view);
        QFETCH(bool, banded);
        QFETCH(bool, dotted);
        QFETCH(int, rowHeight);
        // The text is parsed in memory, so no file is touched; an empty array gives the defaults.
        const GridOptions grid =
            sv::options::gridOptions(ReadOptions(IniDocument::fromUtf8(file)), static_cast<GridView>(view));
        QCOMPARE(grid.banded, banded);
        QCOMPARE(grid.dotted, dotted);
        QCOMPARE(grid.rowHeight, rowHeight);
    }

    // Each view's flags come from its own keys.
    void gridFlagsFollowTheirKeys_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("reports") << int(GridView::ReportsTree) << QByteArray("TreeScript")
                                 << QByteArray("blTreeScript");
        QTest::newRow("performance") << int(GridView::Performance) << QByteArray("TreePerf")
                                     << QByteArray("blTreePerf");
        QTest::newRow("trades") << int(GridView::Trades) << QByteArray("TreeTrades")
                                << QByteArray("blTreeTrades");
        QTest::newRow("equity") << int(GridView::Equity) << QByteArray("TreeEquity")
                                << QByteArray("blTreeEquity");
    }

    void gridFlagsFollowTheirKeys() {
        QFETCH(int, view);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, prefix);
        const auto grid = [&](const char* key) {
            // Builds a one-key document, for example "[TreePerf]\nblTreePerfRow=1\n" for the
            // performance view and the key Row.
            const QByteArray text = "[" + section + "]\n" + prefix + key + "=1\n";
            return sv::options::gridOptions(ReadOptions(IniDocument::fromUtf8(text)),
                                            static_cast<GridView>(view));
        };
        // Row sets only horizontal lines, Col only vertical lines, and BoldFont the bold header.
        // The Row document also shows that a bold header is not implied.
        QVERIFY(grid("Row").horizontalLines && !grid("Row").verticalLines);
        QVERIFY(grid("Col").verticalLines && !grid("Col").horizontalLines);
        QVERIFY(grid("BoldFont").boldHeader && !grid("Row").boldHeader);
    }

    void highlightGroups_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("keys");
        // Keys are listed in colour, bold, italic, underline order, and the indexes in the test
        // body depend on it.
        const auto keys = [](const char* color, const char* bold, const char* italic, const char* underline) {
            return QStringList{QLatin1String(color), QLatin1String(bold), QLatin1String(italic),
                               QLatin1String(underline)};
        };
        // Each key must match its spelling in the options exactly, letter case included.
        QTest::newRow("identifier") << int(HighlightGroup::Identifier)
                                    << keys("clrIdentifierColor", "blIdentifierBold", "blIdentifierItalic",
                                            "blIdentifierUnderLine");
        QTest::newRow("function") << int(HighlightGroup::WLFunction)
                                  << keys("clrWLFunctionColor", "blWLFunctionBold", "blWLFunctionItalic",
                                          "blWLFunctionUnderLine");
        QTest::newRow("keywords") << int(HighlightGroup::Keywords)
                                  << keys("clrKeywordsColor", "blKeywordsBold", "blKeywordsItalic",
                                          "blKeywordsUnderLine");
        QTest::newRow("constant") << int(HighlightGroup::Constant)
                                  << keys("clrConstantColor", "blConstantBold", "blConstantItalic",
                                          "blConstantUnderline");
        QTest::newRow("comment") << int(HighlightGroup::Comment)
                                 << keys("clrCommentColor", "blCommentBold", "blCommentItalic",
                                         "blCommentUnderLine");
        QTest::newRow("strings") << int(HighlightGroup::Strings)
                                 << keys("clrStringsColor", "blStringsBold", "blStringsItalic",
                                         "blStringsUnderLine");
        QTest::newRow("symbols") << int(HighlightGroup::Symbols)
                                 << keys("clrSymbolsColor", "blSymbolsBold", "blSymbolsItalic",
                                         "blSymbolsUnderLine");
        QTest::newRow("numbers") << int(HighlightGroup::Numbers)
                                 << keys("clrNumbersColor", "blNumbersBold", "blNumbersItalic",
                                         "blNumbersUnderLine");
        QTest::newRow("include") << int(HighlightGroup::Include)
                                 << keys("clrIncludeColor", "blIncludeBold", "blIncludeItalic",
                                         "blIncludeUnderLinde");
    }

    void highlightGroups() {
        QFETCH(int, group);
        QFETCH(QStringList, keys);
        const auto style = [&](const QString& settings) {
            // Each call reads a [Script] section holding only the given lines; every other key
            // stays at its default.
            const QByteArray text = "[Script]\n" + settings.toUtf8();
            return highlightStyle(ReadOptions(IniDocument::fromUtf8(text)),
                                  static_cast<HighlightGroup>(group));
        };
        // The colour is taken as the plain integer written.
        QCOMPARE(style(keys[0] + QStringLiteral("=4227327\n")).color, 4227327u);
        // One flag on, the other two off, whatever their defaults.
        const auto only = [&](int on) {
            // Writes all three flags, so defaults cannot hide a fault; only(2) gives bold=0,
            // italic=1, underline=0.
            QString text;
            for (int i = 1; i <= 3; ++i)
                text += keys[i] + (i == on ? QStringLiteral("=1\n") : QStringLiteral("=0\n"));
            return style(text);
        };
        // Each flag is switched on alone, so a key wired to the wrong flag fails.
        const TextStyleOptions bold = only(1);
        QVERIFY(bold.bold && !bold.italic && !bold.underline);
        const TextStyleOptions italic = only(2);
        QVERIFY(!italic.bold && italic.italic && !italic.underline);
        const TextStyleOptions underline = only(3);
        QVERIFY(!underline.bold && !underline.italic && underline.underline);
    }
};

QTEST_APPLESS_MAIN(TestOptions)
#include "tst_options.moc"
