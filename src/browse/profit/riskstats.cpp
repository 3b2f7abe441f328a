/*
 * Derives risk figures, the deepest drawdown episodes and month-by-month profit from an equity
 * curve given as parallel date and value spans. Each function reads only up to the shorter span's
 * length, so surplus entries in the longer span are ignored. riskFigures takes the maximum
 * drawdown from computeDrawdown and then makes one pass over the bar returns. deepestDrawdowns
 * tracks running peaks itself, and monthlyProfits groups bars by calendar month. The functions
 * keep no state between calls.
 */
#include "browse/profit/riskstats.h"

#include "browse/profit/drawdown.h"
#include "store/blobs.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

// The mean year length over the leap-year cycle, used to turn a span of days into years.
constexpr double kDaysPerYear = 365.25;

} // namespace

RiskFigures riskFigures(std::span<const double> oleDates, std::span<const float> equity) {
    RiskFigures r;
    const size_t n = std::min(oleDates.size(), equity.size());
    // The comparison is written as !(x > 0) so that NaN also leaves every figure undefined.
    if (n == 0 || !(equity[0] > 0))
        return r;
    const Drawdown drawdown = computeDrawdown(oleDates.first(n), equity.first(n));
    r.maxDrawdownPct = drawdown.maxDepth;
    // The maximum drawdown is kept even when the curve is too short or undated for the time-based
    // figures.
    if (n < 2 || oleDates[0] == 0 || oleDates[n - 1] == 0)
        return r;
    const double years = (oleDates[n - 1] - oleDates[0]) / kDaysPerYear;
    if (!(years > 0))
        return r;

    const double first = equity[0];
    const double last = equity[n - 1];
    // A negative ratio under a fractional exponent would give NaN. Example: first 100, last 121, 2
    // years gives 1.21^0.5 - 1 = 0.1, that is 10 %.
    if (last >= 0)
        r.cagrPct = (std::pow(last / first, 1 / years) - 1) * 100;
    // Example: a CAGR of 10 and a deepest drawdown of -20 give a Calmar of 0.5.
    if (r.cagrPct && drawdown.maxDepth < 0)
        r.calmar = *r.cagrPct / -drawdown.maxDepth;

    // Bar returns in one pass (Welford for the variance); a bar at or below 0 leaves no base.
    double mean = 0;
    double m2 = 0;
    double downside = 0;
    qsizetype count = 0;
    for (size_t i = 1; i < n; ++i) {
        const double base = equity[i - 1];
        // Returning here keeps CAGR and Calmar but leaves volatility and Sortino undefined.
        if (!(base > 0))
            return r;
        const double ret = equity[i] / base - 1;
        ++count;
        // Welford update: the mean moves by delta / count, and m2 accumulates the squared
        // deviations without a second pass.
        const double delta = ret - mean;
        mean += delta / double(count);
        m2 += delta * (ret - mean);
        if (ret < 0)
            downside += ret * ret;
    }
    const double perYear = double(count) / years;
    // A sample standard deviation needs at least two returns.
    if (count >= 2)
        r.volatilityPct = std::sqrt(m2 / double(count - 1)) * std::sqrt(perYear) * 100;
    // The squares of the negative returns are divided by all returns, not only the negative ones;
    // count is at least 1 here because n >= 2.
    const double downsideDeviation = std::sqrt(downside / double(count));
    // With no negative return the downside deviation is 0, and the Sortino ratio stays undefined.
    if (downsideDeviation > 0)
        r.sortino = mean * perYear / (downsideDeviation * std::sqrt(perYear));
    return r;
}

std::vector<DrawdownEpisode> deepestDrawdowns(std::span<const double> oleDates, std::span<const float> equity,
                                              int count) {
    const auto n = qsizetype(std::min(oleDates.size(), equity.size()));
    std::vector<DrawdownEpisode> episodes;
    if (n == 0 || count <= 0)
        return episodes;
    // Records an episode. Unrecovered episodes measure their length to the last bar, but keep
    // endBar -1 and endDate 0.
    auto close = [&](DrawdownEpisode& e, qsizetype end, bool recovered) {
        e.endBar = recovered ? end : -1;
        e.startDate = oleDates[size_t(e.startBar)];
        e.troughDate = oleDates[size_t(e.troughBar)];
        e.endDate = recovered ? oleDates[size_t(end)] : 0;
        const double from = oleDates[size_t(e.startBar)];
        const double to = oleDates[size_t(end)];
        if (from != 0 && to != 0)
            e.lengthDays = to - from;
        const double peak = equity[size_t(e.startBar)];
        if (peak > 0)
            e.depthPct = e.depth / peak * 100;
        episodes.push_back(e);
    };
    double peak = equity[0];
    DrawdownEpisode current;
    bool below = false;
    for (qsizetype i = 1; i < n; ++i) {
        const double value = equity[size_t(i)];
        // A bar equal to the peak counts as a recovery and starts a new peak at that bar.
        if (value >= peak) {
            if (below)
                close(current, i, true);
            below = false;
            peak = value;
            current.startBar = i;
            continue;
        }
        // The strict < keeps the first of equal lows as the trough.
        if (!below || value - peak < current.depth) {
            current.troughBar = i;
            current.depth = value - peak;
        }
        below = true;
    }
    if (below)
        close(current, n - 1, false);

    // The more negative depth sorts first; equal depths go in start order.
    const auto deeper = [](const DrawdownEpisode& a, const DrawdownEpisode& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.startBar < b.startBar;
    };
    const auto keep = std::min<size_t>(size_t(count), episodes.size());
    // Only the first `keep` episodes are ordered, which is all that survives the resize.
    std::partial_sort(episodes.begin(), episodes.begin() + qsizetype(keep), episodes.end(), deeper);
    episodes.resize(keep);
    return episodes;
}

std::vector<MonthProfit> monthlyProfits(std::span<const double> oleDates, std::span<const float> equity) {
    std::vector<MonthProfit> months;
    const size_t n = std::min(oleDates.size(), equity.size());
    if (n == 0)
        return months;
    double base = equity[0];
    double last = 0;
    int key = -1; // year * 12 + month - 1 of the open month
    for (size_t i = 0; i < n; ++i) {
        if (oleDates[i] == 0)
            continue;
        const QDate date = store::fromOleDate(oleDates[i]).date();
        // Keys rise with time across years: month 12 of year Y gives Y*12+11, just below month 1
        // of year Y+1 at (Y+1)*12.
        const int barKey = date.year() * 12 + date.month() - 1;
        if (barKey < key)
            continue;
        if (barKey != key) {
            if (key >= 0) {
                // Closes the previous month. Its last equity becomes the base of the new month.
                months.back().profit = last - base;
                base = last;
            }
            months.push_back(MonthProfit{date.year(), date.month(), 0});
            key = barKey;
        }
        last = equity[i];
    }
    // The last open month is never closed inside the loop, so it is closed here.
    if (key >= 0)
        months.back().profit = last - base;
    return months;
}

} // namespace sv::browse
