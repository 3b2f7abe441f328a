/*
 * Writes the lines that open each run's log: version, program folder, kernel release as a
 * three-part version, and available memory. writeFormatLog separately writes the locale formats.
 * System facts come from uname and /proc/meminfo. A value that cannot be read becomes 0 or an
 * empty text rather than an error.
 */
#include "shell/startuplog.h"

#include "common/programversion.h"
#include "common/tracelog.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace sv::shell {

namespace {

qint64 availableMemoryKilobytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    // /proc files report size 0, so read them whole rather than line by line.
    for (const QByteArray& line : meminfo.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QString kernelRelease() {
    utsname name{};
    return uname(&name) == 0 ? QString::fromLocal8Bit(name.release) : QString();
}

} // namespace

QString freeMemoryLogLine(qint64 availableKilobytes) {
    // The kilobytes are divided by 1024 and printed with no decimals, so 2048000 gives "Free Mem
    // 2000 " followed by the unit.
    return QString::asprintf("Free Mem %0.0f ", double(availableKilobytes) / 1024.0) + QChar(0x041C) +
           QLatin1Char('b');
}

QString osLogLine(const QString& release) {
    static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
    // Groups that do not match capture empty text, which toInt turns into 0: "5.15-rc1" gives "OS
    // 5.15.0", and a text with no leading digits gives "OS 0.0.0".
    const auto match = numbers.match(release);
    return QStringLiteral("OS %1.%2.%3")
        .arg(match.captured(1).toInt())
        .arg(match.captured(2).toInt())
        .arg(match.captured(3).toInt());
}

void writeStartupLog(const QString& programFolder) {
    writeLog(QStringLiteral("Stratovault version ") + programVersion());
    writeLog(QStringLiteral("Path ") + programFolder);
    writeLog(osLogLine(kernelRelease()));
    writeLog(freeMemoryLogLine(availableMemoryKilobytes()));
}

void writeFormatLog(const FormatSnapshot& format) {
    writeLog(QStringLiteral("Read local format settings"));
    for (const QString& line : format.localeLogLines())
        writeLog(line);
    writeLog(QStringLiteral("WLDCurrencySymbol ") + format.wldCurrencySymbol);
}

} // namespace sv::shell
