#include "backtest.h"

#include "plaintext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace sv::standin {

namespace {

// xorshift64*: tiny, fast and identical on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    double uniform() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return double((m_state * 2685821657736338717ull) >> 11) / double(1ull << 53);
    }
    double normal() {
        const double u1 = std::max(uniform(), 1e-12);
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    std::uint64_t m_state;
};

std::uint64_t seedOf(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

size_t indexOf(const std::vector<std::string>& list, const std::string& item) {
    return size_t(std::find(list.begin(), list.end(), item) - list.begin());
}

double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

std::vector<double> sma(const std::vector<Bar>& bars, int period) {
    std::vector<double> out(bars.size(), std::nan(""));
    double sum = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].close;
        if (i >= size_t(period))
            sum -= bars[i - period].close;
        if (i + 1 >= size_t(period))
            out[i] = sum / period;
    }
    return out;
}

// +1 for a cross of the fast average above the slow one at bar i, -1 for one below, else 0.
int crossAt(const std::vector<double>& fast, const std::vector<double>& slow, size_t i) {
    if (i < 1 || std::isnan(slow[i - 1]) || std::isnan(fast[i - 1]))
        return 0;
    if (fast[i - 1] <= slow[i - 1] && fast[i] > slow[i])
        return 1;
    if (fast[i - 1] >= slow[i - 1] && fast[i] < slow[i])
        return -1;
    return 0;
}

void closeTrade(Trade& t, const std::vector<Bar>& bars, int bar, double price, const std::string& signal) {
    t.exitBar = bar;
    t.exitTime = bars[bar].time;
    t.exitPrice = price;
    t.exitSignal = signal;
}

// Worst and best excursion of the trade while it was held, in percent of the entry price.
void measureExcursions(Trade& t, const std::vector<Bar>& bars, int lastBar) {
    const int end = t.exitBar.value_or(lastBar);
    double lo = t.entryPrice, hi = t.entryPrice;
    for (int i = t.entryBar; i <= end; ++i) {
        lo = std::min(lo, bars[i].low);
        hi = std::max(hi, bars[i].high);
    }
    const double down = (lo - t.entryPrice) / t.entryPrice * 100.0;
    const double up = (hi - t.entryPrice) / t.entryPrice * 100.0;
    t.maePct = t.isLong ? down : -up;
    t.mfePct = t.isLong ? up : -down;
}

double openValue(const Trade& t, double close) {
    // A short position holds its margin (the entry value) and gains as the price falls.
    return t.isLong ? t.shares * close : t.shares * (2.0 * t.entryPrice - close);
}

double openProfit(const Trade& t, double close) {
    return (t.isLong ? close - t.entryPrice : t.entryPrice - close) * t.shares;
}

} // namespace

std::vector<Bar> makePriceSeries(const std::string& symbol, int barCount, bool intraday) {
    Random random(seedOf(symbol));
    std::vector<Bar> bars;
    bars.reserve(size_t(std::max(0, barCount)));
    double close = 20.0 + std::floor(random.uniform() * 80.0);
    DateTime day{2003, 1, 2};
    int slot = 0;
    const double volatility = intraday ? 0.003 : 0.018;
    const double drift = intraday ? 0.00002 : 0.0003;
    for (int i = 0; i < barCount; ++i) {
        while (day.dayOfWeek() > 5)
            day = day.addDays(1);
        Bar b;
        b.time = day;
        if (intraday) {
            const int minutes = 9 * 60 + 30 + 5 * (slot + 1);
            b.time.hour = minutes / 60;
            b.time.minute = minutes % 60;
        }
        b.open = round2(std::max(0.5, close * (1.0 + random.normal() * volatility * 0.3)));
        close = round2(std::max(0.5, b.open * std::exp(drift + random.normal() * volatility)));
        b.close = close;
        b.high = round2(std::max(b.open, b.close) * (1.0 + std::abs(random.normal()) * volatility * 0.35));
        b.low = round2(std::min(b.open, b.close) * (1.0 - std::abs(random.normal()) * volatility * 0.35));
        b.volume = std::int64_t(1000000.0 * (0.5 + random.uniform()));
        bars.push_back(b);
        if (!intraday || ++slot == 78) {
            slot = 0;
            day = day.addDays(1);
        }
    }
    return bars;
}

