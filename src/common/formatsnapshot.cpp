/*
 * Builds a FormatSnapshot of number, date and time conventions from a QLocale, lists it as
 * name-value log lines, and reads the host's currency symbol from the user registry file of a Wine
 * prefix. readHostCurrencySymbol scans that file line by line, tracks whether it is inside the
 * wanted key's section and unescapes the found value with unescapeRegString.
 */
#include "common/formatsnapshot.h"

#include <QDir>
#include <QFile>

namespace sv {

// Returns the first character outside quotes that is neither a letter nor a space. "dd.MM.yyyy"
// gives "." and "HH:mm" gives ":", while quoted text such as 'h' is skipped. A format of only
// letters and spaces gives the fallback.
QString separatorOf(const QString& format, const QString& fallback) {
    bool inQuote = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

FormatSnapshot FormatSnapshot::fromLocale(const QLocale& locale) {
    FormatSnapshot s;
    s.thousandSeparator = locale.groupSeparator();
    s.decimalSeparator = locale.decimalPoint();
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.longDateFormat = locale.dateFormat(QLocale::LongFormat);
    s.shortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    s.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    s.dateSeparator = separatorOf(s.shortDateFormat, QStringLiteral("/"));
    s.timeSeparator = separatorOf(s.shortTimeFormat, QStringLiteral(":"));
    // Qt has no list separator; the usual rule is ';' where the comma is the decimal separator.
    s.listSeparator = s.decimalSeparator == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    s.currencyString = locale.currencySymbol();
    s.timeAMString = locale.amText();
    s.timePMString = locale.pmText();
    return s;
}

// The order of the lines is fixed. Each line is a name, a blank and the value, so an empty value
// leaves the line ending in a blank.
QStringList FormatSnapshot::localeLogLines() const {
    const QString sp = QStringLiteral(" ");
    return {QStringLiteral("ThousandSeparator") + sp + thousandSeparator,
            QStringLiteral("DecimalSeparator") + sp + decimalSeparator,
            QStringLiteral("DateSeparator") + sp + dateSeparator,
            QStringLiteral("TimeSeparator") + sp + timeSeparator,
            QStringLiteral("ListSeparator") + sp + listSeparator,
            QStringLiteral("CurrencyString") + sp + currencyString,
            QStringLiteral("ShortDateFormat") + sp + shortDateFormat,
            QStringLiteral("LongDateFormat") + sp + longDateFormat,
            QStringLiteral("TimeAMString") + sp + timeAMString,
            QStringLiteral("TimePMString") + sp + timePMString,
            QStringLiteral("ShortTimeFormat") + sp + shortTimeFormat,
            QStringLiteral("LongTimeFormat") + sp + longTimeFormat};
}

namespace {

// Wine writes string values with C-like escapes: \\ \" \n \t and \xNNNN.
QString unescapeRegString(QStringView text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that ends the text is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('x')) {
            // At most four hex digits after 'x' are read, so "\x0041z" stops before "z".
            qsizetype end = i + 1;
            while (end < text.size() && end < i + 5 && isxdigit(text[end].toLatin1()))
                ++end;
            bool ok = false;
            const uint code = text.mid(i + 1, end - i - 1).toUInt(&ok, 16);
            // With no digit after 'x' the conversion fails and the escape adds nothing to the
            // output.
            if (ok)
                out += QChar(char16_t(code));
            // The loop's ++i then lands on the first character after the digits.
            i = end - 1;
        } else
            out += n;
    }
    return out;
}

} // namespace

QString readHostCurrencySymbol(const QString& userRegPath) {
    QFile file(userRegPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The backslashes are doubled because the file escapes the key path's separators. The header
    // is matched case-insensitively as a prefix.
    const QString wantedKey = QStringLiteral("[Software\\\\Wealth-Lab\\\\Wealth-Lab Developer 3.0]");
    const QString wantedValue = QStringLiteral("\"CurrencySymbol\"=\"");
    bool inKey = false;
    while (!file.atEnd()) {
        // Trimming drops indentation and line ends before the prefix checks.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Every section header resets inKey, so only a value under the wanted key is taken.
        if (line.startsWith(QLatin1Char('['))) {
            inKey = line.startsWith(wantedKey, Qt::CaseInsensitive);
            continue;
        }
        // The value must end with a quote; chopped(1) removes that quote and mid skips the name
        // part.
        if (inKey && line.startsWith(wantedValue, Qt::CaseInsensitive) && line.endsWith(QLatin1Char('"')))
            return unescapeRegString(QStringView(line).mid(wantedValue.size()).chopped(1));
    }
    // Empty when the file can't be opened or the key or value is absent.
    return {};
}

QString hostUserRegistryPath() {
    // Without WINEPREFIX, Wine's default prefix ~/.wine is used.
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + QStringLiteral("/.wine");
    return prefix + QStringLiteral("/user.reg");
}

} // namespace sv
