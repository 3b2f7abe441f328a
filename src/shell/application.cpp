#include "shell/application.h"

namespace sv::shell {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Stratovault"));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        m_errorHandler.handle(error);
    } catch (...) {
        m_errorHandler.handleUnknown();
    }
    return false;
}

} // namespace sv::shell
