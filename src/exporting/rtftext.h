#pragma once

#include <QString>
#include <QStringView>

namespace sv::exporting {

// Text as RTF (7-bit ASCII): backslash and braces escaped, tabs and line breaks as control words,
// everything beyond ASCII as \uN? with N the signed UTF-16 unit (\uc1 in effect).
[[nodiscard]] QString rtfEscape(QStringView text);
// Appends the escaped text to `out` without a temporary.
void appendRtfEscaped(QString& out, QStringView text);

// A colour table entry "\redR\greenG\blueB;".
[[nodiscard]] QString rtfColor(int red, int green, int blue);

} // namespace sv::exporting
