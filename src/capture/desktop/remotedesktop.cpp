/*
 * Implements the desktop interface by talking to window servers found in a private desktop folder.
 * A program id maps either to a local socket whose peer credentials are checked, or, for a bridge
 * server, to a loopback port read from a ticket file, with tokens that both sides must show. Every
 * query goes through call, which opens or reuses the connection, sends one numbered frame and
 * accepts only the frame with the same serial before the reply timeout. Any malformed reply drops
 * the connection. Programs that time out, or whose bridge breaks while its ticket remains, are
 * marked stopped and skipped until forgiveStoppedPrograms.
 */
#include "capture/desktop/remotedesktop.h"

#include "capture/desktop/desktopfolder.h"
#include "capture/desktop/hostmessages.h"
#include "common/tracelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sv::capture {

namespace {

using wire::Op;

// A monotonic clock, so the deadlines do not move when the wall clock is changed.
qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for `events` on `fd` until the deadline, in short slices with `idle` between them; false on
// timeout or error.
bool waitFor(int fd, short events, qint64 deadline, const std::function<void()>& idle) {
    // Slices of at most 10 ms let idle run regularly during a long wait: 35 ms left is waited out
    // as slices of 10, 10, 10 and then what remains.
    constexpr qint64 kSliceMs = 10;
    for (;;) {
        const qint64 left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min(left, kSliceMs)));
        // A hang-up or error also counts as ready, so the caller's next send or recv meets the
        // failure at once instead of waiting out the deadline.
        if (r > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        // A signal that interrupts poll only starts another slice.
        if (r < 0 && errno != EINTR)
            return false;
        idle();
    }
}

