#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace sv::browse {

// The note memo: a plain-text editor whose text goes in and out as lines, exactly as set and as
// edited. Qt lays out a whole line at once, at every change, so one line of a megabyte would hold the
// window for seconds at each key. Such lines are held in rows of at most kRowLength characters, each
// row after the first marked as going on with the line above; the rows wrap like any line, keys,
// pastes and undo keep the marks right, and the text given out (lines(), copies, drags) has no break
// where a row goes on.
class NoteEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteEditor(QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    [[nodiscard]] QStringList lines() const;
    // Whether a 0-based row goes on with the line above rather than starting a line.
    [[nodiscard]] bool rowGoesOn(int row) const;

    static constexpr qsizetype kRowLength = 2000;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts text at the cursor: its line breaks start lines, its long lines go into rows.
    static void insertLines(QTextCursor& cursor, const QStringList& lines);
    // The text between two positions, without breaks where a row goes on.
    [[nodiscard]] QString textBetween(int from, int to) const;
};

} // namespace sv::browse
