#pragma once

#include "backtest.h"
#include "hostformat.h"
#include "scenario.h"

#include <string>
#include <string_view>

namespace sv::standin {

// A number typed the host's way ("$10,000", "2.5%"); `fallback` when it is none or not positive.
[[nodiscard]] double typedNumber(std::string_view text, double fallback);
// The bar count a bar range text asks for, within the host's limits.
[[nodiscard]] int barsFrom(std::string_view text, int fallback);

// The captions of the Simulator's "Pos Sizing" modes and "Scale" choices, in the host's order.
inline constexpr const char* kSizingModes[] = {"Fixed Share/Contract", "SimuScript",
                                               "Maximum Risk Pct",     "Percent of Equity",
                                               "Fixed Dollar/Margin",  "SetShare/PositionSize Value"};
inline constexpr const char* kScales[] = {"Daily (or IntraDay)", "Weekly", "Monthly"};

// The Simulator's "Pos Sizing" settings: the checked mode's caption and the typed values.
struct SimulatorSizingTexts {
    std::string mode, fixedShares, maximumRiskPct, percentOfEquity, fixedDollar;
};
[[nodiscard]] Sizing simulatorSizing(const SimulatorSizingTexts& texts);

// The period boxes take 1 to kMaxPeriod; a scenario's period beyond is shown, and run, at the limit.
inline constexpr int kMaxPeriod = 500;
[[nodiscard]] StrategyParameters shownParameters(const StrategyParameters& parameters);

// What one window's Run gives: the copies its menus hand over and its editor's script.
struct ChildTexts {
    std::string performance, trades, equity, priceData, script;
};

// The backtest a window runs from its settings as the scenario sets them.
[[nodiscard]] BacktestResult runChild(const ChildSetup& setup);
// The window's texts for that run: the scenario's exact texts where it gives them, else generated
// in `format` (with the window's own negative-money style).
[[nodiscard]] ChildTexts childTexts(const ChildSetup& setup, const BacktestResult& result, HostFormat format);

} // namespace sv::standin
