#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace sv::browse {

// Returns of one calendar year: a month without bars has none.
struct YearReturns {
    int year = 0;
    std::array<std::optional<double>, 12> months{}; // in the unit of PeriodReturns::inPercent
    std::optional<double> total;
    std::array<std::optional<double>, 12> profits{}; // always in money
    std::optional<double> totalProfit;
};

struct PeriodReturns {
    // In percent when the account value is known: a curve whose first dated bar is above 0, or a
    // profit curve starting at 0 or below with a starting capital; in money otherwise.
    bool inPercent = true;
    std::vector<YearReturns> years;
};

// Monthly returns from the equity at each bar's date (days since 1899-12-30; 0 means no date and the
// bar is left out). A month's profit is its last equity minus the last equity before it (for the
// first month, the first bar's equity); its percent is that profit over the account value at the
// month's start (the capital plus the equity for a profit curve), none when that value is 0 or less.
// One row per year from the first dated bar's year to the last one's, years without bars included.
[[nodiscard]] PeriodReturns monthlyReturns(std::span<const double> oleDates, std::span<const float> equity,
                                           double startingCapital = 0);

// An amount of money as the host writes it: "$100,000.00" is 100000 with the sign "$", "-1.234,50 EUR"
// is -1234.5 with "EUR". The last "." or "," followed by one or two digits to the end separates the
// decimals; every other one groups thousands.
struct MoneyText {
    double amount = 0;
    QString symbol;
};
[[nodiscard]] std::optional<MoneyText> parseMoneyText(QStringView text);

// The "Starting Capital" of a performance blob's Long + Short column, if it has a readable one.
[[nodiscard]] std::optional<MoneyText> startingCapital(const QByteArray& perfBlob);

} // namespace sv::browse
