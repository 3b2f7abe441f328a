/*
 * Writes script lines as CR LF ended text, as RTF or as HTML. Both styled forms walk the lines
 * with forEachStyledLine, which asks the highlighter for each line's runs and carries the returned
 * range into the next line, so a construct spanning lines keeps its colour. RTF builds its body
 * first, because the colour table that precedes it grows as run colours appear; HTML goes out line
 * by line.
 */
#include "exporting/scriptwriter.h"

#include "exporting/exportfile.h"
#include "exporting/rtftext.h"
#include "highlight/attributes.h"

#include <QList>

namespace sv::exporting {

namespace {

using highlight::Attribute;
using highlight::HighlightAttributes;
using highlight::Range;
using highlight::StyledRun;

// A null attribute, or one without its own foreground, yields the fallback colour.
QColor colorOf(const Attribute* attribute, const QColor& fallback) {
    if (!attribute || !attribute->foreground)
        return fallback;
    const highlight::Rgb rgb = *attribute->foreground;
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Walks the lines with the range carried from line to line, as the editor colours them.
template <class F>
void forEachStyledLine(const QStringList& lines, const HighlightAttributes& attributes, F onLine) {
    std::vector<StyledRun> runs;
    // Starting at rsUnknown, each call's returned range seeds the next line; one runs vector
    // serves every line.
    Range range = Range::rsUnknown;
    for (const QString& line : lines) {
        range = attributes.styledRuns(line, range, runs);
        onLine(line, runs);
    }
}

} // namespace

void writeLinesText(const QStringList& lines, QIODevice& device) {
    OutputBuffer out(device);
    for (const QString& line : lines)
        out.append(line + QLatin1String("\r\n"));
    out.flush();
}

void writeScriptRtf(const QStringList& lines, const HighlightAttributes& attributes,
                    const ScriptExportStyle& style, QIODevice& device) {
    // Colour table: 1 the text colour, 2 the background, then each attribute colour as it appears.
    QList<QColor> colors{style.text, style.background};
    // Linear lookup that appends an unseen colour; the index is one-based because entry 0 is the
    // empty auto colour after \colortbl. The text colour gets 1, the background 2, the first new
    // attribute colour 3.
    auto colorIndex = [&](const QColor& color) {
        qsizetype i = colors.indexOf(color);
        if (i < 0) {
            colors.append(color);
            i = colors.size() - 1;
        }
        return i + 1;
    };
    QString body;
    // Only a non-white background shades paragraphs, with colour entry 2.
    const bool shaded = style.background != QColor(Qt::white);
    const QString paragraph = shaded ? QStringLiteral("\\pard\\cbpat2 ") : QStringLiteral("\\pard ");
    forEachStyledLine(lines, attributes, [&](const QString& line, const std::vector<StyledRun>& runs) {
        body += paragraph;
        for (const StyledRun& run : runs) {
            const QStringView text = QStringView(line).sliced(run.start, run.length);
            const Attribute* a = run.attribute;
            // Each run is its own group, so bold, italic and underline end at its closing brace;
            // the colour is written even for plain text.
            body += QStringLiteral("{\\cf%1").arg(colorIndex(colorOf(a, style.text)));
            if (a && a->style.bold)
                body += QLatin1String("\\b");
            if (a && a->style.italic)
                body += QLatin1String("\\i");
            if (a && a->style.underline)
                body += QLatin1String("\\ul");
            // The space ends the last control word, so text starting with a letter or digit is not
            // read as part of it.
            body += QLatin1Char(' ');
            appendRtfEscaped(body, text);
            body += QLatin1Char('}');
        }
        body += QLatin1String("\\par\r\n");
    });

    // Built after the body because only then is the colour list complete.
    QString head =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl{\\f0\\fmodern\\fcharset0 ") +
        rtfEscape(style.fontName) + QStringLiteral(";}}\r\n{\\colortbl;");
    for (const QColor& c : colors)
        head += rtfColor(c.red(), c.green(), c.blue());
    // The font size that follows: 13 pixels give 13 × 0.75 × 2 = 19.5, rounded to \fs20, which is
    // 10 points.
    head += QStringLiteral("}\r\n{\\info{\\title ") + rtfEscape(style.title) + QStringLiteral("}}\r\n");
    // Font sizes are in half points; 96 pixels make an inch of 72 points.
    head += QStringLiteral("\\plain\\f0\\fs%1\r\n").arg(qRound(style.fontPixels * 0.75 * 2));

    OutputBuffer out(device);
    out.append(head);
    out.append(body);
    out.append(QLatin1String("}\r\n"));
    out.flush();
}

void writeScriptHtml(const QStringList& lines, const HighlightAttributes& attributes,
                     const ScriptExportStyle& style, QIODevice& device) {
    OutputBuffer out(device);
    out.append(QStringLiteral(
                   "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>%1</title>\r\n"
                   "</head>\r\n<body style=\"background-color: %2\">\r\n"
                   "<pre style=\"font-family: '%3', monospace; font-size: %4px; color: %5\">")
                   .arg(style.title.toHtmlEscaped(), style.background.name(QColor::HexRgb),
                        style.fontName.toHtmlEscaped(), QString::number(style.fontPixels),
                        style.text.name(QColor::HexRgb)));
    forEachStyledLine(lines, attributes, [&](const QString& line, const std::vector<StyledRun>& runs) {
        QString html;
        for (const StyledRun& run : runs) {
            // Each run is escaped after slicing, so no entity is split between runs.
            const QString text = QStringView(line).sliced(run.start, run.length).toString().toHtmlEscaped();
            const Attribute* a = run.attribute;
            QString css;
            // Unlike the RTF form, a run without its own foreground gets no colour here and
            // inherits the pre element's text colour.
            if (a && a->foreground)
                css += QStringLiteral("color: ") + colorOf(a, style.text).name(QColor::HexRgb) +
                       QLatin1String("; ");
            if (a && a->style.bold)
                css += QLatin1String("font-weight: bold; ");
            if (a && a->style.italic)
                css += QLatin1String("font-style: italic; ");
            if (a && a->style.underline)
                css += QLatin1String("text-decoration: underline; ");
            if (css.isEmpty())
                html += text;
            else
                html += QStringLiteral("<span style=\"%1\">%2</span>").arg(css.trimmed(), text);
        }
        out.append(html + QLatin1String("\r\n"));
    });
    out.append(QLatin1String("</pre>\r\n</body>\r\n</html>\r\n"));
    out.flush();
}

} // namespace sv::exporting
