/*
 * Tests the layer that turns two line lists into aligned rows: compareScripts and compareLines
 * build an Alignment, whose row kinds, gutter numbers, markers, navigation and counter captions
 * are checked, along with inline character spans and the sv-compare command-line tool. Inputs are
 * mostly written as letter strings that letters() splits into one line per character. Results are
 * flattened by the helpers below into short strings: one kind letter per row, comma-joined gutter
 * texts, and '|'-joined captions. Each test that compares makes its own TDiff engine;
 * refusedWhileTheEngineRuns depends on the engine calling its pending-events handler during a
 * comparison.
 */
#include "compare/alignment.h"
#include "compare/diffhash.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::compare;

namespace {

// Each character becomes one line and '_' becomes an empty line, so "A_BC" gives the rows A,
// empty, B, C, which is how a side with a gap row is written in the expected data.
QStringList letters(const QString& text) {
    QStringList lines;
    for (const QChar c : text)
        lines << (c == QLatin1Char('_') ? QString() : QString(c));
    return lines;
}

// The rows as one text per column: the kind letter of each row, and each side's gutter texts.
QString kindsOf(const Alignment& alignment) {
    QString kinds;
    // Both sides are expected to have equal row counts; taking the larger one still covers every
    // row if they differ. Rows are numbered from 1.
    const qsizetype rows = std::max(alignment.rowCount(Side::First), alignment.rowCount(Side::Second));
    for (int row = 1; row <= rows; ++row) {
        // An empty optional means the row has no change and is written as '='; any kind other than
        // added or deleted is written as 'm'.
        const auto kind = alignment.rowKind(row);
        kinds += !kind                ? QLatin1Char('=')
                 : *kind == dkAdded   ? QLatin1Char('a')
                 : *kind == dkDeleted ? QLatin1Char('d')
                                      : QLatin1Char('m');
    }
    return kinds;
}

QString guttersOf(const Alignment& alignment, Side side) {
    // A gap row has an empty gutter text, so a gap at row 2 shows as "1,,2,3".
    QStringList gutters;
    for (int row = 1; row <= alignment.rowCount(side); ++row)
        gutters << alignment.gutterText(side, row);
    return gutters.join(QLatin1Char(','));
}

QString captionsOf(const std::array<QString, 3>& captions) {
    // The order is Added, Modified, Deleted, matching the expected caption strings.
    return captions[0] + QLatin1Char('|') + captions[1] + QLatin1Char('|') + captions[2];
}

} // namespace

class TestAlignment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void navigation_data();
    void navigation();
    void compareTwiceGivesTheSameRows();
    void unalignedPairNumbersEachRow();
    void refusedWhileTheEngineRuns();
    void counterCaptions_data();
    void counterCaptions();
    void inlineChanges_data();
    void inlineChanges();
    void tool_data();
    void tool();
    void toolRefusesBadCalls();
};

