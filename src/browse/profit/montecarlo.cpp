#include "browse/profit/montecarlo.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace sv::browse {

namespace {

// SplitMix64: fast, fully defined by its 64-bit state, the same on every platform and library
// (the standard distributions are not).
class RunGenerator {
public:
    RunGenerator(quint64 seed, int run) : m_state(seed ^ (quint64(run) + 1) * 0x9E3779B97F4A7C15ULL) {}

    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < bound, by the multiply-shift mapping on 32 random bits, two per draw of the
    // generator (a bias below bound / 2^32, a few millionths for any trade list).
    quint32 below(quint32 bound) {
        if (m_spare == 0)
            m_bits = next(), m_spare = 2;
        const auto bits = quint32(m_bits >> (32 * --m_spare));
        return quint32((quint64(bits) * bound) >> 32);
    }

private:
    quint64 m_state;
    quint64 m_bits = 0;
    int m_spare = 0;
};

} // namespace

double monteCarloRun(std::span<const double> profits, quint64 seed, int run, std::vector<double>& scratch,
                     std::span<const qsizetype> pathTrades, std::vector<float>* path) {
    scratch.assign(profits.begin(), profits.end());
    RunGenerator random(seed, run);
    double equity = 0;
    double peak = 0;
    double deepest = 0;
    auto nextPoint = pathTrades.begin();
    auto record = [&](qsizetype tradesDone) {
        if (path && nextPoint != pathTrades.end() && *nextPoint == tradesDone) {
            path->push_back(float(equity));
            ++nextPoint;
        }
    };
    record(0);
    // Fisher-Yates from the back fixes one place per step; taking the trades in the order their
    // places are fixed is as uniform a permutation as reading the finished list.
    const auto n = qsizetype(scratch.size());
    double* values = scratch.data();
    for (qsizetype i = n - 1; i >= 0; --i) {
        const auto j = qsizetype(random.below(quint32(i) + 1));
        const double taken = values[j];
        values[j] = values[i];
        equity += taken;
        peak = std::max(peak, equity);
        deepest = std::min(deepest, equity - peak);
        if (path)
            record(n - i);
    }
    return deepest;
}

double nearestRank(std::span<const double> sorted, double percent) {
    if (sorted.empty())
        return 0;
    const auto rank = qsizetype(std::ceil(percent / 100.0 * double(sorted.size())));
    return sorted[size_t(std::clamp<qsizetype>(rank - 1, 0, qsizetype(sorted.size()) - 1))];
}

MonteCarloResult monteCarlo(std::span<const double> profits, const MonteCarloSettings& settings,
                            const std::atomic<bool>* cancel) {
    MonteCarloResult result;
    const int runs = std::max(settings.runs, 0);
    const auto n = qsizetype(profits.size());
    if (n > 0 && settings.pathPoints > 1) {
        const qsizetype step =
            std::max<qsizetype>(1, (n + settings.pathPoints - 2) / (settings.pathPoints - 1));
        for (qsizetype k = 0; k < n; k += step)
            result.pathTrades.push_back(k);
        result.pathTrades.push_back(n);
    }
    const int kept = n > 0 ? std::clamp(settings.paths, 0, runs) : 0;
    result.paths.resize(size_t(kept));
    result.maxDrawdowns.assign(size_t(runs), 0.0);
    // Runs are independent: the threads take interleaved runs, each writing only its own slots.
    std::atomic<bool> stopped{false};
    auto work = [&](int first, int stride) {
        std::vector<double> scratch;
        scratch.reserve(profits.size());
        for (int run = first; run < runs; run += stride) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            std::vector<float>* path = run < kept ? &result.paths[size_t(run)] : nullptr;
            if (path)
                path->reserve(result.pathTrades.size());
            result.maxDrawdowns[size_t(run)] =
                monteCarloRun(profits, settings.seed, run, scratch, result.pathTrades, path);
        }
    };
    // A second thread pays off only when there is real work.
    const int threads =
        qint64(runs) * n >= 100000 ? int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U)) : 1;
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work, t, threads);
    work(0, threads);
    for (std::thread& helper : helpers)
        helper.join();
    if (stopped)
        return {};
    std::sort(result.maxDrawdowns.begin(), result.maxDrawdowns.end());
    result.runs = runs;
    result.seed = settings.seed;
    result.p5 = nearestRank(result.maxDrawdowns, 5);
    result.p50 = nearestRank(result.maxDrawdowns, 50);
    result.p95 = nearestRank(result.maxDrawdowns, 95);
    return result;
}

} // namespace sv::browse
