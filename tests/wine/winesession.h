#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A Wine prefix of this test alone, with the Win32 programs it starts; the prefix's server and every
// program in it are stopped when the session ends.
class WineSession {
public:
    WineSession() {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("WINEPREFIX"), prefix());
        m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // No desktop integration: the prefix must not touch the user's menus or file types.
        m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("winemenubuilder.exe=d"));
    }
    ~WineSession() {
        run({QStringLiteral("wineserver"), QStringLiteral("-k")}, 30000);
        for (auto& p : m_programs)
            p->waitForFinished(5000);
    }
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    [[nodiscard]] static bool wineInstalled() {
        return !QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty();
    }
    [[nodiscard]] QString prefix() const { return m_dir.path() + QStringLiteral("/prefix"); }

    // Makes the prefix; false when Wine fails.
    bool boot() {
        return run({QStringLiteral("wine"), QStringLiteral("wineboot"), QStringLiteral("-i")}, 180000);
    }

    // Starts a Win32 program; it runs until the session ends.
    QProcess* start(const QString& exe, const QStringList& arguments = {}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral("wine"), QStringList{exe} + arguments);
        process->waitForStarted();
        m_programs.push_back(std::move(process));
        return m_programs.back().get();
    }

private:
    bool run(const QStringList& command, int timeoutMs) {
        QProcess p;
        p.setProcessEnvironment(m_environment);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};