Sizing Sizing::fromPositionSizeText(const std::string& text) {
    Sizing s;
    std::vector<std::string> words;
    for (std::string& word : split(text, ' '))
        if (!word.empty())
            words.push_back(std::move(word));
    if (words.empty())
        return s;
    std::string number = withoutChars(words[0], "$,");
    double factor = 1;
    if (number.ends_with('K')) {
        number.pop_back();
        factor = 1000;
    }
    const std::optional<double> parsed = parseDouble(number);
    if (!parsed || *parsed * factor <= 0)
        return s;
    s.value = *parsed * factor;
    s.mode = words.size() > 1 && words[1] == "Shares" ? Mode::Shares : Mode::Dollars;
    return s;
}

double Trade::profit() const {
    return (isLong ? exitPrice - entryPrice : entryPrice - exitPrice) * shares;
}

double Trade::changePct() const {
    return (isLong ? exitPrice - entryPrice : entryPrice - exitPrice) / entryPrice * 100.0;
}

int Trade::barsHeld(int lastBar) const {
    return exitBar.value_or(lastBar) - entryBar;
}

namespace {

int sharesFor(const Sizing& sizing, double price, double equity) {
    double shares = 0;
    switch (sizing.mode) {
    case Sizing::Mode::Shares:
        shares = sizing.value;
        break;
    case Sizing::Mode::Dollars:
        shares = sizing.value / price;
        break;
    case Sizing::Mode::PercentOfEquity:
        shares = equity * sizing.value / 100.0 / price;
        break;
    case Sizing::Mode::MaximumRiskPct:
        // The risk is taken against a protective stop 8% away.
        shares = equity * sizing.value / 100.0 / (price * 0.08);
        break;
    }
    return int(std::max(0.0, std::floor(shares)));
}

} // namespace

BacktestResult runChartScript(const std::string& symbol, const std::vector<Bar>& bars,
                              const StrategyParameters& parameters, const Sizing& sizing,
                              double startingCapital) {
    BacktestResult r;
    r.symbols = {symbol};
    r.series = {bars};
    r.startingCapital = startingCapital;
    r.lastBar = int(bars.size()) - 1;
    if (bars.empty())
        return r;
    const std::vector<double> fast = sma(bars, std::max(1, parameters.fastPeriod));
    const std::vector<double> slow = sma(bars, std::max(1, parameters.slowPeriod));

    std::ptrdiff_t open = -1; // index into r.trades of the open position
    double realized = 0, realizedLong = 0, realizedShort = 0;
    int pending = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        // Signals of the previous bar are filled at this bar's open.
        if (pending != 0) {
            const double price = bars[i].open;
            const std::string signal = pending > 0 ? std::string("MA Cross Up") : "MA Cross Down";
            if (open >= 0) {
                Trade& t = r.trades[open];
                closeTrade(t, bars, int(i), price, signal);
                realized += t.profit();
                (t.isLong ? realizedLong : realizedShort) += t.profit();
                open = -1;
            }
            if (pending > 0 || parameters.allowShort) {
                Trade t;
                t.isLong = pending > 0;
                t.symbol = symbol;
                t.shares = sharesFor(sizing, price, startingCapital + realized);
                t.entryBar = int(i);
                t.entryTime = bars[i].time;
                t.entryPrice = price;
                t.entrySignal = signal;
                if (t.shares > 0) {
                    r.trades.push_back(t);
                    open = r.trades.size() - 1;
                }
            }
            pending = 0;
        }
        if (i + 1 < bars.size())
            pending = crossAt(fast, slow, i);

        EquityPoint p;
        p.time = bars[i].time;
        p.close = bars[i].close;
        const double openPl = open >= 0 ? openProfit(r.trades[open], bars[i].close) : 0.0;
        p.equity = realized + openPl;
        p.cash = realized;
        p.longEquity = realizedLong + (open >= 0 && r.trades[open].isLong ? openPl : 0.0);
        p.shortEquity = realizedShort + (open >= 0 && !r.trades[open].isLong ? openPl : 0.0);
        p.buyAndHold = (bars[i].close / bars[0].close - 1.0) * startingCapital;
        r.equity.push_back(p);
    }
    for (Trade& t : r.trades) {
        if (!t.exitBar)
            t.exitPrice = bars.back().close;
        measureExcursions(t, bars, r.lastBar);
    }
    return r;
}

