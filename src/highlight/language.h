#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace sv::highlight {

// The fixed texts the editors ask the highlighter for.
inline constexpr QStringView kLanguageName = u"wld";
inline constexpr QStringView kDefaultFilter = u"All files (*.*)|*.*";
inline constexpr QStringView kSampleSource = u"Sample source for: \r\nSyntax Parser/Highlighter";

// Identifier characters: ASCII letters and the underscore, no digits. Editors use the same set as
// their word characters.
[[nodiscard]] constexpr bool isIdentChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
[[nodiscard]] constexpr bool isWordChar(QChar c) {
    return isIdentChar(c.unicode());
}
inline constexpr QStringView kWordCharacters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

} // namespace sv::highlight