// Sends without blocking and without SIGPIPE on a closed peer; a full socket waits for room until
// the deadline, and any other error or a send of zero bytes fails.
bool writeAll(int fd, const QByteArray& data, qint64 deadline, const std::function<void()>& idle) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline, idle))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// The next whole frame from the server, or nothing when the deadline passes, the connection ends
// or the bytes are no frames.
std::optional<wire::Frame> receiveFrame(int fd, wire::FrameReader& reader, qint64 deadline,
                                        const std::function<void()>& idle) {
    // Frames already buffered in the reader are returned before more is read, so one recv that
    // brought several frames serves several calls.
    for (;;) {
        if (auto frame = reader.next())
            return frame;
        if (reader.failed() || !waitFor(fd, POLLIN, deadline, idle))
            return std::nullopt;
        char buffer[64 * 1024];
        // Each read of up to 64 KiB is appended to the reader, which splits it into frames.
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        // EAGAIN after a readiness report only loops back to waiting; end of stream or any other
        // error gives nothing.
        if (n > 0)
            reader.append(QByteArray(buffer, n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return std::nullopt;
    }
}

// The peer must run as this user and its pid must equal the id modulo kPidSpan; no credentials at
// all count as a mismatch.
bool peerIsServer(int fd, ProcessId id) {
    const std::optional<PeerCredentials> peer = peerCredentials(fd);
    return peer && peer->uid == getuid() && peer->pid == id % wire::kPidSpan;
}

// A connected socket to the server at `path`, whose peer must be the process that `id` names; -1 when
// there is none.
int connectLocal(const QString& path, ProcessId id) {
    // A path that does not fit sun_path with room for the terminator is refused rather than cut;
    // the zeroed address supplies the terminator.
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A local connect completes at once or fails (EAGAIN: the server's backlog is full).
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        !peerIsServer(fd, id)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A connected socket to a loopback port by the deadline; -1 when there is none.
int connectLoopback(quint16 port, qint64 deadline, const std::function<void()>& idle) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Requests are small and each waits for its answer: send them at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int error = 0;
    socklen_t length = sizeof(error);
    // A non-blocking connect returns EINPROGRESS; success then needs writability by the deadline
    // and an SO_ERROR of 0, and any failing step closes the socket.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        (errno != EINPROGRESS || !waitFor(fd, POLLOUT, deadline, idle) ||
         ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Handle 0 belongs to every program, as it stands for no window; any other handle must be of the
// program that answered.
bool belongsTo(WindowHandle window, ProcessId id) {
    return window == 0 || processOfHandle(window) == id;
}

} // namespace

// An empty folder argument takes the default desktop folder; any other is normalised with
// cleanPath.
RemoteDesktop::RemoteDesktop(const QString& folder, int replyTimeoutMs)
    : m_folder(folder.isEmpty() ? desktopFolder() : QDir::cleanPath(folder)), m_timeoutMs(replyTimeoutMs) {
    // The folder is there from the start, private, for the bridge and the servers that come later.
    QString reason;
    if (!prepareDesktopFolder(m_folder, &reason))
        writeLog(reason);
    // Whenever a reason came back, the folder counts as already reported, so folderIsSafe does not
    // log it again until a check finds it safe.
    m_warnedUnsafe = !reason.isEmpty();
}

// Closes every open socket; process handles are local numbers and need nothing.
RemoteDesktop::~RemoteDesktop() {
    for (auto& [id, c] : m_connections)
        ::close(c.fd);
}

// Checked on every connect and listing; the reason is logged once per stretch of unsafety, and a
// safe check allows the next one to be logged.
bool RemoteDesktop::folderIsSafe() {
    QString reason;
    if (isSafeDesktopFolder(m_folder, &reason)) {
        m_warnedUnsafe = false;
        return true;
    }
    if (!m_warnedUnsafe)
        writeLog(reason);
    m_warnedUnsafe = true;
    return false;
}

// Empty when nothing is known to keep the host out of reach; an unsafe folder is reported before a
// stopped bridge.
QString RemoteDesktop::unreachableReason() const {
    const QString risk = desktopFolderRisk(m_folder);
    if (!risk.isEmpty())
        return QStringLiteral(
                   "The desktop folder %1 is unsafe (%2), so Wealth-Lab Developer/Pro cannot be reached.")
            .arg(m_folder, risk);
    // A bridge that stopped answering may hold the host's windows: that is no host that is not running.
    for (const ProcessId id : m_stopped)
        if (isBridgeServer(id))
            return QStringLiteral("The Wine bridge does not answer, so Wealth-Lab Developer/Pro cannot be "
                                  "reached.");
    return {};
}

// With the connection gone, the next call reconnects and repeats the Hello, with serials starting
// over.
void RemoteDesktop::drop(ProcessId id) {
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    ::close(it->second.fd);
    m_connections.erase(it);
}

RemoteDesktop::Connection* RemoteDesktop::connection(ProcessId id, qint64 deadline) {
    if (id == 0)
        return nullptr;
    // An existing connection is reused without checking the folder again.
    if (const auto it = m_connections.find(id); it != m_connections.end())
        return &it->second;
    // Stopped programs and an unsafe folder get no connection, so nothing is retried until
    // forgiven.
    if (m_stopped.count(id) != 0 || !folderIsSafe())
        return nullptr;

    std::optional<LoopbackTicket> ticket;
    int fd = -1;
    if (isBridgeServer(id)) {
        // A bridge answers a Hello within its polling interval; one that does not, or a stale ticket
        // on a silent port, must not use up a whole search.
        deadline = std::min(deadline, nowMs() + kHelloWaitMs);
        // Without a ticket file there is no port to try: fd stays -1, and the id is not marked
        // stopped.
        ticket = readLoopbackTicket(loopbackTicketPath(m_folder, id));
        fd = ticket ? connectLoopback(ticket->port, deadline, [this] { keepWaiting(); }) : -1;
    } else {
        // Other servers are reached through a socket file named after the id, whose peer
        // credentials are checked at connect.
        fd = connectLocal(serverSocketPath(m_folder, id), id);
    }
    if (fd < 0) {
        // A ticket whose port refuses is a bridge that died without taking its tickets along.
        if (ticket)
            m_stopped.insert(id);
        return nullptr;
    }
    // Registered before the Hello so its reader keeps any extra bytes; every failure below removes
    // it again through drop.
    Connection& c = m_connections[id];
    c.fd = fd;

    // The server must say who it is before anything else is asked; a bridge server also proves that
    // it knows its secret, after the client has shown its own.
    c.serial = 1;
    const auto idle = [this] { keepWaiting(); };
    wire::Writer hello;
    // Only a bridge connection sends a body, the id and the client token from the ticket; a local
    // server gets an empty Hello.
    if (ticket)
        hello.u32(id).bytes(ticket->clientToken);
    if (writeAll(fd, wire::encodeFrame(c.serial, quint8(Op::Hello), hello.data()), deadline, idle)) {
        if (const auto frame = receiveFrame(fd, c.reader, deadline, idle)) {
            wire::Reader r(frame->body);
            const ProcessId said = r.u32();
            const quint32 version = r.u32();
            // Without a ticket there is nothing to prove; with one, the next bytes must equal the
            // ticket's server token.
            const bool proven = !ticket || r.bytes(wire::kTokenSize) == ticket->serverToken;
            // Accepted only when the serial matches, the status is Ok, no bytes are left over, the
            // server names the id that was asked for and speaks exactly kVersion.
            if (frame->serial == c.serial && frame->code == quint8(wire::Status::Ok) && proven &&
                r.finish() && said == id && version == wire::kVersion)
                return &c;
        }
    }
    drop(id);
    // A failed Hello counts as a missed answer: the program is stopped if the deadline passed or
    // if it is a bridge whose ticket still exists.
    noteMissedAnswer(id, deadline);
    return nullptr;
}

void RemoteDesktop::noteMissedAnswer(ProcessId id, qint64 deadline) {
    // A bridge takes a program's ticket away before it closes the program's connections: a connection
    // that breaks while the ticket is still there is a bridge that died.
    if (nowMs() >= deadline || (isBridgeServer(id) && QFileInfo::exists(loopbackTicketPath(m_folder, id))))
        m_stopped.insert(id);
}

bool RemoteDesktop::stoppedAnswering(ProcessId process) const {
    return m_stopped.count(process) != 0;
}

// Clears every stopped mark, so the next calls try those programs again.
void RemoteDesktop::forgiveStoppedPrograms() {
    m_stopped.clear();
}

quint32 RemoteDesktop::systemProcessId(ProcessId process) const {
    // The server's peer credentials were checked against this when it was connected. A bridge's
    // programs run in Wine and have no process of this system.
    return isBridgeServer(process) ? 0 : process % wire::kPidSpan;
}

// keepWaiting runs before the deadline is fixed; each call has the whole m_timeoutMs for
// connecting and for the reply together.
std::optional<QByteArray> RemoteDesktop::call(ProcessId id, Op op, const QByteArray& body) {
    keepWaiting();
    const qint64 deadline = nowMs() + m_timeoutMs;
    Connection* c = connection(id, deadline);
    if (!c)
        return std::nullopt;
    // Serials rise per connection, so each reply can be matched to its own request.
    const quint32 serial = ++c->serial;
    const auto idle = [this] { keepWaiting(); };
    if (!writeAll(c->fd, wire::encodeFrame(serial, quint8(op), body), deadline, idle)) {
        drop(id);
        noteMissedAnswer(id, deadline);
        return std::nullopt;
    }
    const std::optional<wire::Frame> frame = receiveFrame(c->fd, c->reader, deadline, idle);
    // Only the answer to this request may come: anything else is a broken server. Timed out or
    // broken, the connection goes, so that a late answer is never taken for the next one.
    if (!frame || frame->serial != serial || frame->code > quint8(wire::Status::NoAnswer)) {
        drop(id);
        noteMissedAnswer(id, deadline);
        return std::nullopt;
    }
    // The server is there, but its program did not answer: as silent as a server that did not.
    if (frame->code == quint8(wire::Status::NoAnswer))
        m_stopped.insert(id);
    // Other statuses up to NoAnswer give nothing, but keep the connection and leave the program
    // unmarked.
    if (frame->code != quint8(wire::Status::Ok))
        return std::nullopt;
    return frame->body;
}

// No reply is read for a post; its frame only consumes a serial.
bool RemoteDesktop::post(ProcessId id, const QByteArray& body) {
    Connection* c = connection(id, nowMs() + m_timeoutMs);
    if (!c)
        return false;
    // A post waits for the socket only a moment: a server that leaves it full that long reads
    // nothing and has stopped.
    const auto idle = [this] { keepWaiting(); };
    const QByteArray frame = wire::encodeFrame(++c->serial, quint8(Op::Post), body);
    // A post that cannot be written marks the program stopped at once, without the ticket check
    // that noteMissedAnswer makes.
    if (!writeAll(c->fd, frame, nowMs() + kPostWaitMs, idle)) {
        drop(id);
        m_stopped.insert(id);
        return false;
    }
    return true;
}

// Socket files and tickets are listed sorted by name: 1234.sock gives id 1234 only when that id is
// outside the bridge range, and a .tcp name counts only when its id is inside it.
QList<ProcessId> RemoteDesktop::socketIds() {
    QList<ProcessId> ids;
    if (!folderIsSafe())
        return ids;
    // QDir::System is needed because sockets are not regular files on Unix.
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*.sock"), QStringLiteral("*.tcp")},
                                                       QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const bool ticket = name.endsWith(QLatin1String(".tcp"));
        bool ok = false;
        const ProcessId id = name.chopped(ticket ? 4 : 5).toUInt(&ok);
        // The id's range says which kind of file names a server; the other kind is no server's.
        if (ok && id != 0 && ticket == isBridgeServer(id))
            ids.append(id);
    }
    return ids;
}

// Only ids that connect and pass the Hello within the timeout are returned; each attempt may mark
// an id stopped.
QList<ProcessId> RemoteDesktop::servers() {
    QList<ProcessId> ids;
    for (const ProcessId id : socketIds())
        if (connection(id, nowMs() + m_timeoutMs))
            ids.append(id);
    return ids;
}

std::optional<QList<WindowHandle>> RemoteDesktop::handleList(ProcessId id, Op op, const QByteArray& body) {
    const auto reply = call(id, op, body);
    if (!reply)
        return std::nullopt;
    wire::Reader r(*reply);
    const quint32 count = r.u32();
    // A count above kMaxHandles is refused before reserving, so a bad count cannot force a huge
    // allocation; this one refusal keeps the connection.
    if (count > wire::kMaxHandles)
        return std::nullopt;
    QList<WindowHandle> handles;
    handles.reserve(count);
    // The loop stops early when the reader runs short; finish then fails and the connection is
    // dropped.
    for (quint32 i = 0; i < count && r.ok(); ++i) {
        const WindowHandle h = r.u64();
        if (h == 0 || !belongsTo(h, id)) {
            drop(id);
            return std::nullopt;
        }
        handles.append(h);
    }
    if (!r.finish()) {
        drop(id);
        return std::nullopt;
    }
    return handles;
}

// Unlike in handleList, 0 is an accepted answer here, meaning no such window.
std::optional<WindowHandle> RemoteDesktop::handleReply(ProcessId id, Op op, const QByteArray& body) {
    const auto reply = call(id, op, body);
    if (!reply)
        return std::nullopt;
    wire::Reader r(*reply);
    const WindowHandle h = r.u64();
    if (!r.finish() || !belongsTo(h, id)) {
        drop(id);
        return std::nullopt;
    }
    return h;
}

// A program whose listing fails is skipped; a false from the callback ends the whole enumeration
// over all programs.
void RemoteDesktop::enumTopLevelWindows(const std::function<bool(WindowHandle)>& callback) {
    for (const ProcessId id : servers()) {
        const auto handles = handleList(id, Op::TopLevel, {});
        for (const WindowHandle h : handles.value_or(QList<WindowHandle>{}))
            if (!callback(h))
                return;
    }
}

// Asks one program directly, without listing the folder.
void RemoteDesktop::enumProgramTopLevelWindows(ProcessId process,
                                               const std::function<bool(WindowHandle)>& callback) {
    const auto handles = handleList(process, Op::TopLevel, {});
    for (const WindowHandle h : handles.value_or(QList<WindowHandle>{}))
        if (!callback(h))
            return;
}

void RemoteDesktop::enumDescendantWindows(WindowHandle parent,
                                          const std::function<bool(WindowHandle)>& callback) {
    // Only the program that the parent's handle names is asked.
    if (parent == 0)
        return;
    const auto handles =
        handleList(processOfHandle(parent), Op::Descendants, wire::Writer().u64(parent).data());
    for (const WindowHandle h : handles.value_or(QList<WindowHandle>{}))
        if (!callback(h))
            return;
}

std::optional<QString> RemoteDesktop::text(ProcessId id, Op op, WindowHandle window, int bufferSize) {
    // bufferSize counts the terminator: it must leave room for one character and stay within
    // kMaxNameSize, and the reader takes a text of at most bufferSize - 1.
    if (window == 0 || bufferSize <= 1 || quint32(bufferSize) > wire::kMaxNameSize)
        return std::nullopt;
    const auto reply = call(id, op, wire::Writer().u64(window).u32(quint32(bufferSize)).data());
    if (!reply)
        return std::nullopt;
    wire::Reader r(*reply);
    const QString result = r.text(quint32(bufferSize - 1));
    if (!r.finish()) {
        drop(id);
        return std::nullopt;
    }
    return result;
}

QString RemoteDesktop::className(WindowHandle window, int bufferSize) {
    return text(processOfHandle(window), Op::ClassName, window, bufferSize).value_or(QString());
}

QString RemoteDesktop::windowText(WindowHandle window, int bufferSize) {
    return text(processOfHandle(window), Op::WindowText, window, bufferSize).value_or(QString());
}

WindowHandle RemoteDesktop::findChild(WindowHandle parent, const std::optional<QString>& className,
                                      const std::optional<QString>& caption) {
    if (parent == 0)
        return 0;
    // Bit 1 marks a class name, bit 2 a caption: a caption alone gives criteria 2; both texts are
    // always written, empty when absent, so the bits are what tells absent from empty.
    const quint8 criteria = (className ? 1 : 0) | (caption ? 2 : 0);
    wire::Writer w;
    w.u64(parent).u8(criteria).text(className.value_or(QString())).text(caption.value_or(QString()));
    return handleReply(processOfHandle(parent), Op::FindChild, w.data()).value_or(0);
}

WindowHandle RemoteDesktop::firstChild(WindowHandle window) {
    if (window == 0)
        return 0;
    return handleReply(processOfHandle(window), Op::FirstChild, wire::Writer().u64(window).data())
        .value_or(0);
}

WindowHandle RemoteDesktop::nextSibling(WindowHandle window) {
    if (window == 0)
        return 0;
    return handleReply(processOfHandle(window), Op::NextSibling, wire::Writer().u64(window).data())
        .value_or(0);
}

qint64 RemoteDesktop::send(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam,
                           std::span<char> localBuffer) {
    if (window == 0)
        return 0;
    const ProcessId id = processOfHandle(window);
    const bool getText = message == WM_GETTEXT;
    // The capacity sent is the least of wParam, the local buffer and kMaxTransfer: wParam 4096
    // with a 256-byte buffer sends 256.
    if (getText)
        wParam = std::min<quint64>({wParam, localBuffer.size(), wire::kMaxTransfer});
    wire::Writer w;
    w.u64(window).u32(message).u64(wParam).i64(lParam);
    const auto reply = call(id, Op::Send, w.data());
    if (!reply)
        return 0;
    wire::Reader r(*reply);
    const qint64 result = r.i64();
    // Every reply carries a byte field, which must be empty for messages other than WM_GETTEXT.
    const QByteArray text = r.bytes(wire::kMaxTransfer);
    // For WM_GETTEXT the text must be shorter than the capacity, leaving room for the terminator,
    // and empty when the capacity is 0: capacity 256 allows at most 255 bytes.
    const bool textFits =
        getText ? (wParam == 0 ? text.isEmpty() : quint64(text.size()) < wParam) : text.isEmpty();
    if (!r.finish() || !textFits) {
        drop(id);
        return 0;
    }
    // WM_GETTEXT returns what copyToLocalBuffer reports, not the result value from the server.
    if (getText)
        return copyToLocalBuffer(text, localBuffer.first(size_t(wParam)));
    return result;
}

bool RemoteDesktop::postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) {
    if (window == 0)
        return false;
    wire::Writer w;
    w.u64(window).u32(message).u64(wParam).i64(lParam);
    return post(processOfHandle(window), w.data());
}

ProcessId RemoteDesktop::windowProcessId(WindowHandle window) {
    if (window == 0)
        return 0;
    const ProcessId id = processOfHandle(window);
    const auto reply = call(id, Op::WindowProcess, wire::Writer().u64(window).data());
    if (!reply)
        return 0;
    wire::Reader r(*reply);
    const ProcessId said = r.u32();
    // The server may answer 0 for a window it no longer has; any id other than the handle's
    // program is a broken reply.
    if (!r.finish() || (said != 0 && said != id)) {
        drop(id);
        return 0;
    }
    return said;
}

int RemoteDesktop::pointerSize(ProcessId process) {
    // Cached per program; failures return 4 without caching, so the next call asks again.
    if (const auto it = m_pointerSizes.find(process); it != m_pointerSizes.end())
        return it->second;
    // The window server of a Linux program publishes memory of a 32-bit host.
    int size = 4;
    if (isBridgeServer(process)) {
        const auto reply = call(process, Op::PointerSize, {});
        if (!reply)
            return 4;
        wire::Reader r(*reply);
        size = r.u8();
        if (!r.finish() || (size != 4 && size != 8))
            return 4;
    }
    m_pointerSizes.emplace(process, size);
    return size;
}

std::optional<RemoteDesktop::WineClipboard> RemoteDesktop::wineClipboard(ProcessId process) {
    // Only bridge programs have one; an owner of 0 means the program does not own the clipboard,
    // and any other owner than the program is a broken reply.
    if (!isBridgeServer(process))
        return std::nullopt;
    const auto reply = call(process, Op::ClipboardOwner, {});
    if (!reply)
        return std::nullopt;
    wire::Reader r(*reply);
    WineClipboard clipboard;
    const ProcessId owner = r.u32();
    clipboard.changeCount = r.u32();
    clipboard.winePrefix = r.text(wire::kMaxNameSize);
    if (!r.finish() || (owner != 0 && owner != process)) {
        drop(process);
        return std::nullopt;
    }
    clipboard.ownedByProgram = owner == process;
    return clipboard;
}

ClipboardSource RemoteDesktop::clipboardSource(ProcessId process) {
    if (!isBridgeServer(process))
        return HostDesktop::clipboardSource(process);
    // Non-bridge programs were handled by the base class above; for a bridge the prefix is empty
    // when the query failed.
    const auto clipboard = wineClipboard(process);
    return {0, clipboard ? clipboard->winePrefix : QString()};
}

std::optional<quint32> RemoteDesktop::programClipboardCopy(ProcessId process) {
    // Non-bridge programs answer 0 at once; a bridge gives nothing unless its program owns the
    // clipboard, else the change count.
    if (!isBridgeServer(process))
        return 0;
    const auto clipboard = wineClipboard(process);
    if (!clipboard || !clipboard->ownedByProgram)
        return std::nullopt;
    return clipboard->changeCount;
}

std::optional<HostConventions> RemoteDesktop::hostConventions(ProcessId process) {
    if (process == 0)
        return std::nullopt;
    const auto reply = call(process, Op::Conventions, wire::Writer().u32(process).data());
    if (!reply)
        return std::nullopt;
    wire::Reader r(*reply);
    HostConventions c;
    // The five texts come in this fixed order, each capped at kMaxConventionSize.
    for (QString* text : {&c.decimalSeparator, &c.thousandSeparator, &c.currencySymbol, &c.shortDateFormat,
                          &c.shortTimeFormat})
        *text = r.text(wire::kMaxConventionSize);
    if (!r.finish()) {
        drop(process);
        return std::nullopt;
    }
    return c;
}

ProcessHandle RemoteDesktop::openProcess(quint32 access, ProcessId processId) {
    if (processId == 0)
        return 0;
    const auto reply = call(processId, Op::OpenProcess, wire::Writer().u32(processId).u32(access).data());
    if (!reply)
        return 0;
    wire::Reader r(*reply);
    const quint8 granted = r.u8();
    // The server must grant with exactly 1; the local handle then records the program id and the
    // access asked for, which the memory calls check.
    if (!r.finish() || granted != 1)
        return 0;
    const ProcessHandle handle = m_nextProcessHandle++;
    m_opened.emplace(handle, Opened{processId, access});
    return handle;
}

// Forgets only the local handle; no message goes to the server.
bool RemoteDesktop::closeProcess(ProcessHandle process) {
    return m_opened.erase(process) != 0;
}

const RemoteDesktop::Opened* RemoteDesktop::opened(ProcessHandle handle, quint32 neededAccess) const {
    const auto it = m_opened.find(handle);
    if (it == m_opened.end() || (it->second.access & neededAccess) != neededAccess)
        return nullptr;
    return &it->second;
}

RemoteAddress RemoteDesktop::allocateMemory(ProcessHandle process, quint32 size, quint32 allocationType,
                                            quint32 protection) {
    const Opened* o = opened(process, PROCESS_VM_OPERATION);
    if (!o)
        return 0;
    const auto reply =
        call(o->process, Op::Allocate, wire::Writer().u32(size).u32(allocationType).u32(protection).data());
    if (!reply)
        return 0;
    wire::Reader r(*reply);
    const quint64 address = r.u64();
    // An address larger than the program's pointers can hold is refused as 0: with 4-byte
    // pointers, anything above 0xFFFFFFFF.
    const quint64 highest = pointerSize(o->process) == 8 ? ~quint64(0) : 0xFFFFFFFFu;
    return r.finish() && address <= highest ? address : 0;
}

bool RemoteDesktop::releaseMemory(ProcessHandle process, RemoteAddress address, quint32 size,
                                  quint32 freeType) {
    const Opened* o = opened(process, PROCESS_VM_OPERATION);
    if (!o)
        return false;
    const auto reply =
        call(o->process, Op::Release, wire::Writer().u64(address).u32(size).u32(freeType).data());
    if (!reply)
        return false;
    wire::Reader r(*reply);
    // Success is status 1 with nothing left over in the reply.
    return r.u8() == 1 && r.finish();
}

bool RemoteDesktop::writeMemory(ProcessHandle process, RemoteAddress address, std::span<const char> data) {
    const Opened* o = opened(process, PROCESS_VM_WRITE | PROCESS_VM_OPERATION);
    if (!o || data.size() > wire::kMaxTransfer)
        return false;
    wire::Writer w;
    w.u64(address).bytes(QByteArray(data.data(), qsizetype(data.size())));
    const auto reply = call(o->process, Op::WriteMemory, w.data());
    if (!reply)
        return false;
    wire::Reader r(*reply);
    return r.u8() == 1 && r.finish();
}

bool RemoteDesktop::readMemory(ProcessHandle process, RemoteAddress address, std::span<char> buffer) {
    const Opened* o = opened(process, PROCESS_VM_READ);
    // Requests above kMaxTransfer are refused before anything is sent.
    if (!o || buffer.size() > wire::kMaxTransfer)
        return false;
    const auto reply =
        call(o->process, Op::ReadMemory, wire::Writer().u64(address).u32(quint32(buffer.size())).data());
    if (!reply)
        return false;
    wire::Reader r(*reply);
    // A refusal from the server returns false without reading the rest of the reply and keeps the
    // connection.
    if (r.u8() != 1)
        return false;
    const QByteArray data = r.bytes(quint32(buffer.size()));
    // The server must return exactly the size that was asked for; a short or long reply leaves the
    // buffer untouched.
    if (!r.finish() || size_t(data.size()) != buffer.size())
        return false;
    std::copy_n(data.constData(), data.size(), buffer.data());
    return true;
}

} // namespace sv::capture
