#include "common/commandline.h"
#include "shell/application.h"
#include "shell/formmain.h"
#include "shell/singleinstance.h"
#include "shell/terminationsignals.h"

#include <cstdio>

namespace {

const sv::CommandSyntax kSyntax{
    {},
    QStringLiteral("Keeps, compares and exports the backtests of a trading host. A second start brings the\n"
                   "running window to the front. Exit status: 0 closed, 1 failed to start, 2 bad call."),
    0,
    0};

// --help and --version answer before anything needs a display. Qt's own options (-style, -platform)
// are the window system's to read, so only a line without them is checked in full, afterwards.
bool answeredEarly(int argc, char** argv, int& status) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "-v" || argument == "--version") {
            QStringList positional;
            status = sv::answerCommandLine(kSyntax, argc, argv, positional).value_or(2);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (int status = 0; answeredEarly(argc, argv, status))
        return status;
    sv::shell::Application app(argc, argv);
    if (const sv::CommandLine line = sv::readCommandLine(kSyntax, QCoreApplication::arguments());
        line.exitStatus) {
        std::fputs(line.error.toLocal8Bit().constData(), stderr);
        return *line.exitStatus;
    }

    // A second start wakes the running instance and ends without a window or a log line.
    sv::shell::InstanceMessenger messenger;
    messenger.start();
    if (!sv::shell::IsFirstInstance(QStringLiteral("StratovaultMutex"))) {
        std::fputs("stratovault: Stratovault is already running; its window is brought back\n", stderr);
        return 0;
    }

    sv::shell::TFormMain form;
    app.errorHandler().setSession(form.session());
    QObject::connect(&messenger, &sv::shell::InstanceMessenger::queryReceived, &form,
                     &sv::shell::TFormMain::restoreFromMinimized);
    try {
        form.create();
    } catch (const std::exception& error) {
        app.errorHandler().handle(error);
    }
    // Ended by the session or a service manager: close as the user would, storing pending edits.
    sv::shell::TerminationSignals termination;
    termination.endOnSignal(form);
    form.show();
    return app.exec();
}
