#pragma once

#include <QChar>
#include <QFile>
#include <QString>
#include <QTime>

namespace sv {

// The trace log: one line per event, "hh<sep>mm<sep>ss.zzz message" with CR LF, flushed per line
// so that a user's failed capture can be followed step by step even after a crash.
class TraceLog {
public:
    TraceLog();
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Creates or truncates the file. Returns false when it cannot be opened; the log then stays
    // silent and the program goes on.
    bool open(const QString& path);
    void close();
    [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setTimeSeparator(QChar separator) { m_timeSeparator = separator; }

    void write(const QString& message);

    // Why lines are lost, for the user: the log could not be opened, or a line could not be
    // written (a read-only or full folder). Empty while every line reaches the file.
    [[nodiscard]] const QString& problem() const { return m_problem; }

    [[nodiscard]] static QString formatLine(QTime time, QChar timeSeparator, const QString& message);

private:
    void noteProblem(const QString& reason);

    QFile m_file;
    QString m_problem;
    bool m_enabled = true;
    QChar m_timeSeparator = QLatin1Char(':');
};

// The program's one trace log, installed by the main window for its lifetime. Subsystems below the
// shell log through writeLog() so they need no window.
void installTraceLog(TraceLog* log);
void writeLog(const QString& message);

} // namespace sv
