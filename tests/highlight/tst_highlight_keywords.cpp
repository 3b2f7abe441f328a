/*
 * Checks the keyword tables and their lookup: the sizes of the three lists, that every word gives
 * its own list's kind in any letter case, the letter-sum hash keyHash, and that keywordKind
 * rejects runs that only share a sum, a prefix or letters with a listed word. Words come as spans
 * of std::string_view and are read as Latin-1 into QString.
 */
#include "highlight/keywords.h"

#include <QSet>
#include <QTest>

using namespace sv::highlight;
using namespace Qt::StringLiterals;

class TestKeywords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listSizes();
    void everyWordInItsListOnly();
    void keyHash_data();
    void keyHash();
    void lookup_data();
    void lookup();
};

void TestKeywords::listSizes() {
    // 90 + 53 + 470 = 613, the count of distinct lower-case words checked below, so no word may
    // appear in two lists.
    QCOMPARE(reservedWords().size(), 90u);
    QCOMPARE(hostConstants().size(), 53u);
    QCOMPARE(hostFunctions().size(), 470u);
}

// Each listed word, as listed, in lower case and in upper case, gives its own list's kind, and no
// word appears twice in any letter case.
void TestKeywords::everyWordInItsListOnly() {
    // Holds each word lower-cased, so a repeat in another case or another list fails at once.
    QSet<QString> seen;
    const auto check = [&](std::span<const std::string_view> words, TokenKind kind) {
        for (const std::string_view w : words) {
            const QString word = QString::fromLatin1(w.data(), qsizetype(w.size()));
            QVERIFY2(!seen.contains(word.toLower()), qPrintable(word));
            seen.insert(word.toLower());
            // Every listed word must hash no higher than kMaxKeyHash.
            QVERIFY2(sv::highlight::keyHash(word) <= kMaxKeyHash, qPrintable(word));
            for (const QString& form : {word, word.toLower(), word.toUpper()})
                QVERIFY2(keywordKind(form) == kind, qPrintable(form));
        }
    };
    check(reservedWords(), TokenKind::tkKey);
    check(hostConstants(), TokenKind::tkWLDC);
    check(hostFunctions(), TokenKind::tkWLDF);
    QCOMPARE(seen.size(), 613);
}

void TestKeywords::keyHash_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("hash");
    QTest::newRow("upper_a") << u"A"_s << 1;
    QTest::newRow("lower_z") << u"z"_s << 26;
    QTest::newRow("underscore") << u"_"_s << 31;
    // Letters count by alphabet position in either case, and an underscore counts 31. Here b2 + e5
    // + g7 + i9 + n14 = 37.
    QTest::newRow("case_blind") << u"BeGiN"_s << 37;
    QTest::newRow("largest_listed") << u"InstallReverseBreakEvenStop"_s << 332;
    // Past the largest sum counting stops, so even a huge run cannot overflow.
    QTest::newRow("huge_run") << QString(1 << 20, u'_') << kMaxKeyHash + 1;
}

void TestKeywords::keyHash() {
    QFETCH(QString, run);
    QFETCH(int, hash);
    QCOMPARE(sv::highlight::keyHash(run), hash);
}

void TestKeywords::lookup_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<TokenKind>("kind");
    // The upper-case and lower-case rows show that the lookup ignores letter case.
    QTest::newRow("equity_is_constant") << u"Equity"_s << TokenKind::tkWLDC;
    QTest::newRow("volume_is_function") << u"VOLUME"_s << TokenKind::tkWLDF;
    QTest::newRow("openinterest_is_function") << u"openinterest"_s << TokenKind::tkWLDF;
    QTest::newRow("largest_sum_found") << u"installreversebreakevenstop"_s << TokenKind::tkWLDF;
    // Same sum and length as "begin", different letters.
    QTest::newRow("anagram") << u"bengi"_s << TokenKind::tkIdentifier;
    QTest::newRow("prefix") << u"begi"_s << TokenKind::tkIdentifier;
    QTest::newRow("longer") << u"begins"_s << TokenKind::tkIdentifier;
    QTest::newRow("underscore_suffix") << u"SMA_"_s << TokenKind::tkIdentifier;
    QTest::newRow("underscore_prefix") << u"_Red"_s << TokenKind::tkIdentifier;
    // Adds s (19) to the largest listed word, giving 351, above every listed sum, so the lookup
    // misses.
    QTest::newRow("sum_above_table") << u"InstallReverseBreakEvenStops"_s << TokenKind::tkIdentifier;
    QTest::newRow("underscores_only") << u"__"_s << TokenKind::tkIdentifier;
    QTest::newRow("not_listed") << u"and"_s << TokenKind::tkIdentifier;
}

void TestKeywords::lookup() {
    QFETCH(QString, run);
    QFETCH(TokenKind, kind);
    QCOMPARE(keywordKind(run), kind);
}

QTEST_APPLESS_MAIN(TestKeywords)
#include "tst_highlight_keywords.moc"
