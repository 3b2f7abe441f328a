/*
 * Reads the host's number and date cells according to the host's formats. HostNumberRule takes
 * from a FormatSnapshot the tokens to drop and the decimal and grouping separators. Its parse
 * checks digit grouping, then copies the cell in one pass into an ASCII buffer or falls back to
 * parseSlow, which removes tokens in order and handles accounting parentheses; both paths end in
 * parseAscii. HostDateRule derives the field order, separators, month names and AM/PM markers from
 * the format and a locale, and its parse tries a date with an optional time before a time alone.
 * Dates come out as days since 1899-12-30 with the time as a fraction.
 */
#include "capture/hosttextrules.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace sv::capture {

// ---- numbers ------------------------------------------------------------------------------------

namespace {

bool isDigitChar(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Characters passed on to from_chars as they are; the point is handled apart from these.
bool isNumberChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E';
}

} // namespace

namespace {

// "-123.45" and the like, at most 15 digits and no exponent: the digits as a whole number divided
// by a power of ten. Both are exact doubles, so the one division rounds correctly and the value is
// the one from_chars gives, only several times faster on the host's long tables.
std::optional<double> plainDecimal(const char* p, const char* end) {
    // Indices 0 to 15 suffice: with at most 15 digits, at most 15 follow the point.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Fifteen decimal digits stay below 2^53, so converting digits to double is exact.
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1; // digits after the point; -1 while no point was seen
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + std::uint64_t(c - '0');
            // A 16th digit leaves the text to from_chars.
            if (++count > 15)
                return std::nullopt;
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            // Any other character, whether a second point, a sign or an exponent letter, leaves
            // the text to from_chars.
            return std::nullopt;
        }
    }
    // A lone sign or point holds no digit.
    if (count == 0)
        return std::nullopt;
    // Example: "-123.45" gives 12345 with fraction 2, so 12345 / 1e2 = 123.45, then the sign;
    // "12." and "12" both divide by 1e0, and ".5" gives 0.5.
    const double value = double(digits) / kPowers[std::max(fraction, 0)];
    return negative ? -value : value;
}

} // namespace

HostNumberRule::HostNumberRule(const FormatSnapshot& format) {
    // Order matters for cleaned, since each token is removed from what the earlier ones left;
    // empty tokens are skipped.
    for (const QString& token :
         {format.wldCurrencySymbol, QStringLiteral(" "), QStringLiteral("%"), QStringLiteral("N/A"),
          QStringLiteral("INF"), format.thousandSeparator, format.currencyString, QStringLiteral("$")}) {
        if (!token.isEmpty())
            m_removed << token;
    }
    // Without a decimal separator the point is used.
    const QString decimal = format.decimalSeparator.isEmpty() ? QStringLiteral(".") : format.decimalSeparator;
    // Grouping is checked only for a separator that differs from the decimal one and is not blank.
    // A white-space thousand separator is still removed as a token, but its groups are not
    // checked.
    if (format.thousandSeparator != decimal && !format.thousandSeparator.trimmed().isEmpty())
        m_thousand = format.thousandSeparator;
    m_decimalText = decimal;
    m_decimalIsOneChar = decimal.size() == 1;
    // The first character is kept even for a longer separator; m_decimalIsOneChar tells the
    // readers whether it stands for the whole separator.
    m_decimal = decimal.front().unicode();

    // Single-character tokens go into an ASCII lookup table or a string of wide characters, so the
    // one pass can drop them character by character.
    for (const QString& token : std::as_const(m_removed)) {
        if (token.size() != 1)
            continue;
        const char16_t c = token.front().unicode();
        if (c < 128)
            m_asciiRemoved[c] = true;
        else
            m_wideRemoved += token;
    }
    // The one-pass cleaning equals the ordered removals unless a longer token could be made of the
    // characters that pass takes.
    const auto passChar = [this](char16_t c) {
        return isNumberChar(c) || c == u'.' || c == m_decimal || (c < 128 && m_asciiRemoved[c]) ||
               m_wideRemoved.contains(QChar(c));
    };
    // The one pass needs a one-character decimal separator.
    m_fastPath = m_decimalIsOneChar;
    // If a longer token were made only of characters the pass keeps or drops singly, the pass
    // would take it apart character by character instead of removing it whole, so such a token
    // turns the fast path off. A currency text "kr." keeps the fast path, because 'k' sends any
    // cell holding it to parseSlow.
    for (const QString& token : std::as_const(m_removed)) {
        if (token.size() < 2)
            continue;
        bool allPass = true;
        for (const QChar c : token)
            allPass = allPass && passChar(c.unicode());
        if (allPass)
            m_fastPath = false;
    }
}

