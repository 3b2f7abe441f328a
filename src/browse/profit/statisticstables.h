#pragma once

#include "browse/profit/figuretable.h"
#include "browse/profit/reportstatistics.h"

#include <QLocale>

namespace sv::browse {

// The rows of the Statistics view's tables, in the given locale; "N/A" for what is undefined.

// "Statistic", "Value": the trade counts and averages, the risk figures, the Monte Carlo's points.
[[nodiscard]] std::vector<FigureRow> summaryRows(const ReportStatistics& stats, const QLocale& locale);
// "#", "Start", "Trough", "Recovery", "Depth", "Depth %", "Days".
[[nodiscard]] std::vector<FigureRow> drawdownRows(const ReportStatistics& stats, const QLocale& locale);
// "Symbol", "Trades", "Net Profit", "Winning %".
[[nodiscard]] std::vector<FigureRow> symbolRows(const ReportStatistics& stats, const QLocale& locale);
// "Runs", "Percentile", "Max Drawdown".
[[nodiscard]] std::vector<FigureRow> monteCarloRows(const ReportStatistics& stats, const QLocale& locale);

} // namespace sv::browse
