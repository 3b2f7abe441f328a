/*
 * Turns the diff engine's change records into two row-aligned scripts. The constructors copy each
 * side's lines and insert blank placeholder rows for added and deleted runs. addMarkers then
 * records one marker per changed row and counts each kind, and indexRows builds per-row kind and
 * line-number tables from those markers. compareScripts and compareLines run the engine on line
 * hashes and wrap its records, flagging a refused or failed run. inlineChanges runs its own engine
 * over the case-folded characters of one row pair. The constructor and addMarkers must compute
 * rows the same way, since the markers name the rows the placeholders went into.
 */
#include "compare/alignment.h"

#include "compare/diffhash.h"

#include <algorithm>

namespace sv::compare {

namespace {

// Copies `source` lines from `next` on into `target` until it holds `rows` rows.
void copyUntil(QStringList& target, const QStringList& source, qsizetype& next, qsizetype rows) {
    // Stops early when the source runs out, so the target can end shorter than `rows`;
    // insertBlanks then appends instead of inserting.
    while (target.size() < rows && next < source.size())
        target.append(source.at(next++));
}

// Blank rows before 0-based row `row`; a row past the end appends them.
void insertBlanks(QStringList& target, qsizetype row, qsizetype count) {
    if (row >= target.size()) {
        for (qsizetype i = 0; i < count; ++i)
            target.append(QString());
    } else {
        target.insert(row, count, QString());
    }
}

void appendSpan(std::vector<CharSpan>& spans, qsizetype start, qsizetype end) {
    // Spans that overlap or touch merge into the last one: {2,5} followed by {5,7} becomes {2,7},
    // while {8,9} then starts a new span.
    if (!spans.empty() && start <= spans.back().end)
        spans.back().end = std::max(spans.back().end, end);
    else
        spans.push_back({start, end});
}

std::vector<quint32> foldedChars(QStringView text) {
    std::vector<quint32> chars;
    chars.reserve(std::size_t(text.size()));
    // Each UTF-16 code unit is lowercased on its own, so offsets stay code-unit offsets into the
    // row.
    for (const QChar c : text)
        chars.push_back(c.toLower().unicode());
    return chars;
}

} // namespace

Alignment::Alignment(QStringList first, QStringList second)
    : m_lines1(std::move(first)), m_lines2(std::move(second)), m_rows1(m_lines1.size()),
      m_rows2(m_lines2.size()) {}

Alignment::Alignment(const QStringList& first, const QStringList& second,
                     std::span<const TDiffChange> changes) {
    qsizetype inserted = 0;
    for (const TDiffChange& change : changes)
        inserted += change.Count;
    m_lines1.reserve(first.size() + inserted);
    m_lines2.reserve(second.size() + inserted);

    qsizetype next1 = 0;
    qsizetype next2 = 0;
    qint32 shift = 0; // placeholder rows inserted into the first side so far
    for (const TDiffChange& change : changes) {
        const qint32 row = change.Index1 + shift; // 0-based aligned row where the run starts
        switch (change.Kind) {
        case dkAdded:
            // Example: first [a,b,c], second [a,x,b,c] and an added run at Index1 1, Count 1 give
            // row 1. "a" is copied, a blank goes in at row 1, and the tail b,c follows, so the
            // first side reads [a,"",b,c] beside [a,x,b,c].
            copyUntil(m_lines1, first, next1, row);
            insertBlanks(m_lines1, row, change.Count);
            // Index1 counts only first-side lines, so each blank added to the first side moves
            // every later run down one aligned row; deleted runs put blanks on the second side
            // only and leave the shift alone.
            shift += change.Count;
            break;
        case dkDeleted:
            copyUntil(m_lines2, second, next2, row);
            insertBlanks(m_lines2, row, change.Count);
            break;
        // A modified run pairs lines that both sides keep, so it needs no placeholder, only
        // markers.
        case dkModified:
            break;
        }
    }
    m_lines1.append(first.sliced(next1));
    m_lines2.append(second.sliced(next2));
    m_rows1 = m_lines1.size();
    m_rows2 = m_lines2.size();
    // Markers and indexes come after the texts so that m_rows1 and m_rows2, which size indexRows'
    // tables, are final.
    addMarkers(changes);
    indexRows();
}

Alignment::Alignment(qsizetype count1, qsizetype count2, std::span<const TDiffChange> changes) {
    addMarkers(changes);
    // Example: 10 and 12 lines with one added run of 2 give 12 rows on each side.
    m_rows1 = count1 + m_counts[dkAdded];
    m_rows2 = count2 + m_counts[dkDeleted];
    indexRows();
}

void Alignment::addMarkers(std::span<const TDiffChange> changes) {
    qsizetype inserted = 0;
    for (const TDiffChange& change : changes)
        inserted += change.Count;
    m_markers.reserve(std::size_t(inserted));
    qint32 shift = 0; // placeholder rows inserted into the first side so far
    for (const TDiffChange& change : changes) {
        const qint32 row = change.Index1 + shift; // 0-based aligned row where the run starts
        if (change.Kind == dkAdded)
            shift += change.Count;
        for (qint32 j = 0; j < change.Count; ++j)
            m_markers.push_back({row + 1 + j, change.Kind});
        // The bound keeps an unknown kind from indexing past the three counters; such a record
        // still gets its markers.
        if (change.Kind <= dkModified)
            m_counts[change.Kind] += change.Count;
    }
}

void Alignment::indexRows() {
    // With no markers the tables stay empty, and rowKind and lineNumber fall back to no kind and
    // the row itself.
    if (m_markers.empty())
        return;
    const qsizetype rows = std::max(m_rows1, m_rows2);
    m_rowKinds.assign(std::size_t(rows), kNoKind);
    // Placeholder markers per row: kind 0 on the first side, kind 1 on the second.
    std::vector<qint32> holes1(std::size_t(rows), 0);
    std::vector<qint32> holes2(std::size_t(rows), 0);
    for (const TCompareMarker& marker : m_markers) {
        if (marker.Line < 1 || marker.Line > rows)
            continue;
        const auto row = std::size_t(marker.Line - 1);
        if (m_rowKinds[row] == kNoKind)
            m_rowKinds[row] = marker.Kind;
        if (marker.Kind == dkAdded)
            ++holes1[row];
        else if (marker.Kind == dkDeleted)
            ++holes2[row];
    }
    // A row's own number is its row minus the placeholders above it.
    const auto number = [rows](const std::vector<qint32>& holes, std::vector<qint32>& numbers) {
        numbers.resize(std::size_t(rows));
        qint32 above = 0;
        for (qsizetype row = 0; row < rows; ++row) {
            const auto i = std::size_t(row);
            // Example: first-side holes [0,1,0,0] number the rows 1, 0, 2, 3.
            numbers[i] = holes[i] > 0 ? 0 : qint32(row + 1) - above;
            above += holes[i];
        }
    };
    number(holes1, m_numbers1);
    number(holes2, m_numbers2);
}

std::optional<TDiffKind> Alignment::rowKind(int row) const {
    if (row < 1 || std::size_t(row) > m_rowKinds.size() || m_rowKinds[std::size_t(row - 1)] == kNoKind)
        return std::nullopt;
    return TDiffKind(m_rowKinds[std::size_t(row - 1)]);
}

int Alignment::lineNumber(Side side, int row) const {
    const std::vector<qint32>& numbers = side == Side::First ? m_numbers1 : m_numbers2;
    // A row past the tables keeps its own number, as does every row when there were no changes.
    if (m_markers.empty() || row < 1 || std::size_t(row) > numbers.size())
        return row;
    return numbers[std::size_t(row - 1)];
}

QString Alignment::gutterText(Side side, int row) const {
    const int number = lineNumber(side, row);
    return number > 0 ? QString::number(number) : QString();
}

std::optional<int> Alignment::nextDiff(int topRow) const {
    for (const TCompareMarker& marker : m_markers) {
        // The first marker in list order below topRow; each row of a run has its own marker, so
        // from inside a run this steps to the run's next row.
        if (marker.Line > topRow)
            return marker.Line;
    }
    return std::nullopt;
}

std::optional<int> Alignment::prevDiff(int topRow) const {
    for (auto marker = m_markers.rbegin(); marker != m_markers.rend(); ++marker) {
        if (marker->Line < topRow)
            return marker->Line;
    }
    return std::nullopt;
}

std::array<QString, 3> counterCaptions(CounterState state, const Alignment& alignment) {
    std::array<QString, 3> captions{QStringLiteral(" Added:"), QStringLiteral(" Modified:"),
                                    QStringLiteral(" Deleted:")};
    // Initial ends at the colon; Reset adds the space a number would follow, and Counted adds the
    // number too.
    if (state == CounterState::Initial)
        return captions;
    for (QString& caption : captions)
        caption += QLatin1Char(' ');
    if (state == CounterState::Counted) {
        captions[0] += QString::number(alignment.added());
        captions[1] += QString::number(alignment.modified());
        captions[2] += QString::number(alignment.deleted());
    }
    return captions;
}

Alignment compareScripts(TDiff& engine, const QStringList& first, const QStringList& second) {
    const LineHasher hasher(/*foldCase=*/true, /*dropBlanks=*/false);
    const auto hashAll = [&hasher](const QStringList& lines) {
        std::vector<quint32> hashes;
        hashes.reserve(std::size_t(lines.size()));
        for (const QString& line : lines)
            hashes.push_back(hasher(line));
        return hashes;
    };
    const std::vector<quint32> hashes1 = hashAll(first);
    const std::vector<quint32> hashes2 = hashAll(second);
    // A busy engine is not called at all; the caller gets each side's own lines, flagged failed.
    if (engine.isComparing()) {
        Alignment refused(first, second);
        refused.m_failed = true;
        return refused;
    }
    const bool ok = engine.CompareLists(hashes1, hashes2);
    // Built from whatever records the engine holds after the run, failed or not; m_failed tells
    // the caller which.
    Alignment result(first, second, engine.changes());
    result.m_failed = !ok;
    return result;
}

Alignment compareLines(TDiff& engine, std::span<const quint32> hashes1, std::span<const quint32> hashes2) {
    if (engine.isComparing()) {
        Alignment refused(qsizetype(hashes1.size()), qsizetype(hashes2.size()), {});
        refused.m_failed = true;
        return refused;
    }
    const bool ok = engine.CompareLists(hashes1, hashes2);
    Alignment result(qsizetype(hashes1.size()), qsizetype(hashes2.size()), engine.changes());
    result.m_failed = !ok;
    return result;
}

InlineChanges inlineChanges(QStringView first, QStringView second) {
    InlineChanges result;
    // Over-long rows get no spans, so such a modified row is coloured only as a whole.
    if (first.size() > kMaxInlineDiffLength || second.size() > kMaxInlineDiffLength)
        return result;
    const std::vector<quint32> chars1 = foldedChars(first);
    const std::vector<quint32> chars2 = foldedChars(second);
    TDiff diff;
    if (!diff.CompareLists(chars1, chars2))
        return result;
    for (const TDiffChange& change : diff.changes()) {
        // A modified record marks both sides, an added one only the second, a deleted one only the
        // first. Example: a modified record at Index1 1, Index2 1, Count 1 gives {1,2} on each
        // side.
        if (change.Kind != dkAdded)
            appendSpan(result.first, change.Index1, change.Index1 + change.Count);
        if (change.Kind != dkDeleted)
            appendSpan(result.second, change.Index2, change.Index2 + change.Count);
    }
    return result;
}

} // namespace sv::compare
