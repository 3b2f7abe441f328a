#pragma once

#include "common/formatsnapshot.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <stdexcept>

namespace sv::capture {

// A host text that cannot be read as the table it should be (a line with too few cells, a price
// text shorter than its equity text). The message names the table and the line.
class HostTextError : public std::runtime_error {
public:
    explicit HostTextError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A cell as a rule reads it: a value, nothing (an empty cell, "N/A"), or a text that is no value in
// the host's conventions. The capture stores no value from a text it could not read.
struct CellValue {
    enum class Status { Value, Empty, Invalid };
    Status status = Status::Empty;
    double value = 0;
    [[nodiscard]] bool invalid() const { return status == Status::Invalid; }
    [[nodiscard]] std::optional<double> optional() const {
        return status == Status::Value ? std::optional<double>(value) : std::nullopt;
    }
};

// The host number rule: removes, in this order and each everywhere, the host's currency symbol, the
// blank, "%", "N/A", "INF", the locale's thousand separator, the locale's currency string and "$",
// then reads the rest with the locale's decimal separator. A rest in parentheses is negative. A rest
// that is no number, or a thousand separator out of place, is invalid (read as 0 by the plain readers).
class HostNumberRule {
public:
    explicit HostNumberRule(const FormatSnapshot& format);

    [[nodiscard]] CellValue readFloat(QStringView cell) const;
    // A whole number that fits 32 bits; anything else is invalid.
    [[nodiscard]] CellValue readInteger(QStringView cell) const;

    // The number, or nothing when the cleaned text is empty ("N/A", "INF").
    [[nodiscard]] std::optional<double> toOptionalFloat(QStringView cell) const;
    [[nodiscard]] double toFloat(QStringView cell) const;
    // A whole number that fits 32 bits; anything else gives 0.
    [[nodiscard]] std::optional<qint32> toOptionalInteger(QStringView cell) const;
    [[nodiscard]] qint32 toInteger(QStringView cell) const;

    // The cleaned text, for logs and tests.
    [[nodiscard]] QString cleaned(QStringView cell) const;

private:
    enum class Kind { Float, Integer };
    struct Parsed {
        bool empty = true;
        double value = 0;
        bool invalid = false;
    };
    [[nodiscard]] Parsed parse(QStringView cell, Kind kind) const;
    [[nodiscard]] Parsed parseSlow(QStringView cell, Kind kind) const;
    [[nodiscard]] Parsed parseDigits(const QString& rest, Kind kind) const;
    [[nodiscard]] Parsed parseAscii(const char* begin, const char* end, Kind kind) const;

    // False when a thousand separator stands anywhere but before a group of three digits of the
    // whole part: "1.432,33" is no US number.
    [[nodiscard]] bool groupsValid(QStringView cell) const;

    QStringList m_removed; // in removal order, empty ones left out
    QString m_thousand;
    QString m_decimalText;
    char16_t m_decimal = u'.';
    bool m_decimalIsOneChar = true;
    // Cells made only of digits, signs, exponents, the decimal separator and one-character removals
    // are cleaned in one pass; the result is the same as the ordered removals then.
    bool m_fastPath = true;
    std::array<bool, 128> m_asciiRemoved{};
    QString m_wideRemoved; // one-character removals outside ASCII
};

// The date rule: a date, a time, or a date and a time, read by the order of the locale's short date
// format with its date and time separators. Month names are taken where the format shows them,
// AM/PM markers before or after the time. Two-digit years fall in the hundred years that end 20
// years after the reference year. Anything else gives 0.
class HostDateRule {
public:
    // Month names and AM/PM texts come from `names` (the locale the snapshot was read from) and from
    // English. `referenceYear` 0 means the current year.
    HostDateRule(const FormatSnapshot& format, const QLocale& names, int referenceYear = 0);

    // Days since 1899-12-30 with the time of day as the fraction (store::toOleDate); empty for a
    // blank cell, invalid for a text that is no date or time.
    [[nodiscard]] CellValue readDateTime(QStringView cell) const;
    // The same with 0 for none.
    [[nodiscard]] double toDateTime(QStringView cell) const;
    // The time of day of the text as a fraction of a day; 0 when it holds no time.
    [[nodiscard]] double timeOfDay(QStringView cell) const;

    [[nodiscard]] int referenceYear() const { return m_referenceYear; }

private:
    enum class Field { Day, Month, Year };
    // Whole days since 1899-12-30 and the time of day in milliseconds; false for no date or time.
    bool parse(QStringView text, qint64& days, qint64& msOfDay) const;
    bool scanDate(QStringView text, qsizetype& pos, qint64& days) const;
    bool scanTime(QStringView text, qsizetype& pos, qint64& msOfDay) const;
    bool scanMeridiem(QStringView text, qsizetype& pos, int& meridiem) const;
    [[nodiscard]] int monthByName(QStringView name) const;
    [[nodiscard]] bool isDateGap(QChar c) const;

    std::array<Field, 3> m_order{Field::Month, Field::Day, Field::Year};
    char16_t m_dateSeparator = u'/';
    char16_t m_timeSeparator = u':';
    int m_referenceYear = 0;
    std::array<QStringList, 12> m_monthNames; // lower case, long and short forms
    QStringList m_amTexts;                    // lower case
    QStringList m_pmTexts;
};

// The two rules of one capture.
struct HostTextRules {
    HostTextRules(const FormatSnapshot& format, const QLocale& names, int referenceYear = 0)
        : numbers(format), dates(format, names, referenceYear) {}
    HostNumberRule numbers;
    HostDateRule dates;
};

} // namespace sv::capture
