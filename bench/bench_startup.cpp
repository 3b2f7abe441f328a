// Times the program's start-up to its mapped main window against a minimal Qt window's, and lists the
// libraries each has loaded by then. Run by hand under an X display without a window manager (for
// example xvfb-run -a build/<dir>/bench/bench_startup [ROUNDS]).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The shared libraries mapped into a process.
QSet<QString> loadedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QString> libraries;
    if (!maps.open(QIODevice::ReadOnly))
        return libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            libraries.insert(QString::fromLocal8Bit(line.mid(slash)).section(QLatin1Char('/'), -1));
    }
    return libraries;
}

struct Start {
    qint64 ms = -1;
    QSet<QString> libraries;
};

// Starts the command and waits for the first top-level window it maps; the process is ended after.
// `x` listens to the root window's substructure.
Start timeToMappedWindow(xcb_connection_t* x, const QString& program, const QStringList& arguments) {
    Start start;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (timer.elapsed() < 30000) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (!event) {
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForFinished(1);
            continue;
        }
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) {
            start.ms = timer.elapsed();
            start.libraries = loadedLibraries(process.processId());
            break;
        }
    }
    if (start.ms < 0)
        std::fprintf(stderr, "%s mapped no window in %lld ms (exit status %d)\n", qPrintable(program),
                     static_cast<long long>(timer.elapsed()), process.exitCode());
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
    // The ended program's unmaps and destroys are no news for the next round.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(x))
        std::free(stale);
    return start;
}

qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // The minimal window: this program started again with one argument.
    if (argc == 2 && qstrcmp(argv[1], "--minimal-window") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.resize(640, 480);
        window.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    // A fresh program folder each run would time the first start only; one folder serves all runs.
    QTemporaryDir home;
    QFile::copy(QStringLiteral(SV_DICTIONARY), home.filePath(QStringLiteral("dictionary")));
    qputenv("STRATOVAULT_HOME", home.path().toUtf8());

    // One connection for all rounds: it also keeps the X server from resetting between them.
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    QList<qint64> minimal;
    QList<qint64> program;
    QSet<QString> minimalLibraries;
    QSet<QString> programLibraries;
    for (int round = 0; round < rounds; ++round) {
        const Start a = timeToMappedWindow(x, QCoreApplication::applicationFilePath(), {"--minimal-window"});
        const Start b = timeToMappedWindow(x, QStringLiteral(SV_PROGRAM), {});
        if (a.ms < 0 || b.ms < 0) {
            xcb_disconnect(x);
            return 1;
        }
        minimal << a.ms;
        program << b.ms;
        minimalLibraries = a.libraries;
        programLibraries = b.libraries;
    }
    const qint64 m = median(minimal);
    const qint64 p = median(program);
    std::printf("%-44s %6lld ms  %3lld libraries\n", "minimal Qt window, median start to map",
                static_cast<long long>(m), static_cast<long long>(minimalLibraries.size()));
    std::printf("%-44s %6lld ms  %3lld libraries  %.2fx the minimal window\n",
                "Stratovault, median start to mapped window", static_cast<long long>(p),
                static_cast<long long>(programLibraries.size()), double(p) / double(std::max<qint64>(m, 1)));
    xcb_disconnect(x);
    QStringList extra = (programLibraries - minimalLibraries).values();
    extra.sort();
    std::printf("libraries beyond the minimal window's: %s\n", qPrintable(extra.join(QLatin1Char(' '))));
    return 0;
}
