#include "compare/diff.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace sv::compare {

namespace {

// One comparison: the borrowed hash arrays, both diagonal vectors and the three pending records.
//
// A box is split at its middle snake, which the diagonal search finds level by level. A box whose lines
// mostly have no partner in the other list needs many levels, one edit per such line; there the same
// split is read off tables of common-subsequence lengths over the paired lines alone (see splitByTable).
//
// Invariant of every box the search is asked to solve: it has no common first line and no common last
// line (the caller trims them, and each split point is moved past the snake on either side). That is why
// the search starts at level 1 without a snake at level 0.
class Search {
public:
    Search(const quint32* hashes1, const quint32* hashes2, qint32 maxD, std::vector<TDiffChange>& out,
           const TDiff::PendingEventsHandler& pendingEvents)
        : m_h1(hashes1), m_h2(hashes2), m_maxD(maxD), m_out(out), m_pendingEvents(pendingEvents),
          m_fwdStorage(std::make_unique_for_overwrite<qint32[]>(2 * std::size_t(maxD) + 1)),
          m_bwdStorage(std::make_unique_for_overwrite<qint32[]>(2 * std::size_t(maxD) + 1)),
          m_fwd(m_fwdStorage.get() + maxD), m_bwd(m_bwdStorage.get() + maxD) {}

    // Marks the lines that occur in the other list; the table split needs them.
    void findPairs(qint32 len1, qint32 len2);

    bool solve(qint32 off1, qint32 off2, qint32 end1, qint32 end2);

    // Writes what is still pending: the addition run, then the deletion run.
    void finish() {
        flushAddition();
        flushDeletion();
    }

private:
    [[nodiscard]] bool tableIsCheaper(qint32 off1, qint32 off2, qint32 end1, qint32 end2) const;
    bool splitByTable(qint32 off1, qint32 off2, qint32 end1, qint32 end2);
    void letEventsThrough() const {
        if (m_pendingEvents)
            m_pendingEvents();
    }
    void addLine(qint32 x, qint32 y);
    void deleteLine(qint32 x);
    void flushModification() { flush(m_mod); }
    void flushAddition() {
        flushModification();
        flush(m_add);
    }
    void flushDeletion() {
        flushModification();
        flush(m_del);
    }
    void flush(TDiffChange& run) {
        if (run.Count > 0) {
            m_out.push_back(run);
            run.Count = 0;
        }
    }

