#pragma once

#include "backtest.h"
#include "hostformat.h"

#include <string>
#include <vector>

namespace sv::standin {

// The host's clipboard texts: a header line, then one line per row, cells separated by TAB, every
// line ended by CR LF.
[[nodiscard]] std::string performanceText(const BacktestResult& result, const HostFormat& format);
[[nodiscard]] std::string tradesText(const BacktestResult& result, const HostFormat& format);
// ChartScript: date, profit so far, cash.
[[nodiscard]] std::string chartScriptEquityText(const BacktestResult& result, const HostFormat& format);
// ChartScript: date, time, high, low, close, volume.
[[nodiscard]] std::string priceDataText(const BacktestResult& result, const HostFormat& format);
// Simulator: date (and time for intraday bars), equity, long, short, buy and hold, drawdown, cash.
[[nodiscard]] std::string simulatorEquityText(const BacktestResult& result, const HostFormat& format,
                                              bool withTime);

// The table rows behind the texts, for the stand-in's own list views: header first.
[[nodiscard]] std::vector<std::vector<std::string>> tableRows(const std::string& hostText);

} // namespace sv::standin
