/*
 * Monthly and yearly returns from a dated equity curve, plus the starting capital read from a
 * performance blob. monthlyReturns walks the bars once and closes a month whenever a bar falls in
 * a later one. It keeps one YearReturns per calendar year, with the empty years between included.
 * Returns are in percent of the account value when the first equity is positive or a starting
 * capital is given, and in money otherwise. startingCapital finds the "Starting Capital" row and
 * passes its text to parseMoneyText.
 */
#include "browse/profit/periodreturns.h"

#include "store/blobs.h"

#include <QDateTime>

#include <algorithm>

namespace sv::browse {

namespace {

std::optional<double> percentOf(double base, double value) {
    // A base of 0 or below has no meaningful percentage; otherwise, for example, base 10000 and
    // value 10500 give 5.
    if (base <= 0)
        return std::nullopt;
    return (value - base) / base * 100.0;
}

} // namespace

PeriodReturns monthlyReturns(std::span<const double> oleDates, std::span<const float> equity,
                             double startingCapital) {
    PeriodReturns result;
    std::vector<YearReturns>& years = result.years;
    // Only bars present in both spans are read.
    const size_t n = std::min(oleDates.size(), equity.size());
    std::optional<double> base;     // last equity before the current month
    std::optional<double> yearBase; // last equity before the current year
    double offset = 0;              // what turns the curve into the account value
    double last = 0;
    int month = -1; // year * 12 + month of the bar before
    auto closeMonth = [&]() {
        if (month < 0)
            return;
        YearReturns& row = years.back();
        const size_t m = size_t(month % 12);
        // Base 10000 and last 10500 give a profit of 500 and 5 percent; base then moves to last,
        // so the next month starts where this one ended.
        row.profits[m] = last - *base;
        row.totalProfit = last - *yearBase;
        if (result.inPercent) {
            row.months[m] = percentOf(offset + *base, offset + last);
            row.total = percentOf(offset + *yearBase, offset + last);
        } else {
            row.months[m] = row.profits[m];
            row.total = row.totalProfit;
        }
        base = last;
    };
    for (size_t i = 0; i < n; ++i) {
        // Undated bars are skipped.
        if (oleDates[i] == 0)
            continue;
        const QDate date = store::fromOleDate(oleDates[i]).date();
        const int key = date.year() * 12 + date.month() - 1;
        if (key < month)
            continue; // a bar out of time order would reopen a closed month
        if (key != month) {
            closeMonth();
            // Only the first dated bar sets base, so the first month is measured from that bar's
            // own equity.
            if (!base) {
                base = equity[i];
                // A curve from 0 or below is the profit on top of the starting capital.
                offset = equity[i] > 0 ? 0.0 : startingCapital;
                // With equity 0 at the start and capital 10000, offset is 10000 and returns are
                // percent of 10000 plus the profit; with neither, they stay in money.
                result.inPercent = equity[i] > 0 || startingCapital > 0;
            }
            if (years.empty() || years.back().year != date.year()) {
                // base here is the previous month's last equity, so a year's total runs from the
                // end of the year before.
                yearBase = base;
                const int first = years.empty() ? date.year() : years.back().year + 1;
                // Years without bars still get a row, with no month values: bars in 2019 and 2021
                // also add 2020.
                for (int y = first; y <= date.year(); ++y)
                    years.push_back(YearReturns{y, {}, std::nullopt, {}, std::nullopt});
            }
            month = key;
        }
        last = equity[i];
    }
    // The last open month is closed after the loop.
    closeMonth();
    return result;
}

std::optional<MoneyText> parseMoneyText(QStringView text) {
    text = text.trimmed();
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isDigit()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    // The number runs from the first digit to the last; everything outside it counts as the
    // symbol.
    const QStringView number = text.mid(first, last - first + 1);
    // The decimal separator: the last "." or "," with one or two digits after it.
    qsizetype decimal = -1;
    // Only the last three positions are checked: "1,234" has no separator there and reads as 1234,
    // while "1,234.50" takes the "." as the decimal point.
    for (qsizetype i = number.size() - 1; i >= 0 && i >= number.size() - 3; --i) {
        if (number[i] == u'.' || number[i] == u',') {
            decimal = i;
            break;
        }
    }
    QString plain;
    for (qsizetype i = 0; i < number.size(); ++i) {
        if (number[i].isDigit())
            plain += number[i];
        else if (i == decimal)
            plain += u'.';
        else if (number[i] != u'.' && number[i] != u',' && !number[i].isSpace() && number[i] != u'\'' &&
                 number[i] != QChar(0x00A0))
            return std::nullopt;
    }
    bool ok = false;
    double amount = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    QString symbol = (text.left(first).toString() + text.mid(last + 1).toString()).trimmed();
    // "-$5", "$-5" and "($5)" are losses.
    const bool negative = symbol.contains(u'-') || symbol.startsWith(u'(');
    // "($1,234.50)" gives the symbol "($)", which is negative, and is returned as -1234.5 with the
    // symbol "$".
    symbol.remove(u'-').remove(u'(').remove(u')');
    return MoneyText{negative ? -amount : amount, symbol.trimmed()};
}

std::optional<MoneyText> startingCapital(const QByteArray& perfBlob) {
    // The first row whose first cell matches wins, and its second cell is parsed.
    for (const QStringList& row : store::decodePerfRows(perfBlob))
        if (row.size() > 1 &&
            row[0].trimmed().compare(QLatin1String("Starting Capital"), Qt::CaseInsensitive) == 0)
            return parseMoneyText(row[1]);
    return std::nullopt;
}

} // namespace sv::browse
