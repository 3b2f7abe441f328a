#pragma once

#include "highlight/attributes.h"
#include "highlight/tsynsamplesyn.h"

#include <QObject>
#include <QTextBlock>
#include <QTextCharFormat>

#include <array>
#include <vector>

class QTextDocument;

namespace sv::highlight {

// Script highlighting for long documents: the scanner's formats are given to the rows an editor is
// about to paint, not to the whole document when its text is set. Each block's user state holds the
// range at its end (known for a leading run of blocks), so a brace comment left open colours the rows
// below it as whole-document highlighting (TSynSampleSyn) would. Follows the shared attributes' changes.
class LazyHighlight : public QObject {
    Q_OBJECT
public:
    LazyHighlight(const HighlightAttributes& attributes, QTextDocument* document);

    // Gives blocks `first` to `last` (inclusive) their formats. True when any block's formats changed
    // (the document then lays those blocks out again).
    bool formatBlocks(const QTextBlock& first, const QTextBlock& last);

Q_SIGNALS:
    // The attributes changed: what was painted is out of date.
    void formatsChanged();

private:
    void knowRangesBefore(int blockNumber);
    [[nodiscard]] QList<QTextLayout::FormatRange> formatsOf(const QTextBlock& block);

    const HighlightAttributes* m_attributes;
    QTextDocument* m_document;
    CharFormats m_formats;
    std::vector<TokenRun> m_runs;
    int m_knownBlocks = 0;         // leading blocks whose user state holds their end range
    std::vector<bool> m_formatted; // by block number: formats given and still up to date
};

} // namespace sv::highlight