// Worked case "added": ABC against AXBC. X has no partner, so the first side gets an empty row 2
// ("A_BC"), its gutter skips a number ("1,,2,3"), and the row kind is 'a'. In "swapped", B is kept
// as the common line, so A becomes an addition above it and a deletion below it.
void TestAlignment::rows_data() {
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("rows1");
    QTest::addColumn<QStringList>("rows2");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("gutter1");
    QTest::addColumn<QString>("gutter2");
    QTest::addColumn<QString>("counters");

    QTest::newRow("added") << letters("ABC") << letters("AXBC") << letters("A_BC") << letters("AXBC")
                           << "=a=="
                           << "1,,2,3"
                           << "1,2,3,4"
                           << " Added: 1| Modified: 0| Deleted: 0";
    QTest::newRow("deleted") << letters("ABC") << letters("AC") << letters("ABC") << letters("A_C") << "=d="
                             << "1,2,3"
                             << "1,,2"
                             << " Added: 0| Modified: 0| Deleted: 1";
    QTest::newRow("modified") << letters("ABC") << letters("AXC") << letters("ABC") << letters("AXC") << "=m="
                              << "1,2,3"
                              << "1,2,3"
                              << " Added: 0| Modified: 1| Deleted: 0";
    QTest::newRow("swapped") << letters("AB") << letters("BA") << letters("_AB") << letters("BA_") << "a=d"
                             << ",1,2"
                             << "1,2,"
                             << " Added: 1| Modified: 0| Deleted: 1";
    // Two lines against three: the first two rows pair up as modifications and the extra line is
    // an addition.
    QTest::newRow("all replaced, one more")
        << letters("AB") << letters("XYZ") << letters("AB_") << letters("XYZ") << "mma"
        << "1,2,"
        << "1,2,3"
        << " Added: 1| Modified: 2| Deleted: 0";
    QTest::newRow("extra empty last line")
        << letters("AB") << letters("AB_") << letters("AB_") << letters("AB_") << "==a"
        << "1,2,"
        << "1,2,3"
        << " Added: 1| Modified: 0| Deleted: 0";
    // Lines that differ only in letter case count as equal, while lines that differ only in blanks
    // count as modified (next row).
    QTest::newRow("letter case only") << QStringList{"Begin", "END;"} << QStringList{"begin", "end;"}
                                      << QStringList{"Begin", "END;"} << QStringList{"begin", "end;"} << "=="
                                      << "1,2"
                                      << "1,2"
                                      << " Added: 0| Modified: 0| Deleted: 0";
    QTest::newRow("blanks only") << QStringList{"a b", "x\ty", "z"} << QStringList{"ab", "x y", "z"}
                                 << QStringList{"a b", "x\ty", "z"} << QStringList{"ab", "x y", "z"} << "mm="
                                 << "1,2,3"
                                 << "1,2,3"
                                 << " Added: 0| Modified: 2| Deleted: 0";
    QTest::newRow("first empty") << QStringList() << letters("AB") << letters("__") << letters("AB") << "aa"
                                 << ","
                                 << "1,2"
                                 << " Added: 2| Modified: 0| Deleted: 0";
    QTest::newRow("equal") << letters("ABC") << letters("ABC") << letters("ABC") << letters("ABC") << "==="
                           << "1,2,3"
                           << "1,2,3"
                           << " Added: 0| Modified: 0| Deleted: 0";
    QTest::newRow("runs on both sides")
        << letters("ABCDEF") << letters("XABDYF") << letters("_ABCDEF") << letters("XAB_DYF") << "a==d=m="
        << ",1,2,3,4,5,6"
        << "1,2,3,,4,5,6"
        << " Added: 1| Modified: 1| Deleted: 1";
}

// Checks the text-based comparison first, then checks that a comparison from hashes alone gives
// the same layout.
void TestAlignment::rows() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    TDiff engine;
    const Alignment alignment = compareScripts(engine, first, second);
    QVERIFY(!alignment.failed());
    QTEST(alignment.lines(Side::First), "rows1");
    QTEST(alignment.lines(Side::Second), "rows2");
    QTEST(kindsOf(alignment), "kinds");
    QTEST(guttersOf(alignment, Side::First), "gutter1");
    QTEST(guttersOf(alignment, Side::Second), "gutter2");
    QTEST(captionsOf(sv::compare::counterCaptions(CounterState::Counted, alignment)), "counters");
    // Both sides have as many rows as the markers' rows reach, and every marker lies on a row.
    QCOMPARE(alignment.lines(Side::First).size(), alignment.lines(Side::Second).size());
    for (const TCompareMarker& marker : alignment.markers())
        QVERIFY(marker.Line >= 1 && marker.Line <= alignment.lines(Side::First).size());

    // From the hashes alone: the same rows, each naming by its line number the line it shows.
    const LineHasher hasher(/*foldCase=*/true, /*dropBlanks=*/false);
    const auto hashAll = [&hasher](const QStringList& lines) {
        std::vector<quint32> hashes;
        for (const QString& line : lines)
            hashes.push_back(hasher(line));
        return hashes;
    };
    const Alignment layout = compareLines(engine, hashAll(first), hashAll(second));
    QVERIFY(!layout.failed());
    // A layout built from hashes carries no line texts, only row structure.
    QVERIFY(layout.lines(Side::First).isEmpty());
    QCOMPARE(layout.markers(), alignment.markers());
    QCOMPARE(kindsOf(layout), kindsOf(alignment));
    for (const auto& [side, lines] : {std::pair{Side::First, first}, std::pair{Side::Second, second}}) {
        QCOMPARE(layout.rowCount(side), alignment.lines(side).size());
        QCOMPARE(guttersOf(layout, side), guttersOf(alignment, side));
        for (int row = 1; row <= layout.rowCount(side); ++row) {
            // lineNumber gives the 1-based source line shown on that row. A gap row gives no
            // positive number and must show an empty text, as the text alignment does.
            const int number = layout.lineNumber(side, row);
            QCOMPARE(number > 0 ? lines.at(number - 1) : QString(), alignment.lines(side).at(row - 1));
        }
    }
}

