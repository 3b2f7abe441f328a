/*
 * Exercises TDiff, which compares two lists of 32-bit line hashes and reports ordered records
 * (Kind, Index1, Index2, Count) of added, deleted and modified runs. Small letter cases pin exact
 * records. Exhaustive and random pairs are replayed by checkScript, which rebuilds the second list
 * and checks the edit total against the lcsLength minimum. Pairs shaped by makePair must match
 * reference::compareLists record for record. The last slots cover engine state: a new comparison
 * replaces old records, a refused one leaves none, GetChange checks its range, nested comparisons
 * from the pending-events handler are refused, and the engine recovers when that handler throws.
 */
#include "compare/diff.h"
#include "compare/referencediff.h"

#include <QRandomGenerator>
#include <QTest>

#include <stdexcept>

using sv::compare::dkAdded;
using sv::compare::dkDeleted;
using sv::compare::dkModified;
using sv::compare::TDiff;
using sv::compare::TDiffChange;

namespace sv::compare {
// QTest finds this overload by argument-dependent lookup to print records in failed QCOMPARE
// messages. Names are indexed by Kind, so the array must follow the enumerator order up to
// dkModified, and any larger Kind prints "?". The string from QTest::toString is owned and freed
// by the test library.
char* toString(const TDiffChange& c) {
    static const char* const names[] = {"dkAdded", "dkDeleted", "dkModified"};
    const char* name = c.Kind <= dkModified ? names[c.Kind] : "?";
    return QTest::toString(
        QStringLiteral("(%1, %2, %3, %4)").arg(QLatin1String(name)).arg(c.Index1).arg(c.Index2).arg(c.Count));
}
} // namespace sv::compare

namespace {

using Hashes = std::vector<quint32>;
using Changes = QList<TDiffChange>;

// One line per letter; the letter's code is its hash.
Hashes lettersToHashes(const QString& letters) {
    Hashes hashes;
    for (const QChar c : letters)
        hashes.push_back(c.unicode());
    return hashes;
}

// Reads the records through the public ChangeCount and GetChange pair, so each test also exercises
// GetChange's indexing. The QList result can go straight into QCOMPARE and prints through toString
// above.
Changes resultOf(const TDiff& diff) {
    Changes changes;
    for (qint32 i = 0; i < diff.ChangeCount(); ++i)
        changes.append(diff.GetChange(i));
    return changes;
}

// Longest common subsequence length by the usual dynamic programme kept in two rows. After row i
// is filled, the swap moves it into prev, so prev[j] holds the value for the first i lines of a
// against the first j of b. row[0] is never written and stays 0. An empty a skips the loop and
// returns 0; AB against BA gives 1.
qint32 lcsLength(const Hashes& a, const Hashes& b) {
    std::vector<qint32> prev(b.size() + 1, 0);
    std::vector<qint32> row(b.size() + 1, 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j)
            row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
        std::swap(prev, row);
    }
    return prev[b.size()];
}

