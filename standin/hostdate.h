#pragma once

namespace sv::standin {

// A calendar date and time of day without a time zone, as the host's bars carry it.
struct DateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    [[nodiscard]] static DateTime fromDays(long long days, int hour = 0, int minute = 0, int second = 0);
    // Days since 1 January 1970.
    [[nodiscard]] long long days() const;
    // 1 for Monday to 7 for Sunday.
    [[nodiscard]] int dayOfWeek() const;
    [[nodiscard]] DateTime addDays(int count) const;
    [[nodiscard]] bool isMidnight() const { return hour == 0 && minute == 0 && second == 0; }
    [[nodiscard]] bool operator==(const DateTime&) const = default;
};

} // namespace sv::standin
