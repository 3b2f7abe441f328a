/*
 * Gives a QTextDocument's blocks their highlight formats on demand, for the rows an editor is
 * about to paint. knowRangesBefore scans forward from the first block without a known end range
 * and stores each block's end range as its user state; formatsOf rescans one block from the
 * previous block's state and merges its tokens into format ranges; formatBlocks combines the two
 * and skips blocks already marked in m_formatted. An edit lowers m_knownBlocks and trims
 * m_formatted at the edited block, while an attribute change rebuilds the formats and clears
 * m_formatted.
 */
#include "highlight/lazyhighlight.h"

#include "highlight/tsynsamplesyn.h"

#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace sv::highlight {

LazyHighlight::LazyHighlight(const HighlightAttributes& attributes, QTextDocument* document)
    : QObject(document), m_attributes(&attributes), m_document(document), m_formats(charFormats(attributes)) {
    connect(&attributes, &HighlightAttributes::changed, this, [this] {
        m_formats = charFormats(*m_attributes);
        m_formatted.clear();
        Q_EMIT formatsChanged();
    });
    // An edit may change the range every later block starts with.
    connect(document, &QTextDocument::contentsChange, this, [this](int position, int, int) {
        // The block holding the edit and every block after it lose their known end range; with 20
        // known blocks, an edit in block 5 leaves 5, so blocks 0 to 4 keep their states.
        m_knownBlocks = qMin(m_knownBlocks, m_document->findBlock(position).blockNumber());
        // An invalid block reports number -1, which would make the count negative.
        m_knownBlocks = qMax(m_knownBlocks, 0);
        // Only blocks above the edit keep their "formatted" mark.
        m_formatted.resize(std::min(m_formatted.size(), std::size_t(m_knownBlocks)));
    });
}

void LazyHighlight::knowRangesBefore(int blockNumber) {
    if (blockNumber <= m_knownBlocks)
        return;
    QTextBlock block = m_document->findBlockByNumber(m_knownBlocks);
    // Block 0 has no previous block; any other block reads the state its predecessor got in an
    // earlier pass, since it lies inside the known prefix.
    Range range = m_knownBlocks == 0 ? Range::rsUnknown : rangeFromState(block.previous().userState());
    for (; block.isValid() && m_knownBlocks < blockNumber; block = block.next(), ++m_knownBlocks) {
        range = scanLine(block.text(), range, m_runs);
        block.setUserState(int(range));
    }
}

QList<QTextLayout::FormatRange> LazyHighlight::formatsOf(const QTextBlock& block) {
    const Range start =
        block.blockNumber() == 0 ? Range::rsUnknown : rangeFromState(block.previous().userState());
    scanLine(block.text(), start, m_runs);
    QList<QTextLayout::FormatRange> formats;
    forEachFormattedSpan(m_runs, m_formats, [&](int from, int length, const QTextCharFormat& format) {
        formats.append({from, length, format});
    });
    return formats;
}

bool LazyHighlight::formatBlocks(const QTextBlock& first, const QTextBlock& last) {
    if (!first.isValid() || !last.isValid())
        return false;
    // formatsOf reads the state of the block before each block it formats, so blocks 0 to last-1
    // must have their states first.
    knowRangesBefore(last.blockNumber());
    int dirtyFrom = -1;
    int dirtyTo = -1;
    // New entries start as false (not formatted).
    if (m_formatted.size() < std::size_t(last.blockNumber()) + 1)
        m_formatted.resize(std::size_t(last.blockNumber()) + 1, false);
    for (QTextBlock block = first; block.isValid() && block.blockNumber() <= last.blockNumber();
         block = block.next()) {
        // A block keeps its formats until an edit at or above it, or new attributes.
        if (m_formatted[std::size_t(block.blockNumber())])
            continue;
        // Marked before the comparison, so an unchanged block is also not scanned again.
        m_formatted[std::size_t(block.blockNumber())] = true;
        QList<QTextLayout::FormatRange> formats = formatsOf(block);
        // Equal formats need no relayout and stay out of the dirty span.
        if (formats == block.layout()->formats())
            continue;
        block.layout()->setFormats(formats);
        if (dirtyFrom < 0)
            dirtyFrom = block.position();
        // One span covers every changed block and the blocks between them; changed blocks at 0
        // (length 10) and 30 (length 5) give markContentsDirty(0, 35).
        dirtyTo = block.position() + block.length();
    }
    if (dirtyFrom < 0)
        return false;
    m_document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
    return true;
}

} // namespace sv::highlight
