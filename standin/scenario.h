#pragma once

#include "backtest.h"
#include "hostformat.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sv::standin {

// A copy the host makes from one of its context menus: the generated table, an exact text from the
// scenario, or nothing at all (the entry does not reach the clipboard).
struct CopySource {
    enum class Kind { Generated, Exact, Nothing };
    Kind kind = Kind::Generated;
    std::string text; // for Exact
};

enum class ChildKind { ChartScript, Simulator };

// Ways a window's host can misbehave, for testing how the capture copes. Copies are named
// "Performance", "Trades", "Equity", "PriceData".
struct Misbehaviour {
    int copyDelayMs = 0;     // every table copy reaches the clipboard this late
    int hangTab = -1;        // focusing this results tab freezes the host...
    int hangMs = 0;          // ...for this long
    std::string foreignCopy; // this copy's request makes another program write the clipboard first
    std::string silentOwner; // this copy takes the clipboard, then the host freezes...
    int silentMs = 0;        // ...for this long, answering no one
    bool negativeMoneyInParentheses = false;
    bool emptyLastLine = false; // every table copy ends with one empty line
};

// One MDI child of the host with everything the host shows in it.
struct ChildSetup {
    ChildKind kind = ChildKind::ChartScript;
    std::string caption; // empty: built from the kind, the script name and the symbol
    std::string scriptName = "MA Crossover";
    StrategyParameters parameters;
    int bars = 500;
    bool intraday = false;
    // ChartScript
    std::string symbol = "MSFT";
    std::string positionSize = "$10K Dollar";
    std::optional<std::string> scriptText; // exact editor text; else generated from the parameters
    // Simulator
    std::vector<std::string> symbols{"AAPL", "IBM", "MSFT"};
    std::string dataSource = "Dow 30"; // empty: the tree has no selected item
    std::string positionSizingMode = "Percent of Equity";
    std::string fixedShares = "100";
    std::string simuScript = "Basic Sizer";
    std::string maximumRiskPct = "2";
    std::string percentOfEquity = "10";
    std::string fixedDollar = "10000";
    std::string scale = "Daily (or IntraDay)"; // empty: no scale checked
    std::optional<std::string> barRange;       // text of the bar range edit; else the bar count
    std::vector<std::string> lazyTabs{"Period", "Scale"};
    // Copies
    CopySource performance, trades, equity, priceData;
    Misbehaviour misbehaviour;

    [[nodiscard]] std::string effectiveCaption() const;
};

// Number and date conventions a scenario pins, whatever the machine's locale says.
struct FormatOverrides {
    std::optional<std::string> dateFormat, timeFormat, groupSeparator, decimalSeparator;

    // `locale` with the pinned conventions in place.
    [[nodiscard]] HostFormat appliedTo(HostFormat locale) const;
};

struct HostSetup {
    std::string caption = "Wealth-Lab Developer 3.0";
    FormatOverrides format;
    std::vector<ChildSetup> children; // MDI order
    int active = 0;                   // index of the active child

    // Two ChartScript windows and one Simulator.
    [[nodiscard]] static HostSetup defaults();
    // Reads <folder>/scenario.ini and the text files it names; throws std::runtime_error on a folder
    // that cannot be read.
    [[nodiscard]] static HostSetup fromFolder(const std::filesystem::path& folder);
};

} // namespace sv::standin
