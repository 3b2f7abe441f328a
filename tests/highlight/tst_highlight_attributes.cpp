/*
 * Checks the highlighter's attribute table: the designed colour and style of each attribute, which
 * attribute each token kind draws with, how option groups are copied onto attributes, and how
 * colours are adjusted to read on the editor's background. Most tests build a fresh
 * HighlightAttributes, may call applyStyle and then setEditorBase, and read attributes back
 * through describe, which flattens one into a string such as "Reserved Word default bold". The
 * contrast tests use only contrastRatio, readableOn and kReadableContrast. The base tests rely on
 * each option group's chosen flag: chosen colours stay as given, while unchosen ones follow each
 * new base.
 */
#include "highlight/attributes.h"

#include <QSignalSpy>
#include <QTest>

using namespace sv::highlight;
using namespace Qt::StringLiterals;

namespace {

// Flattens an attribute as its name, then its colour, then its flags in bold, italic, underline
// order, each flag with a leading space. A missing foreground prints "default", so the design
// comment reads "Comment 0,128,0".
QString describe(const Attribute& a) {
    QString colour = u"default"_s;
    if (a.foreground)
        colour = u"%1,%2,%3"_s.arg(a.foreground->red).arg(a.foreground->green).arg(a.foreground->blue);
    return u"%1 %2%3%4%5"_s.arg(a.name, colour, a.style.bold ? u" bold"_s : QString(),
                                a.style.italic ? u" italic"_s : QString(),
                                a.style.underline ? u" underline"_s : QString());
}

// Gives the same r,g,b form as the colour part above, for failure messages and for comparing a
// shown colour with the chosen one.
QString describe(Rgb c) {
    return u"%1,%2,%3"_s.arg(c.red).arg(c.green).arg(c.blue);
}

// Editor bases as desktop palettes give them: a near-black and a plain white one.
constexpr Rgb kDarkBase{35, 35, 38};
constexpr Rgb kLightBase{255, 255, 255};

// The options' own defaults, which differ from the design only in the strings' teal.
HighlightStyle defaultOptionsStyle() {
    // Builds a group whose third field is false, the flag isColorChosen reports. Such colours may
    // be moved to read on the editor base, unlike the chosen symbols in chosenColoursStayAsChosen.
    const auto unchosen = [](Rgb colour, bool bold = false) {
        return AttributeSettings{colour, FontStyle{.bold = bold}, false};
    };
    HighlightStyle style;
    // Identifier and keywords carry no colour, so they print as "default" and the base checks skip
    // them.
    style.identifier = AttributeSettings{std::nullopt, {}, false};
    style.keywords = AttributeSettings{std::nullopt, FontStyle{.bold = true}, false};
    style.function = unchosen({0, 0, 255});
    style.constant = unchosen({255, 0, 0});
    style.comment = unchosen({0, 128, 0});
    style.strings = unchosen({0, 128, 128});
    style.symbols = unchosen({0, 0, 128});
    style.numbers = unchosen({255, 0, 0});
    style.include = unchosen({255, 0, 0});
    return style;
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
    void contrastRatios_data();
    void contrastRatios();
    void readableOnBase_data();
    void readableOnBase();
    void defaultsReadOnTheEditorBase_data();
    void defaultsReadOnTheEditorBase();
    void chosenColoursStayAsChosen_data();
    void chosenColoursStayAsChosen();
};

// One row per attribute of a freshly built table, with no applyStyle or setEditorBase call, so
// each colour must come out exactly as designed.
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
    // tkNull draws with no attribute, so tokenAttribute returns null, which the test turns into an
    // empty name. tkUnknown borrows the Identifier attribute.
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
    // A colour reference keeps red in the low byte and blue in the third. 0x00123456 splits into
    // red 0x56, green 0x34 and blue 0x12, and packs back to the same value.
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
    // Group k of the array, counting from 1, gets colour k,2k,3k, italic, and underline when k is
    // odd, so each expected line names its group. 5,10,15 with underline is the comment group, and
    // 4,8,12 is the constant group on both WLDC and SymbolR. The largest channel, 9*3 = 27, fits a
    // byte.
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
    // A single applyStyle emits changed once, however many attributes it touches.
    QCOMPARE(changed.count(), 1);

