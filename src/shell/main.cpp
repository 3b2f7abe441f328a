#include "shell/application.h"
#include "shell/formmain.h"
#include "shell/singleinstance.h"

int main(int argc, char** argv)
{
    sv::shell::TApplication app(argc, argv);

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
    form.show();
    return app.exec();
}