// Takes already-mapped ASCII text: one optional '+', then what from_chars reads, which has to
// consume the whole text.
HostNumberRule::Parsed HostNumberRule::parseAscii(const char* begin, const char* end, Kind kind) const {
    // Invalid until a whole number is read.
    Parsed result{false, 0, true};
    const char* p = begin;
    // from_chars takes no plus sign; the host's reader takes one.
    if (p < end && *p == '+') {
        ++p;
        // A second sign after the plus is refused; otherwise from_chars would read "+-5" as -5.
        if (p < end && (*p == '+' || *p == '-'))
            return result;
    }
    // A lone "+" holds nothing to read.
    if (p == end)
        return result;
    if (kind == Kind::Float) {
        if (const std::optional<double> plain = plainDecimal(p, end))
            return {false, *plain, false};
        double value = 0;
        const auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
        // An out-of-range value makes from_chars fail and isfinite refuses the rest, so "1e999" is
        // invalid.
        if (ec == std::errc() && ptr == end && std::isfinite(value))
            return {false, value, false};
    } else {
        qint64 value = 0;
        // Read as 64 bits and range-checked afterwards, so "3000000000" is refused rather than
        // wrapped.
        const auto [ptr, ec] = std::from_chars(p, end, value, 10);
        if (ec == std::errc() && ptr == end && value >= std::numeric_limits<qint32>::min() &&
            value <= std::numeric_limits<qint32>::max())
            return {false, double(value), false};
    }
    return result;
}

// Every grouping separator must come before the first decimal separator, follow a digit and be
// followed by exactly three digits. With ',' and '.', "1,234.5" passes. "12,34" and "1,2345" fail,
// and "1.234,5" fails because its ',' follows the decimal point.
bool HostNumberRule::groupsValid(QStringView cell) const {
    if (m_thousand.isEmpty())
        return true;
    const qsizetype decimalAt = cell.indexOf(m_decimalText);
    for (qsizetype at = cell.indexOf(m_thousand); at >= 0; at = cell.indexOf(m_thousand, at + 1)) {
        if (decimalAt >= 0 && at > decimalAt)
            return false;
        const qsizetype group = at + m_thousand.size();
        if (at == 0 || !isDigitChar(cell[at - 1].unicode()) || group + 3 > cell.size())
            return false;
        for (qsizetype i = group; i < group + 3; ++i)
            if (!isDigitChar(cell[i].unicode()))
                return false;
        if (group + 3 < cell.size() && isDigitChar(cell[group + 3].unicode()))
            return false;
    }
    return true;
}

HostNumberRule::Parsed HostNumberRule::parse(QStringView cell, Kind kind) const {
    // Grouping is checked on the raw cell, before the separators it looks at are removed.
    if (!groupsValid(cell))
        return {false, 0, true};
    if (!m_fastPath)
        return parseSlow(cell, kind);
    // A cell longer than the buffer goes to parseSlow instead.
    constexpr qsizetype kCapacity = 64;
    char buffer[kCapacity];
    qsizetype n = 0;
    bool invalid = false;
    const char16_t* data = cell.utf16();
    const qsizetype size = cell.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (c < 128) {
            // Removed tokens are tested before the decimal separator, so a '.' thousand separator
            // is dropped here. With '.' grouping and ',' decimal, "1.234,5" becomes "1234.5" and
            // reads 1234.5.
            if (m_asciiRemoved[c])
                continue;
            if (c == m_decimal) {
                buffer[n++] = '.';
            } else if (isNumberChar(c)) {
                buffer[n++] = char(c);
            } else if (c == u'.') {
                // A point that is not the decimal separator makes the text no number.
                invalid = true;
                // The refusal waits for the end of the cell, so a later character can still send
                // the cell to parseSlow.
                buffer[n++] = '.';
            } else {
                // Anything else, such as the letters of "N/A" or accounting parentheses, goes to
                // the ordered removal.
                return parseSlow(cell, kind);
            }
        } else if (c == m_decimal) {
            buffer[n++] = '.';
        } else if (!m_wideRemoved.contains(QChar(c))) {
            return parseSlow(cell, kind);
        }
        // Checked after each stored character, so no more than 64 are ever written.
        if (n == kCapacity)
            return parseSlow(cell, kind);
    }
    // A cell made only of removed characters, such as "%" or blanks, reads as empty, not invalid.
    if (n == 0)
        return {};
    if (invalid)
        return {false, 0, true};
    return parseAscii(buffer, buffer + n, kind);
}

