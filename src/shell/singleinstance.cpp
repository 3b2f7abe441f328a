/*
 * Keeps the program to one running instance per user and lets a later start reach the running one.
 * IsFirstInstance takes a named lock file in instanceFolder() and holds it in a function-local
 * static until the process ends. InstanceMessenger::start either connects to a running instance's
 * socket and sends it a query, or takes a second lock and listens on that socket itself.
 * onNewConnection then turns each query it reads into queryReceived. A message is a qint32 kind
 * followed by a qint64 process id, written with QDataStream.
 */
#include "shell/singleinstance.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <memory>
#include <unistd.h>

namespace sv::shell {

namespace {

std::unique_ptr<QLockFile>& heldInstanceLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString lockPath(const QString& name) {
    QString safe = name;
    // Both backslashes and slashes become underscores, so the name "a/b" gives the single file
    // "a_b.lock" in the folder.
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return instanceFolder() + QLatin1Char('/') + safe + QStringLiteral(".lock");
}

constexpr int kConnectTimeoutMs = 1000;

} // namespace

QString instanceFolder() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // For example, uid 1000 gives /tmp/stratovault-1000, which is created when missing and set
        // to owner-only permissions.
        folder = QStringLiteral("/tmp/stratovault-%1").arg(getuid());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

bool IsFirstInstance(const QString& name) {
    auto lock = std::make_unique<QLockFile>(lockPath(name));
    // A stale time of 0 keeps an existing lock from being judged stale by its age, and tryLock(0)
    // fails at once instead of waiting.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    // Moving the lock into the static keeps the file locked after this function returns.
    heldInstanceLock() = std::move(lock);
    return true;
}

InstanceMessenger::InstanceMessenger(QObject* parent) : QObject(parent) {}

InstanceMessenger::~InstanceMessenger() = default;

bool InstanceMessenger::start() {
    const QString socketPath = instanceFolder() + QLatin1Char('/') + QLatin1String(kName);
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
        QByteArray message;
        QDataStream(&message, QIODevice::WriteOnly)
            << qint32(InstanceQuery) << qint64(QCoreApplication::applicationPid());
        probe.write(message);
        probe.waitForBytesWritten(kConnectTimeoutMs);
        probe.disconnectFromServer();
        return true;
    }

    // Only the holder of the messenger lock may remove a stale socket and listen.
    m_lock = std::make_unique<QLockFile>(socketPath + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    // Another process holds the messenger lock, so this one neither removes the socket nor
    // listens, and isListening() stays false.
    if (!m_lock->tryLock(0))
        return false;
    // Clears a socket file left by an instance that ended without removing it, which would
    // otherwise make listen fail.
    QLocalServer::removeServer(socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceMessenger::onNewConnection);
    // Also false on success; the caller tells listening from inactive with isListening().
    return false;
}

void InstanceMessenger::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Waits for the full 12 bytes (4 for the kind, 8 for the pid); readyRead fires again
            // when more data arrives.
            if (socket->bytesAvailable() < qint64(sizeof(qint32) + sizeof(qint64)))
                return;
            QDataStream in(socket);
            qint32 kind = 0;
            qint64 pid = 0;
            in >> kind >> pid;
            socket->readAll();
            // Only the query is acted on; anything else is ignored.
            if (kind == InstanceQuery)
                Q_EMIT queryReceived();
        });
    }
}

} // namespace sv::shell