// nextDiff gives the smallest marker row strictly below topRow and prevDiff the largest strictly
// above it. Rows inside a run count on their own, so from row 4 the next marker is 5, not a row
// past the run.
void TestAlignment::navigation_data() {
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("next"); // 0: nothing happens
    QTest::addColumn<int>("previous");

    // Markers on rows 2, 4 and 5 (ABCDEF against AXCYZF).
    const QStringList first = letters("ABCDEF");
    const QStringList second = letters("AXCYZF");
    QTest::newRow("above every marker") << first << second << 1 << 2 << 0;
    QTest::newRow("on the first marker") << first << second << 2 << 4 << 0;
    QTest::newRow("between markers") << first << second << 3 << 4 << 2;
    QTest::newRow("inside a run, one row on") << first << second << 4 << 5 << 2;
    QTest::newRow("on the last marker") << first << second << 5 << 0 << 4;
    QTest::newRow("below the last marker") << first << second << 6 << 0 << 5;
    // Comparing a list with itself gives no markers, so neither direction finds anything.
    QTest::newRow("no markers") << first << first << 3 << 0 << 0;
}

void TestAlignment::navigation() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(int, topRow);
    TDiff engine;
    const Alignment alignment = compareScripts(engine, first, second);
    QTEST(alignment.nextDiff(topRow).value_or(0), "next");
    QTEST(alignment.prevDiff(topRow).value_or(0), "previous");
}

// Reusing one engine must not let the first comparison leave state behind that changes the second.
void TestAlignment::compareTwiceGivesTheSameRows() {
    TDiff engine;
    const QStringList first = letters("ABCDEFGH");
    const QStringList second = letters("AXCDEGHZ");
    const Alignment once = compareScripts(engine, first, second);
    const Alignment twice = compareScripts(engine, first, second);
    QCOMPARE(twice.lines(Side::First), once.lines(Side::First));
    QCOMPARE(twice.lines(Side::Second), once.lines(Side::Second));
    QVERIFY(twice.markers() == once.markers());
    QCOMPARE(kindsOf(twice), kindsOf(once));
}

void TestAlignment::unalignedPairNumbersEachRow() {
    // Built straight from two lists with no comparison: each side keeps its own length, every row
    // gets a number, and there are no kinds, markers or counts.
    const Alignment pair(letters("AB"), letters("XYZ"));
    QCOMPARE(pair.lines(Side::First), letters("AB"));
    QCOMPARE(pair.lines(Side::Second), letters("XYZ"));
    QVERIFY(pair.markers().empty());
    QCOMPARE(guttersOf(pair, Side::Second), QStringLiteral("1,2,3"));
    QVERIFY(!pair.rowKind(1));
    QCOMPARE(captionsOf(sv::compare::counterCaptions(CounterState::Counted, pair)),
             QStringLiteral(" Added: 0| Modified: 0| Deleted: 0"));
}

void TestAlignment::refusedWhileTheEngineRuns() {
    TDiff engine;
    std::optional<Alignment> nested;
    // The handler runs while the outer comparison is in progress. The guard starts only one nested
    // comparison, even if the handler is called many times.
    engine.setPendingEventsHandler([&] {
        if (!nested)
            nested = compareScripts(engine, letters("AB"), letters("BA"));
    });
    const Alignment outer = compareScripts(engine, letters("ABCD"), letters("DCBA"));
    QVERIFY(nested.has_value());
    // A refused comparison is marked as failed, has no markers, and still holds its input lines
    // unaligned.
    QVERIFY(nested->failed());
    QVERIFY(nested->markers().empty());
    QCOMPARE(nested->lines(Side::First), letters("AB"));
    // The running comparison is untouched.
    QVERIFY(!outer.failed());
    QCOMPARE(outer.lines(Side::First).size(), outer.lines(Side::Second).size());
    // ABCD against DCBA keeps one common line, leaving three changed lines on the second side.
    QCOMPARE(outer.added() + outer.modified(), 3);
}

void TestAlignment::counterCaptions_data() {
    // The state is stored as int so it fits a test column; it is converted back to CounterState in
    // counterCaptions().
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("captions");
    // Initial gives bare labels, Reset gives labels followed by a space and no number, and Counted
    // gives numbers.
    QTest::newRow("start-up") << int(CounterState::Initial) << " Added:| Modified:| Deleted:";
    QTest::newRow("after a pick") << int(CounterState::Reset) << " Added: | Modified: | Deleted: ";
    QTest::newRow("counted") << int(CounterState::Counted) << " Added: 1| Modified: 2| Deleted: 0";
}

void TestAlignment::counterCaptions() {
    QFETCH(int, state);
    TDiff engine;
    // AB against XYZ gives one addition and two modifications, the counts expected in the
    // "counted" row.
    const Alignment alignment = compareScripts(engine, letters("AB"), letters("XYZ"));
    QTEST(captionsOf(sv::compare::counterCaptions(CounterState(state), alignment)), "captions");
}

