#include "highlight/attributes.h"

namespace sv::highlight {

namespace {

constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kAqua{0, 255, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kBlue{0, 0, 255};

} // namespace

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
    for (int i = 0; i < kAttributeCount; ++i)
        m_attributes[std::size_t(i)] = designAttribute(AttributeId(i));
}

const Attribute* HighlightAttributes::tokenAttribute(TokenKind kind) const {
    const auto id = attributeOf(kind);
    return id ? &attribute(*id) : nullptr;
}

void HighlightAttributes::applyStyle(const HighlightStyle& style) {
    const auto set = [this](AttributeId id, const AttributeSettings& settings) {
        Attribute& a = m_attributes[std::size_t(id)];
        a.foreground = settings.foreground;
        a.style = settings.style;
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
    Q_EMIT changed();
}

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