    const quint32* m_h1;
    const quint32* m_h2;
    const qint32 m_maxD;
    std::vector<TDiffChange>& m_out;
    const TDiff::PendingEventsHandler& m_pendingEvents;
    std::unique_ptr<qint32[]> m_fwdStorage;
    std::unique_ptr<qint32[]> m_bwdStorage;
    qint32* const m_fwd; // indexed by diagonal, -maxD .. +maxD
    qint32* const m_bwd;
    // Per side: how many lines before each index have a partner in the other list (size len + 1).
    std::vector<qint32> m_pairedBefore1;
    std::vector<qint32> m_pairedBefore2;
    // Pending runs; Count == 0 means none.
    TDiffChange m_add{dkAdded, 0, 0, 0};
    TDiffChange m_del{dkDeleted, 0, 0, 0};
    TDiffChange m_mod{dkModified, 0, 0, 0};
};

void Search::findPairs(qint32 len1, qint32 len2) {
    const auto count = [](const quint32* own, qint32 len, const quint32* other, qint32 otherLen,
                          std::vector<qint32>& before) {
        std::vector<quint32> values(other, other + otherLen);
        std::sort(values.begin(), values.end());
        before.assign(std::size_t(len) + 1, 0);
        for (qint32 i = 0; i < len; ++i)
            before[std::size_t(i) + 1] =
                before[std::size_t(i)] + (std::binary_search(values.begin(), values.end(), own[i]) ? 1 : 0);
    };
    count(m_h1, len1, m_h2, len2, m_pairedBefore1);
    count(m_h2, len2, m_h1, len1, m_pairedBefore2);
}

// The diagonal search takes about D^2 steps for D edits, and every line without a partner is an edit; the
// table takes a few steps per pair of paired lines and a bit per pair to keep.
bool Search::tableIsCheaper(qint32 off1, qint32 off2, qint32 end1, qint32 end2) const {
    const qint64 paired1 = m_pairedBefore1[std::size_t(end1)] - m_pairedBefore1[std::size_t(off1)];
    const qint64 paired2 = m_pairedBefore2[std::size_t(end2)] - m_pairedBefore2[std::size_t(off2)];
    const qint64 fewestEdits =
        (end1 - off1 - paired1) + (end2 - off2 - paired2) + std::abs(paired1 - paired2);
    const qint64 cells = (paired1 + 1) * (paired2 + 1);
    constexpr qint64 maxTableBits = qint64(1) << 31;
    return cells <= maxTableBits && 4 * cells < (fewestEdits / 2) * (fewestEdits / 2);
}

// The split the diagonal search makes, found without it. With D the edits of the box and h = ceil(D/2),
// the search meets first, on its lowest diagonal, where a shortest edit path is h edits from the start:
// on diagonal k*, the least x - y of such points. For odd D the forward pass meets there at the last
// point of k* that is h edits from the start; for even D the backward pass at the first one. Points
// whose lines have no partner all share the common-subsequence length of the paired lines before them,
// so the table holds one cell per rectangle of them.
bool Search::splitByTable(qint32 off1, qint32 off2, qint32 end1, qint32 end2) {
    const qint32 n = end1 - off1;
    const qint32 m = end2 - off2;
    // Box-relative positions of the paired lines, and their hashes.
    std::vector<qint32> at1;
    std::vector<qint32> at2;
    std::vector<quint32> a;
    std::vector<quint32> b;
    const auto collect = [](const quint32* h, const std::vector<qint32>& before, qint32 off, qint32 end,
                            std::vector<qint32>& at, std::vector<quint32>& values) {
        at.reserve(std::size_t(before[std::size_t(end)] - before[std::size_t(off)]));
        values.reserve(at.capacity());
        for (qint32 x = off; x < end; ++x) {
            if (before[std::size_t(x) + 1] != before[std::size_t(x)]) {
                at.push_back(x - off);
                values.push_back(h[x]);
            }
        }
    };
    collect(m_h1, m_pairedBefore1, off1, end1, at1, a);
    collect(m_h2, m_pairedBefore2, off2, end2, at2, b);
    const qint32 n1 = qint32(a.size());
    const qint32 m1 = qint32(b.size());
    const auto u1 = std::size_t(n1);
    // Row j of the forward table, L(i, j) for the first i and j paired lines, kept as its steps:
    // bit i-1 is set when L(i, j) = L(i-1, j) + 1.
    const std::size_t words = std::max<std::size_t>(1, (u1 + 63) / 64);
    std::vector<quint64> steps((std::size_t(m1) + 1) * words, 0);
    std::vector<qint32> prev(u1 + 1, 0);
    std::vector<qint32> cur(u1 + 1, 0);
    for (qint32 j = 1; j <= m1; ++j) {
        if ((j & 255) == 0)
            letEventsThrough();
        quint64* row = steps.data() + std::size_t(j) * words;
        const quint32 bj = b[std::size_t(j) - 1];
        for (std::size_t i = 1; i <= u1; ++i) {
            cur[i] = a[i - 1] == bj ? prev[i - 1] + 1 : std::max(prev[i], cur[i - 1]);
            if (cur[i] != cur[i - 1])
                row[(i - 1) >> 6] |= quint64(1) << ((i - 1) & 63);
        }
        std::swap(prev, cur);
    }
    const qint32 common = prev[u1];
    const qint32 edits = n + m - 2 * common;
    const qint32 half = (edits + 1) / 2;

    // Backward table row by row from the bottom, L'(i, j) for the paired lines from i and j on; the
    // forward row comes back from its steps. A cell is on a shortest path when L + L' = common.
    qint32 bestK = INT32_MAX;
    qint32 firstX = 0;
    qint32 lastX = 0;
    std::fill(prev.begin(), prev.end(), 0);
    for (qint32 j = m1; j >= 0; --j) {
        if ((j & 255) == 0)
            letEventsThrough();
        if (j < m1) {
            const quint32 bj = b[std::size_t(j)];
            cur[u1] = 0;
            for (std::size_t i = u1; i-- > 0;)
                cur[i] = a[i] == bj ? prev[i + 1] + 1 : std::max(prev[i], cur[i + 1]);
            std::swap(prev, cur);
        }
        const quint64* row = steps.data() + std::size_t(j) * words;
        const qint32 yLo = j == 0 ? 0 : at2[std::size_t(j) - 1] + 1;
        const qint32 yHi = j < m1 ? at2[std::size_t(j)] : m;
        qint32 forward = 0;
        for (std::size_t i = 0; i <= u1; ++i) {
            if (i > 0)
                forward += qint32((row[(i - 1) >> 6] >> ((i - 1) & 63)) & 1);
            if (forward + prev[i] != common)
                continue;
            // The points of this rectangle `half` edits from the start lie on x + y = sum.
            const qint32 sum = half + 2 * forward;
            const qint32 xLo = std::max(i == 0 ? 0 : at1[i - 1] + 1, sum - yHi);
            const qint32 xHi = std::min(i < u1 ? at1[i] : n, sum - yLo);
            if (xLo > xHi)
                continue;
            const qint32 k = 2 * xLo - sum;
            if (k < bestK) {
                bestK = k;
                firstX = lastX = xLo;
            } else if (k == bestK) {
                firstX = std::min(firstX, xLo);
                lastX = std::max(lastX, xLo);
            }
        }
    }
    Q_ASSERT(bestK != INT32_MAX);
    if ((edits & 1) != 0) {
        const qint32 xe = off1 + lastX;
        const qint32 ye = off2 + lastX - bestK;
        qint32 x = xe;
        qint32 y = ye;
        while (x > off1 && y > off2 && m_h1[x - 1] == m_h2[y - 1]) {
            --x;
            --y;
        }
        if (!solve(off1, off2, x, y))
            return false;
        return solve(xe, ye, end1, end2);
    }
    if (n == 1 && m == 1) {
        addLine(off1, off2);
        deleteLine(off1);
        return true;
    }
    qint32 x = off1 + firstX;
    qint32 y = off2 + firstX - bestK;
    if (!solve(off1, off2, x, y))
        return false;
    while (x < end1 && y < end2 && m_h1[x] == m_h2[y]) {
        ++x;
        ++y;
    }
    return solve(x, y, end1, end2);
}

// First diagonal of a pass: `from`, raised in steps of 2 until it is at least `floor`.
inline qint32 firstDiagonal(qint32 from, qint32 floor) {
    return from >= floor ? from : from + ((floor - from + 1) / 2) * 2;
}

bool Search::solve(qint32 off1, qint32 off2, qint32 end1, qint32 end2) {
    const qint32 n = end1 - off1;
    const qint32 m = end2 - off2;
    Q_ASSERT(n >= 0 && m >= 0);
    if (n == 0) {
        for (qint32 y = off2; y < end2; ++y)
            addLine(off1, y);
        return true;
    }
    if (m == 0) {
        for (qint32 x = off1; x < end1; ++x)
            deleteLine(x);
        return true;
    }
    // Diagonals -m .. n must fit the vectors; only lists longer than MaxDiagonal lines can fail this.
    if (n > m_maxD || m > m_maxD)
        return false;
    Q_ASSERT(m_h1[off1] != m_h2[off2] && m_h1[end1 - 1] != m_h2[end2 - 1]);
    if (tableIsCheaper(off1, off2, end1, end2))
        return splitByTable(off1, off2, end1, end2);

    const quint32* const h1 = m_h1;
    const quint32* const h2 = m_h2;
    qint32* const fwd = m_fwd;
    qint32* const bwd = m_bwd;
    const qint32 delta = n - m;
    const bool oddDelta = (delta & 1) != 0;

    fwd[0] = off1;
    bwd[delta] = end1;
    fwd[n] = end1;
    bwd[n] = end1;
    // Diagonal -(m+1) lies left of the box; both passes read it as off1, so it is never stored.
    const auto belowBox = [m, off1](const qint32* v, qint32 k) { return k < -m ? off1 : v[k]; };
    const qint32 shift = off1 - off2; // y = x - shift - k

    for (qint32 d = 1; d <= m_maxD; ++d) {
        letEventsThrough();

        // Forward pass: furthest x on each diagonal after d edits from (off1, off2). Near the box's far
        // edges a diagonal may get an x past the box; such a value only feeds other values past the box
        // and cannot meet the backward pass before the real middle snake does.
        {
            const qint32 last = std::min(d, n - 1);
            // Diagonals strictly between these read both neighbours from the vector.
            const qint32 innerLo = std::max(-d, -m);
            const qint32 innerHi = d;
            // Diagonals strictly between these are checked against the backward pass.
            const qint32 meetLo = oddDelta ? delta - d : INT32_MAX;
            const qint32 meetHi = delta + d;
            for (qint32 k = firstDiagonal(-d, -m); k <= last; k += 2) {
                qint32 x;
                if (k > innerLo && k < innerHi) [[likely]] {
                    // fwd[k+1] when fwd[k-1] < fwd[k+1], else fwd[k-1] + 1: ties take the deletion
                    x = std::max(fwd[k - 1] + 1, fwd[k + 1]);
                } else if (k == -d) {
                    x = fwd[k + 1];
                } else {
                    const qint32 right = belowBox(fwd, k - 1) + 1;
                    x = k < d ? std::max(right, fwd[k + 1]) : right;
                }
                qint32 y = x - shift - k;
                if (x < end1 && y < end2 && h1[x] == h2[y]) {
                    do {
                        ++x;
                        ++y;
                    } while (x < end1 && y < end2 && h1[x] == h2[y]);
                }
                fwd[k] = x;
                if (k > meetLo && k < meetHi && x >= bwd[k]) [[unlikely]] {
                    Q_ASSERT(x <= end1 && y <= end2);
                    const qint32 xe = x;
                    const qint32 ye = y;
                    while (x > off1 && y > off2 && h1[x - 1] == h2[y - 1]) {
                        --x;
                        --y;
                    }
                    if (!solve(off1, off2, x, y))
                        return false;
                    return solve(xe, ye, end1, end2);
                }
            }
        }

        // Backward pass: smallest x on each diagonal after d edits back from (end1, end2); it may step
        // below the box near the near edges, the mirror image of the forward pass.
        {
            const qint32 last = std::min(delta + d, n - 1);
            const qint32 innerLo = std::max(delta - d, -m);
            const qint32 innerHi = delta + d;
            // Diagonals from meetLo to meetHi are checked against the forward pass.
            const qint32 meetLo = oddDelta ? INT32_MAX : -d;
            const qint32 meetHi = d;
            for (qint32 k = firstDiagonal(delta - d, -m); k <= last; k += 2) {
                qint32 x;
                if (k > innerLo && k < innerHi) [[likely]] {
                    // bwd[k-1] when bwd[k+1] > bwd[k-1], else bwd[k+1] - 1: ties take the step up in x
                    x = std::min(bwd[k - 1], bwd[k + 1] - 1);
                } else if (k == delta + d) {
                    x = belowBox(bwd, k - 1);
                } else if (k > delta - d) {
                    x = std::min(belowBox(bwd, k - 1), bwd[k + 1] - 1);
                } else {
                    x = bwd[k + 1] - 1;
                }
                qint32 y = x - shift - k;
                if (x > off1 && y > off2 && h1[x - 1] == h2[y - 1]) {
                    do {
                        --x;
                        --y;
                    } while (x > off1 && y > off2 && h1[x - 1] == h2[y - 1]);
                }
                bwd[k] = x;
                if (k >= meetLo && k <= meetHi && fwd[k] >= x) [[unlikely]] {
                    Q_ASSERT(x >= off1 && y >= off2);
                    if (n == 1 && m == 1) {
                        addLine(off1, off2);
                        deleteLine(off1);
                        return true;
                    }
                    if (!solve(off1, off2, x, y))
                        return false;
                    while (x < end1 && y < end2 && h1[x] == h2[y]) {
                        ++x;
                        ++y;
                    }
                    return solve(x, y, end1, end2);
                }
            }
        }
    }
    return false;
}

void Search::addLine(qint32 x, qint32 y) {
    if (m_add.Count > 0) {
        if (x == m_add.Index1 && y == m_add.Index2 + m_add.Count) {
            ++m_add.Count;
            return;
        }
        flushAddition();
    } else if (m_del.Count > 0) {
        flushDeletion();
    }
    // A pending modification run stays pending when nothing else was.
    m_add = {dkAdded, x, y, 1};
}

void Search::deleteLine(qint32 x) {
    if (m_del.Count > 0) {
        if (x == m_del.Index1 + m_del.Count) {
            ++m_del.Count;
            return;
        }
        flushDeletion();
    } else if (m_add.Count > 0 && x == m_add.Index1) {
        // The deleted line stands where the pending lines go in: pair it with the first of them.
        if (m_mod.Count > 0 && x == m_mod.Index1 + m_mod.Count) {
            ++m_mod.Count;
        } else {
            flushModification();
            m_mod = {dkModified, x, m_add.Index2, 1};
        }
        if (m_add.Count == 1) {
            m_add.Count = 0;
        } else {
            --m_add.Count;
            ++m_add.Index1;
            ++m_add.Index2;
        }
        return;
    } else if (m_add.Count > 0) {
        flushAddition();
    }
    m_del = {dkDeleted, x, 0, 1};
}

} // namespace

