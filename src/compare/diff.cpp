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

// The diagonal search takes about (D/2)^2 steps for D edits, and every line without a partner is an edit;
// the table takes a few word operations per 64 pairs of paired lines.
bool Search::tableIsCheaper(qint32 off1, qint32 off2, qint32 end1, qint32 end2) const {
    const qint64 paired1 = m_pairedBefore1[std::size_t(end1)] - m_pairedBefore1[std::size_t(off1)];
    const qint64 paired2 = m_pairedBefore2[std::size_t(end2)] - m_pairedBefore2[std::size_t(off2)];
    const qint64 fewestEdits =
        (end1 - off1 - paired1) + (end2 - off2 - paired2) + std::abs(paired1 - paired2);
    const qint64 cells = (paired1 + 1) * (paired2 + 1);
    return cells / 16 < (fewestEdits / 2) * (fewestEdits / 2);
}

// One row of the common-subsequence table of a list `a` against the first j lines of another, advanced
// one line at a time (Hyyrö's bit-parallel update): bit i of the row is clear when L(i+1) = L(i) + 1.
class TableRow {
public:
    explicit TableRow(std::vector<quint32> a) : m_words(std::max<std::size_t>(1, (a.size() + 63) / 64)) {
        std::vector<std::pair<quint32, qint32>> sorted;
        sorted.reserve(a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            sorted.emplace_back(a[i], qint32(i));
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i == 0 || sorted[i].first != sorted[i - 1].first) {
                m_values.push_back(sorted[i].first);
                m_first.push_back(qint32(i));
            }
            m_positions.push_back(sorted[i].second);
        }
        m_first.push_back(qint32(sorted.size()));
        // A line that occurs often gets its mask made once; the others set their few bits each time.
        m_dense.assign(m_values.size(), -1);
        for (std::size_t v = 0; v < m_values.size(); ++v) {
            if (std::size_t(m_first[v + 1] - m_first[v]) * 4 < m_words)
                continue;
            m_dense[v] = qint32(m_denseMasks.size() / m_words);
            m_denseMasks.resize(m_denseMasks.size() + m_words, 0);
            setBits(v, m_denseMasks.data() + m_denseMasks.size() - m_words);
        }
        m_scratch.assign(m_words, 0);
        m_row.assign(m_words, ~quint64(0));
    }

    [[nodiscard]] std::size_t words() const { return m_words; }
    [[nodiscard]] const quint64* row() const { return m_row.data(); }
    void setRow(const quint64* row) { std::copy_n(row, m_words, m_row.begin()); }

    void advance(quint32 value) {
        const auto found = std::lower_bound(m_values.begin(), m_values.end(), value);
        if (found == m_values.end() || *found != value)
            return;
        const auto v = std::size_t(found - m_values.begin());
        const bool dense = m_dense[v] >= 0;
        const quint64* mask =
            dense ? m_denseMasks.data() + std::size_t(m_dense[v]) * m_words : m_scratch.data();
        if (!dense)
            setBits(v, m_scratch.data());
        quint64 carry = 0;
        for (std::size_t w = 0; w < m_words; ++w) {
            const quint64 row = m_row[w];
            const quint64 matched = row & mask[w];
            const quint64 partial = row + matched;
            const quint64 sum = partial + carry;
            carry = quint64(partial < row) | quint64(sum < partial);
            m_row[w] = sum | (row & ~mask[w]);
        }
        if (!dense) {
            for (qint32 k = m_first[v]; k < m_first[v + 1]; ++k)
                m_scratch[std::size_t(m_positions[std::size_t(k)]) >> 6] = 0;
        }
    }

private:
    void setBits(std::size_t v, quint64* mask) const {
        for (qint32 k = m_first[v]; k < m_first[v + 1]; ++k) {
            const auto i = std::size_t(m_positions[std::size_t(k)]);
            mask[i >> 6] |= quint64(1) << (i & 63);
        }
    }

    std::size_t m_words;
    std::vector<quint32> m_values; // distinct lines, sorted
    std::vector<qint32> m_first;   // their positions: m_positions[m_first[v] .. m_first[v+1])
    std::vector<qint32> m_positions;
    std::vector<qint32> m_dense; // index into m_denseMasks, -1 when the mask is built each time
    std::vector<quint64> m_denseMasks;
    std::vector<quint64> m_scratch;
    std::vector<quint64> m_row;
};

// Set bits of a word; std::popcount becomes a library call where the build targets CPUs without the
// instruction.
inline qint32 bitCount(quint64 v) {
    v = v - ((v >> 1) & 0x5555555555555555ULL);
    v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return qint32((v * 0x0101010101010101ULL) >> 56);
}

