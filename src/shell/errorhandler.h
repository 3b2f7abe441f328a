#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace sv::shell {

// What the application-wide handler does with an error that no command caught: log it, show it,
// clear the busy flags and the wait cursor. The program then goes on.
class ErrorHandler {
public:
    using Presenter = std::function<void(const QString& message)>;

    // The box that shows the message; tests replace it.
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    // Clears CapturingReport and LoadingReport of the main window.
    void setBusyReset(std::function<void()> reset) { m_busyReset = std::move(reset); }

    void handle(const std::exception& error);
    void handleUnknown();

    // A full stop is added when the last character's code is above that of '.'.
    [[nodiscard]] static QString withFullStop(const QString& message);
    [[nodiscard]] static QString className(const std::exception& error);

private:
    void report(const QString& message, const QString& className);

    Presenter m_presenter;
    std::function<void()> m_busyReset;
};

} // namespace sv::shell