HostNumberRule::Parsed HostNumberRule::parseSlow(QStringView cell, Kind kind) const {
    QString rest = cleaned(cell);
    if (rest.isEmpty())
        return {};
    // Accounting style, as Windows writes negative money by default: "($1,234.56)".
    if (rest.size() > 2 && rest.front() == QLatin1Char('(') && rest.back() == QLatin1Char(')')) {
        rest = rest.sliced(1, rest.size() - 2);
        // A sign inside the parentheses is refused.
        if (rest.front() == QLatin1Char('-') || rest.front() == QLatin1Char('+'))
            return {false, 0, true};
        Parsed inner = parseDigits(rest, kind);
        // Only a nonzero value is negated, so "(0)" stays 0, not -0. With ',' grouping,
        // "($1,234.56)" loses "$" and "," to become "(1234.56)" and reads -1234.56.
        if (inner.value != 0)
            inner.value = -inner.value;
        return inner;
    }
    return parseDigits(rest, kind);
}

// Maps a one-character decimal separator to '.', keeps number characters and refuses anything else
// left after cleaning.
HostNumberRule::Parsed HostNumberRule::parseDigits(const QString& rest, Kind kind) const {
    const QString decimal = m_decimalIsOneChar ? QString(QChar(m_decimal)) : QString();
    std::string ascii;
    ascii.reserve(size_t(rest.size()));
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char16_t c = rest[i].unicode();
        if (m_decimalIsOneChar && c == m_decimal) {
            ascii += '.';
        } else if (isNumberChar(c)) {
            ascii += char(c);
        } else {
            return {false, 0, true};
        }
    }
    return parseAscii(ascii.data(), ascii.data() + ascii.size(), kind);
}

// Removes every occurrence of each token, case-sensitively, in constructor order.
QString HostNumberRule::cleaned(QStringView cell) const {
    QString text = cell.toString();
    for (const QString& token : m_removed)
        text.remove(token, Qt::CaseSensitive);
    return text;
}

namespace {

// Invalid takes precedence over empty, and an invalid cell carries 0.
CellValue cellValue(bool empty, bool invalid, double value) {
    if (invalid)
        return {CellValue::Status::Invalid, 0};
    return empty ? CellValue{} : CellValue{CellValue::Status::Value, value};
}

} // namespace

CellValue HostNumberRule::readFloat(QStringView cell) const {
    const Parsed p = parse(cell, Kind::Float);
    return cellValue(p.empty, p.invalid, p.value);
}

CellValue HostNumberRule::readInteger(QStringView cell) const {
    const Parsed p = parse(cell, Kind::Integer);
    return cellValue(p.empty, p.invalid, p.value);
}

// An invalid cell is not empty, so here it reads as 0 rather than as no value.
std::optional<double> HostNumberRule::toOptionalFloat(QStringView cell) const {
    const Parsed p = parse(cell, Kind::Float);
    return p.empty ? std::nullopt : std::optional<double>(p.value);
}

double HostNumberRule::toFloat(QStringView cell) const {
    return parse(cell, Kind::Float).value;
}

std::optional<qint32> HostNumberRule::toOptionalInteger(QStringView cell) const {
    const Parsed p = parse(cell, Kind::Integer);
    return p.empty ? std::nullopt : std::optional<qint32>(qint32(p.value));
}

// The integer path keeps values within qint32 before this cast; an invalid cell gives 0.
qint32 HostNumberRule::toInteger(QStringView cell) const {
    return qint32(parse(cell, Kind::Integer).value);
}

