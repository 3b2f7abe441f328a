/*
 * Turns one scenario window's setup into a backtest and the texts that window hands over. runChild
 * clamps the periods, reads the bar count from the bar range text, makes one price series per
 * symbol and runs either the single-symbol ChartScript engine or the portfolio Simulator.
 * childTexts then takes each copy either from the scenario's exact text or from a generator fed
 * with that result. Both functions clamp periods through shownParameters, so the script text
 * matches the periods actually run.
 */
#include "childrun.h"

#include "hosttexts.h"
#include "plaintext.h"

#include <algorithm>

namespace sv::standin {

double typedNumber(std::string_view text, double fallback) {
    // Dollar signs, commas, percent signs and blanks are stripped first, so "$10,000" parses as
    // 10000 and "2.5%" as 2.5; zero, negative or unparsable text gives the fallback.
    const std::optional<double> v = parseDouble(withoutChars(text, "$,% "));
    return v && *v > 0 ? *v : fallback;
}

int barsFrom(std::string_view text, int fallback) {
    // The int conversion truncates, so "250.9" asks for 250; counts below 2 become 2 and those
    // above 100000 become 100000.
    return std::clamp(int(typedNumber(text, fallback)), 2, 100000);
}

// Captions must match exactly; an unknown caption sizes by 10000 dollars. The SimuScript and
// SetShare modes ignore every typed value and use 10 percent of equity and 100 shares.
Sizing simulatorSizing(const SimulatorSizingTexts& t) {
    if (t.mode == "Fixed Share/Contract")
        return {Sizing::Mode::Shares, typedNumber(t.fixedShares, 100)};
    if (t.mode == "Maximum Risk Pct")
        return {Sizing::Mode::MaximumRiskPct, typedNumber(t.maximumRiskPct, 2)};
    if (t.mode == "Percent of Equity")
        return {Sizing::Mode::PercentOfEquity, typedNumber(t.percentOfEquity, 10)};
    if (t.mode == "Fixed Dollar/Margin")
        return {Sizing::Mode::Dollars, typedNumber(t.fixedDollar, 10000)};
    if (t.mode == "SimuScript")
        return {Sizing::Mode::PercentOfEquity, 10};
    if (t.mode == "SetShare/PositionSize Value")
        return {Sizing::Mode::Shares, 100};
    return {Sizing::Mode::Dollars, 10000};
}

StrategyParameters shownParameters(const StrategyParameters& p) {
    return {std::clamp(p.fastPeriod, 1, kMaxPeriod), std::clamp(p.slowPeriod, 1, kMaxPeriod), p.allowShort};
}

BacktestResult runChild(const ChildSetup& setup) {
    // The setup is copied so its periods can be clamped without changing the caller's.
    ChildSetup s = setup;
    s.parameters = shownParameters(s.parameters);
    if (s.kind == ChildKind::ChartScript) {
        // Without a bar range the bar count is parsed back from its own digits, so the fallback
        // matters only when that count is not positive.
        const int bars = barsFrom(s.barRange.value_or(std::to_string(s.bars)), s.bars);
        return runChartScript(s.symbol, makePriceSeries(s.symbol, bars, s.intraday), s.parameters,
                              Sizing::fromPositionSizeText(s.positionSize));
    }
    // An empty text parses to nothing, so a Simulator without a bar range loads s.bars.
    const int bars = barsFrom(s.barRange.value_or(std::string()), s.bars);
    std::vector<std::vector<Bar>> series;
    for (const std::string& symbol : s.symbols)
        series.push_back(makePriceSeries(symbol, bars, s.intraday));
    return runSimulator(s.symbols, series, s.parameters,
                        simulatorSizing({s.positionSizingMode, s.fixedShares, s.maximumRiskPct,
                                         s.percentOfEquity, s.fixedDollar}));
}

ChildTexts childTexts(const ChildSetup& s, const BacktestResult& r, HostFormat format) {
    format.negativeMoneyInParentheses = s.misbehaviour.negativeMoneyInParentheses;
    // The generator only runs when the source is not exact, so an exact text skips generation
    // entirely.
    const auto chosen = [](const CopySource& source, const auto& generate) {
        return source.kind == CopySource::Kind::Exact ? source.text : generate();
    };
    ChildTexts t;
    t.performance = chosen(s.performance, [&] { return performanceText(r, format); });
    t.trades = chosen(s.trades, [&] { return tradesText(r, format); });
    // Only a ChartScript window has a price data copy; for the Simulator t.priceData stays empty.
    if (s.kind == ChildKind::ChartScript) {
        t.equity = chosen(s.equity, [&] { return chartScriptEquityText(r, format); });
        t.priceData = chosen(s.priceData, [&] { return priceDataText(r, format); });
    } else {
        t.equity = chosen(s.equity, [&] { return simulatorEquityText(r, format, s.intraday); });
    }
    t.script = s.scriptText.value_or(strategyScript(s.scriptName, shownParameters(s.parameters)));
    return t;
}

} // namespace sv::standin
