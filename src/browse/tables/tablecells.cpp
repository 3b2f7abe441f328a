/*
 * Turns stored OLE date numbers into locale texts and compares cell values for sorting.
 * DateTimeTexts reads the locale's short date and long time formats once, with the zone field cut
 * from the time format, and reuses them for every cell.
 */
#include "browse/tables/tablecells.h"

#include "store/blobs.h"

#include <algorithm>
#include <cmath>

namespace sv::browse {

QString withoutTimeZone(const QString& timeFormat) {
    QString out;
    bool inQuote = false;
    // A quote toggles literal mode, so a 't' inside quoted text is kept; the quotes themselves are
    // copied.
    for (const QChar c : timeFormat) {
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (!inQuote && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    // Trimming drops the space that stood before the removed zone field.
    return out.trimmed();
}

DateTimeTexts::DateTimeTexts(const QLocale& locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(withoutTimeZone(locale.timeFormat(QLocale::LongFormat))),
      m_decimalPoint(locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().front()) {}

QString DateTimeTexts::dateTime(double oleDate) const {
    const QDateTime dt = store::fromOleDate(oleDate);
    if (!dt.isValid())
        return {};
    const QString date = m_locale.toString(dt.date(), m_dateFormat);
    const QTime time = dt.time();
    if (time == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + m_locale.toString(time, m_timeFormat);
}

QString DateTimeTexts::shortDate(double oleDate) const {
    const QDateTime dt = store::fromOleDate(oleDate);
    return dt.isValid() ? m_locale.toString(dt.date(), m_dateFormat) : QString();
}

int compareFoldedText(QByteArrayView a, QByteArrayView b) {
    const auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Only ASCII a to z are folded; bytes above 127 compare by their unsigned value.
        return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = fold(a[i]);
        const unsigned y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // On a common prefix the shorter text sorts first, so "BU" comes before "buy".
    return compareIntegers(a.size(), b.size());
}

int compareDates(double a, double b) {
    // One millisecond as a fraction of a day, the unit of an OLE date.
    constexpr double kOneMs = 1.0 / 86'400'000.0;
    if (std::fabs(a - b) < kOneMs)
        return 0;
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace sv::browse
