/*
 * Converts between the plain core's UTF-8 std::string texts and Qt types, and reads a QLocale into
 * the core's HostFormat and capture's HostConventions.
 */
#include "qtstandin.h"

#include <QFile>

namespace sv::standin {

QStringList qtTexts(const std::vector<std::string>& texts) {
    QStringList out;
    for (const std::string& t : texts)
        out.append(qtText(t));
    return out;
}

std::vector<std::string> plainTexts(const QStringList& texts) {
    std::vector<std::string> out;
    for (const QString& t : texts)
        out.push_back(plainText(t));
    return out;
}

QDateTime qtDateTime(const DateTime& t) {
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// Qt numbers months from 1 and days from 1 for Monday, so index 0 holds January and Monday. The
// currency symbol is not read from the locale and keeps HostFormat's own value.
HostFormat hostFormatFromLocale(const QLocale& locale) {
    HostFormat f;
    f.groupSeparator = plainText(locale.groupSeparator());
    f.decimalSeparator = plainText(locale.decimalPoint());
    f.dateFormat = plainText(locale.dateFormat(QLocale::ShortFormat));
    f.timeFormat = plainText(locale.timeFormat(QLocale::ShortFormat));
    LocaleNames& n = f.names;
    n.am = plainText(locale.amText());
    n.pm = plainText(locale.pmText());
    for (int i = 0; i < 12; ++i) {
        n.shortMonths[size_t(i)] = plainText(locale.monthName(i + 1, QLocale::ShortFormat));
        n.longMonths[size_t(i)] = plainText(locale.monthName(i + 1, QLocale::LongFormat));
    }
    for (int i = 0; i < 7; ++i) {
        n.shortDays[size_t(i)] = plainText(locale.dayName(i + 1, QLocale::ShortFormat));
        n.longDays[size_t(i)] = plainText(locale.dayName(i + 1, QLocale::LongFormat));
    }
    const QString zero = locale.zeroDigit();
    // Takes the first code point of the locale's zero digit, or '0' when the locale gives none.
    n.zeroDigit = zero.isEmpty() ? U'0' : zero.toUcs4().value(0, U'0');
    return f;
}

capture::HostConventions hostConventions(const HostFormat& format) {
    // The fields are given in the order decimal separator, group separator, currency symbol, date
    // format, time format.
    return {qtText(format.decimalSeparator), qtText(format.groupSeparator), qtText(format.currencySymbol),
            qtText(format.dateFormat), qtText(format.timeFormat)};
}

HostSetup hostSetupFromFolder(const QString& folder) {
    // The folder name is encoded with Qt's file name encoding before it becomes a std::filesystem
    // path.
    return HostSetup::fromFolder(std::filesystem::path(QFile::encodeName(folder).toStdString()));
}

} // namespace sv::standin
