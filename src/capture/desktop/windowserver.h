#pragma once

#include "capture/desktop/hostprocess.h"

#include <QObject>
#include <QString>

#include <memory>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;

namespace sv::capture {

// Publishes one program's windows (a HostProcess) on a Unix socket in the desktop folder, so that
// RemoteDesktop clients of the same user can read them and send and post messages. Sent messages are
// answered on this object's thread at once; posted ones are queued and dispatched from its event
// loop in arrival order. Every request is checked; a malformed one is refused and a broken stream or
// a peer of another user is dropped.
class WindowServer : public QObject {
    Q_OBJECT
public:
    // `process` must outlive the server and belong to the server's thread.
    explicit WindowServer(HostProcess& process, QObject* parent = nullptr);
    ~WindowServer() override;

    // A process id for a new published program: the system's process id, made unique among the
    // servers of this program. Pass it to the HostProcess that the server will publish.
    [[nodiscard]] static ProcessId newProcessId();

    // Listens on <folder>/<process id>.sock; `folder` defaults to desktopFolder(). False, with
    // errorString(), when the folder is not private or the socket cannot be made.
    bool listen(const QString& folder = {});
    void close();
    [[nodiscard]] QString errorString() const { return m_error; }

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    // The reply body, or nullopt for a malformed request. A post sets `noReply`: it is never answered.
    std::optional<QByteArray> handle(quint8 code, const QByteArray& body, bool* noReply);

    struct Connection;

    HostProcess& m_process;
    QLocalServer* m_server = nullptr;
    std::unordered_map<QLocalSocket*, std::unique_ptr<Connection>> m_connections;
    QString m_error;
};

} // namespace sv::capture
