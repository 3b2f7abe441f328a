#pragma once

#include <QObject>

class QSocketNotifier;

namespace sv::shell {

// Turns SIGTERM and SIGHUP (a logout, a service manager stopping the program) into a signal on the
// event loop, so that the window closes the way a click on its close button does and nothing
// typed is lost. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace sv::shell
