#pragma once

#include "common/numberformat.h"

#include <QByteArrayView>
#include <QChar>
#include <QLocale>
#include <QString>

namespace sv::browse {

// Cell texts and row comparisons shared by the trades and equity tables (numbers by the program's
// one rule, numberformat.h). Qt Core only.

// Date and time texts in a locale's short date and long time forms. Our dates carry no time zone,
// so the zone field of the locale's long time form is left out.
class DateTimeTexts {
public:
    explicit DateTimeTexts(const QLocale& locale = QLocale::system());

    [[nodiscard]] const QLocale& locale() const { return m_locale; }
    [[nodiscard]] QChar decimalPoint() const { return m_decimalPoint; }

    // Short date, a space and the long time; the time is left out at exactly midnight. Empty for
    // 0 (no date) and for values outside the calendar.
    [[nodiscard]] QString dateTime(double oleDate) const;
    // Short date only; empty for 0.
    [[nodiscard]] QString shortDate(double oleDate) const;

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    QChar m_decimalPoint;
};

// A time format without its time-zone field ("h:mm:ss AP t" gives "h:mm:ss AP").
[[nodiscard]] QString withoutTimeZone(const QString& timeFormat);

// Comparisons giving -1, 0 or 1 in ascending order.
// Ordinal byte order with ASCII letters folded to upper case ("buy" equals "BUY").
[[nodiscard]] int compareFoldedText(QByteArrayView a, QByteArrayView b);
[[nodiscard]] inline int compareIntegers(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
// Equal when the two date-times differ by less than one millisecond.
[[nodiscard]] int compareDates(double a, double b);

} // namespace sv::browse