// Spans are 0-based half-open character ranges. In "if x > 1 then" the '1' is at index 7, so the
// span is 7-8. In "Buy(Bar + 1)" the inserted " + 1" covers 7-11. Letter case is ignored, but
// blanks count as characters.
void TestAlignment::inlineChanges_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("spans1");
    QTest::addColumn<QString>("spans2");
    QTest::newRow("one digit") << "if x > 1 then"
                               << "if x > 2 then"
                               << "7-8"
                               << "7-8";
    QTest::newRow("letter case is no change") << "if X > 1 then"
                                              << "if x > 2 then"
                                              << "7-8"
                                              << "7-8";
    QTest::newRow("inserted word") << "Buy(Bar)"
                                   << "Buy(Bar + 1)"
                                   << ""
                                   << "7-11";
    QTest::newRow("removed blanks") << "a  b"
                                    << "ab"
                                    << "1-3"
                                    << "";
    QTest::newRow("two places") << "abcdef"
                                << "aXcdeY"
                                << "1-2,5-6"
                                << "1-2,5-6";
    // A first text longer than kMaxInlineDiffLength gives no spans on either side.
    QTest::newRow("too long to diff") << QString(kMaxInlineDiffLength + 1, QLatin1Char('a')) << "b"
                                      << ""
                                      << "";
}

void TestAlignment::inlineChanges() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Formats the spans as "start-end" pairs joined by commas; no spans gives an empty string.
    const auto text = [](const std::vector<CharSpan>& spans) {
        QStringList parts;
        for (const CharSpan& span : spans)
            parts << QStringLiteral("%1-%2").arg(span.start).arg(span.end);
        return parts.join(QLatin1Char(','));
    };
    const InlineChanges changes = sv::compare::inlineChanges(first, second);
    QTEST(text(changes.first), "spans1");
    QTEST(text(changes.second), "spans2");
}

// Each output line is tab-separated: kind, the first and second line numbers, then the first and
// second texts, with a gap side left empty. A line of counters comes last. Backslash, tab and a
// lone CR inside a line are written as escapes, and a CR LF ending is removed.
void TestAlignment::tool_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("added row") << QByteArray("A\nB\nC\n") << QByteArray("A\nX\nB\nC\n")
                               << QByteArray("=\t1\t1\tA\tA\na\t\t2\t\tX\n=\t2\t3\tB\tB\n=\t3\t4\tC\tC\n"
                                             " Added: 1\t Modified: 0\t Deleted: 0\n");
    QTest::newRow("escapes, CR LF ends, last line without LF")
        << QByteArray("a\\b\r\nx\ty\r\n") << QByteArray("a\\b\nx y")
        << QByteArray("=\t1\t1\ta\\\\b\ta\\\\b\nm\t2\t2\tx\\ty\tx y\n Added: 0\t Modified: 1\t Deleted: 0\n");
    QTest::newRow("deleted row, lone CR kept") << QByteArray("A\nB\rC\n") << QByteArray("A\n")
                                               << QByteArray("=\t1\t1\tA\tA\nd\t2\t\tB\\rC\t\n"
                                                             " Added: 0\t Modified: 0\t Deleted: 1\n");
}

void TestAlignment::tool() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("first"), first);
    write(QStringLiteral("second"), second);
    QProcess tool;
    // SV_BIN_DIR is a build-time path to the built tool; the two temporary files are passed as its
    // arguments.
    tool.start(QStringLiteral(SV_BIN_DIR "/sv-compare"),
               {dir.filePath(QStringLiteral("first")), dir.filePath(QStringLiteral("second"))});
    // The 30-second wait fails the test if the tool hangs.
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    QTEST(tool.readAllStandardOutput(), "output");
}

// Exit code 2 covers both a wrong argument count and files that cannot be opened. In the second
// case stdout stays empty and the reason goes to stderr. The same QProcess is started again once
// the first run has finished.
void TestAlignment::toolRefusesBadCalls() {
    QProcess tool;
    tool.start(QStringLiteral(SV_BIN_DIR "/sv-compare"), {QStringLiteral("only-one")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 2);
    tool.start(QStringLiteral(SV_BIN_DIR "/sv-compare"),
               {QStringLiteral("/nonexistent/a"), QStringLiteral("/nonexistent/b")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    QVERIFY(tool.readAllStandardError().contains("cannot open"));
}

// Runs without a GUI, since these tests create no widgets.
QTEST_GUILESS_MAIN(TestAlignment)
#include "tst_alignment.moc"
