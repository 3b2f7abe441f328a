/*
 * Checks the highlight scanner and the helpers built on it. A data table feeds lines through
 * scan(), which drives Scanner the way an editor does and turns each line's tokens into text for
 * comparison. Separate tests cover what happens past the end of a line, the range reported while a
 * string or comment is open, and whether scanLine and HighlightAttributes::styledRuns agree with
 * the scanner across a line break. The scanner's range is the only state carried from one line to
 * the next. setLine starts a line on its first token, and each next() moves on until eol().
 */
#include "highlight/attributes.h"
#include "highlight/scanner.h"

#include <QTest>

using namespace sv::highlight;
using namespace Qt::StringLiterals;

namespace {

// Scans the lines as an editor does (range carried line to line) and writes each line's tokens as
// "Kind[text] Kind[text] ...". Also checks that the tokens of each line tile it exactly, which
// every rule must keep.
QStringList scan(const QStringList& lines, Range* endRange = nullptr) {
    Scanner scanner;
    QStringList out;
    for (const QString& line : lines) {
        QStringList tokens;
        qsizetype covered = 0;
        // setLine already stands on the first token, so the loop reads one before its first
        // next(). The scanner is reused for every line, so the range left by one line carries into
        // the next, and that is what lets a brace comment continue.
        for (scanner.setLine(line); !scanner.eol(); scanner.next()) {
            // Each token must start where the last one ended and must not be empty. A failure
            // replaces the whole result with one message, so the comparison in rules() fails and
            // shows it.
            if (scanner.tokenPos() != covered || scanner.tokenLength() <= 0)
                return {QStringLiteral("gap or empty token at %1 of \"%2\"").arg(covered).arg(line)};
            covered += scanner.tokenLength();
            // kindName gives the enumerator's name, and mid(2) drops its two-letter prefix, so
            // tkString prints as String.
            QString token = kindName(scanner.tokenKind()).mid(2).toString();
            token += u'[';
            token += scanner.token();
            token += u']';
            tokens << token;
        }
        // Catches a last token that stops short of the line's end, for example a five-character
        // line whose tokens cover only four.
        if (covered != line.size())
            return {QStringLiteral("line \"%1\" not covered").arg(line)};
        out << tokens.join(u' ');
    }
    // Only the range after the last line is reported.
    if (endRange)
        *endRange = scanner.range();
    return out;
}

} // namespace

class TestScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void endOfLineRepeats();
    void rangeDuringLine();
    void scanLineMatchesScanner();
};

