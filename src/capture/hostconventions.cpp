/*
 * Decides which number, currency and date conventions a capture reads the host's copies with.
 * moneyOf splits one capital cell into its currency symbol, decimal separator and thousand
 * separator. moneyShownIn applies it to every money cell of the Starting and Ending Capital lines
 * and insists that they agree. chooseConventions weighs that result against what the host's
 * platform reported and merges the outcome into the program's FormatSnapshot through
 * withHostConventions.
 */
#include "capture/hostconventions.h"

#include "store/blobs.h"

#include <vector>

namespace sv::capture {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// One money cell's separators and symbol; nullopt when it is no money text.
std::optional<ShownMoney> moneyOf(QStringView cell) {
    // Example: "$1,234.56" has its digits from 1 to 8, with "$" before and nothing after. The runs
    // are {1,3,2} and the separators {",", "."}. The last run of 2 makes "." the decimal
    // separator, and the remaining group of 1 then 3 makes "," the thousand separator.
    cell = cell.trimmed();
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (isDigit(cell[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    ShownMoney money;
    // The symbol is what stands around the digits but signs, parentheses and blanks.
    const auto symbolOf = [](QStringView text) {
        QString symbol;
        for (const QChar c : text)
            if (c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char('(') &&
                c != QLatin1Char(')') && !c.isSpace())
                symbol += c;
        return symbol;
    };
    const QString before = symbolOf(cell.first(first));
    const QString after = symbolOf(cell.sliced(last + 1));
    // A cell with a symbol on both sides of the number is not taken as money.
    if (!before.isEmpty() && !after.isEmpty())
        return std::nullopt;
    money.currencySymbol = before.isEmpty() ? after : before;

    // Runs of digits and the separators between them.
    const QStringView digits = cell.sliced(first, last - first + 1);
    std::vector<QString> separators;
    std::vector<qsizetype> runs{0};
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (isDigit(digits[i])) {
            ++runs.back();
            continue;
        }
        // A whole stretch of non-digits becomes one separator, so a two-character separator stays
        // as one string.
        qsizetype end = i;
        while (end < digits.size() && !isDigit(digits[end]))
            ++end;
        separators.push_back(digits.sliced(i, end - i).toString());
        runs.push_back(0);
        // Setting i to the last non-digit lets the loop's increment land on the next digit.
        i = end - 1;
    }
    // With no separator, or with anything but exactly two closing digits, as in "1234" or "12.5",
    // the cell is not money.
    if (separators.empty() || runs.back() != 2)
        return std::nullopt;
    money.decimalSeparator = separators.back();
    separators.pop_back();
    runs.pop_back();
    // Thousands: one separator, groups of three after a first group of one to three.
    for (size_t i = 0; i < separators.size(); ++i) {
        if (separators[i] != separators.front() || separators[i] == money.decimalSeparator)
            return std::nullopt;
        // runs[i + 1] is the group after separator i; every group after a thousand separator needs
        // three digits, so "12,34.00" is refused.
        if (runs[i + 1] != 3 || runs.front() < 1 || runs.front() > 3)
            return std::nullopt;
    }
    if (!separators.empty())
        money.thousandSeparator = separators.front();
    return money;
}

} // namespace

FormatSnapshot withHostConventions(FormatSnapshot program, const HostConventions& host) {
    // currencyString is replaced even with an empty symbol, while wldCurrencySymbol keeps the
    // program's value in that case.
    program.decimalSeparator = host.decimalSeparator;
    program.thousandSeparator = host.thousandSeparator;
    program.currencyString = host.currencySymbol;
    if (!host.currencySymbol.isEmpty())
        program.wldCurrencySymbol = host.currencySymbol;
    if (!host.shortDateFormat.isEmpty()) {
        program.shortDateFormat = host.shortDateFormat;
        program.dateSeparator = separatorOf(host.shortDateFormat, QStringLiteral("/"));
    }
    if (!host.shortTimeFormat.isEmpty()) {
        program.shortTimeFormat = host.shortTimeFormat;
        program.timeSeparator = separatorOf(host.shortTimeFormat, QStringLiteral(":"));
    }
    return program;
}

std::optional<ShownMoney> moneyShownIn(QStringView performanceText) {
    std::optional<ShownMoney> shown;
    store::TextLines lines(performanceText);
    QStringView line;
    std::vector<QStringView> cells;
    while (lines.next(line)) {
        store::splitCellViews(line, cells);
        // Only lines whose first cell names a capital line count; every other line is skipped.
        if (cells.size() < 2 ||
            (cells[0].compare(QLatin1String("Starting Capital"), Qt::CaseInsensitive) != 0 &&
             cells[0].compare(QLatin1String("Ending Capital"), Qt::CaseInsensitive) != 0))
            continue;
        for (size_t i = 1; i < cells.size(); ++i) {
            if (cells[i].trimmed().isEmpty())
                continue;
            const std::optional<ShownMoney> money = moneyOf(cells[i]);
            if (!money)
                return std::nullopt;
            if (!shown) {
                shown = money;
                continue;
            }
            if (money->decimalSeparator != shown->decimalSeparator ||
                money->currencySymbol != shown->currencySymbol)
                return std::nullopt;
            // Example: a Starting Capital of "5000.00" shows no thousand separator, and an Ending
            // Capital of "6,000.00" then supplies ",".
            if (shown->thousandSeparator.isEmpty())
                shown->thousandSeparator = money->thousandSeparator;
            else if (!money->thousandSeparator.isEmpty() &&
                     money->thousandSeparator != shown->thousandSeparator)
                return std::nullopt;
        }
    }
    return shown;
}

ConventionChoice chooseConventions(const FormatSnapshot& program, const std::optional<HostConventions>& told,
                                   std::optional<QStringView> performanceText) {
    const std::optional<ShownMoney> shown =
        performanceText ? moneyShownIn(*performanceText) : std::optional<ShownMoney>();
    if (told) {
        // The platform's word stands unless the host's own table plainly contradicts it.
        if (shown &&
            (shown->decimalSeparator != told->decimalSeparator ||
             (!shown->thousandSeparator.isEmpty() && shown->thousandSeparator != told->thousandSeparator)))
            return {
                std::nullopt,
                QStringLiteral("The host's figures use \"%1\" as decimal separator and \"%2\" for thousands, "
                               "but its system reports \"%3\" and \"%4\"; nothing is stored. Check the "
                               "host's regional settings.")
                    .arg(shown->decimalSeparator, shown->thousandSeparator, told->decimalSeparator,
                         told->thousandSeparator)};
        return {withHostConventions(program, *told), {}};
    }
    // Without reported conventions and without a table, the program's own format is used
    // unchanged.
    if (!performanceText)
        return {program, {}};
    if (!shown)
        return {std::nullopt,
                QStringLiteral("The host's number format cannot be told from its performance table "
                               "(Starting Capital); nothing is stored.")};
    // The date and time formats are the program's own, so withHostConventions copies them back
    // unchanged.
    HostConventions read{shown->decimalSeparator, shown->thousandSeparator, shown->currencySymbol,
                         program.shortDateFormat, program.shortTimeFormat};
    // No capital reached a thousand: the program's separator serves unless it is the decimal one.
    if (read.thousandSeparator.isEmpty() && program.thousandSeparator != read.decimalSeparator)
        read.thousandSeparator = program.thousandSeparator;
    return {withHostConventions(program, read), {}};
}

} // namespace sv::capture
