/*
 * Escapes text for RTF and builds colour table entries; rtfEscape and the table writers share
 * appendRtfEscaped.
 */
#include "exporting/rtftext.h"

namespace sv::exporting {

void appendRtfEscaped(QString& out, QStringView text) {
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        switch (u) {
        case u'\\':
        case u'{':
        case u'}':
            out += QLatin1Char('\\');
            out += ch;
            break;
        case u'\t':
            out += QLatin1String("\\tab ");
            break;
        // CR is dropped so a CR LF pair becomes a single \line.
        case u'\r':
            break;
        case u'\n':
            out += QLatin1String("\\line ");
            break;
        default:
            // Other control characters are dropped.
            if (u < 0x20)
                break;
            if (u < 0x80) {
                out += ch;
            } else {
                out += QLatin1String("\\u");
                out += QString::number(qint16(u));
                out += QLatin1Char('?');
            }
        }
    }
}

QString rtfEscape(QStringView text) {
    QString out;
    // One unit per input unit is reserved up front.
    out.reserve(text.size());
    appendRtfEscaped(out, text);
    return out;
}

QString rtfColor(int red, int green, int blue) {
    return QStringLiteral("\\red%1\\green%2\\blue%3;").arg(red).arg(green).arg(blue);
}

} // namespace sv::exporting
