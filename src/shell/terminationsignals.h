#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace sv::shell {

// Turns SIGTERM and SIGHUP (a logout, a service manager stopping the program) into a signal on the
// event loop, so that the window closes the way a click on its close button does and nothing
// typed is lost. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // On a signal, ends the program through endProgram(window).
    void endOnSignal(QWidget& window);

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

// Ends the program in order without anyone at the screen: every event loop returns, the nested
// ones of open boxes included, and a box opened from now on returns at once; popups, boxes and
// dialogs close as if cancelled; then the window closes as on a click on its close button, which
// stores pending edits.
void endProgram(QWidget& window);

} // namespace sv::shell
