#pragma once

#include <QtGlobal>

#include <atomic>
#include <span>
#include <vector>

namespace sv::browse {

// The trades' profits in shuffled order (without replacement), many times: how deep the equity
// could have fallen with the same trades in another order. Run i shuffles the profits in list order
// with its own generator, seeded from the seed and i only, so the result does not depend on how
// the runs are split up, and any run can be drawn again.
struct MonteCarloSettings {
    int runs = 1000;
    quint64 seed = 1;
    int paths = 40;       // runs kept as equity paths for the fan (the first ones)
    int pathPoints = 300; // at most this many points per kept path
};

struct MonteCarloResult {
    int runs = 0;
    quint64 seed = 0;
    // Deepest fall of the cumulative profit below its running peak (which starts at 0) per run, in
    // money, 0 or below; sorted from the deepest.
    std::vector<double> maxDrawdowns;
    // Nearest rank: the value at position ceil(p / 100 * runs) of the sorted list; p5 the worst.
    double p5 = 0;
    double p50 = 0;
    double p95 = 0;
    // Cumulative profit after trade k (k = 0 is before the first trade) for the kept runs, every
    // pathStep-th trade and the last.
    std::vector<std::vector<float>> paths;
    std::vector<qsizetype> pathTrades; // the trade number of each path point
};

// The deepest drawdown of run `run`, and its path through `pathTrades` when `path` is given.
[[nodiscard]] double monteCarloRun(std::span<const double> profits, quint64 seed, int run,
                                   std::vector<double>& scratch, std::span<const qsizetype> pathTrades = {},
                                   std::vector<float>* path = nullptr);

// Every run; `cancel` set from another thread stops early with an empty result (runs 0).
[[nodiscard]] MonteCarloResult monteCarlo(std::span<const double> profits, const MonteCarloSettings& settings,
                                          const std::atomic<bool>* cancel = nullptr);

// Nearest-rank percentile of values sorted ascending; 0 for an empty list.
[[nodiscard]] double nearestRank(std::span<const double> sorted, double percent);

} // namespace sv::browse
