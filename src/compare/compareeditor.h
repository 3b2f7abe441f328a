#pragma once

#include "browse/codeeditor.h"
#include "compare/alignment.h"

#include <QColor>
#include <QHash>

#include <array>

namespace sv::highlight {
class HighlightAttributes;
}

namespace sv::compare {

// The background colours of changed rows, by TDiffKind (added, deleted, modified).
using ChangeColors = std::array<QColor, 3>;

// One side of the comparison page: the script editor with the gutter numbering this side's own lines
// (placeholders get none), changed rows painted in their kind's colour, and the differing characters
// of a modified row in a stronger shade. Rows are looked up in the alignment's index while painting.
class CompareEditor : public browse::CodeEditor {
    Q_OBJECT
public:
    CompareEditor(Side side, const highlight::HighlightAttributes& attributes, QWidget* parent = nullptr);

    // Shows the alignment's text of this side from the top; the alignment must outlive its use here.
    // When the editor still holds, unedited, exactly this side's lines without the placeholders, only
    // the placeholder rows are inserted; otherwise the whole text is set at once.
    void showAlignment(const Alignment* alignment);
    void setChangeColors(const ChangeColors& colors);

    // The 1-based rows painted at the top and at the bottom of the editor.
    [[nodiscard]] int firstVisibleRow() const;
    [[nodiscard]] int visibleRows() const;

    // Qt lays out a whole line at once, so an aligned row holding a line longer than
    // kLongestWholeLine on either side is shown in both editors cut into rows of kShownRowLength, the
    // shorter side padded with empty rows, so that rows still stand side by side; the editors take no
    // edits then. These give the first editor row (1-based) of an aligned row (1-based), and the
    // aligned row of an editor row; the same numbers when nothing is cut.
    [[nodiscard]] int shownRow(int alignedRow) const;
    [[nodiscard]] int alignedRow(int shownRow) const;

protected:
    [[nodiscard]] QString gutterText(int row) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChanges(const QRect& area);
    [[nodiscard]] bool holdsAllButPlaceholders(const QStringList& target) const;
    void insertPlaceholders(const QStringList& target);
    [[nodiscard]] const std::vector<CharSpan>& inlineSpans(int row);
    void showCut(const QStringList& target);

    Side m_side;
    const Alignment* m_alignment = nullptr;
    ChangeColors m_colors;
    // Character spans of the modified rows painted so far, by 1-based row.
    QHash<int, std::vector<CharSpan>> m_inline;
    QStringList m_shown; // the lines last given to the editor
    // While lines are cut: each editor row's 0-based aligned row, and each aligned row's first editor row.
    std::vector<int> m_alignedOfShown;
    std::vector<int> m_shownOfAligned;
    QStringList m_cutRows; // the rows shown while lines are cut
};

// The stronger shade behind the differing characters of a modified row.
[[nodiscard]] QColor inlineChangeColor(const QColor& modified);

} // namespace sv::compare
