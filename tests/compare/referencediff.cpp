#include "compare/referencediff.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace sv::compare::reference {

namespace {

// One comparison: the borrowed hash arrays, both diagonal vectors and the three pending records.
//
// Invariant of every box the search is asked to solve: it has no common first line and no common last
// line (the caller trims them, and each split point is moved past the snake on either side). That is why
// the search starts at level 1 without a snake at level 0.
class Search {
public:
    Search(const quint32* hashes1, const quint32* hashes2, qint32 maxD, std::vector<TDiffChange>& out)
        : m_h1(hashes1), m_h2(hashes2), m_maxD(maxD), m_out(out),
          m_fwdStorage(std::make_unique_for_overwrite<qint32[]>(2 * std::size_t(maxD) + 1)),
          m_bwdStorage(std::make_unique_for_overwrite<qint32[]>(2 * std::size_t(maxD) + 1)),
          m_fwd(m_fwdStorage.get() + maxD), m_bwd(m_bwdStorage.get() + maxD) {}

    bool solve(qint32 off1, qint32 off2, qint32 end1, qint32 end2);

    // Writes what is still pending: the addition run, then the deletion run.
    void finish() {
        flushAddition();
        flushDeletion();
    }

private:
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
    std::unique_ptr<qint32[]> m_fwdStorage;
    std::unique_ptr<qint32[]> m_bwdStorage;
    qint32* const m_fwd; // indexed by diagonal, -maxD .. +maxD
    qint32* const m_bwd;
    // Pending runs; Count == 0 means none.
    TDiffChange m_add{dkAdded, 0, 0, 0};
    TDiffChange m_del{dkDeleted, 0, 0, 0};
    TDiffChange m_mod{dkModified, 0, 0, 0};
};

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
    // Diagonals -m .. n must fit the vectors; only lists longer than kMaxDiagonal lines can fail this.
    if (n > m_maxD || m > m_maxD)
        return false;
    Q_ASSERT(m_h1[off1] != m_h2[off2] && m_h1[end1 - 1] != m_h2[end2 - 1]);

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

std::optional<std::vector<TDiffChange>> compareLists(std::span<const quint32> hashes1,
                                                     std::span<const quint32> hashes2) {
    // An empty span may carry no pointer; the search never reads it then.
    const quint32* h1 = hashes1.data();
    const quint32* h2 = hashes2.data();
    qint32 len1 = qint32(hashes1.size());
    qint32 len2 = qint32(hashes2.size());
    std::vector<TDiffChange> changes;
    const qint32 maxD = std::min(std::max(len1, len2), TDiff::kMaxDiagonal);
    Search search(h1, h2, maxD, changes);
    qint32 i = 1;
    while (i <= len1 && i <= len2 && h1[i - 1] == h2[i - 1])
        ++i;
    while (i <= len1 && i <= len2 && h1[len1 - 1] == h2[len2 - 1]) {
        --len1;
        --len2;
    }
    if (len1 < i && len2 < i)
        return changes;
    const bool ok = search.solve(i - 1, i - 1, len1, len2);
    search.finish();
    if (!ok)
        return std::nullopt;
    return changes;
}

} // namespace sv::compare::reference