// ---- dates --------------------------------------------------------------------------------------

namespace {

constexpr qint64 kMsPerDay = 86400000;
// Julian day of 1899-12-30, day 0 of the stored dates.
const qint64 kOleEpochJulianDay = QDate(1899, 12, 30).toJulianDay();

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads up to `maxDigits` digits at pos; false when there is none.
bool readNumber(QStringView text, qsizetype& pos, int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (pos < text.size() && isDigit(text[pos].unicode())) {
        // A digit beyond the limit fails instead of stopping the read: with 2 allowed, "123" is
        // refused.
        if (digits == maxDigits)
            return false;
        value = value * 10 + (text[pos].unicode() - u'0');
        ++digits;
        ++pos;
    }
    return digits > 0;
}

void skipBlanks(QStringView text, qsizetype& pos) {
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

QString lowerText(const QString& text) {
    return text.toLower();
}

} // namespace

// A positive reference year is used as given; otherwise the current year anchors the two-digit
// year window.
HostDateRule::HostDateRule(const FormatSnapshot& format, const QLocale& names, int referenceYear)
    : m_referenceYear(referenceYear > 0 ? referenceYear : QDate::currentDate().year()) {
    // The order of day, month and year is the order in which the short format names them first;
    // quoted text does not count, nor do runs of three or more d (week day names).
    std::array<bool, 3> seen{};
    int count = 0;
    std::array<Field, 3> order{};
    bool quoted = false;
    const QString& f = format.shortDateFormat;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        std::optional<Field> field;
        // Examples: "dd.MM.yyyy" gives day, month, year. "dddd, MMMM d, yyyy" skips the weekday
        // run and gives month, day, year.
        if (c == QLatin1Char('d') && run <= 2)
            field = Field::Day;
        else if (c == QLatin1Char('M'))
            field = Field::Month;
        else if (c == QLatin1Char('y'))
            field = Field::Year;
        if (field && !seen[int(*field)] && count < 3) {
            seen[int(*field)] = true;
            order[count++] = *field;
        }
        // Skips the rest of the run, so "MM" counts once.
        i += run - 1;
    }
    // Without all three fields m_order keeps its initial value.
    if (count == 3)
        m_order = order;

    // A separator longer than one character is not used; the fixed gap and ':' characters still
    // apply.
    if (format.dateSeparator.size() == 1)
        m_dateSeparator = format.dateSeparator.front().unicode();
    if (format.timeSeparator.size() == 1)
        m_timeSeparator = format.timeSeparator.front().unicode();

    // US English names sit beside the locale's, so English month names are read whatever the
    // locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int m = 1; m <= 12; ++m) {
        QStringList& list = m_monthNames[m - 1];
        for (const QLocale& locale : {names, english}) {
            for (const auto type : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
                for (const QString& name : {locale.monthName(m, type), locale.standaloneMonthName(m, type)}) {
                    QString lower = lowerText(name);
                    // "Jan." and "Jan" both name January.
                    while (lower.endsWith(QLatin1Char('.')))
                        lower.chop(1);
                    // Narrow names are single letters that name several months.
                    if (type == QLocale::NarrowFormat && lower.size() < 2)
                        continue;
                    if (!lower.isEmpty() && !list.contains(lower))
                        list << lower;
                }
            }
        }
    }
    // Markers are lowered once; the format's, the locale's and a plain "AM" or "PM" are all
    // accepted, each only once.
    for (const QString& am : {format.timeAMString, names.amText(), QStringLiteral("AM")})
        if (!am.isEmpty() && !m_amTexts.contains(lowerText(am)))
            m_amTexts << lowerText(am);
    for (const QString& pm : {format.timePMString, names.pmText(), QStringLiteral("PM")})
        if (!pm.isEmpty() && !m_pmTexts.contains(lowerText(pm)))
            m_pmTexts << lowerText(pm);
    // Longer markers first, so that "p.m." is not taken for "p".
    const auto longestFirst = [](const QString& a, const QString& b) { return a.size() > b.size(); };
    std::sort(m_amTexts.begin(), m_amTexts.end(), longestFirst);
    std::sort(m_pmTexts.begin(), m_pmTexts.end(), longestFirst);
}