quint64 reverseBits(quint64 v) {
    v = ((v >> 1) & 0x5555555555555555ULL) | ((v & 0x5555555555555555ULL) << 1);
    v = ((v >> 2) & 0x3333333333333333ULL) | ((v & 0x3333333333333333ULL) << 2);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4);
    return __builtin_bswap64(v);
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
    const auto n1 = qint32(a.size());
    const auto m1 = qint32(b.size());

    // Forward table rows, as their steps: bit i of row j set when L(i+1, j) = L(i, j) + 1, where L(i, j)
    // is the longest common subsequence of the first i and j paired lines. Only every kBlock-th row is
    // kept; the backward pass makes the rows of one block again from it when it gets there.
    constexpr qint32 kBlock = 64;
    TableRow forwardRow(a);
    const std::size_t words = forwardRow.words();
    const int pad = int(words * 64 - std::size_t(n1));
    const quint64 lastWordBits = pad >= 64 ? 0 : pad == 0 ? ~quint64(0) : (quint64(1) << (64 - pad)) - 1;
    std::vector<quint64> kept((std::size_t(m1) / kBlock + 1) * words);
    std::copy_n(forwardRow.row(), words, kept.begin());
    for (qint32 j = 1; j <= m1; ++j) {
        if ((j & 63) == 0)
            letEventsThrough();
        forwardRow.advance(b[std::size_t(j) - 1]);
        if (j % kBlock == 0)
            std::copy_n(forwardRow.row(), words,
                        kept.begin() + std::ptrdiff_t(std::size_t(j / kBlock) * words));
    }
    qint32 common = 0;
    for (std::size_t w = 0; w < words; ++w)
        common += bitCount(~forwardRow.row()[w] & (w + 1 == words ? lastWordBits : ~quint64(0)));
    std::vector<quint64> block(std::size_t(kBlock) * words);
    qint32 blockStart = -1;
    // The steps of forward row j, remade with the rest of its block when the block is not at hand.
    const auto forwardSteps = [&](qint32 j) -> const quint64* {
        const qint32 start = j - j % kBlock;
        if (start != blockStart) {
            blockStart = start;
            forwardRow.setRow(kept.data() + std::size_t(start / kBlock) * words);
            for (qint32 r = start; r <= std::min(m1, start + kBlock - 1); ++r) {
                if (r > start)
                    forwardRow.advance(b[std::size_t(r) - 1]);
                quint64* out = block.data() + std::size_t(r - start) * words;
                for (std::size_t w = 0; w < words; ++w)
                    out[w] = ~forwardRow.row()[w];
                out[words - 1] &= lastWordBits;
            }
        }
        return block.data() + std::size_t(j - start) * words;
    };
    const qint32 edits = n + m - 2 * common;
    const qint32 half = (edits + 1) / 2;

    // Backward rows, L'(i, j) for the paired lines from i and j on, from the reversed first list; each
    // brought back to forward order as bit i set when L'(i, j) = L'(i+1, j) + 1. A cell is on a shortest
    // path when L + L' = common.
    TableRow backwardRow(std::vector<quint32>(a.rbegin(), a.rend()));
    std::vector<quint64> reversed(words + 1, 0);
    std::vector<quint64> back(words, 0);
    qint32 bestK = INT32_MAX;
    qint32 firstX = 0;
    qint32 lastX = 0;
    const auto visit = [&](qint32 i, qint32 forward, qint32 yLo, qint32 yHi) {
        // The points of this rectangle `half` edits from the start lie on x + y = sum.
        const qint32 sum = half + 2 * forward;
        const qint32 xLo = std::max(i == 0 ? 0 : at1[std::size_t(i) - 1] + 1, sum - yHi);
        const qint32 xHi = std::min(i < n1 ? at1[std::size_t(i)] : n, sum - yLo);
        if (xLo > xHi)
            return;
        const qint32 k = 2 * xLo - sum;
        if (k < bestK) {
            bestK = k;
            firstX = lastX = xLo;
        } else if (k == bestK) {
            firstX = std::min(firstX, xLo);
            lastX = std::max(lastX, xLo);
        }
    };
    for (qint32 j = m1; j >= 0; --j) {
        if ((j & 63) == 0)
            letEventsThrough();
        if (j < m1)
            backwardRow.advance(b[std::size_t(j)]);
        // Reversed position t is forward position n1-1-t: reverse the words, then drop the padding.
        qint32 backTotal = 0;
        if (n1 > 0) {
            for (std::size_t w = 0; w < words; ++w)
                reversed[w] = reverseBits(~backwardRow.row()[words - 1 - w]);
            reversed[words] = 0;
            reversed[0] &= ~quint64(0) << pad;
            for (std::size_t w = 0; w < words; ++w) {
                back[w] = pad == 0 ? reversed[w] : (reversed[w] >> pad) | (reversed[w + 1] << (64 - pad));
                backTotal += qint32(bitCount(back[w]));
            }
        }
        const quint64* fwd = forwardSteps(j);
        const qint32 yLo = j == 0 ? 0 : at2[std::size_t(j) - 1] + 1;
        const qint32 yHi = j < m1 ? at2[std::size_t(j)] : m;
        // Cell i is on a shortest path when F(i) - B(i) = common - backTotal, F and B counting the steps
        // below i; the difference never exceeds that, so a word whose rises cannot reach it is skipped.
        const qint32 target = common - backTotal;
        qint32 forward = 0;
        qint32 gap = 0; // F - B below the current word
        for (std::size_t w = 0; w < words; ++w) {
            const quint64 f = fwd[w];
            const quint64 r = back[w];
            if (gap + bitCount(f & ~r) >= target) {
                qint32 cellForward = forward;
                qint32 cellGap = gap;
                const qint32 cells = std::min<qint32>(64, n1 - qint32(w * 64));
                for (qint32 q = 0; q < cells; ++q) {
                    if (cellGap == target)
                        visit(qint32(w * 64) + q, cellForward, yLo, yHi);
                    const qint32 fq = qint32((f >> q) & 1);
                    cellForward += fq;
                    cellGap += fq - qint32((r >> q) & 1);
                }
            }
            forward += bitCount(f);
            gap += bitCount(f) - bitCount(r);
        }
        if (gap == target)
            visit(n1, forward, yLo, yHi);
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
    // Diagonals -m .. n must fit the vectors; only lists longer than kMaxDiagonal lines can fail this.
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

    const qint32 maxD = std::min(std::max(len1, len2), kMaxDiagonal);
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
