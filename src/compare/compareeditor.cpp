/*
 * Shows one side of an Alignment in a script editor and paints its changes. showAlignment picks
 * how the text reaches the document: cut rows when a line on either side is too long, a few
 * inserted placeholder blocks when the unedited document already holds this side's lines, or a
 * full reset otherwise. While lines are cut, two maps translate between aligned rows and editor
 * rows, and the gutter and painting go through them. paintEvent fills changed rows in their kind's
 * colour, plus the character spans of modified rows, cached per row until the next alignment.
 */
#include "compare/compareeditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace sv::compare {

QColor inlineChangeColor(const QColor& modified) {
    return modified.darker(135);
}

CompareEditor::CompareEditor(Side side, const highlight::HighlightAttributes& attributes, QWidget* parent)
    : browse::CodeEditor(parent), m_side(side), m_colors{Qt::transparent, Qt::transparent, Qt::transparent} {
    setEditorFont(QStringLiteral("Courier New"), 9);
    highlightLazily(attributes);
}

namespace {

bool holdsLongLine(const QStringList& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.size() > browse::CodeEditor::kLongestWholeLine;
    });
}

// The rows a line is shown in when it is cut.
QStringList cutRows(const QString& line) {
    std::vector<int> rowLine;
    return browse::shownRows({line}, browse::CodeEditor::kLongestWholeLine,
                             browse::CodeEditor::kShownRowLength, rowLine);
}

} // namespace

void CompareEditor::showAlignment(const Alignment* alignment) {
    // Cached spans belong to the previous alignment's rows.
    m_inline.clear();
    m_alignment = alignment;
    const QStringList target = alignment ? alignment->lines(m_side) : QStringList();
    // One long line on either side cuts both editors, since each side pads its rows to the
    // other's.
    if (alignment &&
        (holdsLongLine(alignment->lines(Side::First)) || holdsLongLine(alignment->lines(Side::Second)))) {
        showCut(target);
        m_shown = target;
        setTopRow(0);
        repaintRows();
        return;
    }
    const bool wasCut = showsSplitLines();
    m_alignedOfShown.clear();
    m_shownOfAligned.clear();
    m_cutRows.clear();
    // Cut rows take no edits, so leaving that mode makes the editor editable again.
    if (wasCut)
        setReadOnly(false);
    // Filling a document costs microseconds per line; inserting the few placeholder rows is cheaper.
    const bool unedited = !document()->isModified();
    // Leaving cut rows always resets; an unedited document holding this side's lines in order gets
    // only placeholder blocks; an edited one or a different text is reset; an unedited document
    // already holding the target is kept with its highlighting.
    if (wasCut)
        setLines(target);
    else if (unedited && holdsAllButPlaceholders(target))
        insertPlaceholders(target);
    else if (!unedited || target != m_shown)
        setLines(target);
    m_shown = target;
    setTopRow(0);
    // The same text may come with other markers: the colours and the gutter change all the same.
    repaintRows();
}

void CompareEditor::showCut(const QStringList& target) {
    // Before a comparison the two sides may differ in length.
    const QStringList& other = m_alignment->lines(m_side == Side::First ? Side::Second : Side::First);
    QStringList rows;
    std::vector<int> rowLine;
    m_alignedOfShown.clear();
    m_shownOfAligned.clear();
    // Each aligned line gets as many rows as the longer of its two cut forms: cut into 3 rows here
    // and 2 on the other side, the line takes 3 rows in both editors, the other ending with a
    // padding row.
    for (qsizetype i = 0; i < target.size(); ++i) {
        const qsizetype otherRows =
            i < other.size() && other[i].size() > kLongestWholeLine ? cutRows(other[i]).size() : 1;
        const qsizetype from = rows.size();
        m_shownOfAligned.push_back(int(from));
        if (target[i].size() > kLongestWholeLine)
            rows << cutRows(target[i]);
        else
            rows << target[i];
        while (rows.size() - from < otherRows)
            rows << QString();
        for (qsizetype row = from; row < rows.size(); ++row) {
            // Only a line's first row names it in rowLine; continuation and padding rows get -1.
            rowLine.push_back(row == from ? int(i) : -1);
            m_alignedOfShown.push_back(int(i));
        }
    }
    // The same rows again (as after First and Second when Compare finds no change) keep the
    // document and its highlighting.
    if (showsSplitLines() && rows == m_cutRows)
        return;
    m_cutRows = rows;
    showCutRows(target, rows, std::move(rowLine));
}

int CompareEditor::shownRow(int alignedRow) const {
    if (m_shownOfAligned.empty())
        return alignedRow;
    if (alignedRow < 1)
        return alignedRow;
    const auto aligned = size_t(alignedRow - 1);
    // Rows past the map continue one per row after the last editor row: with 10 mapped aligned
    // rows and 14 editor rows, aligned row 12 gives 14 + (11 - 10) + 1 = 16.
    if (aligned >= m_shownOfAligned.size())
        return int(m_alignedOfShown.size() + (aligned - m_shownOfAligned.size())) + 1;
    return m_shownOfAligned[aligned] + 1;
}

