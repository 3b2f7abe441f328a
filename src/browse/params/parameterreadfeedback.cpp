/*
 * Turns parameter-read progress into visible feedback. While alive, the object is the thread's
 * read listener. progressed restarts the throttle at 0 and, for each step the throttle passes,
 * shows a text and keeps a wait cursor. finish removes both when the read ends or the object dies.
 */
#include "browse/params/parameterreadfeedback.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace sv::browse {

ParameterReadFeedback::ParameterReadFeedback(Show show, ProgressThrottle::Clock clock)
    : m_show(std::move(show)), m_throttle(50, std::move(clock)), m_scope(*this) {}

ParameterReadFeedback::~ParameterReadFeedback() {
    finish();
}

QString ParameterReadFeedback::progressText(const QString& script, int percent) {
    return QStringLiteral("Reading the parameters of %1: %2%").arg(script).arg(percent);
}

ParameterReadFeedback::Show ParameterReadFeedback::inStatusBar(QWidget* widget) {
    // The QPointer makes the function do nothing once the widget is gone.
    return [widget = QPointer<QWidget>(widget)](const QString& text) {
        if (auto* main = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr)
            main->statusBar()->showMessage(text);
    };
}

void ParameterReadFeedback::progressed(const QString& script, int done, int total) {
    if (done == 0)
        m_throttle.start();
    // done at or past total ends the read, and so does a total of 0.
    if (done >= total)
        return finish();
    if (!m_throttle.pass(done, total))
        return;
    // The wait cursor comes only with the first text shown, so a quick read never shows it.
    if (!m_wait)
        m_wait.emplace();
    m_show(progressText(script, ProgressThrottle::percent(done, total)));
    // The window repaints and answers the system meanwhile; clicks and keys wait for the read.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ParameterReadFeedback::finish() {
    // A read that never passed the throttle showed nothing and sends no empty text.
    if (!m_wait)
        return;
    m_wait.reset();
    m_show(QString());
}

} // namespace sv::browse
