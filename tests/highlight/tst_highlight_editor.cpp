#include "highlight/lazyhighlight.h"
#include "highlight/tsynsamplesyn.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace sv::highlight;
using namespace Qt::StringLiterals;

namespace {

// Counts the blocks it highlights, to see where re-highlighting stops.
class CountingSyn : public TSynSampleSyn {
public:
    using TSynSampleSyn::TSynSampleSyn;
    int count = 0;

protected:
    void highlightBlock(const QString& text) override {
        ++count;
        TSynSampleSyn::highlightBlock(text);
    }
};

// The look of each character of a block as a letter: k bold (reserved word), c green (comment),
// f blue (function), n red (number, constant), s navy (symbol), . no format.
QString looks(const QTextBlock& block) {
    QString out(block.length() - 1, u'.');
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        QChar mark = u'?';
        if (range.format.fontWeight() == QFont::Bold)
            mark = u'k';
        else if (range.format.foreground().color() == QColor(0, 128, 0))
            mark = u'c';
        else if (range.format.foreground().color() == QColor(0, 0, 255))
            mark = u'f';
        else if (range.format.foreground().color() == QColor(255, 0, 0))
            mark = u'n';
        else if (range.format.foreground().color() == QColor(0, 0, 128))
            mark = u's';
        for (int i = range.start; i < range.start + range.length; ++i)
            out[i] = mark;
    }
    return out;
}

// A document as an editor holds it: only with a layout does it report its changes to a highlighter.
struct EditorDocument : QTextDocument {
    EditorDocument() { documentLayout(); }
};

QStringList looks(const QTextDocument& document) {
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out << looks(block);
    return out;
}

} // namespace

class TestEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void braceCommentColoursFollowingLines();
    void rehighlightStopsWhereStateHolds();
    void applyingOptionsRepaints();
    void lazyRowsLookAsWholeDocument();
};

void TestEditor::braceCommentColoursFollowingLines() {
    HighlightAttributes attributes;
    EditorDocument document;
    TSynSampleSyn highlighter(attributes, &document);
    document.setPlainText(u"x := 1;\n{ open\nSMA(5)\nend } begin\ny"_s);
    QCOMPARE(looks(document),
             (QStringList{u"..ss.ns"_s, u"cccccc"_s, u"cccccc"_s, u"ccccc.kkkkk"_s, u"."_s}));
    QCOMPARE(document.findBlockByNumber(2).userState(), int(Range::rsBraceComment));
    QCOMPARE(document.findBlockByNumber(3).userState(), int(Range::rsUnknown));

    // Deleting the "{" uncovers the lines below (Open is a host constant).
    QTextCursor cursor(document.findBlockByNumber(1));
    cursor.deleteChar();
    QCOMPARE(looks(document), (QStringList{u"..ss.ns"_s, u".nnnn"_s, u"fffsns"_s, u"kkk...kkkkk"_s, u"."_s}));

    // Putting it back covers them again, up to the line with "}".
    cursor.insertText(u"{"_s);
    QCOMPARE(looks(document),
             (QStringList{u"..ss.ns"_s, u"cccccc"_s, u"cccccc"_s, u"ccccc.kkkkk"_s, u"."_s}));
}

void TestEditor::rehighlightStopsWhereStateHolds() {
    HighlightAttributes attributes;
    EditorDocument document;
    CountingSyn highlighter(attributes, &document);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << u"a := b + 1;"_s;
    document.setPlainText(lines.join(u'\n'));

    // An edit that leaves the line's range alone re-highlights that line only.
    QTextCursor cursor(document.findBlockByNumber(100));
    highlighter.count = 0;
    cursor.insertText(u"x"_s);
    QCOMPARE(highlighter.count, 1);

    // Opening a comment changes every following range: the rest of the document follows.
    highlighter.count = 0;
    cursor.insertText(u"{"_s);
    QCOMPARE(highlighter.count, 100);
    QCOMPARE(looks(document.lastBlock()), u"ccccccccccc"_s);

    // Typing inside the open comment keeps every range: one line again.
    highlighter.count = 0;
    QTextCursor inside(document.findBlockByNumber(120));
    inside.insertText(u"y"_s);
    QCOMPARE(highlighter.count, 1);

    // Closing the comment on line 150 uncovers that line and the rest below it.
    highlighter.count = 0;
    QTextCursor closing(document.findBlockByNumber(150));
    closing.insertText(u"}"_s);
    QCOMPARE(highlighter.count, 50);
    QCOMPARE(looks(document.findBlockByNumber(150)), u"c..ss...s.ns"_s);
    QCOMPARE(looks(document.lastBlock()), u"..ss...s.ns"_s);
}

void TestEditor::applyingOptionsRepaints() {
    HighlightAttributes attributes;
    EditorDocument document;
    TSynSampleSyn first(attributes, &document);
    EditorDocument other;
    TSynSampleSyn second(attributes, &other);
    document.setPlainText(u"{ note }"_s);
    other.setPlainText(u"#Red"_s);

    HighlightStyle style;
    style.comment = {Rgb{1, 2, 3}, FontStyle{.italic = true}};
    style.constant = {Rgb{4, 5, 6}, FontStyle{.underline = true}};
    attributes.applyStyle(style);

    const auto formats = document.begin().layout()->formats();
    QCOMPARE(formats.size(), 1);
    QCOMPARE(formats[0].length, 8);
    QCOMPARE(formats[0].format.foreground().color(), QColor(1, 2, 3));
    QVERIFY(formats[0].format.fontItalic());
    QVERIFY(formats[0].format.fontWeight() != QFont::Bold);

    // "#" and "Red" both take the constant options: one range of four characters.
    const auto otherFormats = other.begin().layout()->formats();
    QCOMPARE(otherFormats.size(), 1);
    QCOMPARE(otherFormats[0].length, 4);
    QCOMPARE(otherFormats[0].format.foreground().color(), QColor(4, 5, 6));
    QVERIFY(otherFormats[0].format.fontUnderline());
}

void TestEditor::lazyRowsLookAsWholeDocument() {
    const QString text =
        u"var n: integer;\n{ a note\nstill a note }\nn := 12 + #Red;\nif n > 1 then { again\n"
        u"PlotSeries( n );\nend;"_s;
    HighlightAttributes attributes;
    EditorDocument whole;
    TSynSampleSyn syn(attributes, &whole);
    whole.setPlainText(text);
    EditorDocument lazy;
    LazyHighlight rows(attributes, &lazy);
    lazy.setPlainText(text);

    // Only the rows asked for are coloured, with the range the rows above leave open.
    QVERIFY(rows.formatBlocks(lazy.findBlockByNumber(2), lazy.findBlockByNumber(5)));
    const QStringList expected = looks(whole);
    const QStringList got = looks(lazy);
    QCOMPARE(got.mid(2, 4), expected.mid(2, 4));
    QCOMPARE(got[0], QString(got[0].size(), u'.'));
    QCOMPARE(got[6], QString(got[6].size(), u'.'));
    QVERIFY(!rows.formatBlocks(lazy.findBlockByNumber(2), lazy.findBlockByNumber(5)));

    // Closing the comment above changes what the rows below start with.
    QTextCursor cursor(lazy.findBlockByNumber(1));
    cursor.insertText(u"}"_s);
    QTextCursor wholeCursor(whole.findBlockByNumber(1));
    wholeCursor.insertText(u"}"_s);
    QVERIFY(rows.formatBlocks(lazy.begin(), lazy.lastBlock()));
    QCOMPARE(looks(lazy), looks(whole));
}

QTEST_MAIN(TestEditor)
#include "tst_highlight_editor.moc"
