#pragma once

#include "hostdate.h"

#include <array>
#include <string>

namespace sv::standin {

// The locale's names a date or time format may show.
struct LocaleNames {
    std::string am = "AM", pm = "PM";
    std::array<std::string, 12> shortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonths{"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    // Monday first.
    std::array<std::string, 7> shortDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::array<std::string, 7> longDays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    char32_t zeroDigit = U'0';
};

// Numbers and dates as the host writes them: money with the host's "$" and the locale's separators
// ("$1,234.56", "-$1,234.56"), percentages with "%", "N/A" for an undefined figure, dates in the
// locale's short date form and times in its short time form. Formats use Qt's pattern letters
// (d dd ddd dddd M MM MMM MMMM yy yyyy h hh H HH m mm s ss AP ap, 'quoted text'), so the Qt stand-in
// hands its locale's formats over unchanged. Texts are UTF-8.
struct HostFormat {
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
    std::string dateFormat = "M/d/yyyy";
    std::string timeFormat = "HH:mm:ss";
    // The host's own symbol, whatever the locale's currency.
    std::string currencySymbol = "$";
    LocaleNames names;
    // Negative money as Windows writes it by default: "($1,234.56)".
    bool negativeMoneyInParentheses = false;

    [[nodiscard]] std::string number(double value, int decimals) const;
    [[nodiscard]] std::string money(double value) const;
    [[nodiscard]] std::string percent(double value) const;
    [[nodiscard]] std::string date(const DateTime& time) const;
    [[nodiscard]] std::string time(const DateTime& time) const;
    // The date, and the time unless it is midnight.
    [[nodiscard]] std::string dateTime(const DateTime& time) const;
};

} // namespace sv::standin
