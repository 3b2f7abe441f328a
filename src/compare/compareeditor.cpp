#include "compare/compareeditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace sv::compare {

QColor inlineChangeColor(const QColor& modified) {
    return modified.darker(135);
}

CompareEditor::CompareEditor(Side side, const highlight::HighlightAttributes& attributes, QWidget* parent)
    : browse::CodeEditor(parent), m_side(side), m_colors{Qt::transparent, Qt::transparent, Qt::transparent} {
    setEditorFont(QStringLiteral("Courier New"), 9);
    highlightLazily(attributes);
}

void CompareEditor::showAlignment(const Alignment* alignment) {
    m_inline.clear();
    m_alignment = alignment;
    const QStringList target = alignment ? alignment->lines(m_side) : QStringList();
    // Filling a document costs microseconds per line; inserting the few placeholder rows is cheaper.
    const bool unedited = !document()->isModified();
    if (unedited && holdsAllButPlaceholders(target))
        insertPlaceholders(target);
    else if (!unedited || target != m_shown)
        setLines(target);
    m_shown = target;
    setTopRow(0);
    // The same text may come with other markers: the colours and the gutter change all the same.
    repaintRows();
}

bool CompareEditor::holdsAllButPlaceholders(const QStringList& target) const {
    if (m_shown.isEmpty() || target.size() < m_shown.size())
        return false;
    qsizetype shown = 0;
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (m_alignment->lineNumber(m_side, int(i + 1)) == 0)
            continue;
        if (shown >= m_shown.size() || target.at(i) != m_shown.at(shown))
            return false;
        ++shown;
    }
    return shown == m_shown.size();
}

void CompareEditor::insertPlaceholders(const QStringList& target) {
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
            cursor.setPosition(block.position());
            cursor.insertBlock();
        } else {
            cursor.movePosition(QTextCursor::End);
            cursor.insertBlock();
        }
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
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
    const int lineHeight = qMax(1, fontMetrics().height());
    return qMax(1, viewport()->height() / lineHeight);
}

QString CompareEditor::gutterText(int row) const {
    return m_alignment ? m_alignment->gutterText(m_side, row + 1) : CodeEditor::gutterText(row);
}

const std::vector<CharSpan>& CompareEditor::inlineSpans(int row) {
    auto found = m_inline.find(row);
    if (found == m_inline.end()) {
        const QString& first = m_alignment->lines(Side::First).at(row - 1);
        const QString& second = m_alignment->lines(Side::Second).at(row - 1);
        InlineChanges changes = inlineChanges(first, second);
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
        if (geometry.top() > area.bottom())
            break;
        const int row = block.blockNumber() + 1;
        const std::optional<TDiffKind> kind = m_alignment->rowKind(row);
        if (!kind)
            continue;
        painter.fillRect(QRectF(0, geometry.top(), viewport()->width(), geometry.height()), m_colors[*kind]);
        if (*kind != dkModified || row > rows1 || row > rows2 || block.layout()->lineCount() == 0)
            continue;
        const QTextLine line = block.layout()->lineAt(0);
        const QColor strong = inlineChangeColor(m_colors[dkModified]);
        const int length = block.length() - 1;
        for (const CharSpan& span : inlineSpans(row)) {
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
    CodeEditor::paintEvent(event);
}

} // namespace sv::compare
