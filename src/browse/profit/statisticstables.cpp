/*
 * Turns a computed ReportStatistics into the rows of the statistics tables, formatting each figure
 * in the caller's locale. Every cell is built by the helpers here, which keep the numeric value
 * and its decimals alongside the text. Where a figure is undefined, they fall back to a text-only
 * "N/A" cell. The functions only read the statistics and return new row vectors.
 */
#include "browse/profit/statisticstables.h"

#include "store/blobs.h"

namespace sv::browse {

namespace {

// A text cell carries no numeric value and 0 decimals.
FigureCell text(const QString& s) {
    return {s, std::nullopt, 0};
}

// With 2 decimals, 3.14159 becomes the text "3.14" while the cell keeps the full value.
FigureCell number(const std::optional<double>& value, const QLocale& locale, int decimals = 2) {
    if (!value)
        return text(QStringLiteral("N/A"));
    return {locale.toString(*value, 'f', decimals), value, decimals};
}

// Counts are numbers with 0 decimals, so they keep a numeric value as well as text.
FigureCell count(qsizetype value, const QLocale& locale) {
    return number(double(value), locale, 0);
}

// An undated bar (0) shows the caller's placeholder instead of a date.
FigureCell date(double oleDate, const QLocale& locale, const QString& none) {
    if (oleDate == 0)
        return text(none);
    return text(locale.toString(store::fromOleDate(oleDate).date(), QLocale::ShortFormat));
}

} // namespace

std::vector<FigureRow> summaryRows(const ReportStatistics& s, const QLocale& locale) {
    const TradeStats& t = s.trades;
    const RiskFigures& r = s.risk;
    return {
        {text(QStringLiteral("Trades")), count(t.count, locale)},
        {text(QStringLiteral("Winning Trades")), count(t.winners, locale)},
        {text(QStringLiteral("Losing Trades")), count(t.losers, locale)},
        {text(QStringLiteral("Longest Winning Streak")), count(t.maxWinStreak, locale)},
        {text(QStringLiteral("Longest Losing Streak")), count(t.maxLossStreak, locale)},
        {text(QStringLiteral("Mean Trade % Change")), number(t.meanChangePct, locale)},
        {text(QStringLiteral("Median Trade % Change")), number(t.medianChangePct, locale)},
        {text(QStringLiteral("Mean Bars Held")), number(t.meanBarsHeld, locale)},
        {text(QStringLiteral("Bars")), count(s.bars, locale)},
        {text(QStringLiteral("CAGR %")), number(r.cagrPct, locale)},
        {text(QStringLiteral("Annualised Volatility %")), number(r.volatilityPct, locale)},
        {text(QStringLiteral("Sortino Ratio")), number(r.sortino, locale)},
        {text(QStringLiteral("Calmar Ratio")), number(r.calmar, locale)},
        {text(QStringLiteral("Max Drawdown %")), number(r.maxDrawdownPct, locale)},
    };
}

std::vector<FigureRow> drawdownRows(const ReportStatistics& s, const QLocale& locale) {
    std::vector<FigureRow> rows;
    int rank = 0;
    for (const DrawdownEpisode& d : s.drawdowns) {
        // Ranks start at 1 and follow the order of s.drawdowns. An unrecovered episode shows text
        // in the Recovery column instead of a date.
        rows.push_back({count(++rank, locale), date(d.startDate, locale, QStringLiteral("N/A")),
                        date(d.troughDate, locale, QStringLiteral("N/A")),
                        d.endBar < 0 ? text(QStringLiteral("not recovered"))
                                     : date(d.endDate, locale, QStringLiteral("N/A")),
                        number(d.depth, locale), number(d.depthPct, locale),
                        number(d.lengthDays, locale, 0)});
    }
    return rows;
}

std::vector<FigureRow> symbolRows(const ReportStatistics& s, const QLocale& locale) {
    std::vector<FigureRow> rows;
    rows.reserve(s.symbols.size());
    for (const SymbolStats& row : s.symbols)
        rows.push_back({text(row.symbol), count(row.trades, locale), number(row.netProfit, locale),
                        number(row.winningPct(), locale)});
    return rows;
}

std::vector<FigureRow> monteCarloRows(const ReportStatistics& s, const QLocale& locale) {
    const MonteCarloResult& mc = s.monteCarlo;
    // No rows when nothing was simulated or there were no trades.
    if (mc.runs == 0 || s.trades.count == 0)
        return {};
    std::vector<FigureRow> rows;
    // Three rows, one per percentile, each repeating the run count.
    for (const auto& [label, value] :
         {std::pair{QStringLiteral("5 % (worst)"), mc.p5}, std::pair{QStringLiteral("50 %"), mc.p50},
          std::pair{QStringLiteral("95 %"), mc.p95}})
        rows.push_back({count(mc.runs, locale), text(label), number(value, locale)});
    return rows;
}

} // namespace sv::browse
