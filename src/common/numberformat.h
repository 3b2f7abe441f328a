#pragma once

#include <QChar>
#include <QString>

namespace sv {

// The one rule for figures in views and exports: fixed point with the given decimals, the locale's
// decimal separator, no thousands separator, no percent sign ("%.<n>f").
[[nodiscard]] inline QString formatFixed(double value, int decimals, QChar decimalSeparator) {
    QString text = QString::number(value, 'f', qBound(0, decimals, 15));
    if (decimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

// Floats compare equal when they differ by no more than the larger of 0.0001 and 0.0001 times the
// smaller magnitude; returns <0, 0 or >0 (0 also when either is NaN, so a sort stays consistent).
[[nodiscard]] inline int compareWithTolerance(double a, double b) {
    const double smaller = qMin(qAbs(a), qAbs(b));
    const double tolerance = qMax(0.0001, 0.0001 * smaller);
    if (qAbs(a - b) <= tolerance)
        return 0;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Texts compared with the ASCII letters a-z folded to capitals, every other character by its code.
[[nodiscard]] inline int compareAsciiFolded(QStringView a, QStringView b) {
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace sv
