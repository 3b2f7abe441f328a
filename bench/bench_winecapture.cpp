// Times Add of the same ChartScript scenario from the Linux stand-in and, through the Wine bridge, from
// the Win32 stand-in in a 64-bit Wine prefix, and splits both by the steps of the program's log, so
// that the bridge's share (round trips, menu waits, polls) shows step by step. Run by hand under a
// display with Wine installed: build/<dir>/bench/bench_winecapture [captures]
#include "../tests/wine/winesession.h"
#include "benchprogramhome.h"
#include "benchtiming.h"

#include "capture/desktop/remotedesktop.h"
#include "capture/hostaccess.h"
#include "options/commands.h"
#include "shell/actions.h"
#include "shell/application.h"
#include "shell/formmain.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reporttable.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace sv;
using options::Command;

namespace {

struct Timings {
    std::vector<double> totals;
    std::map<QString, std::vector<double>> steps; // by the log line that starts the step
    QStringList order;
    qint64 stored = 0;
};

bool waitForHost(const QString& desktop) {
    capture::RemoteDesktop remote(desktop, 2000);
    capture::HostAccess access(remote);
    const QDeadlineTimer deadline(60000);
    while (access.FindHostWindow() == 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The steps of every capture in the log: the time from each line to the next.
void readSteps(const QString& logPath, Timings& t) {
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return;
    QTime last;
    QString step;
    bool inCapture = false;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.size() < 14)
            continue;
        // "hh:mm:ss.zzz message", whatever the time separator.
        const QTime time(line.mid(0, 2).toInt(), line.mid(3, 2).toInt(), line.mid(6, 2).toInt(),
                         line.mid(9, 3).toInt());
        // Lines that carry a capture's own values name the same step in every capture.
        QString message = line.mid(13);
        for (const QLatin1StringView fixed : {QLatin1StringView("Test "), QLatin1StringView("Host numbers")})
            if (message.startsWith(fixed))
                message = fixed + QStringLiteral("...");
        if (message == QLatin1String("Start save report"))
            inCapture = true;
        if (inCapture && !step.isEmpty()) {
            t.steps[step].push_back(double(last.msecsTo(time)));
            if (!t.order.contains(step))
                t.order << step;
        }
        step = inCapture ? message : QString();
        last = time;
        if (message == QLatin1String("Save report is completed")) {
            inCapture = false;
            step.clear();
        }
    }
}

// `count` captures of the running host into a fresh table, after two unmeasured ones.
Timings timeCaptures(const QString& home, const QString& table, int count) {
    Timings t;
    store::DatabaseFolder db(home + QStringLiteral("/db"));
    db.createTable(table, store::Dictionary::fromFile(QStringLiteral(SV_DICTIONARY)));
    {
        shell::TFormMain form;
        form.create();
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(table));
        for (int i = 0; i < 2; ++i)
            form.actions()[Command::ASave_Execute]->trigger();
        // Only the measured captures are in the log.
        QFile::resize(home + QStringLiteral("/log.txt"), 0);
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            form.actions()[Command::ASave_Execute]->trigger();
            t.totals.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
    }
    readSteps(home + QStringLiteral("/log.txt"), t);
    t.stored = store::ReportTable(db, table).recordCount();
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const BenchProgramHome folders(QStringLiteral(SV_DICTIONARY));
    if (!folders.ready("bench_winecapture"))
        return 1;
    shell::Application app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (const QString why = WineMachine::get().whyCannotRun(QStringLiteral("x86_64")); !why.isEmpty()) {
        std::fprintf(stderr, "bench_winecapture: %s\n", qPrintable(why));
        return 1;
    }
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    const QString scenario = QStringLiteral(SV_SCENARIOS "/chart");

    Timings linux;
    {
        QProcess host;
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(bin + QStringLiteral("/sv-standin"), {scenario});
        if (!host.waitForStarted(10000) || !waitForHost(folders.desktop())) {
            std::fprintf(stderr, "sv-standin did not start\n");
            return 1;
        }
        std::fprintf(stderr, "capturing from the Linux stand-in\n");
        linux = timeCaptures(folders.home(), QStringLiteral("linux"), count);
        host.terminate();
        host.waitForFinished(5000);
    }

    Timings wine;
    {
        std::fprintf(stderr, "making a Wine prefix\n");
        WineSession session;
        if (!session.boot()) {
            std::fprintf(stderr, "no Wine prefix\n");
            return 1;
        }
        session.start(bin + QStringLiteral("/win32-x86_64/sv-standin-win32.exe"),
                      {QDir::toNativeSeparators(scenario)});
        session.start(bin + QStringLiteral("/win32-x86_64/sv-hostbridge.exe"),
                      {QStringLiteral("--folder"), folders.desktop()});
        if (!waitForHost(folders.desktop())) {
            std::fprintf(stderr, "the Win32 stand-in was not reached through the bridge\n");
            return 1;
        }
        std::fprintf(stderr, "capturing through the bridge\n");
        wine = timeCaptures(folders.home(), QStringLiteral("wine"), count);
    }

    std::printf("ChartScript scenario, all four parts, medians of %d captures\n", count);
    std::printf("%-40s %10s %10s %8s\n", "", "Linux", "Wine", "ratio");
    const auto row = [](const QString& name, double a, double b) {
        std::printf("%-40s %8.1f ms %7.1f ms %7.2fx\n", qPrintable(name.left(40)), a, b, a > 0 ? b / a : 0.0);
    };
    for (const QString& step : wine.order)
        row(QStringLiteral("  ") + step, median(linux.steps[step]), median(wine.steps[step]));
    row(QStringLiteral("whole capture"), median(linux.totals), median(wine.totals));
    std::printf("reports stored: %lld from Linux, %lld through Wine (of %d each)\n",
                static_cast<long long>(linux.stored), static_cast<long long>(wine.stored), count + 2);
    return 0;
}
