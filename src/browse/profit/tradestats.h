#pragma once

#include "store/blobs.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace sv::browse {

// Counts and averages over the trades in list order. A winner has a net profit above 0, a loser
// below 0; a trade of exactly 0 is neither and ends both streaks. An open last trade counts with
// the profit the host gave it.
struct TradeStats {
    qsizetype count = 0;
    qsizetype winners = 0;
    qsizetype losers = 0;
    qsizetype maxWinStreak = 0;
    qsizetype maxLossStreak = 0;
    // Undefined without trades.
    std::optional<double> meanChangePct;
    std::optional<double> medianChangePct; // the mean of the middle two for an even count
    std::optional<double> meanBarsHeld;
};

[[nodiscard]] TradeStats tradeStats(std::span<const store::TTradeRecord> trades);

// The trades of one symbol.
struct SymbolStats {
    QString symbol;
    qsizetype trades = 0;
    qsizetype winners = 0;
    double netProfit = 0;

    [[nodiscard]] double winningPct() const { return trades ? 100.0 * double(winners) / double(trades) : 0; }
};

// One row per symbol, sorted by symbol (byte order of the stored text).
[[nodiscard]] std::vector<SymbolStats> symbolStats(std::span<const store::TTradeRecord> trades);

// Counts of values in bins of equal width at round edges: bin i holds firstEdge + i * width <= v
// < firstEdge + (i + 1) * width.
struct Histogram {
    double firstEdge = 0;
    double width = 0; // 0 when there is nothing to count
    std::vector<qsizetype> counts;

    [[nodiscard]] double edge(qsizetype bin) const { return firstEdge + double(bin) * width; }
};

// A width of 1, 2 or 5 times a power of ten giving at most `maxBins` bins over the range.
[[nodiscard]] double roundBinWidth(double low, double high, int maxBins);
// Non-finite values are left out. All values equal give one bin of width 1 around them.
[[nodiscard]] Histogram histogram(std::span<const double> values, int maxBins = 20);

} // namespace sv::browse
