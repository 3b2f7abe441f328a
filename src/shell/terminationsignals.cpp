#include "shell/terminationsignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace sv::shell {

namespace {

int signalSockets[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the socket the event loop watches.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
        Q_EMIT terminationRequested();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void TerminationSignals::endOnSignal(QWidget& window) {
    connect(this, &TerminationSignals::terminationRequested, &window, [&window] { endProgram(window); });
}

TerminationSignals::~TerminationSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void endProgram(QWidget& window) {
    // First, so that a box the closing window still shows (a failed write) does not wait for a click.
    QCoreApplication::exit(0);
    // A popup menu grabs the input; closing one may bring up its parent menu, so take them in turn.
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (const QPointer<QWidget> other : windows) {
        if (!other || other == &window || other->isHidden())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(other.data()))
            dialog->reject(); // cancelled: nothing half-chosen is applied
        else if (other->isModal())
            other->hide();
    }
    window.close();
}

} // namespace sv::shell
