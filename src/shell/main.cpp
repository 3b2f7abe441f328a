#include "shell/application.h"
#include "shell/formmain.h"
#include "shell/singleinstance.h"
#include "shell/terminationsignals.h"

int main(int argc, char** argv) {
    sv::shell::Application app(argc, argv);

    // A second start wakes the running instance and ends without a window or a log line.
    sv::shell::InstanceMessenger messenger;
    messenger.start();
    if (!sv::shell::IsFirstInstance(QStringLiteral("StratovaultMutex")))
        return 0;

    sv::shell::TFormMain form;
    app.errorHandler().setBusyReset([&form] { form.clearBusyFlags(); });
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
