/*
 * Derives the extensions, dialog filters and file names of exports from the rows of kFormatTable
 * and a fixed list of document extensions. Filters are first built in a bar-separated form, which
 * toDialogFilter turns into Qt's form. tableFileName replaces the chosen extension while
 * documentFileName appends one. proposedFileName cleans a title into a name, and viewFileName
 * finds an unused scratch name.
 */
#include "exporting/exportformat.h"

#include <QFileInfo>
#include <QStringList>

namespace sv::exporting {

namespace {

// Indexed by the DocumentFormat value, so the order must stay Text, Rtf, Html, Bitmap.
constexpr std::array<const char*, 4> kDocumentExtensions{".txt", ".rtf", ".html", ".bmp"};

QString barFilter(const QString& pattern) {
    // "*.xls" gives "*.xls|*.xls|All files| *.*"; toDialogFilter trims the blank before "*.*".
    return pattern + QLatin1Char('|') + pattern + QStringLiteral("|All files| *.*");
}

} // namespace

QString tableExtension(ExportFormat format) {
    return QLatin1String(formatInfo(format).extension);
}

QString tableFilter(ExportFormat format) {
    return barFilter(QLatin1String(formatInfo(format).pattern));
}

QString documentExtension(DocumentFormat format) {
    return QLatin1String(kDocumentExtensions[size_t(format)]);
}

QString documentFilter(DocumentFormat format) {
    return barFilter(QLatin1Char('*') + documentExtension(format));
}

QString toDialogFilter(const QString& barFilter) {
    const QStringList fields = barFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Fields are taken in description and pattern pairs, and an unpaired last field is dropped, so
    // the example above becomes "*.xls (*.xls);;All files (*.*)".
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        filters << fields[i].trimmed() + QStringLiteral(" (") + fields[i + 1].trimmed() + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

// The match ignores case, so "XLS" finds Excel; on no match `format` keeps its value.
bool formatFromName(const QString& name, ExportFormat& format) {
    for (const FormatInfo& info : kFormatTable) {
        // The pattern without its "*.".
        if (name.compare(QLatin1String(info.pattern + 2), Qt::CaseInsensitive) == 0) {
            format = info.format;
            return true;
        }
    }
    return false;
}

QString tableFileName(const QString& chosen, ExportFormat format) {
    // The extension is whatever follows the last dot of the name part, as the component cut it.
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    // A dot before the last slash belongs to a folder: "/a.b/report" becomes "/a.b/report.XLS",
    // while "report.tab" becomes "report.XLS".
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? chosen.left(dot) : chosen;
    return stem + QLatin1Char('.') + tableExtension(format);
}

QString documentFileName(const QString& chosen, DocumentFormat format) {
    return chosen + documentExtension(format);
}

QString proposedFileName(const QString& title, const QString& extension) {
    QString name = title;
    // "Q1: Sales/East" turns into "Q1  Sales East", and simplified() then leaves "Q1 Sales East".
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char(' ');
    name = name.simplified();
    // A leading dot would hide the file.
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    return name.isEmpty() ? QString() : name + extension;
}

QString viewFileName(const QString& folder, qint64 tick, const QString& extension) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The tick is bumped until the name is free: with "SB1000.txt" present, tick 1000 gives
    // "SB1001.txt".
    for (;; ++tick) {
        const QString path = base + QStringLiteral("SB") + QString::number(tick) + extension;
        if (!QFileInfo::exists(path))
            return path;
    }
}

} // namespace sv::exporting
