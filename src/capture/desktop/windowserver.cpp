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

bool peerIsSameUser(qintptr descriptor) {
    const std::optional<PeerCredentials> peer = peerCredentials(int(descriptor));
    return peer && peer->uid == getuid();
}

QByteArray handleList(const QList<WindowHandle>& handles) {
    wire::Writer w;
    const auto n = std::min<qsizetype>(handles.size(), wire::kMaxHandles);
    w.u32(quint32(n));
    for (qsizetype i = 0; i < n; ++i)
        w.u64(handles[i]);
    return w.data();
}

} // namespace

struct WindowServer::Connection {
    wire::FrameReader reader;
    bool handling = false;
};

WindowServer::WindowServer(HostProcess& process, QObject* parent) : QObject(parent), m_process(process) {
    m_process.setPostNotifier([this] {
        QMetaObject::invokeMethod(
            this, [this] { m_process.dispatchPosted(); }, Qt::QueuedConnection);
    });
}

WindowServer::~WindowServer() {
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
        if (probe.waitForConnected(200)) {
            m_error = QStringLiteral("Another window server uses %1").arg(path);
            return false;
        }
        QLocalServer::removeServer(path);
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &WindowServer::acceptConnections);
    if (!m_server->listen(path)) {
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void WindowServer::close() {
    if (!m_server)
        return;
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
    const QPointer<QLocalSocket> guard(socket);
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
            const auto status = reply ? wire::Status::Ok : wire::Status::Malformed;
            socket->write(wire::encodeFrame(frame->serial, quint8(status), reply.value_or(QByteArray())));
            if (socket->bytesToWrite() > kMaxUnreadReplies) {
                writeLog(QStringLiteral("Window server: dropped a client that reads no replies"));
                socket->abort();
                return;
            }
        }
        if (guard && state->reader.failed()) {
            writeLog(QStringLiteral("Window server: dropped a client that broke the protocol"));
            socket->abort();
            return;
        }
    }
    if (guard)
        state->handling = false;
}

std::optional<QByteArray> WindowServer::handle(quint8 code, const QByteArray& body, bool* noReply) {
    using wire::Op;
    wire::Reader r(body);
    wire::Writer w;
    const auto own = [this](WindowHandle h) { return m_process.contains(h); };
    if (code == 0 || code > wire::kLastOp)
        return std::nullopt;

    switch (Op(code)) {
    case Op::Hello:
        if (!r.finish())
            return std::nullopt;
        return w.u32(m_process.id()).u32(wire::kVersion).data();
    case Op::TopLevel:
        if (!r.finish())
            return std::nullopt;
        return handleList(m_process.topLevelWindows());
    case Op::Descendants: {
        const WindowHandle h = r.u64();
        if (!r.finish())
            return std::nullopt;
        return handleList(m_process.descendants(h));
    }
    case Op::ClassName:
    case Op::WindowText: {
        const WindowHandle h = r.u64();
        const quint32 buffer = r.u32();
        if (!r.finish() || buffer > wire::kMaxNameSize)
            return std::nullopt;
        const QString text = Op(code) == Op::ClassName ? m_process.className(h) : m_process.caption(h);
        return w.bytes(cutUtf8(text, qsizetype(buffer) - 1)).data();
    }
    case Op::FindChild: {
        const WindowHandle parent = r.u64();
        const quint8 criteria = r.u8();
        const QString className = r.text(wire::kMaxNameSize);
        const QString caption = r.text(wire::kMaxNameSize);
        if (!r.finish() || criteria > 3)
            return std::nullopt;
        const WindowHandle found =
            own(parent)
                ? m_process.findChild(parent, (criteria & 1) ? std::optional(className) : std::nullopt,
                                      (criteria & 2) ? std::optional(caption) : std::nullopt)
                : 0;
        return w.u64(found).data();
    }
    case Op::FirstChild:
    case Op::NextSibling: {
        const WindowHandle h = r.u64();
        if (!r.finish())
            return std::nullopt;
        return w.u64(Op(code) == Op::FirstChild ? m_process.firstChild(h) : m_process.nextSibling(h)).data();
    }
    case Op::Send:
    case Op::Post: {
        const WindowHandle h = r.u64();
        WindowMessage m;
        m.message = r.u32();
        m.wParam = r.u64();
        m.lParam = r.i64();
        if (Op(code) == Op::Post) {
            *noReply = true;
            if (r.finish())
                m_process.post(h, m);
            return std::nullopt;
        }
        if (!r.finish())
            return std::nullopt;
        QByteArray text;
        if (m.message == WM_GETTEXT)
            m.wParam = std::min<quint64>(m.wParam, wire::kMaxTransfer);
        const qint64 result = m_process.send(h, m, &text);
        return w.i64(result).bytes(text).data();
    }
    case Op::WindowProcess: {
        const WindowHandle h = r.u64();
        if (!r.finish())
            return std::nullopt;
        return w.u32(own(h) ? m_process.id() : 0).data();
    }
    case Op::OpenProcess: {
        const ProcessId id = r.u32();
        const quint32 access = r.u32();
        if (!r.finish())
            return std::nullopt;
        const quint32 known = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;
        return w.u8(id == m_process.id() && access != 0 && (access & ~known) == 0).data();
    }
    case Op::Allocate: {
        const quint32 size = r.u32();
        const quint32 type = r.u32();
        const quint32 protection = r.u32();
        if (!r.finish())
            return std::nullopt;
        return w.u64(isValidAllocation(type, protection) ? m_process.memory().allocate(size) : 0).data();
    }
    case Op::Release: {
        const quint64 address = r.u64();
        const quint32 size = r.u32();
        const quint32 type = r.u32();
        if (!r.finish())
            return std::nullopt;
        return w.u8(isValidRelease(size, type) && m_process.memory().release(address)).data();
    }
    case Op::ReadMemory: {
        const quint64 address = r.u64();
        const quint32 size = r.u32();
        if (!r.finish() || size > wire::kMaxTransfer)
            return std::nullopt;
        QByteArray data(qsizetype(size), '\0');
        if (!m_process.memory().read(address, std::span<char>(data.data(), data.size())))
            return w.u8(0).data();
        return w.u8(1).bytes(data).data();
    }
    case Op::PointerSize:
        // The published memory is that of a 32-bit host.
        if (!r.finish())
            return std::nullopt;
        return w.u8(4).data();
    case Op::ClipboardOwner:
        // The system clipboard tells its owner itself; only a go-between like Wine needs asking.
        return std::nullopt;
    case Op::Conventions: {
        const ProcessId id = r.u32();
        const std::optional<HostConventions>& c = m_process.conventions();
        if (!r.finish() || id != m_process.id() || !c)
            return std::nullopt;
        const auto text = [](const QString& t) { return cutUtf8(t, wire::kMaxConventionSize); };
        return w.bytes(text(c->decimalSeparator))
            .bytes(text(c->thousandSeparator))
            .bytes(text(c->currencySymbol))
            .bytes(text(c->shortDateFormat))
            .bytes(text(c->shortTimeFormat))
            .data();
    }
    case Op::WriteMemory: {
        const quint64 address = r.u64();
        const QByteArray data = r.bytes(wire::kMaxTransfer);
        if (!r.finish())
            return std::nullopt;
        return w.u8(m_process.memory().write(address, std::span<const char>(data.constData(), data.size())))
            .data();
    }
    }
    return std::nullopt;
}

} // namespace sv::capture
