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

TSynSampleSyn::TSynSampleSyn(const HighlightAttributes& attributes, QTextDocument* document)
    : QSyntaxHighlighter(document), m_attributes(&attributes) {
    updateFormats();
    connect(&attributes, &HighlightAttributes::changed, this, [this] {
        updateFormats();
        rehighlight();
    });
}

void TSynSampleSyn::updateFormats() {
    for (int i = 0; i < kAttributeCount; ++i)
        m_formats[std::size_t(i)] = toCharFormat(m_attributes->attribute(AttributeId(i)));
}

void TSynSampleSyn::highlightBlock(const QString& text) {
    m_scanner.setRange(rangeFromState(previousBlockState()));
    // Neighbouring tokens of one attribute (the digits of a number, say) go out as one range.
    qsizetype spanStart = 0;
    qsizetype spanEnd = 0;
    int spanAttribute = -1;
    const auto flush = [&] {
        if (spanAttribute >= 0 && !m_formats[std::size_t(spanAttribute)].isEmpty())
            setFormat(int(spanStart), int(spanEnd - spanStart), m_formats[std::size_t(spanAttribute)]);
    };
    for (m_scanner.setLine(text); !m_scanner.eol(); m_scanner.next()) {
        const int attribute = int(*attributeOf(m_scanner.tokenKind()));
        if (attribute != spanAttribute) {
            flush();
            spanStart = m_scanner.tokenPos();
            spanAttribute = attribute;
        }
        spanEnd = m_scanner.runPosition();
    }
    flush();
    setCurrentBlockState(int(m_scanner.range()));
}

} // namespace sv::highlight
