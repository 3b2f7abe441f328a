/*
 * Implements the script editor. Lines come in through setLines, which either parks them in
 * m_pending until the editor is shown, focused or typed into, or hands them to fill. fill joins
 * them into the document. When long-line splitting is on and a line is too long, fill instead cuts
 * the lines with shownRows and shows the rows read-only through showCutRows, which keeps the lines
 * as set and a row-to-line map in m_split. The Gutter child paints numbers through paintGutter and
 * gutterText, which reads that map. paintEvent first asks the lazy highlighter to format the rows
 * near the view, then paints row colours under the text.
 */
#include "browse/codeeditor.h"

#include "browse/tables/tablecolors.h"
#include "highlight/lazyhighlight.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace sv::browse {

// The gutter keeps no state of its own: its width and its painting both come from the editor it
// points to.
class CodeEditor::Gutter : public QWidget {
public:
    explicit Gutter(CodeEditor* editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return {m_editor->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->paintGutter(event); }

private:
    CodeEditor* m_editor;
};

// An empty text gives no lines rather than one empty line; any other text gives one more line than
// it has newlines, so "a\n" gives "a" and "".
QStringList textLines(const QString& text) {
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), m_gutter(new Gutter(this)) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    // The monospace style hint lets font matching pick another fixed-width font when Courier New
    // is absent, so columns still line up.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    setFont(font);
    // The gutter widens as the block count gains digits; updateGutterWidth sets the viewport's
    // left margin to match.
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateGutterWidth);
    // On a scroll (dy not 0) the gutter's pixels move with the text; otherwise only the strip
    // beside the updated area is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    // Sets the margin for the empty document, before any block count change has been signalled.
    updateGutterWidth();
}

void CodeEditor::setLines(const QStringList& lines) {
    // Only a page behind another one waits; a window that is not on screen at all is being set up.
    if (m_fillWhenShown && !isVisible() && window()->isVisible()) {
        // The old text is cleared once, when lines first start waiting, so it is not shown or
        // edited in place of the waiting ones; if lines already wait, the document is already
        // empty.
        if (!m_pending && !document()->isEmpty())
            fill({});
        // A later call replaces waiting lines, so lines that are set and then replaced while
        // hidden are never built.
        m_pending = lines;
        return;
    }
    // In every other case, such as a visible editor, an unshown window or the option off, the
    // lines go in now and nothing is left waiting.
    m_pending.reset();
    fill(lines);
}

// Lines up to longestWholeLine stay one row; longer ones are cut into rows of rowLength. With
// 10000 and 500, a line i of 10001 characters gives 21 rows, twenty of 500 and one of 1, and
// rowLine gets i followed by twenty -1 entries.
QStringList shownRows(const QStringList& lines, qsizetype longestWholeLine, qsizetype rowLength,
                      std::vector<int>& rowLine) {
    QStringList rows;
    rowLine.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.size() <= longestWholeLine) {
            rows << line;
            rowLine.push_back(int(i));
            continue;
        }
        for (qsizetype from = 0, length = 0; from < line.size(); from += length) {
            length = qMin(rowLength, line.size() - from);
            // A surrogate pair stays in one row.
            if (length > 1 && from + length < line.size() && line[from + length - 1].isHighSurrogate())
                --length;
            rows << line.mid(from, length);
            // Only a line's first row carries its index; the rest get -1, which gutterText shows
            // as a blank number.
            rowLine.push_back(from == 0 ? int(i) : -1);
        }
    }
    return rows;
}

void CodeEditor::fill(const QStringList& lines) {
    // Cutting happens only when it is enabled and at least one line is over kLongestWholeLine;
    // then the whole text, short lines too, goes through shownRows.
    const bool longLine =
        m_splitsLongLines && std::any_of(lines.begin(), lines.end(),
                                         [](const QString& line) { return line.size() > kLongestWholeLine; });
    if (longLine) {
        std::vector<int> rowLine;
        const QStringList rows = shownRows(lines, kLongestWholeLine, kShownRowLength, rowLine);
        showCutRows(lines, rows, std::move(rowLine));
        return;
    }
    // A whole text drops the cut-row state, so lines() and gutterText read the document again.
    m_split.reset();
    setPlainText(lines.join(QLatin1Char('\n')));
    // setPlainText marks the document modified, so the flag is cleared: a freshly set text is not
    // an edit.
    document()->setModified(false);
}

void CodeEditor::showCutRows(const QStringList& lines, const QStringList& rows, std::vector<int> rowLine) {
    // Subclasses can call this directly, so it drops waiting lines itself; otherwise they would
    // replace these rows when the editor is shown.
    m_pending.reset();
    m_split = SplitText{lines, std::move(rowLine)};
    // Edits are refused because lines() returns m_split->lines, not the rows in the document.
    setReadOnly(true);
    setPlainText(rows.join(QLatin1Char('\n')));
    document()->setModified(false);
}

QStringList CodeEditor::lines() const {
    // Waiting lines come first, then the lines kept beside cut rows, then the document's own text.
    if (m_pending)
        return *m_pending;
    return m_split ? m_split->lines : textLines(toPlainText());
}

void CodeEditor::ensureFilled() {
    if (!m_pending)
        return;
    // The lines are moved out and m_pending cleared before filling, so a second call finds nothing
    // waiting and returns.
    const QStringList lines = std::move(*m_pending);
    m_pending.reset();
    fill(lines);
}

// Filling before the base class shows the widget means the first paint already has the text.
void CodeEditor::showEvent(QShowEvent* event) {
    ensureFilled();
    QPlainTextEdit::showEvent(event);
}

