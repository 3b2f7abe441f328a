#pragma once

#include "highlight/attributes.h"
#include "highlight/scanner.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>

namespace sv::highlight {

[[nodiscard]] inline QColor toQColor(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// The character format of an attribute: its foreground (none: the editor's text colour) and its
// bold/italic/underline; no background (the editor's background shows through).
[[nodiscard]] QTextCharFormat toCharFormat(const Attribute& attribute);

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
    void updateFormats();

    const HighlightAttributes* m_attributes;
    std::array<QTextCharFormat, kAttributeCount> m_formats;
    Scanner m_scanner;
};

} // namespace sv::highlight