    // Listed in AttributeId order from 0, and exactly kAttributeCount long, since the loop below
    // reads every id.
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
    // A default HighlightStyle gives each group a 0,0,0 foreground and no flags, so the key loses
    // its design bold.
    QCOMPARE(describe(attributes.attribute(AttributeId::KeyAttri)), u"Reserved Word 0,0,0"_s);
    QCOMPARE(describe(attributes.attribute(AttributeId::CommentAttri)), u"Comment 0,0,0 bold"_s);
    style.comment.style.bold = false;
    // Applying again with the flag off must drop the bold set by the previous call.
    attributes.applyStyle(style);
    QCOMPARE(describe(attributes.attribute(AttributeId::CommentAttri)), u"Comment 0,0,0"_s);
}

void TestAttributes::purposes() {
    QVERIFY(defaultAttribute(AttributePurpose::Comment) == AttributeId::CommentAttri);
    QVERIFY(defaultAttribute(AttributePurpose::Identifier) == AttributeId::IdentifierAttri);
    QVERIFY(defaultAttribute(AttributePurpose::Keyword) == AttributeId::KeyAttri);
    QVERIFY(defaultAttribute(AttributePurpose::String) == AttributeId::StringAttri);
    QVERIFY(defaultAttribute(AttributePurpose::Whitespace) == AttributeId::SpaceAttri);
    // Symbol has no default attribute, so the result tests false.
    QVERIFY(!defaultAttribute(AttributePurpose::Symbol));
}

// The guidelines' own figures.
void TestAttributes::contrastRatios_data() {
    QTest::addColumn<Rgb>("a");
    QTest::addColumn<Rgb>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << Rgb{0, 0, 0} << Rgb{255, 255, 255} << 21.0;
    QTest::newRow("same colour") << Rgb{0, 0, 128} << Rgb{0, 0, 128} << 1.0;
    QTest::newRow("red on white") << Rgb{255, 0, 0} << Rgb{255, 255, 255} << 3.998;
    QTest::newRow("order does not matter") << Rgb{255, 255, 255} << Rgb{0, 0, 255} << 8.592;
    QTest::newRow("grey on white") << Rgb{118, 118, 118} << Rgb{255, 255, 255} << 4.542;
}

void TestAttributes::contrastRatios() {
    QFETCH(Rgb, a);
    QFETCH(Rgb, b);
    QFETCH(double, ratio);
    // Allows 0.001, the precision the figures are given to, and prints the computed ratio on
    // failure. Ratios run from 1 for equal colours to 21 for black on white.
    QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.001, qPrintable(QString::number(contrastRatio(a, b))));
}

// A colour that reads is left alone; one that does not is mixed with the far end of the base just
// enough, so it reads and keeps its hue (the order of its channels).
void TestAttributes::readableOnBase_data() {
    QTest::addColumn<Rgb>("colour");
    QTest::addColumn<Rgb>("base");
    QTest::addColumn<bool>("kept");
    QTest::newRow("navy on dark") << Rgb{0, 0, 128} << kDarkBase << false;
    QTest::newRow("blue on dark") << Rgb{0, 0, 255} << kDarkBase << false;
    QTest::newRow("green on dark") << Rgb{0, 128, 0} << kDarkBase << false;
    QTest::newRow("aqua on dark") << Rgb{0, 255, 255} << kDarkBase << true;
    QTest::newRow("aqua on white") << Rgb{0, 255, 255} << kLightBase << false;
    QTest::newRow("red on white") << Rgb{255, 0, 0} << kLightBase << false;
    QTest::newRow("navy on white") << Rgb{0, 0, 128} << kLightBase << true;
    QTest::newRow("navy on blue-grey") << Rgb{0, 0, 128} << Rgb{49, 54, 59} << false;
}

