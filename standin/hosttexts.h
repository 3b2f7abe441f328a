#pragma once

#include "backtest.h"

#include <QLocale>
#include <QString>

namespace sv::standin {

// Numbers and dates as the host writes them: money with the host's "$" and the locale's separators
// ("$1,234.56", "-$1,234.56"), percentages with "%", "N/A" for an undefined figure, dates in the
// locale's short date form and times in its short time form.
struct HostFormat {
    QString groupSeparator = QStringLiteral(",");
    QString decimalSeparator = QStringLiteral(".");
    QString dateFormat = QStringLiteral("M/d/yyyy");
    QString timeFormat = QStringLiteral("HH:mm:ss");
    QLocale locale = QLocale::c();
    // Negative money as Windows writes it by default: "($1,234.56)".
    bool negativeMoneyInParentheses = false;

    [[nodiscard]] static HostFormat fromLocale(const QLocale& locale);

    [[nodiscard]] QString number(double value, int decimals) const;
    [[nodiscard]] QString money(double value) const;
    [[nodiscard]] QString percent(double value) const;
    [[nodiscard]] QString date(const QDateTime& time) const;
    [[nodiscard]] QString time(const QDateTime& time) const;
    // The date, and the time unless it is midnight.
    [[nodiscard]] QString dateTime(const QDateTime& time) const;
};

// The host's clipboard texts: a header line, then one line per row, cells separated by TAB, every
// line ended by CR LF.
[[nodiscard]] QString performanceText(const BacktestResult& result, const HostFormat& format);
[[nodiscard]] QString tradesText(const BacktestResult& result, const HostFormat& format);
// ChartScript: date, profit so far, cash.
[[nodiscard]] QString chartScriptEquityText(const BacktestResult& result, const HostFormat& format);
// ChartScript: date, time, high, low, close, volume.
[[nodiscard]] QString priceDataText(const BacktestResult& result, const HostFormat& format);
// Simulator: date (and time for intraday bars), equity, long, short, buy and hold, drawdown, cash.
[[nodiscard]] QString simulatorEquityText(const BacktestResult& result, const HostFormat& format,
                                          bool withTime);

// The table rows behind the texts, for the stand-in's own list views: header first.
[[nodiscard]] QList<QStringList> tableRows(const QString& hostText);

} // namespace sv::standin