// Applies the records to `first` in order and checks every index on the way. Returns an empty string
// when the records turn `first` into `second` and add up to a shortest script, else what is wrong.
QString checkScript(const Hashes& first, const Hashes& second, const Changes& changes) {
    Hashes built;
    qint32 pos1 = 0; // lines of `first` consumed so far
    qint64 added = 0;
    qint64 deleted = 0;
    // Appends unchanged lines of first up to index1. The pos1 check before it makes records come
    // in rising Index1 order.
    const auto copyUntil = [&](qint32 index1) {
        while (pos1 < index1)
            built.push_back(first[std::size_t(pos1++)]);
    };
    for (qsizetype r = 0; r < changes.size(); ++r) {
        const TDiffChange& c = changes[r];
        const QString where = QStringLiteral("record %1: ").arg(r);
        // A record must cover at least one line and may not start behind lines already consumed or
        // past the end of first.
        if (c.Count < 1 || c.Index1 < pos1 || c.Index1 > qint32(first.size()))
            return where + QStringLiteral("bad position or count");
        copyUntil(c.Index1);
        switch (c.Kind) {
        case dkAdded:
        case dkModified:
            // Added and modified lines are taken from second starting at Index2, which must equal
            // the length built so far. Example AB -> XYZ: (dkModified,0,0,2) builds XY and
            // consumes A and B; (dkAdded,2,2,1) then has Index2 2, equal to the built size, and
            // appends Z.
            if (c.Index2 != qint32(built.size()) || c.Index2 + c.Count > qint32(second.size()))
                return where + QStringLiteral("Index2 %1, expected %2").arg(c.Index2).arg(built.size());
            for (qint32 i = 0; i < c.Count; ++i)
                built.push_back(second[std::size_t(c.Index2 + i)]);
            // A modification counts as both a deletion and an addition, so (dkModified,1,1,1) adds
            // 2 edits to the total.
            if (c.Kind == dkModified) {
                if (c.Index1 + c.Count > qint32(first.size()))
                    return where + QStringLiteral("modifies past the end");
                pos1 += c.Count;
                deleted += c.Count;
            }
            added += c.Count;
            break;
        case dkDeleted:
            // Deletions must carry Index2 0, not a position in second.
            if (c.Index2 != 0 || c.Index1 + c.Count > qint32(first.size()))
                return where + QStringLiteral("bad deletion");
            pos1 += c.Count;
            deleted += c.Count;
            break;
        default:
            return where + QStringLiteral("bad kind");
        }
    }
    // Lines of first after the last record are unchanged and copied last.
    copyUntil(qint32(first.size()));
    if (built != second)
        return QStringLiteral("applying the records does not give the second list");
    // Every script needs at least |first| + |second| − 2·LCS single-line edits. Example AB -> BA:
    // LCS is 1, so shortest is 2. It is met by (dkAdded,0,0,1) and then (dkDeleted,1,0,1), where
    // copyUntil(1) keeps A after the added B before the old B is dropped.
    const qint64 shortest = qint64(first.size() + second.size()) - 2 * lcsLength(first, second);
    if (added + deleted != shortest)
        return QStringLiteral("%1 edits, shortest is %2").arg(added + deleted).arg(shortest);
    return {};
}

// Renders small hash values as letters for failure messages, with 0 as A and 1 as B.
QString describe(const Hashes& a, const Hashes& b) {
    QString text;
    for (const quint32 h : a)
        text += QChar(char16_t('A' + h));
    text += QStringLiteral(" -> ");
    for (const quint32 h : b)
        text += QChar(char16_t('A' + h));
    return text;
}

// Shapes of list pairs on which the engine must give the reference's records.
enum class Shape {
    Random,         // both lists drawn from a small alphabet
    EditedCopy,     // the second list is the first with scattered edits
    MostlyUnpaired, // most lines occur in one list only, the rest from a small alphabet
    AllUnpaired,    // no line of one list occurs in the other
    AllEqual,       // one line repeated, the lists of different lengths
    OneSideEmpty,
    RepeatedBlocks, // the same few blocks of lines in different orders
};