// Besides the format's separator, '/', '.', '-', ',' and any white space separate date fields, so
// "2003-01-02" and "2 Jan 2003" both split.
bool HostDateRule::isDateGap(QChar c) const {
    const char16_t u = c.unicode();
    return u == m_dateSeparator || u == u'/' || u == u'.' || u == u'-' || u == u',' || c.isSpace();
}

// Returns the first month whose name list holds the text, compared case-insensitively, or 0 for an
// unknown name.
int HostDateRule::monthByName(QStringView name) const {
    for (int m = 0; m < 12; ++m)
        for (const QString& candidate : m_monthNames[m])
            if (name.compare(candidate, Qt::CaseInsensitive) == 0)
                return m + 1;
    return 0;
}

// Reads the three fields in m_order from pos and advances pos. days counts from 1899-12-30, so
// 1900-01-01 is day 2.
bool HostDateRule::scanDate(QStringView text, qsizetype& pos, qint64& days) const {
    int day = 0, month = 0, year = 0, yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            const qsizetype gapStart = pos;
            while (pos < text.size() && isDateGap(text[pos]))
                ++pos;
            // At least one gap character must separate two fields.
            if (pos == gapStart)
                return false;
        }
        if (pos >= text.size())
            return false;
        const Field field = m_order[i];
        int value = 0, digits = 0;
        if (isDigit(text[pos].unicode())) {
            // Any numeric field takes up to four digits; a fifth refuses the date.
            if (!readNumber(text, pos, 4, value, digits))
                return false;
        } else if (field == Field::Month && text[pos].isLetter()) {
            const qsizetype start = pos;
            while (pos < text.size() && text[pos].isLetter())
                ++pos;
            value = monthByName(text.sliced(start, pos - start));
            if (value == 0)
                return false;
            // The point of an abbreviated name ("Jan.") belongs to the name.
            if (pos < text.size() && text[pos] == QLatin1Char('.'))
                ++pos;
            // A named month counts no digits; only the year's digit count is used later.
            digits = 0;
        } else {
            return false;
        }
        switch (field) {
        case Field::Day:
            day = value;
            break;
        case Field::Month:
            month = value;
            break;
        case Field::Year:
            year = value;
            yearDigits = digits;
            break;
        }
    }
    // Example with reference year 2024: the window ends at 2044, so "44" reads 2044, "45" reads
    // 1945 and "03" reads 2003. The double modulo keeps the offset within 0 to 99. Years of three
    // or four digits are taken as written.
    if (yearDigits <= 2) {
        // The hundred years that end 20 years after the reference year: historic data reads right.
        const int last = m_referenceYear + 20;
        year = last - ((last - year) % 100 + 100) % 100;
    }
    // Impossible dates such as 30 February are refused.
    if (!QDate::isValid(year, month, day))
        return false;
    days = QDate(year, month, day).toJulianDay() - kOleEpochJulianDay;
    return true;
}

// AM markers are tried before PM ones, each list longest first.
bool HostDateRule::scanMeridiem(QStringView text, qsizetype& pos, int& meridiem) const {
    const QStringView rest = text.sliced(pos);
    for (int which = 1; which <= 2; ++which) {
        for (const QString& marker : which == 1 ? m_amTexts : m_pmTexts) {
            if (rest.startsWith(marker, Qt::CaseInsensitive)) {
                // A marker is a word of its own.
                const qsizetype end = pos + marker.size();
                // A letter right after the marker means a longer word, so the next marker is
                // tried.
                if (end < text.size() && text[end].isLetter())
                    continue;
                pos = end;
                meridiem = which;
                return true;
            }
        }
    }
    return false;
}