void TestScanner::rules_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<Range>("endRange");

    // A row names an end range only when its last line leaves a comment open; otherwise rsUnknown
    // is expected.
    const auto row = [](const char* name, QStringList lines, QStringList expected,
                        Range end = Range::rsUnknown) { QTest::newRow(name) << lines << expected << end; };
    // Brace comments.
    row("comment_between_words", {u"begin {comment} end"_s},
        {u"Key[begin] Space[ ] Comment[{comment}] Space[ ] Key[end]"_s});
    // The empty third line gives no tokens, so its joined text is empty, yet the comment stays
    // open into the fourth line.
    row("brace_comment_over_lines", {u"x { open"_s, u"still"_s, {}, u"done } y"_s},
        {u"Identifier[x] Space[ ] Comment[{ open]"_s,
         u"Comment[still]"_s,
         {},
         u"Comment[done }] Space[ ] Identifier[y]"_s});
    row("brace_comment_left_open", {u"a {"_s, u"b"_s},
        {u"Identifier[a] Space[ ] Comment[{]"_s, u"Comment[b]"_s}, Range::rsBraceComment);
    // The first } closes the comment, so the inner { has no effect and the last } stands alone as
    // Unknown.
    row("comments_do_not_nest", {u"{ a { b } c }"_s},
        {u"Comment[{ a { b }] Space[ ] Identifier[c] Space[ ] Unknown[}]"_s});
    row("paren_star_is_symbols", {u"(*x*)"_s}, {u"Symbol[(] Symbol[*] Identifier[x] Symbol[*] Symbol[)]"_s});
    row("include_inside_comment_is_comment", {u"{ {$I x} y"_s},
        {u"Comment[{ {$I x}] Space[ ] Identifier[y]"_s});
    // When a continued brace comment's line begins with CR LF or a lone LF, that line break
    // becomes its own Space token ahead of the comment text.
    row("continued_comment_cr_lf_first", {u"{"_s, u"\r\nx}y"_s, u"{"_s, u"\nz"_s},
        {u"Comment[{]"_s, u"Space[\r\n] Comment[x}] Identifier[y]"_s, u"Comment[{]"_s,
         u"Space[\n] Comment[z]"_s},
        Range::rsBraceComment);
    // Include text.
    row("include_directive", {u"{$I common.wls} x"_s},
        {u"CommentIncl[{$I common.wls}] Space[ ] Identifier[x]"_s});
    // A $ outside a comment opens include text that runs to the end of the line.
    row("dollar_mid_line", {u"a $b c;"_s}, {u"Identifier[a] Space[ ] CommentIncl[$b c;]"_s});
    // A } ends include text and belongs to it.
    row("dollar_closed_by_brace", {u"a$b}c"_s}, {u"Identifier[a] CommentIncl[$b}] Identifier[c]"_s});
    row("include_not_carried", {u"{$I x"_s, u"begin"_s}, {u"CommentIncl[{$I x]"_s, u"Key[begin]"_s});
    // Strings.
    row("string_unterminated", {u"'abc"_s, u"end"_s}, {u"String['abc]"_s, u"Key[end]"_s});
    // Two quotes in a row close one string and open the next.
    row("doubled_quote_two_strings", {u"'it''s'"_s}, {u"String['it'] String['s']"_s});
    row("string_hides_openers", {u"'{ // $' x"_s}, {u"String['{ // $'] Space[ ] Identifier[x]"_s});
    // Slashes.
    row("single_slash", {u"a / b"_s}, {u"Identifier[a] Space[ ] Identifier[/] Space[ ] Identifier[b]"_s});
    row("slash_comment_not_carried", {u"a // b {"_s, u"end"_s},
        {u"Identifier[a] Space[ ] Comment[// b {]"_s, u"Key[end]"_s});
    // Digits and points by their neighbour.
    row("number_with_point", {u"12.5"_s}, {u"Number[1] Number[2] Number[.] Number[5]"_s});
    // A digit right after a letter or a function word is an Identifier; at line start or after a
    // digit, a point or an underscore it is a Number. A point is a Number after a digit and an
    // Identifier at line start or after another point.
    row("digit_after_function", {u"SMA2"_s}, {u"WLDF[SMA] Identifier[2]"_s});
    row("second_digit_after_letter", {u"X12"_s}, {u"Identifier[X] Identifier[1] Number[2]"_s});
    row("point_after_name_digit", {u"X1.5"_s}, {u"Identifier[X] Identifier[1] Number[.] Number[5]"_s});
    row("digit_after_underscore", {u"_1"_s}, {u"Identifier[_] Number[1]"_s});
    row("line_starts_with_digit", {u"5"_s}, {u"Number[5]"_s});
    row("line_starts_with_point", {u".5"_s}, {u"Identifier[.] Number[5]"_s});
    row("point_after_point", {u"1..2"_s}, {u"Number[1] Number[.] Identifier[.] Number[2]"_s});
    // Words.
    row("symbolr_then_constant", {u"#Red"_s}, {u"SymbolR[#] WLDC[Red]"_s});
    // Function names match in any case, like reserved words.
    row("function_any_case", {u"sma SMA Sma"_s}, {u"WLDF[sma] Space[ ] WLDF[SMA] Space[ ] WLDF[Sma]"_s});
    row("reserved_any_case", {u"BEGIN Begin"_s}, {u"Key[BEGIN] Space[ ] Key[Begin]"_s});
    row("unlisted_word", {u"IntToStr"_s}, {u"Identifier[IntToStr]"_s});
    // White space.
    row("control_codes_are_space", {u"a\t\u0001 \u001f\u000b\u000cb"_s},
        {u"Identifier[a] Space[\t\u0001 \u001f\u000b\u000c] Identifier[b]"_s});
    // A CR without an LF still counts as space.
    row("lone_cr", {u"a\rb"_s}, {u"Identifier[a] Space[\r] Identifier[b]"_s});
    row("cr_lf_one_token", {u"a\r\nb"_s}, {u"Identifier[a] Space[\r\n] Identifier[b]"_s});
    row("lf_alone", {u"\n\n"_s}, {u"Space[\n] Space[\n]"_s});
    // CR LF inside a run of spaces joins that run rather than forming its own token.
    row("space_run_takes_cr_lf", {u"a \r\n b"_s}, {u"Identifier[a] Space[ \r\n ] Identifier[b]"_s});
    // Unknown characters.
    row("stray_brace_and_del", {u"}\x7f"_s}, {u"Unknown[}] Unknown[\x7f]"_s});
    row("high_half_one_each", {u"\u00e9\u00ff\u20ac"_s},
        {u"Unknown[\u00e9] Unknown[\u00ff] Unknown[\u20ac]"_s});
    // Both halves of a surrogate pair make one token, so the token length is 2 here.
    row("surrogate_pair_one_token", {u"\U0001F600x"_s}, {u"Unknown[\U0001F600] Identifier[x]"_s});
    // The explicit lengths keep the NUL in both strings. For the expected text, 13 + 1 + 10 + 1 +
    // 13 = 38 characters.
    row("nul_inside_line", {QStringView(u"a\0b", 3).toString()},
        {QStringView(u"Identifier[a] Unknown[\0] Identifier[b]", 38).toString()});
    row("plain_symbols", {u"()[];:=+-*<>,\"^"_s},
        {u"Symbol[(] Symbol[)] Symbol[[] Symbol[]] Symbol[;] Symbol[:] Symbol[=] Symbol[+] Symbol[-] "
         "Symbol[*] Symbol[<] Symbol[>] Symbol[,] Symbol[\"] Symbol[^]"_s});
}

