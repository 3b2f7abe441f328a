/*
 * Tests line hashing for text comparison. LineHash hashes one line, optionally folding case and
 * dropping blanks. LineHasher must give the same values from a QString or from UTF-8 bytes, under
 * a chosen locale. hashTextLines splits byte text into lines and hashes each with a LineHasher.
 * The sv-diff tool in the build directory is run on temporary files; it prints one line per record
 * (kind, Index1, Index2, Count) and exits with status 2 on bad calls.
 */
#include "compare/diffhash.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using sv::compare::hashTextLines;
using sv::compare::LineHash;
using sv::compare::LineHasher;

class TestDiffHash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownValues_data();
    void knownValues();
    void equalOrNot_data();
    void equalOrNot();
    void hasherMatchesLineHash();
    void hasherFollowsTurkishCase();
    void textLines_data();
    void textLines();
    void toolPrintsRecords();
    void toolRefusesBadCalls();
};

void TestDiffHash::knownValues_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("foldCase");
    QTest::addColumn<bool>("dropBlanks");
    QTest::addColumn<quint32>("expected");

    // Expected values are fixed constants. The folded rows show that spaces and a tab are removed
    // before hashing. An empty line, with or without flags, and a line of only dropped blanks all
    // hash to 0.
    QTest::newRow("crc32_check_value") << "123456789" << false << false << 0xCBF43926u;
    QTest::newRow("folded") << "ABC" << true << false << 0x352441C2u;
    QTest::newRow("folded_and_blanks_dropped") << " A B\tC " << true << true << 0x352441C2u;
    QTest::newRow("begin") << "Begin" << true << false << 0x7A859515u;
    QTest::newRow("utf8_bytes") << QStringLiteral("\u00E4") << false << false << 0x70B5F183u;
    QTest::newRow("utf8_folded") << QStringLiteral("\u00C4\u00D6\u00DC Stra\u00DFe") << true << false
                                 << 0xFD449795u;
    QTest::newRow("empty") << "" << false << false << 0u;
    QTest::newRow("empty_all_flags") << "" << true << true << 0u;
    QTest::newRow("only_blanks_dropped") << " \t  " << false << true << 0u;
}

void TestDiffHash::knownValues() {
    QFETCH(QString, line);
    QFETCH(bool, foldCase);
    QFETCH(bool, dropBlanks);
    QFETCH(quint32, expected);
    QCOMPARE(LineHash(line, foldCase, dropBlanks), expected);
    // Every row also runs through LineHasher, keeping it in step with LineHash.
    QCOMPARE(LineHasher(foldCase, dropBlanks)(line), expected);
}

void TestDiffHash::equalOrNot_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("foldCase");
    QTest::addColumn<bool>("dropBlanks");
    QTest::addColumn<bool>("equal");

    QTest::newRow("case_folded") << "Begin"
                                 << "begin" << true << false << true;
    QTest::newRow("case_kept") << "Begin"
                               << "begin" << false << false << false;
    QTest::newRow("space_kept") << "a b"
                                << "ab" << false << false << false;
    // Folding case alone leaves blanks significant.
    QTest::newRow("space_kept_when_folding") << "a b"
                                             << "ab" << true << false << false;
    QTest::newRow("space_dropped") << "a b"
                                   << "ab" << false << true << true;
    QTest::newRow("tab_dropped") << "\ta\tb"
                                 << "ab" << false << true << true;
    // Blanks are removed anywhere in the line, not only at its ends, so "  End ;" matches "end;".
    QTest::newRow("both_flags") << "  End ;"
                                << "end;" << true << true << true;
}

void TestDiffHash::equalOrNot() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, foldCase);
    QFETCH(bool, dropBlanks);
    QFETCH(bool, equal);
    QCOMPARE(LineHash(a, foldCase, dropBlanks) == LineHash(b, foldCase, dropBlanks), equal);
}

