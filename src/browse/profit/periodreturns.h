#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace sv::browse {

// Returns of one calendar year: a month without bars has none.
struct YearReturns {
    int year = 0;
    std::array<std::optional<double>, 12> months{};
    std::optional<double> total;
};

struct PeriodReturns {
    // In percent for an account value (a curve whose first dated bar is above 0), in money for a
    // profit curve starting at 0 or below.
    bool inPercent = true;
    std::vector<YearReturns> years;
};

// Monthly returns from the equity at each bar's date (days since 1899-12-30; 0 means no date and the
// bar is left out). A month's return compares its last equity with the last equity before it (for
// the first month, the first bar's equity); in percent, a base of 0 or less gives no return. One row
// per year from the first dated bar's year to the last one's, years without bars included.
[[nodiscard]] PeriodReturns monthlyReturns(std::span<const double> oleDates, std::span<const float> equity);

} // namespace sv::browse
