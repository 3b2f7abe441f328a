#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QIODevice;

namespace sv::highlight {

// Splits a script into lines at LF; a CR right before an LF is dropped, any other CR stays.
[[nodiscard]] QList<QStringView> splitScriptLines(QStringView text);

// A readable token listing of a script: one line "LINE<TAB>KIND<TAB>TEXT" per token (line
// 1-based, kind as its enum name, backslash/TAB/CR/LF in the text written as \\ \t \r \n), the
// range carried from line to line as in an editor, no entry for the end-of-line token.
[[nodiscard]] QString dumpTokens(QStringView text);

// The same listing for a UTF-8 script read from `in`, written to `out` line by line, so memory
// stays bounded by the longest line instead of the file. False when writing fails.
[[nodiscard]] bool dumpTokens(QIODevice& in, QIODevice& out);

// Appends a text as the token listing writes it: backslash, TAB, CR and LF as \\ \t \r \n.
void appendEscaped(QString& out, QStringView text);

} // namespace sv::highlight
