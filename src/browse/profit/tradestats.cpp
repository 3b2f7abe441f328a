/*
 * Summarises trade records in three independent ways. tradeStats walks the trades once in list
 * order to count winners, losers and streaks and to sum percent changes and bars held, then finds
 * the median by partial selection. symbolStats groups the trades by the raw bytes of their symbol
 * in an ordered map, so its rows come out sorted. histogram finds the finite minimum and maximum,
 * asks roundBinWidth for a 1, 2 or 5 step width, and counts each finite value into its bin.
 */
#include "browse/profit/tradestats.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sv::browse {

TradeStats tradeStats(std::span<const store::TTradeRecord> trades) {
    TradeStats s;
    s.count = qsizetype(trades.size());
    // With no trades only count is set, to 0, and the three optionals stay empty, which also keeps
    // the divisions below away from a zero count.
    if (trades.empty())
        return s;
    qsizetype winRun = 0;
    qsizetype lossRun = 0;
    double changeSum = 0;
    double barsSum = 0;
    std::vector<double> changes;
    changes.reserve(trades.size());
    for (const store::TTradeRecord& t : trades) {
        // A run grows only on its own sign and resets otherwise, so a trade of exactly 0 resets
        // both runs; the maxima are taken after each step.
        winRun = t.netProfit > 0 ? winRun + 1 : 0;
        lossRun = t.netProfit < 0 ? lossRun + 1 : 0;
        s.winners += t.netProfit > 0;
        s.losers += t.netProfit < 0;
        s.maxWinStreak = std::max(s.maxWinStreak, winRun);
        s.maxLossStreak = std::max(s.maxLossStreak, lossRun);
        changeSum += t.changePct;
        barsSum += t.barsHeld;
        changes.push_back(t.changePct);
    }
    const auto n = double(trades.size());
    s.meanChangePct = changeSum / n;
    s.meanBarsHeld = barsSum / n;
    // Linear-time selection: the upper middle, then the largest of the lower half for an even count.
    const size_t mid = changes.size() / 2;
    std::nth_element(changes.begin(), changes.begin() + qsizetype(mid), changes.end());
    double median = changes[mid];
    if (changes.size() % 2 == 0)
        median = (median + *std::max_element(changes.begin(), changes.begin() + qsizetype(mid))) / 2;
    s.medianChangePct = median;
    return s;
}

std::vector<SymbolStats> symbolStats(std::span<const store::TTradeRecord> trades) {
    std::map<QByteArray, SymbolStats> bySymbol;
    for (const store::TTradeRecord& t : trades) {
        // The key is the symbol's bytes, so the map orders rows by byte value; the display text is
        // taken only from the first trade of each symbol.
        auto [it, added] = bySymbol.try_emplace(t.symbol.view().toByteArray());
        SymbolStats& row = it->second;
        if (added)
            row.symbol = t.symbol.text();
        ++row.trades;
        row.winners += t.netProfit > 0;
        row.netProfit += t.netProfit;
    }
    std::vector<SymbolStats> out;
    out.reserve(bySymbol.size());
    for (auto& [key, row] : bySymbol)
        out.push_back(std::move(row));
    return out;
}

double roundBinWidth(double low, double high, int maxBins) {
    const double range = high - low;
    // A range of zero, a negative one or a NaN (the comparison fails for all three) and a maxBins
    // below 1 all fall back to width 1.
    if (!(range > 0) || maxBins < 1)
        return 1;
    // The search starts one decade below range / maxBins and counts the bins the floored edges
    // really give, which can be one more than range / width. For low -3.2, high 7.9 and 20 bins:
    // power 0.1; width 0.1 gives 112 bins, 0.2 gives 56, 0.5 gives 15 - (-7) + 1 = 23; power 1,
    // width 1 gives 7 - (-4) + 1 = 12, which fits.
    double power = std::pow(10.0, std::floor(std::log10(range / maxBins)));
    for (;;) {
        for (const double step : {1.0, 2.0, 5.0}) {
            const double width = step * power;
            if (std::floor(high / width) - std::floor(low / width) + 1 <= maxBins)
                return width;
        }
        power *= 10;
    }
}

Histogram histogram(std::span<const double> values, int maxBins) {
    Histogram h;
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (const double v : values) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // No finite value leaves low above high: the histogram keeps width 0 and no counts.
    if (low > high)
        return h;
    h.width = roundBinWidth(low, high, maxBins);
    h.firstEdge = std::floor(low / h.width) * h.width;
    const auto bins = qsizetype(std::floor(high / h.width) - std::floor(low / h.width)) + 1;
    h.counts.assign(size_t(bins), 0);
    for (const double v : values) {
        if (std::isfinite(v)) {
            const auto bin = qsizetype(std::floor(v / h.width) - std::floor(low / h.width));
            // The clamp keeps a value whose division rounds just past the first or last edge
            // inside the bins that were allocated.
            ++h.counts[size_t(std::clamp<qsizetype>(bin, 0, bins - 1))];
        }
    }
    return h;
}

} // namespace sv::browse
