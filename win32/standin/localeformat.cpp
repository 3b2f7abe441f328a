#include "localeformat.h"

#include "wintext.h"

namespace sv::win32 {

namespace {

std::string localeText(LCTYPE type, const std::string& fallback) {
    wchar_t buffer[128] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, int(std::size(buffer)));
    return n > 1 ? narrowed(std::wstring_view(buffer, size_t(n - 1))) : fallback;
}

} // namespace

std::string corePattern(std::string_view picture) {
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text is written alike in both.
            const size_t end = picture.find('\'', i + 1);
            const size_t stop = end == std::string_view::npos ? picture.size() : end + 1;
            out.append(picture.substr(i, stop - i));
            i = stop;
            continue;
        }
        size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c)
            ++n;
        if (c == 't')
            out += n >= 2 ? "AP" : "A";
        else if (c == 'y')
            out += n == 2 ? "yy" : n == 1 ? "yy" : "yyyy";
        else if (c != 'g')
            out.append(picture.substr(i, n));
        i += n;
    }
    return out;
}

standin::HostFormat userLocaleFormat() {
    standin::HostFormat f;
    f.groupSeparator = localeText(LOCALE_STHOUSAND, f.groupSeparator);
    f.decimalSeparator = localeText(LOCALE_SDECIMAL, f.decimalSeparator);
    f.dateFormat = corePattern(localeText(LOCALE_SSHORTDATE, f.dateFormat));
    f.timeFormat = corePattern(localeText(LOCALE_SSHORTTIME, "HH:mm:ss"));
    standin::LocaleNames& n = f.names;
    n.am = localeText(LOCALE_S1159, n.am);
    n.pm = localeText(LOCALE_S2359, n.pm);
    for (size_t i = 0; i < 12; ++i) {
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

} // namespace sv::win32
