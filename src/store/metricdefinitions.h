#pragma once

#include "store/metrics.h"

namespace sv::store {

// What each metric measures, in the order of kMetrics; the reports tree shows it on its headers.
inline constexpr std::array<std::string_view, kMetricCount> kMetricDefinitions{{
    "Profit of all trades: gross profit plus gross loss",
    "Net profit in percent of the starting capital",
    "Yearly compound growth of the equity over the test, in percent",
    "Share of the bars with capital in open positions, in percent",
    "Number of closed trades",
    "Net profit divided by the number of trades",
    "Average gain or loss per trade, in percent",
    "Number of trades closed with a profit",
    "Winning trades in percent of all trades",
    "Sum of the profits of the winning trades",
    "Gross profit divided by the number of winning trades",
    "Average gain of the winning trades, in percent",
    "Number of trades closed with a loss",
    "Losing trades in percent of all trades",
    "Sum of the losses of the losing trades",
    "Gross loss divided by the number of losing trades",
    "Average loss of the losing trades, in percent",
    "Largest fall of the equity from a peak to a later low",
    "Largest fall of the equity from a peak, in percent of that peak",
    "The host's overall rating of the test",
    "Gross profit divided by the size of the gross loss",
    "Net profit divided by the maximum drawdown",
    "Average profit of the winners divided by the average loss of the losers",
    "Return per unit of the returns' volatility",
    "Depth and length of the drawdowns: root mean square of the percentage drawdowns",
    "How far the equity strays from a straight line",
    "Annualized gain divided by the error term",
    "Largest winning trade divided by the average winning trade",
    "Profit factor with the wins cut and the losses raised by their square roots",
    "Average return divided by the spread of the equity drops",
}};

} // namespace sv::store
