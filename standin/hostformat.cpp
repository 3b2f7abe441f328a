/*
 * Renders numbers, money and dates in the host's text forms. number rounds half away from zero on
 * the absolute value and inserts group separators into the whole part; money and percent build on
 * it. date and time run a small interpreter over Qt-style patterns: quoted runs are copied
 * literally, each run of one letter becomes a field, and letters that mean nothing are copied as
 * they stand. Digits are written in the locale's script, offset from its zero digit.
 */
#include "hostformat.h"

#include "plaintext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace sv::standin {

namespace {

// A decimal number with the locale's digits, zero-padded to `width`.
std::string digits(const LocaleNames& names, long long value, int width) {
    // The sign is removed before padding so `width` counts digits only: -5 at width 2 gives "-05".
    std::string plain = std::to_string(value < 0 ? -value : value);
    if (int(plain.size()) < width)
        plain.insert(0, size_t(width) - plain.size(), '0');
    std::string out = value < 0 ? "-" : "";
    for (const char c : plain)
        appendUtf8(out, names.zeroDigit + char32_t(c - '0'));
    return out;
}

// How many times the first character repeats.
int repeatCount(std::string_view text) {
    size_t n = 1;
    while (n < text.size() && text[n] == text[0])
        ++n;
    return int(n);
}

// A quoted literal starting at `i` (on the quote); "''" is one quote, inside or outside quotes.
std::string readQuoted(std::string_view format, size_t& i) {
    // Leaves `i` past the closing quote. Example: 'o''clock' yields o'clock; an unclosed quote
    // runs to the end of the pattern.
    ++i;
    if (i == format.size())
        return {};
    if (format[i] == '\'') {
        ++i;
        return "'";
    }
    std::string out;
    while (i < format.size()) {
        if (format[i] == '\'') {
            if (i + 1 < format.size() && format[i + 1] == '\'') {
                out += '\'';
                i += 2;
            } else {
                break;
            }
        } else {
            out += format[i++];
        }
    }
    if (i < format.size())
        ++i;
    return out;
}

// Quoted text is skipped, so a literal a inside quotes does not switch the hour to the 12-hour
// clock.
bool hasAmPm(std::string_view format) {
    for (size_t i = 0; i < format.size();) {
        if (format[i] == '\'') {
            readQuoted(format, i);
            continue;
        }
        if (format[i] == 'a' || format[i] == 'A')
            return true;
        ++i;
    }
    return false;
}

std::string asciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// The date letters of a pattern at `i`; false when the letter is not one of them.
bool dateField(const LocaleNames& names, const DateTime& t, char c, int& repeat, std::string& out) {
    switch (c) {
    case 'y':
        // Three y's count as two digits; five or more count as four. A single y is copied
        // literally.
        repeat = repeat >= 4 ? 4 : repeat >= 2 ? 2 : 1;
        if (repeat == 4)
            out += digits(names, t.year, t.year < 0 ? 5 : 4);
        else if (repeat == 2)
            out += digits(names, t.year % 100, 2);
        else
            out += c;
        return true;
    case 'M':
        // Clamping writes back into `repeat`, so the caller moves past only the letters used.
        // "MMMMM" gives the long month followed by a one-digit month.
        repeat = std::min(repeat, 4);
        if (repeat <= 2)
            out += digits(names, t.month, repeat);
        else
            out += (repeat == 3 ? names.shortMonths : names.longMonths)[size_t(t.month - 1)];
        return true;
    case 'd':
        repeat = std::min(repeat, 4);
        if (repeat <= 2)
            out += digits(names, t.day, repeat);
        else
            out += (repeat == 3 ? names.shortDays : names.longDays)[size_t(t.dayOfWeek() - 1)];
        return true;
    default:
        return false;
    }
}

bool timeField(const LocaleNames& names, const DateTime& t, std::string_view format, size_t i, int& repeat,
               std::string& out) {
    const char c = format[i];
    switch (c) {
    case 'h': {
        repeat = std::min(repeat, 2);
        int hour = t.hour;
        if (hasAmPm(format)) {
            // The 12-hour clock applies only when the pattern has an AM/PM marker anywhere: 13
            // becomes 1, 0 becomes 12, and 12 stays 12.
            if (hour > 12)
                hour -= 12;
            else if (hour == 0)
                hour = 12;
        }
        out += digits(names, hour, repeat);
        return true;
    }
    case 'H':
    case 'm':
    case 's':
        repeat = std::min(repeat, 2);
        out += digits(names, c == 'H' ? t.hour : c == 'm' ? t.minute : t.second, repeat);
        return true;
    case 'z':
        // DateTime has no fraction of a second, so milliseconds are always zero: "z" gives "0" and
        // "zzz" gives "000".
        repeat = repeat >= 3 ? 3 : 1;
        out += digits(names, 0, repeat);
        return true;
    case 'a':
    case 'A': {
        // "AP" upper case, "ap" lower case, "Ap" and "aP" as the locale writes it.
        std::string text = t.hour < 12 ? names.am : names.pm;
        // A following p or P belongs to this marker and is consumed with it.
        const bool pair = i + 1 < format.size() && (format[i + 1] == 'p' || format[i + 1] == 'P');
        repeat = pair ? 2 : 1;
        if (c == 'A' && (!pair || format[i + 1] == 'P'))
            text = asciiUpper(text);
        else if (c == 'a' && (!pair || format[i + 1] == 'p'))
            text = lowered(text);
        out += text;
        return true;
    }
    default:
        return false;
    }
}

std::string formatted(const LocaleNames& names, const DateTime& t, std::string_view format, bool withDate,
                      bool withTime) {
    std::string out;
    for (size_t i = 0; i < format.size();) {
        if (format[i] == '\'') {
            out += readQuoted(format, i);
            continue;
        }
        const char c = format[i];
        int repeat = repeatCount(format.substr(i));
        // Only date letters are read in a date format and only time letters in a time format;
        // anything else, such as "/" or ":", is copied through.
        bool used = withDate && dateField(names, t, c, repeat, out);
        if (!used && withTime)
            used = timeField(names, t, format, i, repeat, out);
        if (!used)
            out.append(size_t(repeat), c);
        i += size_t(repeat);
    }
    return out;
}

} // namespace

