#include "highlight/tokens.h"

#include <array>

namespace sv::highlight {

namespace {

constexpr std::array<QStringView, kTokenKindCount> kKindNames = {
    u"tkNumber", u"tkSymbol", u"tkSymbolR", u"tkComment", u"tkCommentIncl", u"tkIdentifier", u"tkKey",
    u"tkNull",   u"tkSpace",  u"tkString",  u"tkUnknown", u"tkWLDC",        u"tkWLDF",
};

constexpr std::array<QStringView, 5> kRangeNames = {
    u"rsUnknown", u"rsBraceComment", u"rsSlashComment", u"rsInclude", u"rsString",
};

} // namespace

QStringView kindName(TokenKind kind) {
    return kKindNames.at(std::size_t(kind));
}

QStringView rangeName(Range range) {
    return kRangeNames.at(std::size_t(range));
}

} // namespace sv::highlight
