#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <vector>

// What this machine's Wine can run, found once per test program. Programs of both architectures
// start through Wine's 64-bit loader, which hands a 32-bit program to the 32-bit loader itself:
// the `wine` launcher would pick the 32-bit loader whenever wine32 is installed, even where the
// kernel cannot execute it.
class WineMachine {
public:
    [[nodiscard]] static const WineMachine& get() {
        static const WineMachine machine;
        return machine;
    }

    // Wine's 64-bit loader; empty when Wine cannot run at all, and whyNoWine() says why.
    [[nodiscard]] const QString& loader() const { return m_loader; }
    [[nodiscard]] const QString& wineserver() const { return m_wineserver; }
    [[nodiscard]] const QString& whyNoWine() const { return m_whyNoWine; }

    // Why programs of `arch` ("x86_64" or "i686") cannot run here; empty when they can.
    [[nodiscard]] QString whyCannotRun(const QString& arch) const {
        if (!m_whyNoWine.isEmpty())
            return m_whyNoWine;
        return arch == QLatin1String("i686") ? m_whyNo32 : QString();
    }

private:
    WineMachine() {
        const QString dir = wineLibraryFolder();
        m_loader = executableIn(dir, QStringLiteral("wine64"));
        m_wineserver = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
        if (m_loader.isEmpty() || m_wineserver.isEmpty()) {
            m_whyNoWine =
                QStringLiteral("Wine's 64-bit loader is not installed (scripts/deps.sh test installs it)");
            return;
        }
        if (const QString error = startError(m_loader); !error.isEmpty()) {
            m_whyNoWine = QStringLiteral("Wine's 64-bit loader does not start: ") + error;
            return;
        }
        const QString loader32 = executableIn(dir, QStringLiteral("wine"));
        if (loader32.isEmpty())
            m_whyNo32 = QStringLiteral("32-bit Windows programs need wine32, which is not installed");
        else if (const QString error = startError(loader32); !error.isEmpty())
            m_whyNo32 =
                QStringLiteral("32-bit Windows programs cannot run here: Wine's 32-bit loader fails (%1); "
                               "the kernel may lack 32-bit support")
                    .arg(error);
    }

    // Debian keeps the loaders in Wine's library folder and `wine` on the PATH as a launcher script.
    static QString wineLibraryFolder() {
        for (const QString& dir : {QStringLiteral("/usr/lib/wine"), QStringLiteral("/usr/lib64/wine")})
            if (QFileInfo::exists(dir + QStringLiteral("/wine64")))
                return dir;
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("wine64"));
        return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
    }
    static QString executableIn(const QString& dir, const QString& name) {
        const QFileInfo info(dir + QLatin1Char('/') + name);
        return !dir.isEmpty() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    // Runs `loader --version`; the error that kept it from running, or empty.
    static QString startError(const QString& loader) {
        QProcess p;
        p.start(loader, {QStringLiteral("--version")});
        if (!p.waitForStarted(10000))
            return p.errorString();
        if (!p.waitForFinished(30000))
            return QStringLiteral("no answer to --version");
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("exit code %1: %2")
                .arg(p.exitCode())
                .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return {};
    }

    QString m_loader;
    QString m_wineserver;
    QString m_whyNoWine;
    QString m_whyNo32;
};

// Skips the test function when programs of `arch` cannot run on this machine, naming the reason.
#define SKIP_UNLESS_WINE_RUNS(arch)                                                                          \
    do {                                                                                                     \
        if (const QString why = WineMachine::get().whyCannotRun(arch); !why.isEmpty())                       \
            QSKIP(qPrintable(QStringLiteral("%1: %2").arg(arch, why)));                                      \
    } while (false)

// A Wine prefix of this test alone, with the Win32 programs it starts; the prefix's server and every
// program in it are stopped when the session ends.
class WineSession {
public:
    WineSession() {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("WINEPREFIX"), prefix());
        m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // A 32-bit program's loader is found from this one by dropping its "64".
        m_environment.insert(QStringLiteral("WINELOADER"), WineMachine::get().loader());
        // No desktop integration (the prefix must not touch the user's menus or file types), and
        // no offer to download Mono or Gecko while the prefix is made.
        m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"),
                             QStringLiteral("winemenubuilder.exe=d;mscoree,mshtml="));
    }
    ~WineSession() { stopPrograms(); }
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    [[nodiscard]] QString prefix() const { return m_dir.path() + QStringLiteral("/prefix"); }
    [[nodiscard]] const QProcessEnvironment& environment() const { return m_environment; }

    // Makes the prefix; false when Wine fails.
    bool boot() {
        return run({WineMachine::get().loader(), QStringLiteral("wineboot"), QStringLiteral("-i")}, 240000);
    }

    // Starts a Win32 program of either architecture; it runs until the session ends. `changes` adds
    // to the environment; an empty value removes the variable.
    QProcess* start(const QString& exe, const QStringList& arguments = {},
                    const QProcessEnvironment& changes = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = m_environment;
        for (const QString& name : changes.keys()) {
            if (changes.value(name).isEmpty())
                environment.remove(name);
            else
                environment.insert(name, changes.value(name));
        }
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(WineMachine::get().loader(), QStringList{exe} + arguments);
        process->waitForStarted();
        m_programs.push_back(std::move(process));
        return m_programs.back().get();
    }

    // Ends one program as Ctrl+C would, which lets Wine's server close the program's sockets in
    // order; a kill can make Wine 8's server fail and take every program of the prefix with it.
    static void end(QProcess* program) {
        if (program->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(program->processId()), SIGINT);
        if (!program->waitForFinished(10000)) {
            program->kill();
            program->waitForFinished(5000);
        }
    }

    // Stops the prefix's server and every program in it; the prefix stays for the next program.
    void stopPrograms() {
        run({WineMachine::get().wineserver(), QStringLiteral("-k")}, 30000);
        for (auto& p : m_programs)
            p->waitForFinished(5000);
        m_programs.clear();
        killOrphans();
    }

private:
    // Wine 8's server can fail an assertion when a program with open sockets is killed; the prefix's
    // services then outlive it and keep the test's output pipes open. They are found by the prefix,
    // which is this session's alone.
    void killOrphans() {
        const QByteArray mine = "WINEPREFIX=" + QFile::encodeName(prefix());
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 id = pid.toLongLong(&isPid);
            QFile variables(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!isPid || id == QCoreApplication::applicationPid() || !variables.open(QIODevice::ReadOnly))
                continue;
            if (variables.readAll().split('\0').contains(mine))
                ::kill(pid_t(id), SIGKILL);
        }
    }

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