// Example: 1234567.891 with 2 decimals rounds to 1234567.89, and inserting separators at positions
// 4 and then 1 gives "1,234,567.89".
std::string HostFormat::number(double value, int decimals) const {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::abs(value) * scale) / scale;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed,
                                      std::max(0, decimals));
    const std::string plain(buffer, result.ptr);
    // With zero or negative decimals no separator or fraction is written.
    const size_t point = decimals > 0 ? plain.find('.') : plain.size();
    std::string whole = plain.substr(0, point);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(size_t(i), groupSeparator);
    std::string text = whole;
    if (decimals > 0)
        text += decimalSeparator + plain.substr(point + 1);
    // The sign is dropped when the value rounds to zero, so -0.004 at 2 decimals prints "0.00".
    return value < 0 && rounded != 0 ? "-" + text : text;
}

std::string HostFormat::money(double value) const {
    const std::string text = number(value, 2);
    // Example: -1234.5 becomes "-1,234.50", then "($1,234.50)" or "-$1,234.50", depending on the
    // flag.
    if (!text.starts_with('-'))
        return currencySymbol + text;
    return negativeMoneyInParentheses ? "(" + currencySymbol + text.substr(1) + ")"
                                      : "-" + currencySymbol + text.substr(1);
}

std::string HostFormat::percent(double value) const {
    return number(value, 2) + "%";
}

std::string HostFormat::date(const DateTime& time) const {
    return formatted(names, time, dateFormat, true, false);
}

std::string HostFormat::time(const DateTime& time) const {
    return formatted(names, time, timeFormat, false, true);
}

std::string HostFormat::dateTime(const DateTime& time) const {
    return time.isMidnight() ? date(time) : date(time) + " " + this->time(time);
}

} // namespace sv::standin
