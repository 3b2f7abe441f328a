#pragma once

#include "browse/profit/montecarlo.h"
#include "browse/profit/riskstats.h"
#include "browse/profit/tradestats.h"

#include <QByteArray>

#include <atomic>
#include <vector>

namespace sv::browse {

// The equity a report's statistics read: each bar's date and its Profit field.
struct EquitySeries {
    std::vector<double> dates;
    std::vector<float> equity;
};

// 24-byte ChartScript or 32-byte Simulator records; a trailing partial record is ignored.
[[nodiscard]] EquitySeries readEquitySeries(const QByteArray& equityBlob, bool simulator);

// Everything the Statistics view and sv-analyze show of one report.
struct ReportStatistics {
    TradeStats trades;
    std::vector<SymbolStats> symbols;
    Histogram changeHistogram; // of the trades' % change
    std::vector<float> maePct; // per trade, for the excursion scatter
    std::vector<float> mfePct;
    qsizetype bars = 0;
    RiskFigures risk;
    std::vector<DrawdownEpisode> drawdowns; // the five deepest
    std::vector<MonthProfit> monthly;
    MonteCarloResult monteCarlo; // over the trades' net profits
};

// All figures of a report from its stored blobs (null blobs count as empty). With `cancel` set from
// another thread it returns early with whatever it has.
[[nodiscard]] ReportStatistics computeReportStatistics(const QByteArray& tradesBlob,
                                                       const QByteArray& equityBlob, bool simulator,
                                                       const MonteCarloSettings& monteCarlo,
                                                       const std::atomic<bool>* cancel = nullptr);

// The figures as one JSON object (UTF-8, one line, dates as "YYYY-MM-DD", null where undefined).
[[nodiscard]] QByteArray statisticsJson(const ReportStatistics& stats);

} // namespace sv::browse