void TestDiffHash::hasherMatchesLineHash() {
    // The lines cover empty and blank-only text, punctuation, letters outside ASCII, the Turkish
    // dotted capital I, Greek capital sigma, and a character outside the Basic Multilingual Plane
    // that QString stores as a surrogate pair.
    const QStringList lines = {QString(),
                               QStringLiteral(" "),
                               QStringLiteral("Begin"),
                               QStringLiteral("  BuyAtMarket( Bar + 1, 'Long' );"),
                               QStringLiteral("\tIF X THEN\t"),
                               QStringLiteral("{ Z@[`~ }"),
                               QStringLiteral("\u00C4\u00D6\u00DC Stra\u00DFe"),
                               QStringLiteral("Mixed \u00DCn\u00CFc\u00F6d\u00C9 line"),
                               QStringLiteral("\u0130STANBUL"),
                               QStringLiteral("\u03A3\u0391\u03A3 \u03A3"),
                               QStringLiteral("\U0001F600 smile")};
    // Covers all four flag combinations. Both the QString call and hashUtf8 on the UTF-8 encoding
    // must give LineHash's value, and the failing line is printed.
    for (const bool foldCase : {false, true})
        for (const bool dropBlanks : {false, true}) {
            const LineHasher hasher(foldCase, dropBlanks);
            for (const QString& line : lines) {
                const quint32 expected = LineHash(line, foldCase, dropBlanks);
                QVERIFY2(hasher(line) == expected, qPrintable(line));
                QVERIFY2(hasher.hashUtf8(line.toUtf8()) == expected, qPrintable(line));
            }
        }
}

void TestDiffHash::hasherFollowsTurkishCase() {
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Skipped where Qt's locale lower-casing ignores Turkish rules, since the expected value
    // depends on them.
    if (turkish.toLower(QStringLiteral("I")) != QStringLiteral("\u0131"))
        QSKIP("This Qt lower-cases without the locale's rules");
    // Pure ASCII, yet the locale maps I to a dotless i.
    QCOMPARE(LineHasher(true, false, turkish)(u"TITLE"), 0x3F42F860u);
    QCOMPARE(LineHasher(true, false, turkish).hashUtf8("TITLE"), 0x3F42F860u);
    // The English locale gives a different value for the same text, so the locale, not only the
    // flags, decides folding.
    QCOMPARE(LineHasher(true, false, QLocale(QLocale::English))(u"TITLE"), 0x2B36786Bu);
}

void TestDiffHash::textLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("no_line_end") << QByteArray("a") << QStringList{"a"};
    QTest::newRow("lf_ends_last_line") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("crlf") << QByteArray("a\r\nB\r\n") << QStringList{"a", "b"};
    QTest::newRow("mixed_ends") << QByteArray("a\r\nb\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("empty_lines") << QByteArray("\n\r\n\n") << QStringList{"", "", ""};
    // Only LF ends a line, and a CR just before it is dropped. A lone CR stays in the line, and a
    // final LF does not start an empty line.
    QTest::newRow("lone_cr_stays") << QByteArray("a\rb\n") << QStringList{"a\rb"};
    QTest::newRow("only_last_cr_is_line_end") << QByteArray("a\r\r\n") << QStringList{"a\r"};
    QTest::newRow("utf8") << QByteArray("\xC3\x84\n") << QStringList{QStringLiteral("\u00E4")};
    QTest::newRow("blanks_count") << QByteArray("a b\n") << QStringList{"a b"};
}

void TestDiffHash::textLines() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    std::vector<quint32> expected;
    for (const QString& line : lines)
        expected.push_back(LineHash(line, false, false));
    // The hasher folds case while the expected hashes use no flags, so expected lines are written
    // in lower case: the crlf row expects "b" for B.
    QCOMPARE(hashTextLines(text, LineHasher(true, false)), expected);
}

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

// Runs sv-diff from the build directory. A run that outlasts 30 seconds or does not exit normally
// keeps exitCode −1, which fails any exit status check.
ToolRun runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(SV_BIN_DIR "/sv-diff"), arguments);
    ToolRun run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    return run;
}

bool writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

void TestDiffHash::toolPrintsRecords() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    // Case and line ends do not count, blanks do.
    QVERIFY(writeFile(first, "Begin\r\nA := 1;\r\nB := 2;\r\nPrint(A);\r\nOld;\r\nend;\r\n"));
    QVERIFY(writeFile(second, "begin\nA := 1;\nNew;\nB  := 2;\nPRINT(A);\nend;\nExtra\n"));
    const ToolRun run = runTool({first, second});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("dkModified 2 2 1\n"
                                 "dkAdded 3 3 1\n"
                                 "dkDeleted 4 0 1\n"
                                 "dkAdded 6 6 1\n"));

    // Identical inputs print nothing and still exit 0.
    const ToolRun same = runTool({first, first});
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(same.out, QByteArray());
}

void TestDiffHash::toolRefusesBadCalls() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    QVERIFY(writeFile(file, "a\n"));
    // A single argument and a missing second file both end with exit status 2.
    QCOMPARE(runTool({file}).exitCode, 2);
    QCOMPARE(runTool({file, dir.filePath(QStringLiteral("missing.txt"))}).exitCode, 2);
}

QTEST_APPLESS_MAIN(TestDiffHash)
#include "tst_diffhash.moc"