// Builds one pair of the given shape. List lengths fall in 0..maxLen, and repeatable lines are
// drawn from 0..alphabet−1. unpaired is shared by both lists, so a unique line never appears
// twice, even across the pair.
std::pair<Hashes, Hashes> makePair(Shape shape, QRandomGenerator& random, int maxLen, int alphabet) {
    const auto length = [&] { return std::size_t(random.bounded(maxLen + 1)); };
    // Values from 1000 up never repeat: a line no other line equals.
    quint32 unpaired = 1000;
    // unpairedPercent is the chance per line, out of 100, of a unique line instead of an alphabet
    // value.
    const auto drawn = [&](std::size_t n, int unpairedPercent) {
        Hashes h(n);
        for (quint32& v : h)
            v = random.bounded(100) < unpairedPercent ? unpaired++ : quint32(random.bounded(alphabet));
        return h;
    };
    switch (shape) {
    case Shape::Random:
        return {drawn(length(), 0), drawn(length(), 0)};
    case Shape::EditedCopy: {
        Hashes first = drawn(length(), 30);
        Hashes second;
        for (const quint32 v : first) {
            // Per line of first: roll 0–3 drops it; 4–7 inserts a unique line and then an alphabet
            // value in its place; 8–11 only replaces it; 12–99 keeps it.
            const int roll = random.bounded(100);
            if (roll < 4)
                continue;
            if (roll < 8)
                second.push_back(unpaired++);
            second.push_back(roll < 12 ? quint32(random.bounded(alphabet)) : v);
        }
        return {first, second};
    }
    case Shape::MostlyUnpaired:
        return {drawn(length(), 75), drawn(length(), 75)};
    case Shape::AllUnpaired:
        return {drawn(length(), 100), drawn(length(), 100)};
    case Shape::AllEqual:
        // Both lists repeat the value 7, so only their lengths differ.
        return {Hashes(length(), 7), Hashes(length(), 7)};
    case Shape::OneSideEmpty:
        return random.bounded(2) == 0 ? std::pair{Hashes(), drawn(length(), 50)}
                                      : std::pair{drawn(length(), 50), Hashes()};
    case Shape::RepeatedBlocks: {
        // Four blocks of 1 to 6 lines each. Each list picks length()/4 blocks with repetition, so
        // maxLen 120 gives at most 30 blocks per list.
        std::vector<Hashes> blocks;
        for (int b = 0; b < 4; ++b)
            blocks.push_back(drawn(std::size_t(1 + random.bounded(6)), 20));
        const auto list = [&] {
            Hashes h;
            for (std::size_t n = length() / 4; n > 0; --n) {
                const Hashes& block = blocks[std::size_t(random.bounded(4))];
                h.insert(h.end(), block.begin(), block.end());
            }
            return h;
        };
        return {list(), list()};
    }
    }
    // Each enumerator returns inside the switch; any other value gives two empty lists.
    return {};
}

} // namespace

class TestDiff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownCases_data();
    void knownCases();
    void shortestScript_data();
    void shortestScript();
    void longListsWithScatteredEdits();
    void sameRecordsAsReference_data();
    void sameRecordsAsReference();
    void resultReplacedByNextComparison();
    void failedComparisonLeavesNoRecords_data();
    void failedComparisonLeavesNoRecords();
    void getChangeOutOfRangeThrows();
    void reentryRefused();
    void handlerExceptionEndsComparison();
};

void TestDiff::knownCases_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Expected records are written as {Kind, Index1, Index2, Count}.
    QTest::addColumn<Changes>("expected");

    QTest::newRow("equal") << "ABC"
                           << "ABC" << Changes{};
    QTest::newRow("both_empty") << ""
                                << "" << Changes{};
    QTest::newRow("first_empty") << ""
                                 << "AB" << Changes{{dkAdded, 0, 0, 2}};
    QTest::newRow("second_empty") << "AB"
                                  << "" << Changes{{dkDeleted, 0, 0, 2}};
    QTest::newRow("one_inserted") << "ABC"
                                  << "AXBC" << Changes{{dkAdded, 1, 1, 1}};
    QTest::newRow("one_deleted") << "ABC"
                                 << "AC" << Changes{{dkDeleted, 1, 0, 1}};
    QTest::newRow("one_replaced") << "ABC"
                                  << "AXC" << Changes{{dkModified, 1, 1, 1}};
    QTest::newRow("single_lines_differ") << "A"
                                         << "B" << Changes{{dkModified, 0, 0, 1}};
    QTest::newRow("two_replaced_by_three") << "AB"
                                           << "XYZ" << Changes{{dkModified, 0, 0, 2}, {dkAdded, 2, 2, 1}};
    QTest::newRow("two_single_replacements")
        << "ABCD"
        << "XBYD" << Changes{{dkModified, 0, 0, 1}, {dkModified, 2, 2, 1}};
    QTest::newRow("block_replaced") << "ABCDEF"
                                    << "ABXYEF" << Changes{{dkModified, 2, 2, 2}};
    QTest::newRow("inserted_at_front") << "ABC"
                                       << "XYABC" << Changes{{dkAdded, 0, 0, 2}};
    // Where several shortest scripts exist, these rows pin the engine's choice. For AB -> BA it
    // keeps A, adds B before it and deletes the old B.
    QTest::newRow("swapped_pair") << "AB"
                                  << "BA" << Changes{{dkAdded, 0, 0, 1}, {dkDeleted, 1, 0, 1}};
    QTest::newRow("reversed_three") << "ABC"
                                    << "CBA" << Changes{{dkAdded, 0, 0, 2}, {dkDeleted, 1, 0, 2}};
    QTest::newRow("rotated_by_one") << "ABAB"
                                    << "BABA" << Changes{{dkAdded, 0, 0, 1}, {dkDeleted, 3, 0, 1}};
}

