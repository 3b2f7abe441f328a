/*
 * Writes the trace log's time-stamped lines to a file, and keeps one process-wide pointer so code
 * without a window can log through writeLog. open truncates the file and forgets any earlier
 * problem. write formats a line, encodes it as UTF-8 and flushes it. The first failure becomes a
 * message for the user, which is also printed once as a warning.
 */
#include "common/tracelog.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace sv {

namespace {
// Atomic, so installing and reading the pointer need no lock. With nothing installed, writeLog
// drops the message.
std::atomic<TraceLog*> installedLog{nullptr};
}

TraceLog::TraceLog() = default;

TraceLog::~TraceLog() {
    close();
}

bool TraceLog::open(const QString& path) {
    close();
    // Cleared so that failures of the new file are reported again.
    m_problem.clear();
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    noteProblem(m_file.errorString());
    return false;
}

void TraceLog::noteProblem(const QString& reason) {
    // Only the first failure is kept and reported; later ones stay silent.
    if (!m_problem.isEmpty())
        return;
    const QFileInfo file(m_file.fileName());
    m_problem = QStringLiteral("The trace log %1 cannot be written (%2), so this session's steps are not "
                               "recorded. Make the folder %3 writable for your user and free some space on "
                               "its disk.")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath()), reason,
                         QDir::toNativeSeparators(file.absolutePath()));
    // Said once on the terminal as well: the log itself cannot say it.
    qWarning("%s", qPrintable(m_problem));
}

void TraceLog::close() {
    if (m_file.isOpen())
        m_file.close();
}

// Example: 9:05:03.007 with ':' and "Saved" gives "09:05:03.007 Saved" followed by CR LF.
QString TraceLog::formatLine(QTime time, QChar sep, const QString& message) {
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(time.hour()) + sep + two(time.minute()) + sep + two(time.second()) + QLatin1Char('.') +
           QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) + QLatin1Char(' ') + message +
           QStringLiteral("\r\n");
}

void TraceLog::write(const QString& message) {
    if (!m_enabled || !m_file.isOpen())
        return;
    // A line that cannot be written (disk full, file gone) is dropped: logging never stops the program.
    const QByteArray line = formatLine(QTime::currentTime(), m_timeSeparator, message).toUtf8();
    // A short write and a failed flush both count as a lost line.
    if (m_file.write(line) == line.size() && m_file.flush())
        return;
    noteProblem(m_file.errorString());
}

void installTraceLog(TraceLog* log) {
    installedLog.store(log);
}

void writeLog(const QString& message) {
    if (TraceLog* log = installedLog.load())
        log->write(message);
}

} // namespace sv
