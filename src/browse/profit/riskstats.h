#pragma once

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

namespace sv::browse {

// Risk and return of an equity curve, bar by bar (dates in days since 1899-12-30, 0 = no date).
// All need an account value: a curve whose first bar is above 0 (a profit curve starting at 0 has
// no base to measure returns from), every figure undefined otherwise.
//   years       = (last date - first date) / 365.25, both ends dated
//   CAGR %      = ((last / first) ^ (1 / years) - 1) * 100
//   r_i         = e_i / e_(i-1) - 1 for every bar after the first (undefined once e_(i-1) <= 0)
//   P           = returns per year = number of returns / years
//   volatility% = sample standard deviation of r * sqrt(P) * 100
//   Sortino     = mean(r) * P / (sqrt(mean(min(r, 0)^2)) * sqrt(P))
//   Calmar      = CAGR % / |deepest drawdown %|
struct RiskFigures {
    std::optional<double> cagrPct;
    std::optional<double> volatilityPct;
    std::optional<double> sortino;
    std::optional<double> calmar;
    std::optional<double> maxDrawdownPct;
};

[[nodiscard]] RiskFigures riskFigures(std::span<const double> oleDates, std::span<const float> equity);

// One fall below a running peak: from the peak's bar through the lowest bar to the first bar back
// at the peak, or to the end of the curve when it never got back.
struct DrawdownEpisode {
    qsizetype startBar = 0;  // the peak
    qsizetype troughBar = 0; // the lowest bar (the first of equal lows)
    qsizetype endBar = -1;   // the first bar at or above the peak; -1 when not recovered
    double startDate = 0;    // the three bars' dates (0: undated)
    double troughDate = 0;
    double endDate = 0;               // 0 also when not recovered
    double depth = 0;                 // trough minus peak, in money, below 0
    std::optional<double> depthPct;   // of the peak, when the peak is above 0
    std::optional<double> lengthDays; // start to end (or to the last bar), when both are dated
};

// The `count` deepest episodes, deepest first; of two equal depths the earlier first.
[[nodiscard]] std::vector<DrawdownEpisode> deepestDrawdowns(std::span<const double> oleDates,
                                                            std::span<const float> equity, int count = 5);

// The profit of one calendar month in money: its last bar's equity minus the last equity before the
// month (for the first month, the curve's first value). Undated bars and bars dated before a
// later month already seen are left out.
struct MonthProfit {
    int year = 0;
    int month = 0; // 1 to 12
    double profit = 0;
};

// One entry per calendar month with bars, oldest first.
[[nodiscard]] std::vector<MonthProfit> monthlyProfits(std::span<const double> oleDates,
                                                      std::span<const float> equity);

} // namespace sv::browse