void TestDiff::knownCases() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(Changes, expected);

    TDiff diff;
    QVERIFY(diff.CompareLists(lettersToHashes(first), lettersToHashes(second)));
    QCOMPARE(resultOf(diff), expected);
    // Also replays the expected records, so a wrong table row fails even when the engine agrees
    // with it.
    QCOMPARE(checkScript(lettersToHashes(first), lettersToHashes(second), expected), QString());
}

void TestDiff::shortestScript_data() {
    QTest::addColumn<int>("alphabet");
    QTest::addColumn<int>("pairs"); // 0: every pair of lists up to length 6
    // Binary lists of length 0 to 6 number 127, so this row runs 127 × 127 = 16129 pairs.
    QTest::newRow("every_pair_of_two_letters_up_to_6") << 2 << 0;
    QTest::newRow("random_one_letter") << 1 << 300;
    QTest::newRow("random_two_letters") << 2 << 4000;
    QTest::newRow("random_three_letters") << 3 << 4000;
    QTest::newRow("random_five_letters") << 5 << 4000;
}

void TestDiff::shortestScript() {
    QFETCH(int, alphabet);
    QFETCH(int, pairs);

    std::vector<Hashes> firsts;
    std::vector<Hashes> seconds;
    if (pairs == 0) {
        std::vector<Hashes> all;
        for (int len = 0; len <= 6; ++len)
            for (int bits = 0; bits < (1 << len); ++bits) {
                Hashes h;
                for (int i = 0; i < len; ++i)
                    h.push_back(quint32((bits >> i) & 1));
                all.push_back(h);
            }
        for (const Hashes& a : all)
            for (const Hashes& b : all) {
                firsts.push_back(a);
                seconds.push_back(b);
            }
    } else {
        // The seed depends only on the alphabet, so each row draws the same lists, of length 0 to
        // 40, on every run.
        QRandomGenerator random(quint32(1000 + alphabet));
        const auto list = [&] {
            Hashes h(std::size_t(random.bounded(41)));
            for (quint32& v : h)
                v = quint32(random.bounded(alphabet));
            return h;
        };
        for (int p = 0; p < pairs; ++p) {
            firsts.push_back(list());
            seconds.push_back(list());
        }
    }

    // One engine serves every pair, relying on each CompareLists replacing the previous records.
    TDiff diff;
    for (std::size_t p = 0; p < firsts.size(); ++p) {
        // QFAIL carries the describe text of the failing pair, which a plain QVERIFY would not
        // show.
        if (!diff.CompareLists(firsts[p], seconds[p]))
            QFAIL(qPrintable(QStringLiteral("comparison failed: ") + describe(firsts[p], seconds[p])));
        const QString problem = checkScript(firsts[p], seconds[p], resultOf(diff));
        if (!problem.isEmpty())
            QFAIL(qPrintable(describe(firsts[p], seconds[p]) + QStringLiteral(": ") + problem));
    }
}

void TestDiff::longListsWithScatteredEdits() {
    // Many separate differences in a long list: deep recursion and many merged runs.
    QRandomGenerator random(7);
    Hashes first(3000);
    for (quint32& v : first)
        v = quint32(random.bounded(40));
    Hashes second;
    // Per line, roll 0–4 drops it, 5–9 inserts a value from 100..1099 (never one of the 40
    // original values) before a replacement, 10–14 replaces it, and the rest keep it.
    for (const quint32 v : first) {
        const int roll = random.bounded(100);
        if (roll < 5)
            continue; // deleted
        if (roll < 10)
            second.push_back(quint32(100 + random.bounded(1000))); // new line
        second.push_back(roll < 15 ? quint32(random.bounded(40)) : v);
    }
    TDiff diff;
    QVERIFY(diff.CompareLists(first, second));
    // About 15 percent of lines are edited, so many separate runs are expected; the bound shows
    // the differences were not merged into a few large records.
    QVERIFY(diff.ChangeCount() > 100);
    QCOMPARE(checkScript(first, second, resultOf(diff)), QString());
}

