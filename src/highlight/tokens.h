#pragma once

#include <QStringView>

namespace sv::highlight {

// Token kinds. The ordinal values are what an editor receives as the token kind, so the order is
// fixed.
enum class TokenKind : int {
    tkNumber = 0,
    tkSymbol = 1,
    tkSymbolR = 2,
    tkComment = 3,
    tkCommentIncl = 4,
    tkIdentifier = 5,
    tkKey = 6,
    tkNull = 7, // end of line
    tkSpace = 8,
    tkString = 9,
    tkUnknown = 10,
    tkWLDC = 11,
    tkWLDF = 12,
};
inline constexpr int kTokenKindCount = 13;

// What is open at the end of a token. Only rsUnknown and rsBraceComment survive into the next
// line; the others are reported but the next token scan starts from rsUnknown.
enum class Range : int {
    rsUnknown = 0,
    rsBraceComment = 1,
    rsSlashComment = 2,
    rsInclude = 3,
    rsString = 4,
};

// The enum name, e.g. "tkWLDF".
[[nodiscard]] QStringView kindName(TokenKind kind);

// The range stored per line by an editor as an int; anything out of range (an editor's -1 for
// "never highlighted") is rsUnknown.
[[nodiscard]] constexpr Range rangeFromState(int state) {
    return state >= 0 && state <= int(Range::rsString) ? Range(state) : Range::rsUnknown;
}

} // namespace sv::highlight
