// Times Add against a running stand-in host: a default capture (performance, trades, equity and
// script) next to an empty one (every part switched off), which finds the windows, reads the names
// and writes the row but waits for no copy. The difference is what the clipboard round trips and
// the parsing cost. Run by hand under a display: build/<dir>/bench/bench_hostcapture [captures];
// with SV_BENCH_LOG set it also prints the end of the program's log.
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
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace sv;
using options::Command;

namespace {

// Milliseconds of each of `count` Add commands.
std::vector<double> timeCaptures(shell::TFormMain& form, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        form.actions()[Command::ASave_Execute]->trigger();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    return times;
}

void setParts(shell::TFormMain& form, bool on) {
    for (Command part : {Command::ASaveOpt_Perf, Command::ASaveOpt_Script, Command::ASaveOpt_Trades,
                         Command::ASaveOpt_Equity})
        form.actions()[part]->setChecked(on);
}

} // namespace

int main(int argc, char** argv) {
    const BenchProgramHome folders(QStringLiteral(SV_DICTIONARY));
    if (!folders.ready("bench_hostcapture"))
        return 1;
    shell::Application app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    store::DatabaseFolder(folders.homeFile(QStringLiteral("db")))
        .createTable(QStringLiteral("t"), store::Dictionary::fromFile(QStringLiteral(SV_DICTIONARY)));

    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/sv-standin"), {});
    if (!host.waitForStarted(10000)) {
        std::fprintf(stderr, "sv-standin did not start\n");
        return 1;
    }
    {
        capture::RemoteDesktop remote(folders.desktop(), 1000);
        capture::HostAccess access(remote);
        const QDeadlineTimer deadline(20000);
        while (access.FindHostWindow() == 0 && !deadline.hasExpired())
            QThread::msleep(50);
    }

    {
        shell::TFormMain form;
        form.create();
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));

        timeCaptures(form, 2); // warm-up: first clipboard owner change, first parse
        setParts(form, false);
        const double empty = median(timeCaptures(form, count));
        setParts(form, true);
        const double full = median(timeCaptures(form, count));

        std::printf("stand-in ChartScript test, medians of %d captures\n", count);
        std::printf("%-52s %8.1f ms\n", "empty capture (no part wanted): the floor", empty);
        std::printf("%-52s %8.1f ms\n", "default capture (all four parts)", full);
        std::printf("%-52s %8.1f ms (goal < 50 ms)\n", "  beyond the floor", full - empty);
        const qint64 rows = store::ReportTable(store::DatabaseFolder(folders.homeFile(QStringLiteral("db"))),
                                               QStringLiteral("t"))
                                .recordCount();
        std::printf("%-52s %8lld\n", "reports stored", static_cast<long long>(rows));
    }
    // The program's log shows where a capture's time goes, step by step.
    if (qEnvironmentVariableIsSet("SV_BENCH_LOG")) {
        QFile log(folders.homeFile(QStringLiteral("log.txt")));
        if (log.open(QIODevice::ReadOnly)) {
            const QByteArray tail = log.readAll().right(4000);
            std::fwrite(tail.constData(), 1, size_t(tail.size()), stdout);
        }
    }
    host.kill();
    host.waitForFinished(5000);
    return 0;
}
