#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace sv {

// The locale's separators and formats plus the host's currency symbol, read once at start-up.
// Host numbers are cleaned with it, so it must not change while the program runs.
struct FormatSnapshot {
    QString thousandSeparator;
    QString decimalSeparator;
    QString dateSeparator;
    QString timeSeparator;
    QString listSeparator;
    QString currencyString;
    QString shortDateFormat;
    QString longDateFormat;
    QString timeAMString;
    QString timePMString;
    QString shortTimeFormat;
    QString longTimeFormat;
    QString wldCurrencySymbol;

    [[nodiscard]] static FormatSnapshot fromLocale(const QLocale& locale);

    // "Name value" lines in the order the start-up log shows them (without the host symbol).
    [[nodiscard]] QStringList localeLogLines() const;
};

// The first separator character of a date or time format ("HH:mm" gives ':').
[[nodiscard]] QString separatorOf(const QString& format, const QString& fallback);

// The host's "CurrencySymbol" from a Wine registry file (user.reg); empty when absent.
[[nodiscard]] QString readHostCurrencySymbol(const QString& userRegPath);

// Where the host's Wine prefix keeps the current user's registry.
[[nodiscard]] QString hostUserRegistryPath();

} // namespace sv
