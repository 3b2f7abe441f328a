// Report statistics of a large report: 20,000 trades and 100,000 bars with 1,000 Monte Carlo runs,
// the whole computation and its parts.
#include "benchtiming.h"
#include "browse/profit/reportstatistics.h"
#include "store/blobs.h"

#include <cmath>
#include <cstdio>

using namespace sv::browse;

int main() {
    constexpr int kTrades = 20000;
    constexpr int kBars = 100000;
    QList<sv::store::TTradeRecord> trades;
    for (int i = 0; i < kTrades; ++i) {
        sv::store::TTradeRecord t;
        // Trades spread over 97 symbols, SYM0 to SYM96.
        t.symbol.set(QStringLiteral("SYM%1").arg(i % 97));
        // The net profit runs from -295 to 305, so the trades hold both wins and losses.
        t.netProfit = float(std::sin(i * 0.7) * 300 + 5);
        t.changePct = float(std::sin(i) * 5);
        // The bars held cycle from 1 to 40.
        t.barsHeld = 1 + i % 40;
        t.maePct = float(-std::abs(std::cos(i)) * 4);
        t.mfePct = float(std::abs(std::sin(i * 1.1)) * 6);
        trades.push_back(t);
    }
    QList<sv::store::TSimulatorEquityRecord> bars;
    for (int i = 0; i < kBars; ++i)
        bars.push_back({36526.0 + i * 0.25, 0, 0, 0, 0, float(100000 + i * 0.4 + std::sin(i * 0.01) * 5000)});
    const QByteArray tradesBlob = sv::store::encodeTrades(trades);
    const QByteArray equityBlob = sv::store::encodeSimulatorEquity(bars);
    // Default settings; their run count is the one printed below.
    const MonteCarloSettings settings;

    const double all =
        bestMs(5, [&] { (void)computeReportStatistics(tradesBlob, equityBlob, true, settings); });
    // A copy that differs only in having zero runs, so the gap to the full figure shows the Monte
    // Carlo share.
    MonteCarloSettings none = settings;
    none.runs = 0;
    const double withoutMonteCarlo =
        bestMs(5, [&] { (void)computeReportStatistics(tradesBlob, equityBlob, true, none); });
    // monteCarlo takes the net profits as doubles, widened from the records' floats.
    std::vector<double> profits;
    for (const auto& t : trades)
        profits.push_back(t.netProfit);
    const double monteCarloOnly = bestMs(5, [&] { (void)monteCarlo(profits, settings); });
    std::printf("statistics, %d trades, %d bars, %d Monte Carlo runs: %.1f ms\n", kTrades, kBars,
                settings.runs, all);
    std::printf("  without the Monte Carlo: %.1f ms\n", withoutMonteCarlo);
    std::printf("  Monte Carlo alone: %.1f ms\n", monteCarloOnly);
    return 0;
}
