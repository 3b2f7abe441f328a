#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <sys/stat.h>

// A program folder and a private desktop folder of the benchmark alone, set in the environment
// before the application object exists. The signal stays off: without a sound device it would only
// add its own time.
class BenchProgramHome {
public:
    explicit BenchProgramHome(const QString& dictionary) {
        ::chmod(QFile::encodeName(m_desktop.path()).constData(), 0700);
        qputenv("STRATOVAULT_DESKTOP_DIR", m_desktop.path().toUtf8());
        QFile::copy(dictionary, m_home.filePath(QStringLiteral("dictionary")));
        QFile ini(m_home.filePath(QStringLiteral("sb.ini")));
        m_ready = ini.open(QIODevice::WriteOnly) && ini.write("[Main]\r\nblMainSignal=0\r\n") > 0;
        qputenv("STRATOVAULT_HOME", m_home.path().toUtf8());
    }

    // False, after saying why on stderr, when there is no display or the folder could not be made.
    [[nodiscard]] bool ready(const char* benchmark) const {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(stderr, "%s needs an X display (run it under xvfb-run)\n", benchmark);
            return false;
        }
        return m_ready;
    }
    [[nodiscard]] QString home() const { return m_home.path(); }
    [[nodiscard]] QString homeFile(const QString& name) const { return m_home.filePath(name); }
    [[nodiscard]] QString desktop() const { return m_desktop.path(); }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_desktop;
    bool m_ready = false;
};