void TestScanner::rules() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QFETCH(Range, endRange);
    // Starts from a value that rows ending in rsUnknown would not overwrite wrongly, since scan()
    // always stores the final range.
    Range range = Range::rsUnknown;
    QCOMPARE(scan(lines, &range), expected);
    QCOMPARE(range, endRange);
}

// For "ab" one Identifier covers positions 0 and 1, so a single next() reaches eol with tokenPos
// 2. Further next() calls stay at eol with length 0.
void TestScanner::endOfLineRepeats() {
    Scanner scanner;
    const QString line = u"ab"_s;
    scanner.setLine(line);
    scanner.next();
    QVERIFY(scanner.eol());
    QCOMPARE(scanner.tokenPos(), 2);
    scanner.next();
    QVERIFY(scanner.eol());
    QCOMPARE(scanner.tokenLength(), 0);
    // An empty line is at eol at once, with no token.
    scanner.setLine(QStringView());
    QVERIFY(scanner.eol());
}

// Strings, slash comments and include text report their range while open; the next scan, on this
// line or the next, starts from rsUnknown.
void TestScanner::rangeDuringLine() {
    Scanner scanner;
    const QString line = u"'ab"_s;
    // The unterminated string reports rsString while the scanner stands on it.
    scanner.setLine(line);
    QCOMPARE(scanner.tokenKind(), TokenKind::tkString);
    QCOMPARE(scanner.range(), Range::rsString);
    const QString next = u"x"_s;
    // The open string is not carried, so the next line scans as code.
    scanner.setLine(next);
    QCOMPARE(scanner.tokenKind(), TokenKind::tkIdentifier);
    QCOMPARE(scanner.range(), Range::rsUnknown);

    const QString comment = u"x //c"_s;
    // resetRange undoes the brace-comment range, so the x below is scanned as an identifier rather
    // than as comment text.
    scanner.setRange(Range::rsBraceComment);
    scanner.resetRange();
    scanner.setLine(comment);
    // The two next() calls step past x and the space onto the // token.
    scanner.next();
    scanner.next();
    QCOMPARE(scanner.tokenKind(), TokenKind::tkComment);
    QCOMPARE(scanner.range(), Range::rsSlashComment);
}

void TestScanner::scanLineMatchesScanner() {
    const QString first = u"x := {$I a} 'b' { c"_s;
    const QString second = u"d } #Red"_s;
    std::vector<TokenRun> runs;
    const Range afterFirst = scanLine(first, Range::rsUnknown, runs);
    QCOMPARE(afterFirst, Range::rsBraceComment);
    QCOMPARE(runs.back(), (TokenRun{16, 3, TokenKind::tkComment}));
    QCOMPARE(runs.size(), 10u);

    HighlightAttributes attributes;
    std::vector<StyledRun> styled;
    // Started in that brace comment, the second line gives "d }", a space, # and Red, which makes
    // 4 runs. With the comment closed, the line ends in rsUnknown.
    QCOMPARE(attributes.styledRuns(second, afterFirst, styled), Range::rsUnknown);
    QCOMPARE(styled.size(), 4u);
    QCOMPARE(styled[0].kind, TokenKind::tkComment);
    QCOMPARE(styled[0].length, 3);
    QCOMPARE(styled[0].attribute->name.toString(), u"Comment"_s);
    QCOMPARE(styled[2].attribute->name.toString(), u"SymbolR"_s);
    QCOMPARE(styled[3].attribute->name.toString(), u"WLDC"_s);
    QVERIFY(styled[3].attribute->foreground == (Rgb{255, 0, 0}));
}

QTEST_APPLESS_MAIN(TestScanner)
#include "tst_highlight_scanner.moc"