int CompareEditor::alignedRow(int shownRow) const {
    if (m_alignedOfShown.empty() || shownRow < 1)
        return shownRow;
    const auto shown = size_t(shownRow - 1);
    // The inverse: with the same maps, editor row 16 gives 10 + (15 - 14) + 1 = 12.
    if (shown >= m_alignedOfShown.size())
        return int(m_shownOfAligned.size() + (shown - m_alignedOfShown.size())) + 1;
    return m_alignedOfShown[shown] + 1;
}

bool CompareEditor::holdsAllButPlaceholders(const QStringList& target) const {
    if (m_shown.isEmpty() || target.size() < m_shown.size())
        return false;
    qsizetype shown = 0;
    for (qsizetype i = 0; i < target.size(); ++i) {
        // Placeholders, numbered 0, are skipped; every other row must match the next shown line.
        // Example: shown [a,b] and target [a,"",b] with row 2 a placeholder match.
        if (m_alignment->lineNumber(m_side, int(i + 1)) == 0)
            continue;
        if (shown >= m_shown.size() || target.at(i) != m_shown.at(shown))
            return false;
        ++shown;
    }
    return shown == m_shown.size();
}

void CompareEditor::insertPlaceholders(const QStringList& target) {
    // Equal sizes after holdsAllButPlaceholders mean there are no placeholder rows to insert.
    if (target.size() == m_shown.size())
        return;
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (m_alignment->lineNumber(m_side, int(i + 1)) != 0)
            continue;
        // A new empty block before row i, or after the last row.
        const QTextBlock block = document()->findBlockByNumber(int(i));
        if (block.isValid()) {
            // Rows go in ascending order, so the placeholders above row i are already in and block
            // i is the line that must move down; splitting at its start leaves an empty block at
            // i.
            cursor.setPosition(block.position());
            cursor.insertBlock();
        } else {
            cursor.movePosition(QTextCursor::End);
            cursor.insertBlock();
        }
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    // Cleared so the document still counts as unedited and the next showAlignment can take this
    // path again.
    document()->setModified(false);
}

void CompareEditor::setChangeColors(const ChangeColors& colors) {
    m_colors = colors;
    repaintRows();
}

int CompareEditor::firstVisibleRow() const {
    return firstVisibleBlock().blockNumber() + 1;
}

int CompareEditor::visibleRows() const {
    // Clamping the line height to 1 keeps the division from being by zero.
    const int lineHeight = qMax(1, fontMetrics().height());
    return qMax(1, viewport()->height() / lineHeight);
}

QString CompareEditor::gutterText(int row) const {
    if (!m_alignment)
        return CodeEditor::gutterText(row);
    // A cut line is numbered on its first row only.
    const int aligned = alignedRow(row + 1);
    // row is 0-based here. Continuation and padding rows of a cut line map to an aligned row whose
    // first editor row is elsewhere, so they get no number.
    return shownRow(aligned) == row + 1 ? m_alignment->gutterText(m_side, aligned) : QString();
}

const std::vector<CharSpan>& CompareEditor::inlineSpans(int row) {
    auto found = m_inline.find(row);
    if (found == m_inline.end()) {
        const QString& first = m_alignment->lines(Side::First).at(row - 1);
        const QString& second = m_alignment->lines(Side::Second).at(row - 1);
        InlineChanges changes = inlineChanges(first, second);
        // Both sides' spans come from one diff, but only this side's are kept.
        found = m_inline.insert(row,
                                m_side == Side::First ? std::move(changes.first) : std::move(changes.second));
    }
    return *found;
}

void CompareEditor::paintChanges(const QRect& area) {
    QPainter painter(viewport());
    const qsizetype rows1 = m_alignment->lines(Side::First).size();
    const qsizetype rows2 = m_alignment->lines(Side::Second).size();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
        // Blocks go top-down, so the first one below the repaint area ends the loop.
        if (geometry.top() > area.bottom())
            break;
        const int row = alignedRow(block.blockNumber() + 1);
        const std::optional<TDiffKind> kind = m_alignment->rowKind(row);
        if (!kind)
            continue;
        painter.fillRect(QRectF(0, geometry.top(), viewport()->width(), geometry.height()), m_colors[*kind]);
        // Only whole lines are diffed by character; a cut one is longer than any that is.
        if (*kind != dkModified || row > rows1 || row > rows2 || block.layout()->lineCount() == 0 ||
            shownRow(row) != block.blockNumber() + 1)
            continue;
        const QTextLine line = block.layout()->lineAt(0);
        const QColor strong = inlineChangeColor(m_colors[dkModified]);
        // A block's length counts its closing separator.
        const int length = block.length() - 1;
        for (const CharSpan& span : inlineSpans(row)) {
            // Spans are in ascending order, so one starting past the text ends the loop; the last
            // is clipped to the text's end.
            if (span.start >= length)
                break;
            const qreal left = line.cursorToX(int(span.start));
            const qreal right = line.cursorToX(int(qMin<qsizetype>(span.end, length)));
            painter.fillRect(QRectF(geometry.left() + left, geometry.top(), right - left, geometry.height()),
                             strong);
        }
    }
}

void CompareEditor::paintEvent(QPaintEvent* event) {
    // The rows get their highlighting before the changes are drawn under them.
    highlightRows(event->rect());
    if (m_alignment && !m_alignment->markers().empty())
        paintChanges(event->rect());
    // The base class draws the text last, over the fills.
    CodeEditor::paintEvent(event);
}

} // namespace sv::compare
