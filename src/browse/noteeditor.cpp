/*
 * Implements the note memo's handling of long lines. setLines and pastes go through insertLines,
 * which first breaks text at every character Qt would start a block at. It then cuts the lines
 * into rows with shownRows and marks each continuation row's block format with the kGoesOn
 * property. lines() and textBetween, and so copies too, join rows back by leaving out the break
 * before each marked block. keyPressEvent keeps the marks right for Enter and makes Backspace and
 * Delete at a row seam remove the character across it.
 */
#include "browse/noteeditor.h"

#include "browse/codeeditor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>

namespace sv::browse {

namespace {

// The mark of a row that goes on with the line above. Qt's undo keeps block formats, so undoing an
// edit brings the mark back with the row.
constexpr int kGoesOn = QTextFormat::UserProperty + 1;

// Blocks without the property read as false, so ordinary lines need no mark.
bool goesOn(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kGoesOn);
}

// The format is taken by value and changed only in the mark, so the base format's other properties
// carry over.
QTextBlockFormat rowFormat(QTextBlockFormat format, bool goesOn) {
    if (goesOn)
        format.setProperty(kGoesOn, true);
    else
        format.clearProperty(kGoesOn);
    return format;
}

// Qt starts a new block at each of these inside an inserted text, with the format of the block it
// inserts into; they are made line breaks first, so that no such block inherits a row's mark.
bool startsBlock(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

QStringList splitAtBlockStarts(const QStringList& lines) {
    QStringList result;
    result.reserve(lines.size());
    for (const QString& line : lines) {
        // Lines with no block-starting character pass through whole, as most lines do.
        if (std::none_of(line.begin(), line.end(), startsBlock)) {
            result << line;
            continue;
        }
        qsizetype from = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!startsBlock(line[i]))
                continue;
            // For example, "a\r\nb" gives "a" and "b", and "a\rb\nc" gives "a", "b" and "c".
            result << line.mid(from, i - from);
            // CR LF is one break.
            if (line[i] == QLatin1Char('\r') && i + 1 < line.size() && line[i + 1] == QLatin1Char('\n'))
                ++i;
            from = i + 1;
        }
        // The text after the last break is kept as a line, even when it is empty.
        result << line.mid(from);
    }
    return result;
}

} // namespace

NoteEditor::NoteEditor(QWidget* parent) : QPlainTextEdit(parent) {}

void NoteEditor::setLines(const QStringList& lines) {
    const bool longLine =
        std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.size() > kRowLength; });
    // Texts without long lines go in as one plain text, as in any editor.
    if (!longLine) {
        setPlainText(lines.join(QLatin1Char('\n')));
        return;
    }
    setPlainText(QString());
    // Undo is off while the rows go in, so loading is not an undoable step; setPlainText has
    // already cleared the history.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    insertLines(cursor, lines);
    document()->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
    document()->setModified(false);
}

void NoteEditor::insertLines(QTextCursor& cursor, const QStringList& lines) {
    std::vector<int> rowLine;
    // Both limits are kRowLength, so every line over it is cut. A line of 4500 characters gives
    // rows of 2000, 2000 and 500, and the last two are marked.
    const QStringList rows = shownRows(splitAtBlockStarts(lines), kRowLength, kRowLength, rowLine);
    // New rows take the format of the block at the cursor, with only the mark changed.
    const QTextBlockFormat format = cursor.blockFormat();
    // One edit block makes the whole insertion a single undo step.
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The first row goes into the block at the cursor; each later row opens a block, marked
        // when its rowLine entry is -1.
        if (i > 0)
            cursor.insertBlock(rowFormat(format, rowLine[size_t(i)] < 0));
        cursor.insertText(rows[i]);
    }
    cursor.endEditBlock();
}

QStringList NoteEditor::lines() const {
    QStringList result;
    // An empty document gives no lines, as textLines does for empty text.
    if (document()->isEmpty())
        return result;
    QString line;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Each unmarked block after the first ends the line gathered so far.
        if (block != document()->begin() && !goesOn(block)) {
            result << line;
            line.clear();
        }
        line += block.text();
    }
    result << line;
    return result;
}

bool NoteEditor::rowGoesOn(int row) const {
    // Row 0 never goes on from anything.
    return row > 0 && goesOn(document()->findBlockByNumber(row));
}

QString NoteEditor::textBetween(int from, int to) const {
    QString text;
    // Walks from the block holding from to the block holding to, and clips each block to the
    // range.
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        // A break is added only at an unmarked block that starts inside the range, so rows of one
        // line join without one.
        if (block.position() > from && !goesOn(block))
            text += QLatin1Char('\n');
        const int start = qMax(0, from - block.position());
        // A block's length counts its separator, hence the -1.
        const int end = qMin(to - block.position(), block.length() - 1);
        text += QStringView(block.text()).mid(start, qMax(0, end - start));
    }
    return text;
}

void NoteEditor::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    // Enter, with Shift too, always starts a line, also inside a row that goes on.
    if (event->matches(QKeySequence::InsertParagraphSeparator) ||
        event->matches(QKeySequence::InsertLineSeparator)) {
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(rowFormat(cursor.blockFormat(), false));
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    // Between two rows of a line there is no character: Backspace and Delete take the one beyond.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    // Only without Ctrl, Alt or Meta, so word deletions and other modified keys keep their default
    // behaviour.
    if (plain && !cursor.hasSelection() && event->key() == Qt::Key_Backspace && cursor.atBlockStart() &&
        goesOn(cursor.block())) {
        // Moves back over every seam, passing empty marked rows too, then deletes the real
        // character before it; at the start of a marked row after "ab", the "b" goes.
        while (cursor.atBlockStart() && goesOn(cursor.block()))
            cursor.setPosition(cursor.position() - 1);
        cursor.deletePreviousChar();
        setTextCursor(cursor);
        return;
    }
    if (plain && !cursor.hasSelection() && event->key() == Qt::Key_Delete && cursor.atBlockEnd() &&
        goesOn(cursor.block().next())) {
        // Delete likewise moves forward over seams and removes the next real character; the
        // visible cursor is not moved.
        while (cursor.atBlockEnd() && goesOn(cursor.block().next()))
            cursor.setPosition(cursor.position() + 1);
        cursor.deleteChar();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* NoteEditor::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    // Copies and drags carry the joined text, with no breaks between the rows of one line.
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void NoteEditor::insertFromMimeData(const QMimeData* source) {
    const QString text = source->text();
    // A null text means the data has no text form; a read-only editor takes nothing either.
    if (isReadOnly() || text.isNull())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The pasted text goes in as one line, which splitAtBlockStarts then breaks at its own line
    // breaks before it is cut into rows.
    insertLines(cursor, {text});
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace sv::browse
