/*
 * Turns an error that no command caught into log lines, a cleared wait cursor and busy state, and
 * a message. Application calls handle or handleUnknown, and both reduce to report. report writes
 * the message and class name to the log, clears the cursor and the session's busy flags, and
 * passes the message, with a full stop added, to the presenter if one is set. Otherwise it shows a
 * modal critical box.
 */
#include "shell/errorhandler.h"

#include "common/tracelog.h"
#include "common/waitcursor.h"
#include "store/reportsession.h"

#include <QApplication>
#include <QMessageBox>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace sv::shell {

QString ErrorHandler::withFullStop(const QString& message) {
    // Only the code point is compared. "Disk full" becomes "Disk full.", while a message ending in
    // ')' (code below '.') stays unchanged.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString ErrorHandler::className(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which the unique_ptr releases with free. If
    // demangling fails, status is nonzero and the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

void ErrorHandler::setSession(store::ReportSession* session) {
    // m_session is a QPointer, so it reads as null once the session is destroyed, and report then
    // skips it.
    m_session = session;
}

void ErrorHandler::handle(const std::exception& error) {
    report(QString::fromUtf8(error.what()), className(error));
}

void ErrorHandler::handleUnknown() {
    report(QStringLiteral("Unknown error"), QStringLiteral("unknown"));
}

void ErrorHandler::report(const QString& message, const QString& name) {
    writeLog(QStringLiteral("Error ") + message);
    writeLog(QStringLiteral("Error Class ") + name);
    // The cursor goes first so the box is not shown under an hourglass.
    clearWaitCursor();
    // The command that held them was ended by the error.
    if (m_session)
        m_session->clearBusy();
    // The stop is added only for display; the log keeps the message as it was.
    const QString shown = withFullStop(message);
    if (m_presenter) {
        m_presenter(shown);
        return;
    }
    // The box is parented to the active window, which may be null.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Stratovault"), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace sv::shell
