#pragma once

#include "hostdate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sv::standin {

struct Bar {
    DateTime time;
    double open = 0, high = 0, low = 0, close = 0;
    std::int64_t volume = 0;
};

// A deterministic price series: the same symbol, length and interval always give the same bars.
// Daily bars run on weekdays from 2 January 2003; intraday bars are 5-minute bars from 9:30 to 16:00.
[[nodiscard]] std::vector<Bar> makePriceSeries(const std::string& symbol, int barCount, bool intraday);

struct StrategyParameters {
    int fastPeriod = 10;
    int slowPeriod = 30;
    bool allowShort = true;
};

// How many shares a new position gets.
struct Sizing {
    enum class Mode { Shares, Dollars, PercentOfEquity, MaximumRiskPct };
    Mode mode = Mode::Dollars;
    double value = 10000;

    // The ChartScript position-size text: a number with an optional "$" and "K" suffix, a blank, and
    // "Shares" or "Dollar" ("$10K Dollar", "100 Shares"). Anything else sizes by dollars.
    [[nodiscard]] static Sizing fromPositionSizeText(const std::string& text);
};

struct Trade {
    bool isLong = true;
    std::string symbol;
    int shares = 0;
    int entryBar = 0;
    DateTime entryTime;
    double entryPrice = 0;
    std::optional<int> exitBar; // none while the position is open
    DateTime exitTime;
    double exitPrice = 0; // for an open position the last close, which values it
    std::string entrySignal;
    std::string exitSignal;
    double maePct = 0;
    double mfePct = 0;

    [[nodiscard]] double profit() const;
    [[nodiscard]] double changePct() const;
    [[nodiscard]] int barsHeld(int lastBar) const;
};

struct EquityPoint {
    DateTime time;
    double equity = 0; // ChartScript: profit so far; Simulator: total equity
    double cash = 0;
    double longEquity = 0;  // profit of the long side so far
    double shortEquity = 0; // profit of the short side so far
    double buyAndHold = 0;
    double close = 0; // ChartScript: the bar's close
};

struct BacktestResult {
    std::vector<Trade> trades; // in entry order
    std::vector<EquityPoint> equity;
    std::vector<std::vector<Bar>> series; // one per symbol
    std::vector<std::string> symbols;
    double startingCapital = 100000;
    bool simulator = false;
    int lastBar = 0;
};

// One script on one symbol, raw profit: the equity curve is the profit so far.
[[nodiscard]] BacktestResult runChartScript(const std::string& symbol, const std::vector<Bar>& bars,
                                            const StrategyParameters& parameters, const Sizing& sizing,
                                            double startingCapital = 100000);

// The script on a portfolio of symbols sharing one calendar, with a cash account.
[[nodiscard]] BacktestResult runSimulator(const std::vector<std::string>& symbols,
                                          const std::vector<std::vector<Bar>>& series,
                                          const StrategyParameters& parameters, const Sizing& sizing,
                                          double startingCapital = 100000);

// The 30 figures of the performance table for one set of trades, undefined ones as nullopt.
struct Figures {
    std::optional<double> values[30];
};
enum class TradeSide { All, Long, Short };
[[nodiscard]] Figures computeFigures(const BacktestResult& result, TradeSide side);
// The figures of buying every symbol at the first bar and holding it to the end.
[[nodiscard]] Figures computeBuyAndHoldFigures(const BacktestResult& result);

// The script text the host's editor shows for these parameters.
[[nodiscard]] std::string strategyScript(const std::string& name, const StrategyParameters& parameters);

} // namespace sv::standin