BacktestResult runSimulator(const std::vector<std::string>& symbols,
                            const std::vector<std::vector<Bar>>& series, const StrategyParameters& parameters,
                            const Sizing& sizing, double startingCapital) {
    BacktestResult r;
    r.simulator = true;
    r.symbols = symbols;
    r.series = series;
    r.startingCapital = startingCapital;
    size_t barCount = series.empty() ? 0 : series[0].size();
    for (const std::vector<Bar>& s : series)
        barCount = std::min(barCount, s.size());
    r.lastBar = int(barCount) - 1;
    if (barCount == 0)
        return r;

    std::vector<std::vector<double>> fast, slow;
    for (const std::vector<Bar>& s : series) {
        fast.push_back(sma(s, std::max(1, parameters.fastPeriod)));
        slow.push_back(sma(s, std::max(1, parameters.slowPeriod)));
    }
    std::vector<std::ptrdiff_t> open(series.size(), -1); // per symbol, index of its open position
    std::vector<int> pending(series.size(), 0);
    double cash = startingCapital, realizedLong = 0, realizedShort = 0;
    std::vector<double> holdShares;
    for (const std::vector<Bar>& s : series)
        holdShares.push_back(startingCapital / double(series.size()) / s[0].close);

    for (size_t i = 0; i < barCount; ++i) {
        for (size_t k = 0; k < series.size(); ++k) {
            const std::vector<Bar>& bars = series[k];
            if (pending[k] != 0) {
                const double price = bars[i].open;
                const std::string signal = pending[k] > 0 ? std::string("MA Cross Up") : "MA Cross Down";
                if (open[k] >= 0) {
                    Trade& t = r.trades[open[k]];
                    closeTrade(t, bars, int(i), price, signal);
                    cash += openValue(t, price);
                    (t.isLong ? realizedLong : realizedShort) += t.profit();
                    open[k] = -1;
                }
                if (pending[k] > 0 || parameters.allowShort) {
                    double equity = cash;
                    for (size_t j = 0; j < series.size(); ++j)
                        if (open[j] >= 0)
                            equity += openValue(r.trades[open[j]], series[j][i].open);
                    Trade t;
                    t.isLong = pending[k] > 0;
                    t.symbol = symbols[k];
                    t.shares = std::min(sharesFor(sizing, price, equity), int(std::floor(cash / price)));
                    t.entryBar = int(i);
                    t.entryTime = bars[i].time;
                    t.entryPrice = price;
                    t.entrySignal = signal;
                    if (t.shares > 0) {
                        cash -= t.shares * price;
                        r.trades.push_back(t);
                        open[k] = r.trades.size() - 1;
                    }
                }
                pending[k] = 0;
            }
            if (i + 1 < barCount)
                pending[k] = crossAt(fast[k], slow[k], i);
        }

        EquityPoint p;
        p.time = series[0][i].time;
        p.cash = cash;
        p.equity = cash;
        p.longEquity = realizedLong;
        p.shortEquity = realizedShort;
        for (size_t k = 0; k < series.size(); ++k) {
            p.buyAndHold += holdShares[k] * series[k][i].close;
            if (open[k] < 0)
                continue;
            const Trade& t = r.trades[open[k]];
            p.equity += openValue(t, series[k][i].close);
            (t.isLong ? p.longEquity : p.shortEquity) += openProfit(t, series[k][i].close);
        }
        r.equity.push_back(p);
    }
    for (Trade& t : r.trades) {
        const std::vector<Bar>& bars = series[indexOf(symbols, t.symbol)];
        if (!t.exitBar)
            t.exitPrice = bars[r.lastBar].close;
        measureExcursions(t, bars, r.lastBar);
    }
    std::stable_sort(r.trades.begin(), r.trades.end(),
                     [](const Trade& a, const Trade& b) { return a.entryBar < b.entryBar; });
    return r;
}