void TestAttributes::readableOnBase() {
    QFETCH(Rgb, colour);
    QFETCH(Rgb, base);
    QFETCH(bool, kept);
    // readableOn returns the colour itself when it already reaches kReadableContrast on the base.
    // Otherwise the result must reach it, keep the channel order and be minimal, as checked below.
    const Rgb shown = readableOn(colour, base);
    QCOMPARE(shown == colour, kept);
    QVERIFY2(contrastRatio(shown, base) >= kReadableContrast, qPrintable(describe(shown)));
    // Compares channels pairwise. Navy 0,0,128 gives {false, true, true}, so an adjusted navy must
    // keep blue above red and green, with red not below green.
    const auto order = [](Rgb c) { return std::array{c.red < c.green, c.green < c.blue, c.red < c.blue}; };
    QVERIFY2(order(shown) == order(colour), qPrintable(describe(shown)));
    // Just enough: a step less would not read.
    if (!kept) {
        // The colour moved toward white when white contrasts more with the base than Rgb{} does.
        // One step back then lowers each changed channel by 2, and otherwise raises it by 2, while
        // channels equal to the original stay. The result must fall short of kReadableContrast,
        // which shows readableOn stopped within 2 of the threshold.
        const bool lighter = contrastRatio(Rgb{255, 255, 255}, base) > contrastRatio(Rgb{}, base);
        const auto back = [lighter](std::uint8_t c, std::uint8_t from) {
            return std::uint8_t(c == from ? c : lighter ? c - 2 : c + 2);
        };
        const Rgb less{back(shown.red, colour.red), back(shown.green, colour.green),
                       back(shown.blue, colour.blue)};
        QVERIFY2(contrastRatio(less, base) < kReadableContrast, qPrintable(describe(shown)));
    }
}

// Before and after the options are applied, every default colour reads on a dark and on a light base,
// and a later base change is followed.
void TestAttributes::defaultsReadOnTheEditorBase_data() {
    QTest::addColumn<Rgb>("base");
    QTest::addColumn<bool>("fromOptions");
    QTest::newRow("dark, design") << kDarkBase << false;
    QTest::newRow("dark, options") << kDarkBase << true;
    QTest::newRow("light, design") << kLightBase << false;
    QTest::newRow("light, options") << kLightBase << true;
    QTest::newRow("blue-grey, options") << Rgb{49, 54, 59} << true;
}

void TestAttributes::defaultsReadOnTheEditorBase() {
    QFETCH(Rgb, base);
    QFETCH(bool, fromOptions);
    HighlightAttributes attributes;
    // Starts from the other base so the next setEditorBase is a real change. For the blue-grey row
    // the start is kDarkBase.
    attributes.setEditorBase(base == kDarkBase ? kLightBase : kDarkBase);
    if (fromOptions)
        attributes.applyStyle(defaultOptionsStyle());
    QSignalSpy changed(&attributes, &HighlightAttributes::changed);
    attributes.setEditorBase(base);
    // A second call with the same base must not emit changed again.
    attributes.setEditorBase(base);
    QCOMPARE(changed.count(), 1);
    for (int i = 0; i < kAttributeCount; ++i) {
        const Attribute& a = attributes.attribute(AttributeId(i));
        // Attributes without a foreground have no colour to adjust and are skipped.
        if (a.foreground)
            QVERIFY2(contrastRatio(*a.foreground, base) >= kReadableContrast, qPrintable(describe(a)));
    }
}

// A colour the user chose is shown as chosen, on any base, even when it hardly reads.
void TestAttributes::chosenColoursStayAsChosen_data() {
    QTest::addColumn<Rgb>("colour");
    QTest::addColumn<Rgb>("base");
    QTest::newRow("navy on dark") << Rgb{0, 0, 128} << kDarkBase;
    QTest::newRow("aqua on white") << Rgb{0, 255, 255} << kLightBase;
    QTest::newRow("white on dark") << Rgb{255, 255, 255} << kDarkBase;
}

void TestAttributes::chosenColoursStayAsChosen() {
    QFETCH(Rgb, colour);
    QFETCH(Rgb, base);
    HighlightStyle style = defaultOptionsStyle();
    // The third field set to true marks the colour as chosen.
    style.symbols = AttributeSettings{colour, {}, true};
    HighlightAttributes attributes;
    attributes.applyStyle(style);
    // The base is set after the style, so a chosen colour must also survive a later base change.
    // This holds for white on dark, which reads, and for navy on dark, which does not.
    attributes.setEditorBase(base);
    QVERIFY(attributes.isColorChosen(AttributeId::SymbolsAttri));
    QCOMPARE(describe(*attributes.attribute(AttributeId::SymbolsAttri).foreground), describe(colour));
    // The defaults beside it still follow the base.
    QVERIFY(!attributes.isColorChosen(AttributeId::CommentAttri));
    QVERIFY(contrastRatio(*attributes.attribute(AttributeId::CommentAttri).foreground, base) >=
            kReadableContrast);
}

// Builds no application object; the signals checked here are counted by QSignalSpy as they are
// emitted.
QTEST_APPLESS_MAIN(TestAttributes)
#include "tst_highlight_attributes.moc"
