#pragma once

#include "highlight/tokens.h"

#include <QStringView>

#include <span>
#include <string_view>

namespace sv::highlight {

// The three word lists that make the scanner specific to the host's script language. Each word
// is in exactly one list; all are letters only with a KeyHash of at most kMaxKeyHash.
[[nodiscard]] std::span<const std::string_view> reservedWords(); // tkKey
[[nodiscard]] std::span<const std::string_view> hostConstants(); // tkWLDC
[[nodiscard]] std::span<const std::string_view> hostFunctions(); // tkWLDF

inline constexpr int kMaxKeyHash = 332;

// Sum of the character values of an identifier run: a letter counts its place in the alphabet
// whatever its case, the underscore 31. Stops counting once past kMaxKeyHash (returns a value
// above it), so a long run cannot overflow.
[[nodiscard]] int keyHash(QStringView run);

// The kind of an identifier run (letters and underscores): tkKey, tkWLDC or tkWLDF when the run
// equals a listed word ignoring case, else tkIdentifier. Cost: one pass to sum the run plus a
// few fixed-length comparisons against the words of that sum.
[[nodiscard]] TokenKind keywordKind(QStringView run);

} // namespace sv::highlight
