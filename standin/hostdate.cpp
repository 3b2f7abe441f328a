/*
 * Converts between calendar dates and a day count through std::chrono's civil calendar, so adding
 * days and finding weekdays become plain integer arithmetic.
 */
#include "hostdate.h"

#include <chrono>

namespace sv::standin {

DateTime DateTime::fromDays(long long days, int hour, int minute, int second) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), hour, minute, second};
}

long long DateTime::days() const {
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                          std::chrono::day{unsigned(day)}};
    return std::chrono::sys_days{ymd}.time_since_epoch().count();
}

int DateTime::dayOfWeek() const {
    // 1 January 1970 was a Thursday.
    const long long d = ((days() + 3) % 7 + 7) % 7;
    return int(d) + 1;
}

DateTime DateTime::addDays(int count) const {
    return fromDays(days() + count, hour, minute, second);
}

} // namespace sv::standin