// Focus, keys, shortcut checks and input-method events all fill first, so typing or a shortcut
// never acts on the empty document of waiting lines.
bool CodeEditor::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        ensureFilled();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

// The width is 8 pixels plus one '9' advance per digit of the block count, at least two digits.
// For example, 1234 blocks give 8 plus 4 advances, and 5 blocks still reserve 2.
int CodeEditor::gutterWidth() const {
    int digits = 1;
    for (int n = qMax(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, digits);
}

void CodeEditor::updateGutterWidth() {
    setViewportMargins(gutterWidth(), 0, 0, 0);
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // The gutter covers the left viewport margin inside the frame and follows the contents rect on
    // each resize.
    const QRect contents = contentsRect();
    m_gutter->setGeometry(contents.left(), contents.top(), gutterWidth(), contents.height());
}

void CodeEditor::paintGutter(QPaintEvent* event) {
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(font());
    // Starts at the first visible block and steps down by each block's height until it passes the
    // exposed area, so only the numbers on screen are drawn.
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int lineHeight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible())
            painter.drawText(0, top, m_gutter->width() - 4, lineHeight, Qt::AlignRight,
                             gutterText(block.blockNumber()));
        top += qRound(blockBoundingRect(block).height());
        block = block.next();
    }
}

QString CodeEditor::gutterText(int row) const {
    // With cut rows, the row is looked up in rowLine; a row out of range or one that goes on with
    // a line gets empty text. For example, rowLine {0, -1, 1} gives "1", "", "2".
    if (m_split) {
        const int line =
            row >= 0 && size_t(row) < m_split->rowLine.size() ? m_split->rowLine[size_t(row)] : -1;
        return line < 0 ? QString() : QString::number(line + 1);
    }
    return QString::number(row + 1);
}

void CodeEditor::highlightLazily(const highlight::HighlightAttributes& attributes) {
    // A second call is ignored and the first attributes stay.
    if (m_highlight)
        return;
    m_highlight = new highlight::LazyHighlight(attributes, document());
    // Each formatsChanged repaints the viewport, so newly formatted rows show their colours.
    connect(m_highlight, &highlight::LazyHighlight::formatsChanged, viewport(),
            qOverload<>(&QWidget::update));
    viewport()->update();
}

void CodeEditor::highlightRows(const QRect& area) {
    if (!m_highlight)
        return;
    // Rows just outside the view are ready before a scroll by line or wheel shows them.
    constexpr int kNearRows = 40;
    // The scan from the first visible block stops at the first block whose bottom reaches the
    // area's bottom, giving the last row at least partly in the area.
    QTextBlock first = firstVisibleBlock();
    QTextBlock last = first;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        last = block;
        if (blockBoundingGeometry(block).translated(contentOffset()).bottom() >= area.bottom())
            break;
    }
    for (int i = 0; i < kNearRows && first.previous().isValid(); ++i)
        first = first.previous();
    for (int i = 0; i < kNearRows && last.next().isValid(); ++i)
        last = last.next();
    // By now the range is widened by up to kNearRows blocks each way, stopping at the document's
    // ends.
    m_highlight->formatBlocks(first, last);
}

void CodeEditor::paintEvent(QPaintEvent* event) {
    // Highlighting runs before the base paint, so the rows painted now already carry their
    // formats.
    highlightRows(event->rect());
    if (!m_rowColors.isEmpty()) {
        // Row backgrounds first; the text is drawn over them by a painter of its own.
        QPainter painter(viewport());
        QTextBlock block = firstVisibleBlock();
        // The geometry moves down by the previous height and takes the next block's height,
        // instead of being asked anew for each block.
        QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
        while (block.isValid() && geometry.top() <= event->rect().bottom()) {
            // Colours are keyed by 0-based block number; tintOnBase mixes each one with the base
            // colour.
            const auto color = m_rowColors.constFind(block.blockNumber());
            if (color != m_rowColors.constEnd())
                painter.fillRect(QRectF(0, geometry.top(), viewport()->width(), geometry.height()),
                                 tintOnBase(*color, palette().color(QPalette::Base)));
            block = block.next();
            geometry.translate(0, geometry.height());
            if (block.isValid())
                geometry.setHeight(blockBoundingRect(block).height());
        }
        // The painter is ended before QPlainTextEdit::paintEvent opens its own on the same
        // viewport, since a device takes one active painter at a time.
        painter.end();
    }
    QPlainTextEdit::paintEvent(event);
}

void CodeEditor::setRowColors(const QHash<int, QColor>& colors) {
    // Replaces the whole map: rows not in it lose any earlier colour.
    m_rowColors = colors;
    repaintRows();
}

void CodeEditor::repaintRows() {
    viewport()->update();
    m_gutter->update();
}

void CodeEditor::setTopRow(int row) {
    // A plain text edit's vertical scroll value counts lines, and with no wrapping a line is one
    // block, so this sets the top row directly.
    verticalScrollBar()->setValue(row);
}

int CodeEditor::topRow() const {
    return verticalScrollBar()->value();
}

void CodeEditor::setEditorBackground(const QColor& color) {
    QPalette p; // no role set: every colour comes from the parent
    if (color.isValid()) {
        p.setColor(QPalette::Base, color);
        // A lightness under 0.5 takes white text, so a dark chosen base still reads.
        p.setColor(QPalette::Text, color.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black));
    }
    // With an invalid colour, the empty palette undoes any earlier choice.
    setPalette(p);
}

void CodeEditor::setEditorFont(const QString& family, int pointSize) {
    QFont font(family);
    font.setStyleHint(QFont::Monospace);
    // A size of 0 or less keeps the font's default size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    setFont(font);
    // The gutter width follows the new font's digit width.
    updateGutterWidth();
}

} // namespace sv::browse
