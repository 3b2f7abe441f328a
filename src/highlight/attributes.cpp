/*
 * Maps token kinds to display attributes and keeps the attribute set that editors and exporters
 * share. attributeOf chooses an AttributeId, designAttribute supplies its built-in look, and
 * HighlightAttributes keeps that look in two arrays: m_applied as the options set it and
 * m_attributes as shown. applyStyle and setEditorBase both rebuild the shown copy through
 * showOnBase, which passes default colours through readableOn against the editor base, and then
 * emit changed(). styledRuns pairs each scanned token with its shown attribute.
 */
#include "highlight/attributes.h"

#include <algorithm>
#include <cmath>

namespace sv::highlight {

namespace {

// Each channel is scaled to 0..1, linearised by the sRGB curve and weighted, giving 0 for black
// and 1 for white. A 128 channel linearises to ((0.502 + 0.055) / 1.055)^2.4 ≈ 0.216, so kGreen
// has 0.7152 × 0.216 ≈ 0.154.
double luminance(Rgb colour) {
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

// Channels promote to int, so to − from may be negative. Share 0 keeps `colour` and share 1 gives
// `toward`. From 0 to 255 at share 0.5 gives lround(127.5) = 128.
Rgb mixed(Rgb colour, Rgb toward, double share) {
    const auto channel = [share](std::uint8_t from, std::uint8_t to) {
        return std::uint8_t(std::lround(from + (to - from) * share));
    };
    return Rgb{channel(colour.red, toward.red), channel(colour.green, toward.green),
               channel(colour.blue, toward.blue)};
}

constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kAqua{0, 255, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kBlue{0, 0, 255};

} // namespace

double contrastRatio(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb readableOn(Rgb colour, Rgb base, double least) {
    if (contrastRatio(colour, base) >= least)
        return colour;
    constexpr Rgb white{255, 255, 255};
    constexpr Rgb black{0, 0, 0};
    // kGreen on a black base reads at only (0.154 + 0.05) / 0.05 ≈ 4.1, short of 4.5, while white
    // reads at 21 there, so white is the end it is mixed toward.
    const Rgb toward = contrastRatio(white, base) >= contrastRatio(black, base) ? white : black;
    // Passing this check proves that share 1 reads, which is why the search below can start with
    // it as high.
    if (contrastRatio(toward, base) < least)
        return toward;
    // Mixing in more of the far end only widens the gap, so the least share that reads is found by
    // halving; the share that reads is kept at every step, so the result always reads.
    double low = 0;
    double high = 1;
    // After 16 halvings the gap is 1/65536, which moves a channel by at most 255/65536 ≈ 0.004,
    // less than one rounding step.
    for (int step = 0; step < 16; ++step) {
        const double share = (low + high) / 2;
        if (contrastRatio(mixed(colour, toward, share), base) >= least)
            high = share;
        else
            low = share;
    }
    return mixed(colour, toward, high);
}

// tkUnknown shares the identifier attribute. The final return covers values outside the
// enumerators.
std::optional<AttributeId> attributeOf(TokenKind kind) {
    switch (kind) {
    case TokenKind::tkNumber:
        return AttributeId::NumberAttri;
    case TokenKind::tkSymbol:
        return AttributeId::SymbolsAttri;
    case TokenKind::tkSymbolR:
        return AttributeId::SymbolRAttri;
    case TokenKind::tkComment:
        return AttributeId::CommentAttri;
    case TokenKind::tkCommentIncl:
        return AttributeId::CommentInclAttri;
    case TokenKind::tkIdentifier:
    case TokenKind::tkUnknown:
        return AttributeId::IdentifierAttri;
    case TokenKind::tkKey:
        return AttributeId::KeyAttri;
    case TokenKind::tkNull:
        return std::nullopt;
    case TokenKind::tkSpace:
        return AttributeId::SpaceAttri;
    case TokenKind::tkString:
        return AttributeId::StringAttri;
    case TokenKind::tkWLDC:
        return AttributeId::WLDCAttri;
    case TokenKind::tkWLDF:
        return AttributeId::WLDFAttri;
    }
    return std::nullopt;
}

Attribute designAttribute(AttributeId id) {
    switch (id) {
    case AttributeId::CommentAttri:
        return {u"Comment", kGreen, {}};
    case AttributeId::CommentInclAttri:
        return {u"CommentIncl", kRed, {}};
    case AttributeId::IdentifierAttri:
        return {u"Identifier", std::nullopt, {}};
    case AttributeId::KeyAttri:
        return {u"Reserved Word", std::nullopt, FontStyle{.bold = true}};
    case AttributeId::SpaceAttri:
        return {u"Space", std::nullopt, {}};
    case AttributeId::StringAttri:
        return {u"String", kAqua, {}};
    case AttributeId::WLDCAttri:
        return {u"WLDC", kRed, {}};
    case AttributeId::NumberAttri:
        return {u"Number", kRed, {}};
    case AttributeId::SymbolsAttri:
        return {u"Symbols", kNavy, {}};
    case AttributeId::SymbolRAttri:
        return {u"SymbolR", kGreen, {}};
    case AttributeId::WLDFAttri:
        return {u"WLDF", kBlue, {}};
    }
    return {};
}

// Symbol, like a value outside the enum, maps to no attribute.
std::optional<AttributeId> defaultAttribute(AttributePurpose purpose) {
    switch (purpose) {
    case AttributePurpose::Comment:
        return AttributeId::CommentAttri;
    case AttributePurpose::Identifier:
        return AttributeId::IdentifierAttri;
    case AttributePurpose::Keyword:
        return AttributeId::KeyAttri;
    case AttributePurpose::String:
        return AttributeId::StringAttri;
    case AttributePurpose::Whitespace:
        return AttributeId::SpaceAttri;
    case AttributePurpose::Symbol:
        return std::nullopt;
    }
    return std::nullopt;
}

HighlightAttributes::HighlightAttributes(QObject* parent) : QObject(parent) {
    // The design colours are the defaults: none is the user's.
    for (int i = 0; i < kAttributeCount; ++i)
        m_applied[std::size_t(i)] = designAttribute(AttributeId(i));
    // m_chosen starts all false and m_base starts empty, so the shown set stays a plain copy until
    // a base is set.
    m_attributes = m_applied;
}

const Attribute* HighlightAttributes::tokenAttribute(TokenKind kind) const {
    const auto id = attributeOf(kind);
    return id ? &attribute(*id) : nullptr;
}

// Names stay as designed and SpaceAttri is not touched. style.constant is written to both
// WLDCAttri and SymbolRAttri.
void HighlightAttributes::applyStyle(const HighlightStyle& style) {
    const auto set = [this](AttributeId id, const AttributeSettings& settings) {
        Attribute& a = m_applied[std::size_t(id)];
        a.foreground = settings.foreground;
        a.style = settings.style;
        m_chosen[std::size_t(id)] = settings.colorChosen;
    };
    set(AttributeId::CommentAttri, style.comment);
    set(AttributeId::CommentInclAttri, style.include);
    set(AttributeId::IdentifierAttri, style.identifier);
    set(AttributeId::KeyAttri, style.keywords);
    set(AttributeId::StringAttri, style.strings);
    set(AttributeId::WLDCAttri, style.constant);
    set(AttributeId::NumberAttri, style.numbers);
    set(AttributeId::SymbolsAttri, style.symbols);
    set(AttributeId::SymbolRAttri, style.constant);
    set(AttributeId::WLDFAttri, style.function);
    showOnBase();
    Q_EMIT changed();
}

void HighlightAttributes::setEditorBase(Rgb base) {
    // An unchanged base returns without a repaint. Because the optional is compared with a value,
    // the first base always passes.
    if (m_base == base)
        return;
    m_base = base;
    showOnBase();
    Q_EMIT changed();
}

// Starting from m_applied each time keeps adjustments from piling up: a default colour moved for a
// dark base returns to its own value when a light base follows.
void HighlightAttributes::showOnBase() {
    m_attributes = m_applied;
    if (!m_base)
        return;
    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        std::optional<Rgb>& colour = m_attributes[i].foreground;
        // Empty foregrounds keep following the editor's text colour, and chosen ones stay as the
        // user set them. Only the remaining colours go through readableOn at kReadableContrast.
        if (colour && !m_chosen[i])
            colour = readableOn(*colour, *m_base);
    }
}

// The range from the previous line seeds a fresh Scanner. Each token up to the end-of-line token
// becomes one run, whose attribute points into m_attributes. The scanner's range after the loop is
// returned for the next line.
Range HighlightAttributes::styledRuns(QStringView line, Range range, std::vector<StyledRun>& runs) const {
    runs.clear();
    Scanner scanner;
    scanner.setRange(range);
    for (scanner.setLine(line); !scanner.eol(); scanner.next()) {
        runs.push_back(StyledRun{scanner.tokenPos(), scanner.tokenLength(), scanner.tokenKind(),
                                 tokenAttribute(scanner.tokenKind())});
    }
    return scanner.range();
}

} // namespace sv::highlight
