/*
 * Gives each TokenKind its enum name for the token listing.
 */
#include "highlight/tokens.h"

#include <array>

namespace sv::highlight {

namespace {

// In ordinal order, because kindName indexes this array by the enum value.
constexpr std::array<QStringView, kTokenKindCount> kKindNames = {
    u"tkNumber", u"tkSymbol", u"tkSymbolR", u"tkComment", u"tkCommentIncl", u"tkIdentifier", u"tkKey",
    u"tkNull",   u"tkSpace",  u"tkString",  u"tkUnknown", u"tkWLDC",        u"tkWLDF",
};

} // namespace

QStringView kindName(TokenKind kind) {
    // at() throws std::out_of_range for a value outside 0 to 12.
    return kKindNames.at(std::size_t(kind));
}

} // namespace sv::highlight
