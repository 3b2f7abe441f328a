// The stand-in host: shows windows shaped like the trading host's and publishes them through a
// window server, so that Stratovault can capture backtests without the real host.

#include "capture/desktop/windowserver.h"
#include "hostmainwindow.h"
#include "qtstandin.h"
#include "scenario.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sv-standin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the trading host, for Stratovault"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("scenario"), QStringLiteral("Scenario folder (optional)"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the main window to <file> once shown."), QStringLiteral("file"));
    parser.addOption(screenshot);
    const QCommandLineOption foreign(
        QStringLiteral("foreign-clipboard"),
        QStringLiteral(
            "Act as another program: write <text> to the clipboard and stay until it is replaced."),
        QStringLiteral("text"));
    parser.addOption(foreign);
    parser.process(app);

    // In this mode no windows are built. The process quits once another program takes over the
    // clipboard, or after 30 seconds at the latest.
    if (parser.isSet(foreign)) {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(parser.value(foreign));
        QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
            // A change made while this program still owns the clipboard does not end it; only lost
            // ownership does.
            if (!clipboard->ownsClipboard())
                QApplication::quit();
        });
        QTimer::singleShot(30000, &app, &QApplication::quit);
        return app.exec();
    }

    sv::standin::HostSetup setup;
    try {
        const QStringList args = parser.positionalArguments();
        // Without a folder argument the built-in defaults are used. Any exception while reading a
        // folder ends the program with its message.
        setup = args.isEmpty() ? sv::standin::HostSetup::defaults()
                               : sv::standin::hostSetupFromFolder(args.first());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sv-standin: %s\n", e.what());
        return 2;
    }

    sv::capture::HostProcess process(sv::capture::WindowServer::newProcessId());
    sv::standin::HostMainWindow window(setup, process);
    // Publish only the finished window tree.
    sv::capture::WindowServer server(process);
    if (!server.listen()) {
        std::fprintf(stderr, "sv-standin: cannot publish the windows: %s\n",
                     qPrintable(server.errorString()));
        return 1;
    }
    window.show();

    // The picture is taken 800 ms after the window is shown, from the window's own rendering
    // through grab. A failed save is reported, but the program keeps running.
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(800, &window, [&window, file] {
            if (!window.grab().save(file))
                std::fprintf(stderr, "sv-standin: cannot save %s\n", qPrintable(file));
        });
    }
    return app.exec();
}
