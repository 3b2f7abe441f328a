#include "highlight/attributes.h"

#include <QSignalSpy>
#include <QTest>

using namespace sv::highlight;
using namespace Qt::StringLiterals;

namespace {

QString describe(const Attribute& a) {
    QString colour = u"default"_s;
    if (a.foreground)
        colour = u"%1,%2,%3"_s.arg(a.foreground->red).arg(a.foreground->green).arg(a.foreground->blue);
    return u"%1 %2%3%4%5"_s.arg(a.name, colour, a.style.bold ? u" bold"_s : QString(),
                                a.style.italic ? u" italic"_s : QString(),
                                a.style.underline ? u" underline"_s : QString());
}

} // namespace

class TestAttributes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void design_data();
    void design();
    void tokenAttribute_data();
    void tokenAttribute();
    void colorRef();
    void applyStyle();
    void applyClearsStyle();
    void purposes();
};

void TestAttributes::design_data() {
    QTest::addColumn<AttributeId>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comment") << AttributeId::CommentAttri << u"Comment 0,128,0"_s;
    QTest::newRow("include") << AttributeId::CommentInclAttri << u"CommentIncl 255,0,0"_s;
    QTest::newRow("identifier") << AttributeId::IdentifierAttri << u"Identifier default"_s;
    QTest::newRow("key") << AttributeId::KeyAttri << u"Reserved Word default bold"_s;
    QTest::newRow("space") << AttributeId::SpaceAttri << u"Space default"_s;
    QTest::newRow("string") << AttributeId::StringAttri << u"String 0,255,255"_s;
    QTest::newRow("wldc") << AttributeId::WLDCAttri << u"WLDC 255,0,0"_s;
    QTest::newRow("number") << AttributeId::NumberAttri << u"Number 255,0,0"_s;
    QTest::newRow("symbols") << AttributeId::SymbolsAttri << u"Symbols 0,0,128"_s;
    QTest::newRow("symbolr") << AttributeId::SymbolRAttri << u"SymbolR 0,128,0"_s;
    QTest::newRow("wldf") << AttributeId::WLDFAttri << u"WLDF 0,0,255"_s;
}

void TestAttributes::design() {
    QFETCH(AttributeId, id);
    QFETCH(QString, expected);
    const HighlightAttributes attributes;
    QCOMPARE(describe(attributes.attribute(id)), expected);
}

void TestAttributes::tokenAttribute_data() {
    QTest::addColumn<TokenKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("number") << TokenKind::tkNumber << u"Number"_s;
    QTest::newRow("symbol") << TokenKind::tkSymbol << u"Symbols"_s;
    QTest::newRow("symbolr") << TokenKind::tkSymbolR << u"SymbolR"_s;
    QTest::newRow("comment") << TokenKind::tkComment << u"Comment"_s;
    QTest::newRow("include") << TokenKind::tkCommentIncl << u"CommentIncl"_s;
    QTest::newRow("identifier") << TokenKind::tkIdentifier << u"Identifier"_s;
    QTest::newRow("key") << TokenKind::tkKey << u"Reserved Word"_s;
    QTest::newRow("null") << TokenKind::tkNull << QString();
    QTest::newRow("space") << TokenKind::tkSpace << u"Space"_s;
    QTest::newRow("string") << TokenKind::tkString << u"String"_s;
    QTest::newRow("unknown") << TokenKind::tkUnknown << u"Identifier"_s;
    QTest::newRow("wldc") << TokenKind::tkWLDC << u"WLDC"_s;
    QTest::newRow("wldf") << TokenKind::tkWLDF << u"WLDF"_s;
}

void TestAttributes::tokenAttribute() {
    QFETCH(TokenKind, kind);
    QFETCH(QString, name);
    const HighlightAttributes attributes;
    const Attribute* attribute = attributes.tokenAttribute(kind);
    QCOMPARE(attribute ? attribute->name.toString() : QString(), name);
}

void TestAttributes::colorRef() {
    const Rgb rgb = Rgb::fromColorRef(0x00123456);
    QCOMPARE(rgb.red, 0x56);
    QCOMPARE(rgb.green, 0x34);
    QCOMPARE(rgb.blue, 0x12);
    QCOMPARE(rgb.toColorRef(), 0x00123456u);
}

// Every option group lands on its attributes; "constant" on both WLDC and SymbolR; Space keeps
// its design values.
void TestAttributes::applyStyle() {
    HighlightStyle style;
    AttributeSettings* groups[] = {&style.identifier, &style.function, &style.keywords,
                                   &style.constant,   &style.comment,  &style.strings,
                                   &style.symbols,    &style.numbers,  &style.include};
    std::uint8_t n = 1;
    for (AttributeSettings* group : groups) {
        group->foreground = Rgb{n, std::uint8_t(n * 2), std::uint8_t(n * 3)};
        group->style.italic = true;
        group->style.underline = n % 2;
        ++n;
    }
    HighlightAttributes attributes;
    QSignalSpy changed(&attributes, &HighlightAttributes::changed);
    attributes.applyStyle(style);
    QCOMPARE(changed.count(), 1);

    const QStringList expected = {
        u"Comment 5,10,15 italic underline"_s,     // comment
        u"CommentIncl 9,18,27 italic underline"_s, // include
        u"Identifier 1,2,3 italic underline"_s,
        u"Reserved Word 3,6,9 italic underline"_s, // keywords
        u"Space default"_s,
        u"String 6,12,18 italic"_s,
        u"WLDC 4,8,12 italic"_s, // constant
        u"Number 8,16,24 italic"_s,
        u"Symbols 7,14,21 italic underline"_s,
        u"SymbolR 4,8,12 italic"_s, // constant again
        u"WLDF 2,4,6 italic"_s,     // function
    };
    QStringList actual;
    for (int i = 0; i < kAttributeCount; ++i)
        actual << describe(attributes.attribute(AttributeId(i)));
    QCOMPARE(actual, expected);
}

// The style is replaced, not merged: the design bold of reserved words goes when its flag is off.
void TestAttributes::applyClearsStyle() {
    HighlightAttributes attributes;
    HighlightStyle style;
    style.comment.style.bold = true;
    attributes.applyStyle(style);
    QCOMPARE(describe(attributes.attribute(AttributeId::KeyAttri)), u"Reserved Word 0,0,0"_s);
    QCOMPARE(describe(attributes.attribute(AttributeId::CommentAttri)), u"Comment 0,0,0 bold"_s);
    style.comment.style.bold = false;
    attributes.applyStyle(style);
    QCOMPARE(describe(attributes.attribute(AttributeId::CommentAttri)), u"Comment 0,0,0"_s);
}

void TestAttributes::purposes() {
    QVERIFY(defaultAttribute(AttributePurpose::Comment) == AttributeId::CommentAttri);
    QVERIFY(defaultAttribute(AttributePurpose::Identifier) == AttributeId::IdentifierAttri);
    QVERIFY(defaultAttribute(AttributePurpose::Keyword) == AttributeId::KeyAttri);
    QVERIFY(defaultAttribute(AttributePurpose::String) == AttributeId::StringAttri);
    QVERIFY(defaultAttribute(AttributePurpose::Whitespace) == AttributeId::SpaceAttri);
    QVERIFY(!defaultAttribute(AttributePurpose::Symbol));
}

QTEST_APPLESS_MAIN(TestAttributes)
#include "tst_highlight_attributes.moc"