void TestDiff::sameRecordsAsReference_data() {
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<int>("alphabet");
    QTest::newRow("random_one_letter") << Shape::Random << 300 << 40 << 1;
    QTest::newRow("random_two_letters") << Shape::Random << 3000 << 40 << 2;
    QTest::newRow("random_four_letters") << Shape::Random << 3000 << 60 << 4;
    QTest::newRow("random_long_three_letters") << Shape::Random << 40 << 700 << 3;
    QTest::newRow("edited_copy") << Shape::EditedCopy << 300 << 400 << 5;
    QTest::newRow("edited_copy_long") << Shape::EditedCopy << 6 << 6000 << 8;
    QTest::newRow("mostly_unpaired") << Shape::MostlyUnpaired << 2000 << 80 << 3;
    QTest::newRow("mostly_unpaired_long") << Shape::MostlyUnpaired << 10 << 3000 << 6;
    QTest::newRow("all_unpaired") << Shape::AllUnpaired << 500 << 60 << 1;
    QTest::newRow("all_unpaired_long") << Shape::AllUnpaired << 4 << 2000 << 1;
    QTest::newRow("all_equal") << Shape::AllEqual << 300 << 50 << 1;
    QTest::newRow("one_side_empty") << Shape::OneSideEmpty << 100 << 50 << 3;
    QTest::newRow("repeated_blocks") << Shape::RepeatedBlocks << 1000 << 120 << 3;
}

void TestDiff::sameRecordsAsReference() {
    QFETCH(Shape, shape);
    QFETCH(int, pairs);
    QFETCH(int, maxLen);
    QFETCH(int, alphabet);

    // The seed is built from the row's parameters, so rows draw different pairs that repeat from
    // run to run.
    QRandomGenerator random(quint32(31 * int(shape) + maxLen + alphabet));
    TDiff diff;
    for (int p = 0; p < pairs; ++p) {
        const auto [first, second] = makePair(shape, random, maxLen, alphabet);
        const std::optional<std::vector<TDiffChange>> expected =
            sv::compare::reference::compareLists(first, second);
        // The reference must succeed on every generated pair; a refusal fails the row before the
        // engine runs.
        QVERIFY(expected.has_value());
        QVERIFY(diff.CompareLists(first, second));
        // The raw vectors are compared first and converted only on a mismatch. QCOMPARE on the
        // QLists then prints both sides element by element through toString, and QFAIL still ends
        // the row if that comparison passes.
        if (diff.changes() != *expected) {
            QCOMPARE(resultOf(diff), Changes(expected->begin(), expected->end()));
            QFAIL("records differ");
        }
    }
}

void TestDiff::resultReplacedByNextComparison() {
    TDiff diff;
    QVERIFY(diff.CompareLists(lettersToHashes("AB"), lettersToHashes("XYZ")));
    QCOMPARE(diff.ChangeCount(), 2);
    // Equal lists leave 0 records, which shows the two from AB -> XYZ were dropped rather than
    // kept.
    QVERIFY(diff.CompareLists(lettersToHashes("ABC"), lettersToHashes("ABC")));
    QCOMPARE(diff.ChangeCount(), 0);
    QVERIFY(diff.CompareLists(lettersToHashes("ABC"), lettersToHashes("AC")));
    QCOMPARE(resultOf(diff), (Changes{{dkDeleted, 1, 0, 1}}));
    // Clear also empties the result outside a comparison.
    diff.Clear();
    QCOMPARE(diff.ChangeCount(), 0);
}

