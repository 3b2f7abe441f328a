/*
 * Turns a script into a token listing, with one Scanner kept across lines so that a brace comment
 * opened on one line still colours the next. The text version splits the whole script into line
 * views first. The device version reads, decodes, lists and writes one line at a time, reusing one
 * QString for the listing.
 */
#include "highlight/tokendump.h"

#include "highlight/scanner.h"

#include <QIODevice>

namespace sv::highlight {

// A piece after the last LF is always added: "a\n" gives "a" and an empty line, and empty text
// gives one empty line.
QList<QStringView> splitScriptLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    while (true) {
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0) {
            lines.append(text.sliced(start));
            return lines;
        }
        qsizetype end = lf;
        // end > start keeps the CR check inside this line and, at start 0, before the text's first
        // character.
        if (end > start && text[end - 1] == u'\r')
            --end;
        lines.append(text.sliced(start, end - start));
        start = lf + 1;
    }
}

void appendEscaped(QString& out, QStringView token) {
    for (const QChar c : token) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\n':
            out += u"\\n";
            break;
        default:
            out += c;
        }
    }
}

namespace {

// Appends the listing of one line; the scanner carries the range on to the next line.
void appendLineTokens(Scanner& scanner, int lineNumber, QStringView line, QString& out) {
    // Built once per line and reused for every token on it.
    const QString prefix = QString::number(lineNumber) + u'\t';
    for (scanner.setLine(line); !scanner.eol(); scanner.next()) {
        out += prefix;
        out += kindName(scanner.tokenKind());
        out += u'\t';
        appendEscaped(out, scanner.token());
        out += u'\n';
    }
}

} // namespace

QString dumpTokens(QStringView text) {
    QString out;
    Scanner scanner;
    int lineNumber = 0;
    for (const QStringView line : splitScriptLines(text))
        appendLineTokens(scanner, ++lineNumber, line, out);
    return out;
}

bool dumpTokens(QIODevice& in, QIODevice& out) {
    Scanner scanner;
    int lineNumber = 0;
    QString listing;
    // A line ends at LF (which never occurs inside a UTF-8 sequence), so each line decodes alone.
    while (true) {
        QByteArray bytes = in.readLine();
        // readLine leaves out the LF only at the end of input; a file ending in LF ends with an
        // empty read, which lists nothing.
        const bool lastLine = !bytes.endsWith('\n');
        if (!lastLine) {
            bytes.chop(1);
            // Only a CR right before the LF is dropped, as in splitScriptLines; any other CR stays
            // in the line.
            if (bytes.endsWith('\r'))
                bytes.chop(1);
        }
        listing.clear();
        appendLineTokens(scanner, ++lineNumber, QString::fromUtf8(bytes), listing);
        const QByteArray encoded = listing.toUtf8();
        // A short write stops the listing and reports failure.
        if (out.write(encoded) != encoded.size())
            return false;
        if (lastLine)
            return true;
    }
}

} // namespace sv::highlight
