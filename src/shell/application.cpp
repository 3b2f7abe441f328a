#include "shell/application.h"

#include "common/commandguard.h"

namespace sv::shell {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Stratovault"));
    // Ties the window to the desktop entry and the AppStream component of the same name.
    setDesktopFileName(QStringLiteral("io.github.stratovault.Stratovault"));
    installErrorSink([this](std::exception_ptr error) { handle(error); });
}

Application::~Application() {
    installErrorSink({});
}

void Application::handle(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        m_errorHandler.handle(e);
    } catch (...) {
        m_errorHandler.handleUnknown();
    }
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // The last resort: commands stop their errors themselves (runCommand).
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handle(std::current_exception());
    }
    return false;
}

} // namespace sv::shell
