#pragma once

#include <QColor>
#include <QHash>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

#include <optional>
#include <vector>

namespace sv::highlight {
class HighlightAttributes;
class LazyHighlight;
} // namespace sv::highlight

namespace sv::browse {

// The script editor: a plain-text editor with a line-number gutter, per-row background colours and
// a settable top row. Texts go in and out as lists of lines.
class CodeEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CodeEditor(QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    // The lines set last, also while they wait to be shown.
    [[nodiscard]] QStringList lines() const;
    // Building the text of a long script is most of its loading time; with this on, lines set while
    // the editor is hidden in a shown window go into it only when it is shown again, gets the focus or a key,
    // or ensureFilled() is called (and not at all when other lines replace them first). Meanwhile the
    // editor's document is empty and unmodified.
    void setFillWhenShown(bool on) { m_fillWhenShown = on; }
    [[nodiscard]] bool hasPendingLines() const { return m_pending.has_value(); }
    // Puts waiting lines into the editor now, for commands that work on its document.
    void ensureFilled();

    // Qt lays out a whole line at once, so one line of a megabyte holds the window for seconds. With
    // this on, a text holding a line longer than kLongestWholeLine is shown with such lines cut into
    // rows of kShownRowLength and cannot be edited; lines() still gives the text as it was set.
    void setSplitsLongLines(bool on) { m_splitsLongLines = on; }
    [[nodiscard]] bool showsSplitLines() const { return m_split.has_value(); }
    static constexpr qsizetype kLongestWholeLine = 10000;
    static constexpr qsizetype kShownRowLength = 500;

    // Row backgrounds (0-based rows); rows not listed keep the editor's background. On a dark base a light
    // row colour is mixed into the base, so the light text stays readable.
    void setRowColors(const QHash<int, QColor>& colors);
    void setTopRow(int row);
    [[nodiscard]] int topRow() const;

    // A chosen background, with black or white text, whichever reads on it; an invalid colour leaves
    // the editor in the palette's own base and text colours, so it follows a dark desktop.
    void setEditorBackground(const QColor& color);
    void setEditorFont(const QString& family, int pointSize);

    [[nodiscard]] int gutterWidth() const;
    // Paints the visible rows and the gutter again, for subclasses whose colours or numbers change
    // while the text stays the same.
    void repaintRows();

    // Colours the script as the attributes say, row by row as rows come into view (and the rows
    // near them), so a long text costs nothing to load. Once only.
    void highlightLazily(const highlight::HighlightAttributes& attributes);
    [[nodiscard]] highlight::LazyHighlight* lazyHighlight() const { return m_highlight; }

protected:
    // The gutter's text of a 0-based row; the row's own number unless a subclass numbers otherwise.
    [[nodiscard]] virtual QString gutterText(int row) const;
    // Shows `rows` in place of `lines`, which lines() then gives, and takes no edits: `rowLine` holds
    // each row's line, -1 for a row that goes on with the line above or pads it.
    void showCutRows(const QStringList& lines, const QStringList& rows, std::vector<int> rowLine);
    // Gives the rows in `area` of the viewport, and those near them, their highlighting; nothing
    // without highlightLazily().
    void highlightRows(const QRect& area);

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Gutter;
    void paintGutter(QPaintEvent* event);
    void updateGutterWidth();
    void fill(const QStringList& lines);

    Gutter* m_gutter;
    QHash<int, QColor> m_rowColors;
    highlight::LazyHighlight* m_highlight = nullptr;
    bool m_fillWhenShown = false;
    std::optional<QStringList> m_pending;
    bool m_splitsLongLines = false;
    // A text shown with its long lines cut: the lines as set, and each row's line (-1 where a row
    // goes on with the line above).
    struct SplitText {
        QStringList lines;
        std::vector<int> rowLine;
    };
    std::optional<SplitText> m_split;
};

// The rows a text is shown in when its lines longer than `longestWholeLine` are cut into rows of
// `rowLength`; `rowLine` gets each row's line, -1 for a row that goes on with the line above.
[[nodiscard]] QStringList shownRows(const QStringList& lines, qsizetype longestWholeLine, qsizetype rowLength,
                                    std::vector<int>& rowLine);

// Lines of an editor's or memo's text; an empty text has no lines.
[[nodiscard]] QStringList textLines(const QString& text);

} // namespace sv::browse
