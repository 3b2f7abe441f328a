/*
 * Serves one HostProcess's windows and simulated memory to other programs of the same user, over a
 * local socket in the desktop folder. listen prepares the folder, clears a stale socket file and
 * starts accepting. Each accepted peer is checked by its credentials and gets a frame reader. Its
 * incoming bytes are split into frames that handle decodes, and each answer goes back under the
 * request's serial with a status. Posts are only queued in the process, and its post notifier
 * schedules their dispatch through this object's event loop. close aborts all clients and drops
 * their state.
 */
#include "capture/desktop/windowserver.h"

#include "capture/desktop/desktopfolder.h"
#include "capture/desktop/hostmessages.h"
#include "capture/desktop/simulatedmemory.h"
#include "capture/desktop/wireprotocol.h"
#include "common/tracelog.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <atomic>
#include <unistd.h>

namespace sv::capture {

namespace {

// Replies that a client leaves unread beyond this drop the client.
constexpr qint64 kMaxUnreadReplies = 8 << 20;

// Compares the peer uid read from the descriptor with this process's own uid. When no credentials
// can be read, the peer is refused.
bool peerIsSameUser(qintptr descriptor) {
    const std::optional<PeerCredentials> peer = peerCredentials(int(descriptor));
    return peer && peer->uid == getuid();
}

QByteArray handleList(const QList<WindowHandle>& handles) {
    wire::Writer w;
    // The count written is the number actually sent, so a list longer than wire::kMaxHandles is
    // cut rather than misdescribed.
    const auto n = std::min<qsizetype>(handles.size(), wire::kMaxHandles);
    w.u32(quint32(n));
    for (qsizetype i = 0; i < n; ++i)
        w.u64(handles[i]);
    return w.data();
}

} // namespace

// The reader keeps partial frames between readyRead signals. handling marks a readFrom that is
// still in progress for this client.
struct WindowServer::Connection {
    wire::FrameReader reader;
    bool handling = false;
};

WindowServer::WindowServer(HostProcess& process, QObject* parent) : QObject(parent), m_process(process) {
    // The queued call makes dispatchPosted run later, in this object's thread, rather than inside
    // whoever posted.
    m_process.setPostNotifier([this] {
        QMetaObject::invokeMethod(
            this, [this] { m_process.dispatchPosted(); }, Qt::QueuedConnection);
    });
}

WindowServer::~WindowServer() {
    // The notifier is detached first, so no further dispatch is queued for an object being
    // destroyed.
    m_process.setPostNotifier(nullptr);
    close();
}

ProcessId WindowServer::newProcessId() {
    static std::atomic<ProcessId> serial{0};
    // The multiples stay below the bridge's ids, so a Linux server and a Wine one never share an id.
    return ProcessId(::getpid()) % wire::kPidSpan + serial++ % wire::kLinuxSpans * wire::kPidSpan;
}

bool WindowServer::listen(const QString& folder) {
    close();
    const QString dir = folder.isEmpty() ? desktopFolder() : folder;
    if (!prepareDesktopFolder(dir, &m_error)) {
        writeLog(m_error);
        return false;
    }
    const QString path = serverSocketPath(dir, m_process.id());
    if (QFile::exists(path)) {
        // Left by a program that ended without cleaning up (its id is ours now, so it is gone).
        QLocalSocket probe;
        probe.connectToServer(path);
        // A server that accepts within 200 ms is live, so its path is left alone. Otherwise the
        // stale file is removed so that listen can bind.
        if (probe.waitForConnected(200)) {
            m_error = QStringLiteral("Another window server uses %1").arg(path);
            return false;
        }
        QLocalServer::removeServer(path);
    }
    m_server = new QLocalServer(this);
    // Restricts the socket file to this user; peers are also checked by their credentials on
    // accept.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &WindowServer::acceptConnections);
    if (!m_server->listen(path)) {
        m_error = m_server->errorString();
        // The failed server is deleted so that m_server stays null and close does nothing.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void WindowServer::close() {
    if (!m_server)
        return;
    // Accepted sockets are children of the server, so aborting them here ends every client before
    // the server is deleted.
    const auto sockets = m_server->findChildren<QLocalSocket*>();
    for (QLocalSocket* s : sockets)
        s->abort();
    m_server->close();
    m_connections.clear();
    delete m_server;
    m_server = nullptr;
}

void WindowServer::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            writeLog(QStringLiteral("Window server: refused a peer of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.emplace(socket, std::make_unique<Connection>());
        // The destroyed handler erases the entry, so the map holds state only for live sockets. A
        // disconnect leads there through deleteLater.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.erase(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void WindowServer::readFrom(QLocalSocket* socket) {
    const auto it = m_connections.find(socket);
    Connection* state = it == m_connections.end() ? nullptr : it->second.get();
    // A handler that runs a nested event loop must not see the next request before it has answered.
    if (!state || state->handling)
        return;
    state->handling = true;
    // A handler may run a nested event loop in which the socket is deleted. Its state goes with
    // it, so each step after handle checks the guard first.
    const QPointer<QLocalSocket> guard(socket);
    // The outer loop rereads because readyRead during handling returns early, and bytes that
    // arrive meanwhile would otherwise wait for the next signal.
    while (guard && socket->bytesAvailable() > 0) {
        state->reader.append(socket->readAll());
        while (guard) {
            const std::optional<wire::Frame> frame = state->reader.next();
            if (!frame)
                break;
            bool noReply = false;
            const std::optional<QByteArray> reply = handle(frame->code, frame->body, &noReply);
            if (!guard)
                return;
            if (noReply)
                continue;
            // A request that does not decode gets an empty Malformed frame under the same serial,
            // so the client can still match it.
            const auto status = reply ? wire::Status::Ok : wire::Status::Malformed;
            socket->write(wire::encodeFrame(frame->serial, quint8(status), reply.value_or(QByteArray())));
            // A client that sends requests but never reads would otherwise grow the write buffer
            // without bound.
            if (socket->bytesToWrite() > kMaxUnreadReplies) {
                writeLog(QStringLiteral("Window server: dropped a client that reads no replies"));
                socket->abort();
                return;
            }
        }
        // A failed reader means the byte stream can no longer be split into frames, so the client
        // is dropped.
        if (guard && state->reader.failed()) {
            writeLog(QStringLiteral("Window server: dropped a client that broke the protocol"));
            socket->abort();
            return;
        }
    }
    // If the socket is gone, its state was freed along with its map entry and must not be touched.
    if (guard)
        state->handling = false;
}

std::optional<QByteArray> WindowServer::handle(quint8 code, const QByteArray& body, bool* noReply) {
    using wire::Op;
    // A post is never answered, not even when it is malformed.
    *noReply = code == quint8(Op::Post);
    const std::optional<wire::Request> request =
        wire::decodeRequest(code, std::string_view(body.constData(), size_t(body.size())));
    if (!request)
        return std::nullopt;
    const wire::Request& q = *request;
    // Limits FindChild and WindowProcess to handles that this process holds.
    const auto own = [this](WindowHandle h) { return m_process.contains(h); };
    const auto text = [](std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    };
    wire::Writer w;

    switch (q.op) {
    case Op::Hello:
        return w.u32(m_process.id()).u32(wire::kVersion).data();
    case Op::TopLevel:
        return handleList(m_process.topLevelWindows());
    case Op::Descendants:
        return handleList(m_process.descendants(q.window));
    case Op::ClassName:
    case Op::WindowText: {
        const QString name =
            q.op == Op::ClassName ? m_process.className(q.window) : m_process.caption(q.window);
        // The text is cut to bufferSize - 1, so a bufferSize of 256 allows at most 255.
        return w.bytes(cutUtf8(name, qsizetype(q.bufferSize) - 1)).data();
    }
    case Op::FindChild: {
        // Criteria bit 1 selects matching by class name and bit 2 by caption; an unset bit passes
        // nullopt. A parent that is not ours answers 0.
        const WindowHandle found =
            own(q.window)
                ? m_process.findChild(q.window,
                                      (q.criteria & 1) ? std::optional(text(q.className)) : std::nullopt,
                                      (q.criteria & 2) ? std::optional(text(q.caption)) : std::nullopt)
                : 0;
        return w.u64(found).data();
    }
    case Op::FirstChild:
        return w.u64(m_process.firstChild(q.window)).data();
    case Op::NextSibling:
        return w.u64(m_process.nextSibling(q.window)).data();
    case Op::Post:
        m_process.post(q.window, {q.message, q.wParam, q.lParam});
        return std::nullopt;
    case Op::Send: {
        WindowMessage m{q.message, q.wParam, q.lParam};
        // WM_GETTEXT's wParam is the length of the buffer the handler fills, so it is capped at
        // wire::kMaxTransfer before the process sees it.
        if (m.message == WM_GETTEXT)
            m.wParam = std::min<quint64>(m.wParam, wire::kMaxTransfer);
        QByteArray reply;
        const qint64 result = m_process.send(q.window, m, &reply);
        // The reply carries the handler's result followed by whatever bytes it returned.
        return w.i64(result).bytes(reply).data();
    }
    case Op::WindowProcess:
        return w.u32(own(q.window) ? m_process.id() : 0).data();
    case Op::OpenProcess: {
        const quint32 known = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;
        // Only our own id opens, with nonzero access made solely of the VM bits. PROCESS_VM_READ
        // alone succeeds; any other bit makes it fail.
        return w.u8(q.processId == m_process.id() && q.access != 0 && (q.access & ~known) == 0).data();
    }
    case Op::Allocate:
        // Invalid type or protection answers 0, the same value as a refused allocation.
        return w.u64(isValidAllocation(q.type, q.protection) ? m_process.memory().allocate(q.size) : 0)
            .data();
    case Op::Release:
        return w.u8(isValidRelease(q.size, q.type) && m_process.memory().release(q.address)).data();
    case Op::ReadMemory: {
        QByteArray data(qsizetype(q.size), '\0');
        // A failed read answers a lone 0 byte. A successful one answers 1 followed by the bytes.
        if (!m_process.memory().read(q.address, std::span<char>(data.data(), data.size())))
            return w.u8(0).data();
        return w.u8(1).bytes(data).data();
    }
    case Op::WriteMemory:
        return w.u8(m_process.memory().write(q.address, std::span<const char>(q.data.data(), q.data.size())))
            .data();
    case Op::PointerSize:
        // The published memory is that of a 32-bit host.
        return w.u8(4).data();
    case Op::ClipboardOwner:
        // The system clipboard tells its owner itself; only a go-between like Wine needs asking.
        return std::nullopt;
    case Op::Conventions: {
        const std::optional<HostConventions>& c = m_process.conventions();
        // Answered only for our own id when conventions are known; otherwise the reply is
        // Malformed.
        if (q.processId != m_process.id() || !c)
            return std::nullopt;
        // Each field is cut to wire::kMaxConventionSize.
        const auto cut = [](const QString& t) { return cutUtf8(t, wire::kMaxConventionSize); };
        return w.bytes(cut(c->decimalSeparator))
            .bytes(cut(c->thousandSeparator))
            .bytes(cut(c->currencySymbol))
            .bytes(cut(c->shortDateFormat))
            .bytes(cut(c->shortTimeFormat))
            .data();
    }
    }
    // Ops that the switch does not return from are answered as Malformed.
    return std::nullopt;
}

} // namespace sv::capture
