#include "browse/profit/periodreturns.h"

#include "store/blobs.h"

#include <QDateTime>

#include <algorithm>

namespace sv::browse {

namespace {

std::optional<double> change(bool inPercent, double base, double value) {
    if (!inPercent)
        return value - base;
    if (base <= 0)
        return std::nullopt;
    return (value - base) / base * 100.0;
}

} // namespace

PeriodReturns monthlyReturns(std::span<const double> oleDates, std::span<const float> equity) {
    PeriodReturns result;
    std::vector<YearReturns>& years = result.years;
    const size_t n = std::min(oleDates.size(), equity.size());
    std::optional<double> base;     // last equity before the current month
    std::optional<double> yearBase; // last equity before the current year
    double last = 0;
    int month = -1; // year * 12 + month of the bar before
    auto closeMonth = [&]() {
        if (month < 0)
            return;
        YearReturns& row = years.back();
        row.months[size_t(month % 12)] = change(result.inPercent, *base, last);
        row.total = change(result.inPercent, *yearBase, last);
        base = last;
    };
    for (size_t i = 0; i < n; ++i) {
        if (oleDates[i] == 0)
            continue;
        const QDate date = store::fromOleDate(oleDates[i]).date();
        const int key = date.year() * 12 + date.month() - 1;
        if (key < month)
            continue; // a bar out of time order would reopen a closed month
        if (key != month) {
            closeMonth();
            if (!base) {
                base = equity[i];
                result.inPercent = equity[i] > 0;
            }
            if (years.empty() || years.back().year != date.year()) {
                yearBase = base;
                const int first = years.empty() ? date.year() : years.back().year + 1;
                for (int y = first; y <= date.year(); ++y)
                    years.push_back(YearReturns{y, {}, std::nullopt});
            }
            month = key;
        }
        last = equity[i];
    }
    closeMonth();
    return result;
}

} // namespace sv::browse