void TestDiff::failedComparisonLeavesNoRecords_data() {
    QTest::addColumn<bool>("firstAbsent");
    QTest::addColumn<bool>("secondAbsent");
    QTest::addColumn<int>("len1");
    QTest::newRow("first_absent") << true << false << 0;
    QTest::newRow("second_absent") << false << true << 0;
    QTest::newRow("negative_length") << false << false << -1;
}

void TestDiff::failedComparisonLeavesNoRecords() {
    QFETCH(bool, firstAbsent);
    QFETCH(bool, secondAbsent);
    QFETCH(int, len1);

    TDiff diff;
    // A successful comparison first leaves records, so the final count shows the refused call
    // removed them.
    QVERIFY(diff.CompareLists(lettersToHashes("AB"), lettersToHashes("XYZ")));
    QVERIFY(diff.ChangeCount() > 0);
    const Hashes other = lettersToHashes("XYZ");
    // This overload takes two arrays and their lengths. A null array or a negative length makes it
    // return false; the first_absent row refuses a null first array even though its length is 0.
    QVERIFY(!diff.CompareLists(firstAbsent ? nullptr : other.data(), secondAbsent ? nullptr : other.data(),
                               len1, 3));
    QCOMPARE(diff.ChangeCount(), 0);
}

void TestDiff::getChangeOutOfRangeThrows() {
    TDiff diff;
    QVERIFY(diff.CompareLists(lettersToHashes("A"), lettersToHashes("B")));
    QCOMPARE(diff.GetChange(0), (TDiffChange{dkModified, 0, 0, 1}));
    // Indices outside 0..ChangeCount()−1 throw std::range_error, negative ones included.
    QVERIFY_THROWS_EXCEPTION(std::range_error, (void)diff.GetChange(1));
    QVERIFY_THROWS_EXCEPTION(std::range_error, (void)diff.GetChange(-1));
}

void TestDiff::reentryRefused() {
    const Hashes first = lettersToHashes("ABCDEFGHIJ");
    const Hashes second = lettersToHashes("AXCDYFGZIJQ");
    // A second engine without a handler supplies the records that the handled comparison must
    // still produce.
    TDiff reference;
    QVERIFY(reference.CompareLists(first, second));

    TDiff diff;
    int calls = 0;
    bool nestedRefused = true;
    bool busyInside = true;
    // The handler runs during CompareLists. It records whether the engine reports itself busy,
    // tries a nested comparison and calls Clear; none of these may disturb the outer result
    // compared below.
    diff.setPendingEventsHandler([&] {
        ++calls;
        busyInside = busyInside && diff.isComparing();
        // What a second user command would do while the first comparison handles events.
        nestedRefused = nestedRefused && !diff.CompareLists(second, first);
        diff.Clear();
    });
    QVERIFY(!diff.isComparing());
    QVERIFY(diff.CompareLists(first, second));
    QVERIFY(calls > 0);
    QVERIFY(busyInside);
    QVERIFY(nestedRefused);
    QVERIFY(!diff.isComparing());
    QCOMPARE(resultOf(diff), resultOf(reference));

    // Afterwards the engine takes comparisons again.
    diff.setPendingEventsHandler({});
    QVERIFY(diff.CompareLists(second, first));
    QVERIFY(diff.ChangeCount() > 0);
}

void TestDiff::handlerExceptionEndsComparison() {
    TDiff diff;
    QVERIFY(diff.CompareLists(lettersToHashes("AB"), lettersToHashes("XYZ")));
    // The first comparison leaves 2 records, so the later count of 0 shows the throwing run
    // dropped the old result.
    diff.setPendingEventsHandler([] { throw std::runtime_error("stop"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             diff.CompareLists(lettersToHashes("AB"), lettersToHashes("BA")));
    // Once the exception escapes CompareLists, the engine is no longer busy and takes the next
    // call, which gives the 2 records of the swapped pair.
    QVERIFY(!diff.isComparing());
    QCOMPARE(diff.ChangeCount(), 0);
    diff.setPendingEventsHandler({});
    QVERIFY(diff.CompareLists(lettersToHashes("AB"), lettersToHashes("BA")));
    QCOMPARE(diff.ChangeCount(), 2);
}

QTEST_APPLESS_MAIN(TestDiff)
#include "tst_diff.moc"
