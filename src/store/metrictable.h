#pragma once

// Plain C++ (no Qt), so the Win32 stand-in writes the same performance table.

#include <array>
#include <string_view>

namespace sv::store {

enum class MetricType { Float, Integer };
enum class MetricFormat { Float, Percent, Count };

// One performance figure of a report: where the host shows it, where it is stored and how the
// reports tree shows it.
struct Metric {
    int column;               // column of the reports tree (0 holds the names)
    std::string_view caption; // row caption in the host's performance table
    std::string_view field;   // column of the Reports table
    MetricType type;
    MetricFormat format;
    std::string_view title; // column title in the reports tree
};

inline constexpr int kMetricCount = 30;

// The only list of metrics: capture, reports tree and exports all read it.
inline constexpr std::array<Metric, kMetricCount> kMetrics{{
    {1, "Net Profit", "NetProfit", MetricType::Float, MetricFormat::Float, "Net Profit"},
    {2, "Net Profit %", "NetProfitPct", MetricType::Float, MetricFormat::Percent, "Net Profit %"},
    {3, "Annualized Gain %", "AnnualizedGainPct", MetricType::Float, MetricFormat::Percent,
     "Annualized Gain %"},
    {4, "Exposure", "Exposure", MetricType::Float, MetricFormat::Percent, "Exposure"},
    {5, "Number of Trades", "Trades", MetricType::Integer, MetricFormat::Count, "Trades"},
    {6, "Avg Profit/Loss", "AvgProfitLoss", MetricType::Float, MetricFormat::Float, "Avg Profit/Loss"},
    {7, "Avg Profit/Loss %", "AvgProfitLossPct", MetricType::Float, MetricFormat::Percent,
     "Avg Profit/Loss %"},
    {8, "Winning Trades", "Winning", MetricType::Integer, MetricFormat::Count, "Winning Trades"},
    {9, "Winning %", "WinningPct", MetricType::Float, MetricFormat::Percent, "Winning %"},
    {10, "Gross Profit", "GrossProfit", MetricType::Float, MetricFormat::Float, "Gross Profit"},
    {11, "Avg Profit", "AvgProfit", MetricType::Float, MetricFormat::Float, "Avg Profit"},
    {12, "Avg Profit %", "AvgProfitPct", MetricType::Float, MetricFormat::Percent, "Avg Profit %"},
    {13, "Losing Trades", "Losing", MetricType::Integer, MetricFormat::Count, "Losing Trades"},
    {14, "Losing %", "LosingPct", MetricType::Float, MetricFormat::Percent, "Losing %"},
    {15, "Gross Loss", "GrossLoss", MetricType::Float, MetricFormat::Float, "Gross Loss"},
    {16, "Avg Loss", "AvgLoss", MetricType::Float, MetricFormat::Float, "Avg Loss"},
    {17, "Avg Loss %", "AvgLossPct", MetricType::Float, MetricFormat::Percent, "Avg Loss %"},
    {18, "Max Drawdown", "MaxDrawdown", MetricType::Float, MetricFormat::Float, "Max Drawdown"},
    {19, "Max Drawdown %", "MaxDrawdownPct", MetricType::Float, MetricFormat::Percent, "Max Drawdown %"},
    {20, "Wealth-Lab Score", "WealthLabScore", MetricType::Float, MetricFormat::Float, "Wealth-Lab Score"},
    {21, "Profit Factor", "ProfitFactor", MetricType::Float, MetricFormat::Float, "Profit Factor"},
    {22, "Recovery Factor", "RecoveryFactor", MetricType::Float, MetricFormat::Float, "Recovery Factor"},
    {23, "Payoff Ratio", "PayoffRatio", MetricType::Float, MetricFormat::Float, "Payoff Ratio"},
    {24, "Sharpe Ratio", "SharpeRatio", MetricType::Float, MetricFormat::Float, "Sharpe Ratio"},
    {25, "Ulcer Index", "UlcerIndex", MetricType::Float, MetricFormat::Float, "Ulcer Index"},
    {26, "Wealth-Lab Error Term", "WealthLabErrorTerm", MetricType::Float, MetricFormat::Float,
     "Wealth-Lab Error Term"},
    {27, "Wealth-Lab Reward Ratio", "WealthLabRewardRatio", MetricType::Float, MetricFormat::Float,
     "Wealth-Lab Reward Ratio"},
    {28, "Luck Coefficient", "LuckCoefficient", MetricType::Float, MetricFormat::Float, "Luck Coefficient"},
    {29, "Pessimistic Rate of Return", "PessimisticRateOfReturn", MetricType::Float, MetricFormat::Float,
     "Pessimistic Rate Of Return"},
    {30, "Equity Drop Ratio", "EquityDropRatio", MetricType::Float, MetricFormat::Float, "Equity Drop Ratio"},
}};

} // namespace sv::store
