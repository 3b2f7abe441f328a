#pragma once

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

namespace sv::store {
class ReportSession;
}

namespace sv::shell {

// What the application-wide handler does with an error that no command caught: log it, show it,
// clear the busy flags and the wait cursor. The program then goes on.
class ErrorHandler {
public:
    using Presenter = std::function<void(const QString& message)>;

    // The box that shows the message; tests replace it.
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    // The session whose busy flags an error clears.
    void setSession(store::ReportSession* session);

    void handle(const std::exception& error);
    void handleUnknown();

    // A full stop is added when the last character's code is above that of '.'.
    [[nodiscard]] static QString withFullStop(const QString& message);
    [[nodiscard]] static QString className(const std::exception& error);

private:
    void report(const QString& message, const QString& className);

    Presenter m_presenter;
    QPointer<store::ReportSession> m_session;
};

} // namespace sv::shell
