#pragma once

#include "capture/hosttextrules.h"
#include "store/blobs.h"
#include "store/metrics.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace sv::capture {

// Readers of the texts the host copies to the clipboard: a header line, then one row per line with
// TAB-separated cells, cut by the store's rules. Empty lines at the end hold no row. A line with fewer cells
// than the positions read, or a price text shorter than its equity text, throws HostTextError naming the
// table and the line; nothing is guessed.

// The 30 figures of the performance table by the metric table's order. A metric whose caption is
// missing, or whose cleaned value is empty ("N/A"), has no value.
struct PerformanceMetrics {
    std::array<std::optional<double>, store::kMetricCount> values{};
};

// For each metric the first line whose cell 0 equals its caption without regard to case; cell 1
// (all trades) holds the value.
[[nodiscard]] PerformanceMetrics parsePerformance(QStringView text, const HostTextRules& rules);

// One record per line after the header, 16 cells each.
[[nodiscard]] QList<store::TTradeRecord> parseTrades(QStringView text, const HostTextRules& rules);

// One record per line of the equity text (3 cells: date, profit, cash) joined with the same line of
// the price text (5 cells: date, time, high, low, close); both lose their header.
[[nodiscard]] QList<store::TChartScriptEquityRecord>
parseChartScriptEquity(QStringView equityText, QStringView priceText, const HostTextRules& rules);

// A header containing "Time" moves every value one cell right and adds the time of cell 1.
[[nodiscard]] QList<store::TSimulatorEquityRecord> parseSimulatorEquity(QStringView text,
                                                                        const HostTextRules& rules);

// The note in a script: lines holding "{Note}" without the marker, and the lines strictly between
// "{Start Note}" and the next "{End Note}" (or the end of the script). Markers match without
// regard to case.
[[nodiscard]] QStringList extractNote(const QStringList& scriptLines);

// The table names used in the messages of HostTextError.
inline constexpr const char* kPerformanceTable = "Performance";
inline constexpr const char* kTradesTable = "Trades";
inline constexpr const char* kEquityTable = "Equity";
inline constexpr const char* kPriceDataTable = "Price Data";

} // namespace sv::capture
