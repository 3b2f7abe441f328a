#pragma once

#include "highlight/attributes.h"
#include "highlight/scanner.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>
#include <vector>

namespace sv::highlight {

[[nodiscard]] inline QColor toQColor(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// The character format of an attribute: its foreground (none: the editor's text colour) and its
// bold/italic/underline; no background (the editor's background shows through).
[[nodiscard]] QTextCharFormat toCharFormat(const Attribute& attribute);

// The formats of every attribute, indexed by AttributeId.
using CharFormats = std::array<QTextCharFormat, kAttributeCount>;
[[nodiscard]] CharFormats charFormats(const HighlightAttributes& attributes);

// Hands each run of neighbouring tokens of one attribute (the digits of a number, say) to
// `span(start, length, format)` as one range; tokens without a format are left out.
template <class Span>
void forEachFormattedSpan(const std::vector<TokenRun>& runs, const CharFormats& formats, Span span) {
    int spanAttribute = -1;
    qsizetype spanStart = 0;
    qsizetype spanEnd = 0;
    const auto flush = [&] {
        if (spanAttribute >= 0 && !formats[std::size_t(spanAttribute)].isEmpty())
            span(int(spanStart), int(spanEnd - spanStart), formats[std::size_t(spanAttribute)]);
    };
    for (const TokenRun& run : runs) {
        const auto id = attributeOf(run.kind);
        const int attribute = id ? int(*id) : -1;
        if (attribute != spanAttribute) {
            flush();
            spanStart = run.start;
            spanAttribute = attribute;
        }
        spanEnd = run.start + run.length;
    }
    flush();
}

// Editor adapter: highlights a QTextDocument block by block with the script scanner. The range at
// the end of each block is its block state, so a brace comment left open colours the following
// blocks, and re-highlighting after an edit stops at the first block whose state is unchanged.
// Any number of these share one HighlightAttributes, which must outlive them; they follow its
// changed() signal.
class TSynSampleSyn : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TSynSampleSyn(const HighlightAttributes& attributes, QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    const HighlightAttributes* m_attributes;
    CharFormats m_formats;
    std::vector<TokenRun> m_runs;
};

} // namespace sv::highlight