namespace {

double mean(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

std::optional<double> stdev(const std::vector<double>& v) {
    if (v.size() < 2)
        return std::nullopt;
    const double m = mean(v);
    double s = 0;
    for (const double x : v)
        s += (x - m) * (x - m);
    return std::sqrt(s / double(v.size() - 1));
}

std::optional<double> ratio(double a, double b) {
    if (b == 0 || !std::isfinite(a / b))
        return std::nullopt;
    return a / b;
}

// Figures of a set of trades against the equity curve they make (capital included).
Figures figuresFor(const std::vector<Trade>& trades, const std::vector<double>& curve, double capital,
                   double years, double barSlots, int lastBar) {
    Figures f;
    auto& v = f.values;
    const int n = int(trades.size());
    double net = 0, gross = 0, loss = 0, held = 0, bestWinPct = 0;
    std::vector<double> pcts, winPcts, lossPcts;
    int wins = 0;
    for (const Trade& t : trades) {
        const double p = t.profit();
        net += p;
        held += t.barsHeld(lastBar);
        pcts.push_back(t.changePct());
        if (p > 0) {
            ++wins;
            gross += p;
            winPcts.push_back(t.changePct());
            bestWinPct = std::max(bestWinPct, t.changePct());
        } else {
            loss += p;
            lossPcts.push_back(t.changePct());
        }
    }
    const int losses = n - wins;
    double peak = capital, maxDd = 0, maxDdPct = 0, ulcer = 0;
    std::vector<double> returns;
    for (size_t i = 0; i < curve.size(); ++i) {
        peak = std::max(peak, curve[i]);
        const double dd = curve[i] - peak;
        const double ddPct = peak > 0 ? dd / peak * 100.0 : 0.0;
        maxDd = std::min(maxDd, dd);
        maxDdPct = std::min(maxDdPct, ddPct);
        ulcer += ddPct * ddPct;
        if (i > 0 && curve[i - 1] > 0)
            returns.push_back(curve[i] / curve[i - 1] - 1.0);
    }
    const double ending = capital + net;
    v[0] = net;
    v[1] = net / capital * 100.0;
    if (years > 0 && ending > 0)
        v[2] = (std::pow(ending / capital, 1.0 / years) - 1.0) * 100.0;
    v[3] = barSlots > 0 ? held / barSlots * 100.0 : 0.0;
    v[4] = n;
    if (n > 0) {
        v[5] = net / n;
        v[6] = mean(pcts);
    }
    v[7] = wins;
    v[12] = losses;
    if (n > 0) {
        v[8] = 100.0 * wins / n;
        v[13] = 100.0 * losses / n;
    }
    v[9] = gross;
    v[14] = loss;
    if (wins > 0) {
        v[10] = gross / wins;
        v[11] = mean(winPcts);
    }
    if (losses > 0) {
        v[15] = loss / losses;
        v[16] = mean(lossPcts);
    }
    v[17] = maxDd;
    v[18] = maxDdPct;
    v[20] = ratio(gross, -loss);
    v[21] = ratio(net, -maxDd);
    if (v[11] && v[16])
        v[22] = ratio(*v[11], -*v[16]);
    if (const auto sd = stdev(returns))
        v[23] = ratio(mean(returns) * std::sqrt(252.0), *sd);
    if (!curve.empty())
        v[24] = std::sqrt(ulcer / double(curve.size()));
    if (const auto sd = stdev(pcts))
        v[25] = *sd / std::sqrt(double(n));
    if (v[6] && v[25])
        v[26] = ratio(*v[6], *v[25]);
    if (v[11])
        v[27] = ratio(bestWinPct, *v[11]);
    if (v[11] && v[16])
        v[28] =
            ratio((wins - std::sqrt(double(wins))) * *v[11], (losses + std::sqrt(double(losses))) * -*v[16]);
    if (v[2] && v[18])
        v[19] = *v[2] * (1.0 + *v[18] / 100.0);
    if (v[6] && !lossPcts.empty())
        v[29] = ratio(*v[6], -*std::min_element(lossPcts.begin(), lossPcts.end()));
    return f;
}

double yearsOf(const BacktestResult& r) {
    if (r.equity.size() < 2)
        return 0;
    return double(r.equity.back().time.days() - r.equity.front().time.days()) / 365.25;
}

} // namespace

Figures computeFigures(const BacktestResult& result, TradeSide side) {
    std::vector<Trade> trades;
    for (const Trade& t : result.trades)
        if (side == TradeSide::All || (side == TradeSide::Long) == t.isLong)
            trades.push_back(t);
    std::vector<double> curve;
    for (const EquityPoint& p : result.equity) {
        const double base = result.simulator ? result.startingCapital : result.startingCapital + p.equity;
        switch (side) {
        case TradeSide::All:
            curve.push_back(result.simulator ? p.equity : base);
            break;
        case TradeSide::Long:
            curve.push_back(result.startingCapital + p.longEquity);
            break;
        case TradeSide::Short:
            curve.push_back(result.startingCapital + p.shortEquity);
            break;
        }
    }
    const double slots = double(result.lastBar + 1) * std::max<size_t>(1, result.symbols.size());
    return figuresFor(trades, curve, result.startingCapital, yearsOf(result), slots, result.lastBar);
}

Figures computeBuyAndHoldFigures(const BacktestResult& result) {
    std::vector<Trade> trades;
    std::vector<double> curve;
    if (result.lastBar < 0)
        return {};
    const double share = result.startingCapital / double(std::max<size_t>(1, result.symbols.size()));
    for (size_t k = 0; k < result.symbols.size(); ++k) {
        const std::vector<Bar>& bars = result.series[k];
        Trade t;
        t.symbol = result.symbols[k];
        t.entryBar = 0;
        t.entryTime = bars[0].time;
        t.entryPrice = bars[0].close;
        t.shares = int(share / bars[0].close);
        t.exitPrice = bars[result.lastBar].close;
        trades.push_back(t);
    }
    for (int i = 0; i <= result.lastBar; ++i) {
        double value = result.startingCapital;
        for (const Trade& t : trades)
            value += openProfit(t, result.series[indexOf(result.symbols, t.symbol)][i].close);
        curve.push_back(value);
    }
    const double slots = double(result.lastBar + 1) * double(trades.size());
    return figuresFor(trades, curve, result.startingCapital, yearsOf(result), slots, result.lastBar);
}

std::string strategyScript(const std::string& name, const StrategyParameters& p) {
    std::vector<std::string> lines{
        "{ " + name + ": moving average crossover, stop and reverse }",
        "{Note} Fast/slow SMA crossover on the close",
        "{Start Note}",
        "Goes long when the fast average crosses above the slow one",
        p.allowShort ? "and short when it crosses below; always in the market after the first signal."
                     : "and flat when it crosses below.",
        "{End Note}",
        "",
        "var Bar, FastSMA, SlowSMA: integer;",
        "var FastPeriod, SlowPeriod: integer;",
        "",
        "FastPeriod := " + std::to_string(p.fastPeriod) + "; { fast average }",
        "SlowPeriod := " + std::to_string(p.slowPeriod) + "; {NOTE} slow period of this test",
        "FastSMA := SMASeries(#Close, FastPeriod);",
        "SlowSMA := SMASeries(#Close, SlowPeriod);",
        "PlotSeries(FastSMA, 0, #Blue, #Thin);",
        "PlotSeries(SlowSMA, 0, #Red, #Thin);",
        "",
        "for Bar := SlowPeriod to BarCount - 1 do",
        "begin",
        "  if CrossOver(Bar, FastSMA, SlowSMA) then",
        "  begin",
        "    if MarketPosition = -1 then CoverAtMarket(Bar + 1, LastPosition, 'MA Cross Up');",
        "    BuyAtMarket(Bar + 1, 'MA Cross Up');",
        "  end",
        "  else if CrossUnder(Bar, FastSMA, SlowSMA) then",
        "  begin",
        "    if MarketPosition = 1 then SellAtMarket(Bar + 1, LastPosition, 'MA Cross Down');",
    };
    if (p.allowShort)
        lines.push_back("    ShortAtMarket(Bar + 1, 'MA Cross Down');");
    lines.push_back("  end;");
    lines.push_back("end;");
    return join(lines, "\r\n");
}

} // namespace sv::standin
