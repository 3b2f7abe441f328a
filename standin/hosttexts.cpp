/*
 * Builds the host's clipboard texts from a BacktestResult, writing every number, date and money
 * cell through the given HostFormat, and parses such texts back into rows of cells. Each builder
 * writes a header line and then one line per metric, trade, equity point or bar through line(), so
 * every text has TAB-separated cells and CR LF line ends. The performance text fills four columns
 * from computeFigures and computeBuyAndHoldFigures and picks each figure's written form from
 * kShown. tableRows reverses the format, and HostList::showText reads its rows.
 */
#include "hosttexts.h"

#include "plaintext.h"
#include "store/metrictable.h"

#include <algorithm>
#include <cmath>

namespace sv::standin {

namespace {

constexpr std::string_view kTab = "\t";
constexpr std::string_view kLineEnd = "\r\n";

// The four ways a figure is written; figureText maps each one to a HostFormat call.
enum class Shown { Money, Percent, Count, Ratio };

// How the host shows each of the 30 figures, in the metric table's order.
constexpr Shown kShown[store::kMetricCount] = {
    Shown::Money,   Shown::Percent, Shown::Percent, Shown::Percent, Shown::Count,   Shown::Money,
    Shown::Percent, Shown::Count,   Shown::Percent, Shown::Money,   Shown::Money,   Shown::Percent,
    Shown::Count,   Shown::Percent, Shown::Money,   Shown::Money,   Shown::Percent, Shown::Money,
    Shown::Percent, Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,
    Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,
};

// A missing or non-finite value (NaN, infinity) prints "N/A" whatever its kind. metric indexes
// kShown directly, so it must lie in 0..kMetricCount-1. Counts round to the nearest integer with
// halves away from zero, so 2.5 prints 3 and -2.5 prints -3; ratios get two decimals.
std::string figureText(const HostFormat& f, int metric, const std::optional<double>& value) {
    if (!value || !std::isfinite(*value))
        return "N/A";
    switch (kShown[size_t(metric)]) {
    case Shown::Money:
        return f.money(*value);
    case Shown::Percent:
        return f.percent(*value);
    case Shown::Count:
        return std::to_string(std::llround(*value));
    case Shown::Ratio:
        return f.number(*value, 2);
    }
    // Reached only for a value outside the four enumerators, and yields an empty cell.
    return {};
}

// Every line goes through here, so the last line also ends in CR LF; an empty vector still yields
// a bare CR LF.
std::string line(const std::vector<std::string>& cells) {
    return join(cells, kTab) + std::string(kLineEnd);
}

} // namespace

std::string performanceText(const BacktestResult& r, const HostFormat& f) {
    // The column order All, Long, Short, Buy & Hold matches the header written below and the four
    // values each money row takes.
    const Figures columns[4] = {computeFigures(r, TradeSide::All), computeFigures(r, TradeSide::Long),
                                computeFigures(r, TradeSide::Short), computeBuyAndHoldFigures(r)};
    // One row per metric: its caption from the metric table, then its figure in each of the four
    // columns.
    const auto metricRow = [&](int metric) {
        std::vector<std::string> cells{std::string(store::kMetrics[size_t(metric)].caption)};
        for (const Figures& c : columns)
            cells.push_back(figureText(f, metric, c.values[metric]));
        return line(cells);
    };
    const auto moneyRow = [&](const std::string& caption, const double values[4]) {
        return line(
            {caption, f.money(values[0]), f.money(values[1]), f.money(values[2]), f.money(values[3])});
    };
    // Both bounds are inclusive, so (0, 3) writes metrics 0, 1, 2 and 3.
    const auto metricRows = [&](int from, int to) {
        std::string text;
        for (int m = from; m <= to; ++m)
            text += metricRow(m);
        return text;
    };

    // Every column starts from the same capital. Ending capital adds the column's first metric and
    // counts a missing value as zero: 100000 with 2500 gives 102500.
    const double capital[4] = {r.startingCapital, r.startingCapital, r.startingCapital, r.startingCapital};
    double ending[4];
    for (int c = 0; c < 4; ++c)
        ending[c] = r.startingCapital + columns[c].values[0].value_or(0);

    // The groups below cover metrics 0 through 29 once each, in table order. They are split by
    // blank CR LF lines and two one-cell section titles.
    std::string text = line({"Performance", "All Trades", "Long Trades", "Short Trades", "Buy & Hold"});
    text += moneyRow("Starting Capital", capital);
    text += moneyRow("Ending Capital", ending);
    text += metricRows(0, 3);
    text += kLineEnd;
    text += line({"Trade Summary"});
    text += metricRows(4, 6);
    text += kLineEnd;
    text += metricRows(7, 11);
    text += kLineEnd;
    text += metricRows(12, 16);
    text += kLineEnd;
    text += line({"Risk"});
    text += metricRows(17, 18);
    text += kLineEnd;
    text += metricRows(19, 29);
    return text;
}

std::string tradesText(const BacktestResult& r, const HostFormat& f) {
    std::string text = line({"Position", "Symbol", "Shares", "Entry Date", "Entry Price", "Exit Date",
                             "Exit Price", "% Change", "Net Profit", "Bars Held", "Profit/Bar",
                             "Entry Signal", "Exit Signal", "Cum Profit", "MAE %", "MFE %"});
    // A running total in the order of r.trades, shown as Cum Profit once each trade's own profit
    // has been added.
    double cumulative = 0;
    for (const Trade& t : r.trades) {
        const double profit = t.profit();
        cumulative += profit;
        const int held = t.barsHeld(r.lastBar);
        // A trade without an exit bar is still open, so its exit date, exit price and exit signal
        // cells stay empty; barsHeld is measured up to r.lastBar.
        const bool open = !t.exitBar.has_value();
        // Profit/Bar divides by at least one bar, so a trade held zero bars shows its whole profit
        // there.
        text +=
            line({t.isLong ? "Long" : "Short", t.symbol, std::to_string(t.shares), f.dateTime(t.entryTime),
                  f.number(t.entryPrice, 2), open ? std::string() : f.dateTime(t.exitTime),
                  open ? std::string() : f.number(t.exitPrice, 2), f.percent(t.changePct()), f.money(profit),
                  std::to_string(held), f.money(profit / std::max(1, held)), t.entrySignal,
                  open ? std::string() : t.exitSignal, f.money(cumulative), f.percent(t.maePct),
                  f.percent(t.mfePct)});
    }
    return text;
}

std::string chartScriptEquityText(const BacktestResult& r, const HostFormat& f) {
    std::string text = line({"Date", "Equity", "Cash"});
    for (const EquityPoint& p : r.equity)
        text += line({f.dateTime(p.time), f.money(p.equity), f.money(p.cash)});
    return text;
}

// Only the first series is written, and with no series the text is just the header line.
std::string priceDataText(const BacktestResult& r, const HostFormat& f) {
    std::string text = line({"Date", "Time", "High", "Low", "Close", "Volume"});
    if (r.series.empty())
        return text;
    for (const Bar& b : r.series[0])
        text += line({f.date(b.time), f.time(b.time), f.number(b.high, 2), f.number(b.low, 2),
                      f.number(b.close, 2), std::to_string(b.volume)});
    return text;
}

// withTime adds a Time column after Date in the header and in every row alike, so all lines keep
// the same cell count.
std::string simulatorEquityText(const BacktestResult& r, const HostFormat& f, bool withTime) {
    std::vector<std::string> header{"Date"};
    if (withTime)
        header.push_back("Time");
    header.insert(header.end(), {"Equity", "Long", "Short", "Buy & Hold", "Drawdown", "Cash"});
    std::string text = line(header);
    // The peak starts at the starting capital and only rises, so Drawdown is never positive. With
    // 100000 capital, equity of 105000 then 103000 gives drawdowns 0 and -2000, and a first point
    // of 98000 gives -2000.
    double peak = r.startingCapital;
    for (const EquityPoint& p : r.equity) {
        peak = std::max(peak, p.equity);
        std::vector<std::string> cells{f.date(p.time)};
        if (withTime)
            cells.push_back(f.time(p.time));
        cells.insert(cells.end(), {f.money(p.equity), f.money(p.longEquity), f.money(p.shortEquity),
                                   f.money(p.buyAndHold), f.money(p.equity - peak), f.money(p.cash)});
        text += line(cells);
    }
    return text;
}

// CR LF becomes LF and a lone CR also becomes LF, so "a\r\nb\rc" reads as three lines.
std::vector<std::vector<std::string>> tableRows(const std::string& hostText) {
    std::string text;
    for (size_t i = 0; i < hostText.size(); ++i) {
        if (hostText[i] != '\r')
            text += hostText[i];
        else if (i + 1 >= hostText.size() || hostText[i + 1] != '\n')
            text += '\n';
    }
    std::vector<std::vector<std::string>> rows;
    // split keeps empty pieces, so the blank separator lines of the performance text become rows
    // holding one empty cell.
    const std::vector<std::string> lines = split(text, '\n');
    for (size_t i = 0; i < lines.size(); ++i) {
        // The empty piece after the final line end is dropped: "H\r\nx\r\n" gives the rows {"H"}
        // and {"x"}, and an empty text gives no rows at all.
        if (i == lines.size() - 1 && lines[i].empty())
            break;
        rows.push_back(split(lines[i], '\t'));
    }
    return rows;
}

} // namespace sv::standin
