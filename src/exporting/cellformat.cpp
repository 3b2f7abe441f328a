/*
 * Turns exported values into ExportCell records holding a kind, a display text, a numeric value, a
 * decimal count and an optional workbook number format. The typed helpers build cells from known
 * values. shownCell instead parses an already formatted text: it peels off parentheses, minus
 * signs, currency symbols and a percent sign, then hands the rest to readDigits. From what it
 * removed it rebuilds a matching number format, and it falls back to a text cell whenever the
 * pieces fit no single format.
 */
#include "exporting/cellformat.h"

#include "common/numberformat.h"
#include "store/blobs.h"

#include <cmath>
#include <optional>

namespace sv::exporting {

QString exportDateText(double oleDate) {
    const QDateTime dt = store::fromOleDate(oleDate);
    // 0 is treated as no date, as is any value that fromOleDate cannot turn into a valid
    // date-time.
    if (oleDate == 0 || !dt.isValid())
        return {};
    if (dt.time() == QTime(0, 0))
        return dt.toString(QLatin1String(kExportDateFormat));
    return dt.toString(QLatin1String(kExportDateTimeFormat));
}

ExportCell textCell(const QString& text) {
    return {CellKind::Text, text, 0, 0, {}};
}

ExportCell integerCell(qint64 value) {
    return {CellKind::Integer, QString::number(value), double(value), 0, {}};
}

ExportCell numberCell(double value, int decimals, QChar decimalSeparator) {
    static constexpr double kScales[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // decimals is clamped to 0-15 to index kScales. The stored value is rounded to the shown
    // places while the text comes from the unrounded value: 2.345678 with 2 places stores
    // round(234.5678)/100 = 2.35.
    const int places = qBound(0, decimals, 15);
    const double scale = kScales[places];
    double shown = std::round(value * scale) / scale;
    // When value*scale overflows to infinity, the unrounded value is kept.
    if (!std::isfinite(shown))
        shown = value;
    return {CellKind::Number, formatFixed(value, places, decimalSeparator), shown, places, {}};
}

ExportCell dateTimeCell(double oleDate) {
    const QString text = exportDateText(oleDate);
    // A zero or invalid date becomes an empty text cell, not a DateTime cell.
    if (text.isEmpty())
        return textCell({});
    return {CellKind::DateTime, text, oleDate, 0, {}};
}

} // namespace sv::exporting

namespace sv::exporting {

namespace {

bool isCurrency(QChar c) {
    return c.category() == QChar::Symbol_Currency;
}

// Whether `digits` is 1 to 3 digits followed by groups of a separator and 3 digits.
bool isGrouped(QStringView digits, QChar separator) {
    // Only group lengths are checked here; readDigits rejects non-digits afterwards. "1,234,567"
    // splits into 1, 234, 567 and passes, while "12,34" fails on its 2-character second group.
    const QStringList groups = digits.toString().split(separator);
    if (groups.size() < 2 || groups[0].isEmpty() || groups[0].size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    return true;
}

// The number part of a figure: digits with at most one decimal separator and, before it,
// thousands separators (',' or '.', the other one being the decimal separator).
struct Digits {
    QString plain; // digits and '.', for parsing
    int decimals = 0;
    bool grouped = false;
};

std::optional<Digits> readDigits(QStringView text) {
    if (text.isEmpty() || !text.front().isDigit() || !text.back().isDigit())
        return std::nullopt;
    const qsizetype lastComma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
    QChar group;
    qsizetype decimalAt = -1;
    // With both separators present, the later one is the decimal: in "1.234,5" the comma is the
    // decimal and '.' groups.
    if (lastComma >= 0 && lastPoint >= 0) {
        decimalAt = qMax(lastComma, lastPoint);
        group = decimalAt == lastPoint ? QLatin1Char(',') : QLatin1Char('.');
    } else if (lastComma >= 0 || lastPoint >= 0) {
        const QChar separator = lastComma >= 0 ? QLatin1Char(',') : QLatin1Char('.');
        // "1,234" and "1.234.567" group thousands; "0,73" and "1.5" have decimals.
        if (isGrouped(text, separator) && (separator == QLatin1Char(',') || text.count(separator) > 1))
            group = separator;
        else if (text.count(separator) == 1)
            decimalAt = qMax(lastComma, lastPoint);
        else
            return std::nullopt;
    }
    const QStringView whole = decimalAt >= 0 ? text.first(decimalAt) : text;
    const QStringView fraction = decimalAt >= 0 ? text.sliced(decimalAt + 1) : QStringView();
    Digits digits;
    digits.grouped = !group.isNull() && whole.contains(group);
    // A whole part holding the group character must be a valid grouping, so "1,2.5" is rejected.
    if (!group.isNull() && whole.contains(group) && !isGrouped(whole, group))
        return std::nullopt;
    for (const QChar c : whole)
        if (c != group) {
            if (!c.isDigit() || c.unicode() > u'9')
                return std::nullopt;
            digits.plain += c;
        }
    if (decimalAt >= 0) {
        digits.plain += QLatin1Char('.');
        for (const QChar c : fraction) {
            if (!c.isDigit() || c.unicode() > u'9')
                return std::nullopt;
            digits.plain += c;
        }
        digits.decimals = int(fraction.size());
    }
    return digits;
}

// A literal of a workbook number format.
QString quoted(const QString& text) {
    // An empty prefix or suffix adds nothing to the format, not an empty quoted literal.
    return text.isEmpty() ? text : QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

ExportCell shownCell(const QString& text) {
    QStringView s = QStringView(text).trimmed();
    // A bracketed figure needs at least one character inside. "(1,234.5)" leaves "1,234.5" and
    // counts as negative.
    const bool parens = s.size() > 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')');
    if (parens)
        s = s.sliced(1, s.size() - 2);
    bool signFirst = false;
    bool signAfterPrefix = false;
    if (s.startsWith(QLatin1Char('-'))) {
        signFirst = true;
        s = s.sliced(1);
    }
    QString prefix;
    while (!s.isEmpty() && isCurrency(s.front())) {
        prefix += s.front();
        s = s.sliced(1);
    }
    if (!prefix.isEmpty() && s.startsWith(QLatin1Char(' '))) {
        prefix += QLatin1Char(' ');
        s = s.sliced(1);
    }
    // A minus after a currency prefix, as in "$-12", is taken only when no leading minus was seen.
    if (!signFirst && !prefix.isEmpty() && s.startsWith(QLatin1Char('-'))) {
        signAfterPrefix = true;
        s = s.sliced(1);
    }
    bool percent = false;
    QString suffix;
    if (s.endsWith(QLatin1Char('%'))) {
        percent = true;
        s = s.chopped(1);
    } else {
        // Trailing currency symbols are read only when there is no percent sign, so a figure gets
        // a percent or a currency suffix, never both.
        while (!s.isEmpty() && isCurrency(s.back())) {
            suffix.prepend(s.back());
            s = s.chopped(1);
        }
    }
    if (s.endsWith(QLatin1Char(' ')) && (percent || !suffix.isEmpty())) {
        if (!suffix.isEmpty())
            suffix.prepend(QLatin1Char(' '));
        else
            return textCell(text); // "12 %" has no workbook format that shows it so
        s = s.chopped(1);
    }
    const std::optional<Digits> digits = readDigits(s);
    // A figure both bracketed and signed, or a percent with a currency prefix, has no single
    // format here and stays a text.
    if (!digits || (parens && (signFirst || signAfterPrefix)) || (percent && !prefix.isEmpty()))
        return textCell(text);
    const bool negative = parens || signFirst || signAfterPrefix;
    double value = digits->plain.toDouble() * (negative ? -1 : 1) / (percent ? 100 : 1);
    // "-0" parses as -0.0, which compares equal to 0 and is replaced by positive zero.
    if (value == 0)
        value = 0; // no negative zero

    ExportCell cell{CellKind::Number, text, value, digits->decimals, {}};
    const bool plain =
        prefix.isEmpty() && suffix.isEmpty() && !percent && !digits->grouped && !parens && !signAfterPrefix;
    // A figure such as "12.5" or "-3" gets no format, because its value alone shows it as written.
    if (plain)
        return cell;
    QString body = digits->grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (digits->decimals > 0)
        body += QLatin1Char('.') + QString(digits->decimals, QLatin1Char('0'));
    if (percent)
        body += QLatin1Char('%');
    const QString positive = quoted(prefix) + body + quoted(suffix);
    // "(1,234.5)" yields #,##0.0;(#,##0.0) and "$-12" yields "$"0;"$"-0. "-0.73%" keeps the single
    // section 0.00% with the value -0.0073.
    cell.format = positive;
    // A negative figure written otherwise than with a leading minus gets a section of its own.
    if (parens)
        cell.format += QLatin1String(";(") + positive + QLatin1Char(')');
    else if (signAfterPrefix)
        cell.format += QLatin1Char(';') + quoted(prefix) + QLatin1Char('-') + body + quoted(suffix);
    return cell;
}

} // namespace sv::exporting
