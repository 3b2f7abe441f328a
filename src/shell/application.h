#pragma once

#include "shell/errorhandler.h"

#include <QApplication>

namespace sv::shell {

// Catches every error that escapes an event handler so no exception crosses the event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    [[nodiscard]] ErrorHandler& errorHandler() { return m_errorHandler; }

private:
    void handle(std::exception_ptr error);

    ErrorHandler m_errorHandler;
};

} // namespace sv::shell
