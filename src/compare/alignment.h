#pragma once

#include "compare/diff.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace sv::compare {

// One changed row of the aligned editors: its 1-based row and the kind of change.
struct TCompareMarker {
    qint32 Line = 0;
    TDiffKind Kind = dkAdded;

    friend bool operator==(const TCompareMarker&, const TCompareMarker&) = default;
};

enum class Side { First, Second };

// The row-kind index's value for an unmarked row.
inline constexpr quint8 kNoKind = 0xFF;

// The two scripts of a comparison laid out row by row: blank placeholder rows where one side lacks
// the other's lines, one marker per changed row, and per-row indexes so that painting a row never
// walks the marker list. Without changes (or before any comparison) each side shows its own lines.
class Alignment {
public:
    Alignment() = default;
    // The two texts side by side without placeholders or markers.
    Alignment(QStringList first, QStringList second);
    // The aligned rows from the engine's change records, which turn `first` into `second`.
    Alignment(const QStringList& first, const QStringList& second, std::span<const TDiffChange> changes);
    // The same rows for lists of `count1` and `count2` lines without their texts: lines() stays empty,
    // and a row shows the line lineNumber() names.
    Alignment(qsizetype count1, qsizetype count2, std::span<const TDiffChange> changes);

    [[nodiscard]] const QStringList& lines(Side side) const {
        return side == Side::First ? m_lines1 : m_lines2;
    }
    [[nodiscard]] const std::vector<TCompareMarker>& markers() const { return m_markers; }
    // Rows on one side, placeholders included.
    [[nodiscard]] qsizetype rowCount(Side side) const { return side == Side::First ? m_rows1 : m_rows2; }

    // Kind of the first marker of a 1-based row; none for an unmarked row or a row out of range.
    [[nodiscard]] std::optional<TDiffKind> rowKind(int row) const;
    // A side's own line number of a 1-based row, 0 for a placeholder row.
    [[nodiscard]] int lineNumber(Side side, int row) const;
    // The gutter's text of a 1-based row: the side's line number, empty for a placeholder row.
    [[nodiscard]] QString gutterText(Side side, int row) const;

    [[nodiscard]] int added() const { return m_counts[dkAdded]; }
    [[nodiscard]] int deleted() const { return m_counts[dkDeleted]; }
    [[nodiscard]] int modified() const { return m_counts[dkModified]; }

    // The row Next Difference moves the top row to from a 1-based top row: the first marker below it.
    [[nodiscard]] std::optional<int> nextDiff(int topRow) const;
    // The row Previous Difference moves to: the last marker above the top row.
    [[nodiscard]] std::optional<int> prevDiff(int topRow) const;

    // True when the engine failed or refused to run, so the rows are not aligned.
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    friend Alignment compareScripts(TDiff& engine, const QStringList& first, const QStringList& second);
    friend Alignment compareLines(TDiff& engine, std::span<const quint32> hashes1,
                                  std::span<const quint32> hashes2);
    void addMarkers(std::span<const TDiffChange> changes);
    void indexRows();

    bool m_failed = false;

    QStringList m_lines1;
    QStringList m_lines2;
    qsizetype m_rows1 = 0;
    qsizetype m_rows2 = 0;
    std::vector<TCompareMarker> m_markers;
    std::array<int, 3> m_counts{};
    // Per 0-based row: kind of its first marker (kNoKind when none) and each side's line number.
    std::vector<quint8> m_rowKinds;
    std::vector<qint32> m_numbers1;
    std::vector<qint32> m_numbers2;
};

// The counters' captions: " Added:" etc. before any First, Second or Compare (Initial),
// " Added: " without a number after First or Second, " Added: 3" after a comparison.
enum class CounterState { Initial, Reset, Counted };
[[nodiscard]] std::array<QString, 3> counterCaptions(CounterState state, const Alignment& alignment = {});

// The differing spans of a modified pair of rows, letter case ignored as the rows themselves are
// compared: [start, end) offsets into each row, in order, neighbours merged.
struct CharSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const CharSpan&, const CharSpan&) = default;
};
struct InlineChanges {
    std::vector<CharSpan> first;
    std::vector<CharSpan> second;
};
// What Compare does with two scripts: hashes every line (letter case ignored, blanks significant),
// runs the engine and aligns the rows from its records (none after a failed run). The engine refuses
// to run while it is already comparing; then the result is the unaligned pair.
[[nodiscard]] Alignment compareScripts(TDiff& engine, const QStringList& first, const QStringList& second);
// The same from the lines' hashes alone, without the texts.
[[nodiscard]] Alignment compareLines(TDiff& engine, std::span<const quint32> hashes1,
                                     std::span<const quint32> hashes2);

// Rows longer than this are not diffed character by character.
inline constexpr qsizetype kMaxInlineDiffLength = 4000;
[[nodiscard]] InlineChanges inlineChanges(QStringView first, QStringView second);

} // namespace sv::compare
