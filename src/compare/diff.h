#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <span>
#include <vector>

namespace sv::compare {

// Kind of one run of changed lines. The numeric values are shared with the comparison page's markers.
enum TDiffKind : quint8 { dkAdded = 0, dkDeleted = 1, dkModified = 2 };

// One run of changed lines.
//  dkAdded:    second-list lines Index2 .. Index2+Count-1 are inserted before first-list line Index1.
//  dkDeleted:  first-list lines Index1 .. Index1+Count-1 are gone; Index2 is always 0.
//  dkModified: first-list line Index1+i was replaced by second-list line Index2+i, i in 0 .. Count-1.
struct TDiffChange {
    TDiffKind Kind = dkAdded;
    qint32 Index1 = 0;
    qint32 Index2 = 0;
    qint32 Count = 0;

    friend bool operator==(const TDiffChange&, const TDiffChange&) = default;
};

// Shortest line-level edit script between two lists of line hashes (Myers' O(ND) search in linear space).
// The exact choice among equally short scripts is fixed: the comparison page shows that script as is.
// Where most lines have no partner in the other list, the same splits are found from bit-parallel
// common-subsequence tables over the paired lines, so the time no longer grows with those lines.
//
// Not re-entrant: the pending-events handler runs once per search level and every 64 table rows, and
// a comparison requested from inside it (or a Clear) is refused without touching the running one.
class TDiff : public QObject {
    Q_OBJECT

public:
    using PendingEventsHandler = std::function<void()>;

    // Lists longer than this cannot be compared (the search fails).
    static constexpr qint32 kMaxDiagonal = 0xFFFFFF;

    explicit TDiff(QObject* owner = nullptr);
    ~TDiff() override;

    TDiff(const TDiff&) = delete;
    TDiff& operator=(const TDiff&) = delete;

    // Called once per search level so the application can handle its pending events.
    void setPendingEventsHandler(PendingEventsHandler handler);

    // Runs one comparison. True when the result list holds the complete edit script (possibly empty);
    // false when it failed (absent array, negative length, lists too long), and the result list is empty.
    // Also false, with the running comparison and its results untouched, while another comparison runs.
    // Out of memory propagates as std::bad_alloc with the result list empty.
    bool CompareLists(const quint32* hashes1, const quint32* hashes2, qint32 len1, qint32 len2);
    bool CompareLists(std::span<const quint32> hashes1, std::span<const quint32> hashes2);

    [[nodiscard]] qint32 ChangeCount() const { return static_cast<qint32>(m_changes.size()); }
    // A copy of record `index` (0 .. ChangeCount()-1); throws std::range_error outside that range.
    [[nodiscard]] TDiffChange GetChange(qint32 index) const;
    [[nodiscard]] const std::vector<TDiffChange>& changes() const { return m_changes; }

    // Frees all records. Ignored while a comparison runs.
    void Clear();

    [[nodiscard]] bool isComparing() const { return m_comparing; }

private:
    std::vector<TDiffChange> m_changes;
    PendingEventsHandler m_pendingEvents;
    bool m_comparing = false;
};

} // namespace sv::compare
