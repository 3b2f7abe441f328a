/*
 * Turns the shared attributes into character formats and applies them through QSyntaxHighlighter.
 * TSynSampleSyn keeps one format per attribute, rebuilding them and rehighlighting the whole
 * document on changed(). highlightBlock scans each block from the previous block's state, which
 * rangeFromState maps from Qt's -1 to rsUnknown, sets one format per merged span and stores the
 * end range as this block's state.
 */
#include "highlight/tsynsamplesyn.h"

#include <QFont>

namespace sv::highlight {

QTextCharFormat toCharFormat(const Attribute& attribute) {
    QTextCharFormat format;
    if (attribute.foreground)
        format.setForeground(toQColor(*attribute.foreground));
    // Only set what is on, so a plain attribute keeps the editor font's own weight and shape.
    if (attribute.style.bold)
        format.setFontWeight(QFont::Bold);
    if (attribute.style.italic)
        format.setFontItalic(true);
    if (attribute.style.underline)
        format.setFontUnderline(true);
    return format;
}

CharFormats charFormats(const HighlightAttributes& attributes) {
    CharFormats formats;
    // Index i is AttributeId(i), the order forEachFormattedSpan relies on.
    for (int i = 0; i < kAttributeCount; ++i)
        formats[std::size_t(i)] = toCharFormat(attributes.attribute(AttributeId(i)));
    return formats;
}

TSynSampleSyn::TSynSampleSyn(const HighlightAttributes& attributes, QTextDocument* document)
    : QSyntaxHighlighter(document), m_attributes(&attributes), m_formats(charFormats(attributes)) {
    connect(&attributes, &HighlightAttributes::changed, this, [this] {
        m_formats = charFormats(*m_attributes);
        rehighlight();
    });
}

void TSynSampleSyn::highlightBlock(const QString& text) {
    const Range end = scanLine(text, rangeFromState(previousBlockState()), m_runs);
    forEachFormattedSpan(m_runs, m_formats, [this](int start, int length, const QTextCharFormat& format) {
        setFormat(start, length, format);
    });
    // QSyntaxHighlighter goes on to the next block only when this state differs from the block's
    // earlier one, so an opened or closed brace comment spreads downward.
    setCurrentBlockState(int(end));
}

} // namespace sv::highlight
