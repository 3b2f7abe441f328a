#include "highlight/tokendump.h"

#include "highlight/scanner.h"

namespace sv::highlight {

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

QString dumpTokens(QStringView text) {
    QString out;
    Scanner scanner;
    int lineNumber = 0;
    for (const QStringView line : splitScriptLines(text)) {
        ++lineNumber;
        const QString prefix = QString::number(lineNumber) + u'\t';
        for (scanner.setLine(line); !scanner.eol(); scanner.next()) {
            out += prefix;
            out += kindName(scanner.tokenKind());
            out += u'\t';
            appendEscaped(out, scanner.token());
            out += u'\n';
        }
    }
    return out;
}

} // namespace sv::highlight
