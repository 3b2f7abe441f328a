#pragma once

#include "capture/desktop/hostprocess.h"
#include "capture/desktop/windowserver.h"

#include <QSemaphore>
#include <QThread>

#include <functional>

// A window server with its own thread and event loop, as another program would run it: the test's
// thread can then block in a synchronous call while the server answers.
class ServerThread : public QThread {
public:
    using Setup = std::function<void(sv::capture::HostProcess&)>;

    ServerThread(const QString& folder, Setup setup) : m_folder(folder), m_setup(std::move(setup)) {}
    ~ServerThread() override { stop(); }

    // Starts the thread and returns once the server listens (or failed to).
    bool startServer() {
        start();
        m_ready.acquire();
        return m_listening;
    }
    void stop() {
        quit();
        wait();
    }
    [[nodiscard]] sv::capture::ProcessId processId() const { return m_id; }

    // Runs `f` on the server's thread with its program and waits for it.
    void runOnServer(const std::function<void(sv::capture::HostProcess&)>& f) {
        QMetaObject::invokeMethod(
            m_server, [this, &f] { f(*m_process); }, Qt::BlockingQueuedConnection);
    }

protected:
    void run() override {
        sv::capture::HostProcess process(sv::capture::WindowServer::newProcessId());
        m_id = process.id();
        m_setup(process);
        sv::capture::WindowServer server(process);
        m_listening = server.listen(m_folder);
        m_process = &process;
        m_server = &server;
        m_ready.release();
        exec();
        m_server = nullptr;
        m_process = nullptr;
    }

private:
    QString m_folder;
    Setup m_setup;
    QSemaphore m_ready;
    bool m_listening = false;
    sv::capture::ProcessId m_id = 0;
    sv::capture::HostProcess* m_process = nullptr;
    sv::capture::WindowServer* m_server = nullptr;
};