TDiff::TDiff(QObject* owner) : QObject(owner) {}

TDiff::~TDiff() = default;

void TDiff::setPendingEventsHandler(PendingEventsHandler handler) {
    m_pendingEvents = std::move(handler);
}

bool TDiff::CompareLists(const quint32* hashes1, const quint32* hashes2, qint32 len1, qint32 len2) {
    // The handler may run user commands; a second comparison now would wreck the running one.
    if (m_comparing)
        return false;
    m_changes.clear();
    if (hashes1 == nullptr || hashes2 == nullptr || len1 < 0 || len2 < 0)
        return false;

    m_comparing = true;
    bool ok = false;
    struct Finish {
        TDiff& diff;
        const bool& ok;
        ~Finish() {
            diff.m_comparing = false;
            if (!ok)
                diff.m_changes.clear();
        }
    } finish{*this, ok};

    const qint32 maxD = std::min(std::max(len1, len2), MaxDiagonal);
    m_changes.reserve(std::size_t(std::max(maxD, qint32(1024)) / 32) * 4);
    Search search(hashes1, hashes2, maxD, m_changes, m_pendingEvents);

    qint32 i = 1;
    while (i <= len1 && i <= len2 && hashes1[i - 1] == hashes2[i - 1])
        ++i;
    while (i <= len1 && i <= len2 && hashes1[len1 - 1] == hashes2[len2 - 1]) {
        --len1;
        --len2;
    }
    if (len1 < i && len2 < i) {
        ok = true;
        return ok;
    }
    search.findPairs(len1, len2);
    ok = search.solve(i - 1, i - 1, len1, len2);
    search.finish();
    return ok;
}

bool TDiff::CompareLists(std::span<const quint32> hashes1, std::span<const quint32> hashes2) {
    // An empty span may carry no pointer; it is still a list, not an absent one.
    static constexpr quint32 none = 0;
    if (hashes1.size() > std::size_t(INT32_MAX) || hashes2.size() > std::size_t(INT32_MAX))
        return CompareLists(nullptr, nullptr, 0, 0);
    return CompareLists(hashes1.empty() ? &none : hashes1.data(), hashes2.empty() ? &none : hashes2.data(),
                        qint32(hashes1.size()), qint32(hashes2.size()));
}

TDiffChange TDiff::GetChange(qint32 index) const {
    if (index < 0 || index >= ChangeCount())
        throw std::range_error("Difference index out of range");
    return m_changes[std::size_t(index)];
}

void TDiff::Clear() {
    if (m_comparing)
        return;
    std::vector<TDiffChange>().swap(m_changes);
}

} // namespace sv::compare
