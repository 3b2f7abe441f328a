/*
 * Reads the user locale's separators, short date and time pictures, AM/PM texts and month and day
 * names into a HostFormat, and writes a scenario's pinned conventions back into that locale. Each
 * read falls back to the value the caller passes, so anything the locale lacks keeps the
 * HostFormat default. Date and time pictures pass through the capture converters both ways.
 * Pinning writes each value, reads it back and checks that a pinned pattern survives the trip to a
 * picture and back. Every mismatch becomes one line of the returned problem text, so an empty
 * result means all went in as pinned.
 */
#include "localeformat.h"

#include "wintext.h"
#include "wire/datepicture.h"

#include <iterator>

namespace sv::win32 {

namespace {

std::string localeText(LCTYPE type, const std::string& fallback) {
    wchar_t buffer[128] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, int(std::size(buffer)));
    // GetLocaleInfoEx counts the terminating null and returns 0 on failure, so n > 1 means a
    // non-empty text; a "," separator gives n = 2 and a one-character string.
    return n > 1 ? narrowed(std::wstring_view(buffer, size_t(n - 1))) : fallback;
}

// Sets one text of the user locale and reads it back; the problem, or empty.
std::string setLocaleText(LCTYPE type, const char* name, const std::string& text) {
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, type, widened(text).c_str()))
        return std::string("cannot set ") + name + " (error " + std::to_string(GetLastError()) + ")\n";
    // The read-back uses an empty fallback, so a value that cannot be read back is reported as "".
    if (const std::string now = localeText(type, {}); now != text)
        return std::string(name) + " reads back as \"" + now + "\", not \"" + text + "\"\n";
    return {};
}

// A pinned format in Windows' picture letters; a problem when the host's pictures cannot say it.
std::string setLocalePicture(LCTYPE type, const char* name, const std::string& pattern) {
    const std::string picture = capture::pictureOfQtPattern(pattern);
    std::string problem = setLocaleText(type, name, picture);
    // The picture is written even when it does not round-trip, and that problem is added to any
    // from the write itself.
    if (capture::qtPatternOfPicture(picture) != pattern)
        problem += std::string(name) + " \"" + pattern + "\" has no Windows picture; the locale says \"" +
                   picture + "\"\n";
    return problem;
}

} // namespace

standin::HostFormat userLocaleFormat() {
    standin::HostFormat f;
    f.groupSeparator = localeText(LOCALE_STHOUSAND, f.groupSeparator);
    f.decimalSeparator = localeText(LOCALE_SDECIMAL, f.decimalSeparator);
    f.dateFormat = capture::qtPatternOfPicture(localeText(LOCALE_SSHORTDATE, f.dateFormat));
    // The fallback goes through qtPatternOfPicture just like a picture read from the locale.
    f.timeFormat = capture::qtPatternOfPicture(localeText(LOCALE_SSHORTTIME, "HH:mm:ss"));
    standin::LocaleNames& n = f.names;
    n.am = localeText(LOCALE_S1159, n.am);
    n.pm = localeText(LOCALE_S2359, n.pm);
    for (size_t i = 0; i < 12; ++i) {
        // The month and day LCTYPE constants are consecutive, so adding i selects month i+1 or day
        // i+1.
        n.shortMonths[i] = localeText(LOCALE_SABBREVMONTHNAME1 + LCTYPE(i), n.shortMonths[i]);
        n.longMonths[i] = localeText(LOCALE_SMONTHNAME1 + LCTYPE(i), n.longMonths[i]);
    }
    // Windows counts the days from Monday as the core does.
    for (size_t i = 0; i < 7; ++i) {
        n.shortDays[i] = localeText(LOCALE_SABBREVDAYNAME1 + LCTYPE(i), n.shortDays[i]);
        n.longDays[i] = localeText(LOCALE_SDAYNAME1 + LCTYPE(i), n.longDays[i]);
    }
    return f;
}

std::string pinUserLocale(const standin::FormatOverrides& pinned, const std::string& currency) {
    // With nothing pinned the function returns at once, so the currency symbol is not written
    // either.
    if (!pinned.groupSeparator && !pinned.decimalSeparator && !pinned.dateFormat && !pinned.timeFormat)
        return {};
    std::string problems;
    if (pinned.decimalSeparator)
        problems += setLocaleText(LOCALE_SDECIMAL, "DecimalSeparator", *pinned.decimalSeparator);
    if (pinned.groupSeparator)
        problems += setLocaleText(LOCALE_STHOUSAND, "ThousandSeparator", *pinned.groupSeparator);
    // The currency symbol is written whenever anything is pinned.
    problems += setLocaleText(LOCALE_SCURRENCY, "currency symbol", currency);
    if (pinned.dateFormat)
        problems += setLocalePicture(LOCALE_SSHORTDATE, "DateFormat", *pinned.dateFormat);
    if (pinned.timeFormat)
        problems += setLocalePicture(LOCALE_SSHORTTIME, "TimeFormat", *pinned.timeFormat);
    return problems;
}

} // namespace sv::win32