bool HostDateRule::scanTime(QStringView text, qsizetype& pos, qint64& msOfDay) const {
    int meridiem = 0; // 1 AM, 2 PM
    // A marker may stand before the time, followed by blanks.
    if (pos < text.size() && text[pos].isLetter()) {
        if (!scanMeridiem(text, pos, meridiem))
            return false;
        skipBlanks(text, pos);
    }
    const auto separator = [&] {
        // The format's separator or ':' is accepted.
        if (pos < text.size() && (text[pos].unicode() == m_timeSeparator || text[pos] == QLatin1Char(':'))) {
            ++pos;
            return true;
        }
        return false;
    };
    int hour = 0, minute = 0, second = 0, ms = 0, digits = 0;
    // Hour and minute are required, each with one or two digits.
    if (!readNumber(text, pos, 2, hour, digits) || !separator() || !readNumber(text, pos, 2, minute, digits))
        return false;
    if (separator()) {
        if (!readNumber(text, pos, 2, second, digits))
            return false;
        if (pos < text.size() && (text[pos] == QLatin1Char('.') || text[pos] == QLatin1Char(','))) {
            ++pos;
            int fraction = 0;
            if (!readNumber(text, pos, 3, fraction, digits))
                return false;
            // The fraction is scaled by its digit count: ".5" is 500 ms, ".25" is 250 ms and
            // ".250" is 250 ms.
            ms = digits == 1 ? fraction * 100 : digits == 2 ? fraction * 10 : fraction;
        }
    }
    // A trailing marker is looked for only when none came before; a word after the time that is no
    // marker refuses the time.
    if (meridiem == 0) {
        qsizetype at = pos;
        skipBlanks(text, at);
        if (at < text.size() && text[at].isLetter()) {
            if (!scanMeridiem(text, at, meridiem))
                return false;
            pos = at;
        }
    }
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13; an hour above 12 with a marker is
    // refused.
    if (meridiem != 0) {
        if (hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        if (meridiem == 2)
            hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // Example: "1:05:30.5 PM" gives ((13 × 60 + 5) × 60 + 30) × 1000 + 500 = 47130500 ms.
    msOfDay = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + ms;
    return true;
}

// Returns days and milliseconds separately; both stay 0 unless read.
bool HostDateRule::parse(QStringView text, qint64& days, qint64& msOfDay) const {
    days = 0;
    msOfDay = 0;
    qsizetype pos = 0;
    skipBlanks(text, pos);
    // A blank cell holds no date; readDateTime treats it as empty.
    if (pos == text.size())
        return false;

    // A date, then an optional time after blanks.
    qsizetype at = pos;
    if (scanDate(text, at, days)) {
        // Some short formats end with their separator ("2003. 01. 02.").
        while (at < text.size() && isDateGap(text[at]))
            ++at;
        if (at == text.size())
            return true;
        // The gap loop above already took the blanks, or a comma, between the date and the time.
        if (scanTime(text, at, msOfDay)) {
            skipBlanks(text, at);
            if (at == text.size())
                return true;
        }
    }
    // A time alone.
    days = 0;
    msOfDay = 0;
    // When the date does not parse, or leaves text that no time accounts for, the cell is tried as
    // a time alone. With day-first order, "10:30" fails as a date at ':' and reads here as 10:30
    // on day 0.
    at = pos;
    if (scanTime(text, at, msOfDay)) {
        skipBlanks(text, at);
        if (at == text.size())
            return true;
    }
    // On failure both outputs are 0.
    msOfDay = 0;
    return false;
}

// Example: "1900-01-02 18:00" is day 3 plus 0.75, giving 3.75.
CellValue HostDateRule::readDateTime(QStringView cell) const {
    qint64 days = 0, ms = 0;
    if (!parse(cell, days, ms))
        return cell.trimmed().isEmpty() ? CellValue{} : CellValue{CellValue::Status::Invalid, 0};
    // As store::toOleDate: before day 0 the day counts down while the time still counts up.
    const double fraction = double(ms) / double(kMsPerDay);
    return {CellValue::Status::Value, days >= 0 ? double(days) + fraction : double(days) - fraction};
}

// An invalid cell gives 0.
double HostDateRule::toDateTime(QStringView cell) const {
    return readDateTime(cell).value;
}

// Only the time part: "2 Jan 2003 18:00" gives 0.75, a date alone gives 0, and an unreadable cell
// also gives 0.
double HostDateRule::timeOfDay(QStringView cell) const {
    qint64 days = 0, ms = 0;
    if (!parse(cell, days, ms))
        return 0;
    return double(ms) / double(kMsPerDay);
}

} // namespace sv::capture
