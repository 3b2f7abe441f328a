// The client side of the Wine bridge without Wine: ticket files, the loopback handshake against a
// stand-in server, and the test for Wine processes that own the clipboard for a Wine program.
#include "capture/desktop/clipboardsource.h"
#include "capture/desktop/desktopfolder.h"
#include "capture/desktop/remotedesktop.h"
#include "capture/desktop/wireprotocol.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace sv::capture;

namespace {

// Both tokens are wire::kTokenSize bytes of one repeated byte and differ from each other, so a
// ticket or reply with the two tokens swapped fails the comparisons below.
const QByteArray kClientToken(int(wire::kTokenSize), '\xab');
const QByteArray kServerToken(int(wire::kTokenSize), '\xcd');

// Returns an empty string when prepareDesktopFolder fails; loopbackServer checks for that before
// it starts a server.
QString privateFolder(const QTemporaryDir& dir) {
    const QString folder = dir.path() + QStringLiteral("/desktop");
    return prepareDesktopFolder(folder) ? folder : QString();
}

// Closes the file before chmod so the mode is set on the finished file. The mode comes from the
// test data, so a loose mode can be planted on purpose. Returns false on a failed open, a short
// write or a failed chmod.
bool writeFile(const QString& path, const QByteArray& content, mode_t mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Decimal port, then the client token in hex, then the server token in hex, with single spaces
// between and a newline at the end: port 4321 gives "4321 abab… cdcd…\n". toHex writes lower case,
// which the "upper-case hex" row depends on.
QByteArray ticketLine(quint16 port, const QByteArray& client, const QByteArray& server) {
    return QByteArray::number(port) + ' ' + client.toHex() + ' ' + server.toHex() + '\n';
}

// A loopback server that speaks the bridge's side of the handshake: it serves a client that shows
// the client secret, answers with `serverToken`, and then publishes one top-level window.
class LoopbackServer {
public:
    // Binding with port 0 lets the kernel choose a free loopback port, and getsockname reads it
    // back. If any of bind, listen or getsockname fails, m_port stays 0, which the test rejects.
    // The serving thread starts in every case.
    LoopbackServer(ProcessId id, QByteArray serverToken) : m_id(id), m_serverToken(std::move(serverToken)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(m_fd, 4) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // m_stop is set before the join. serve and talk poll with 20 ms timeouts and check m_stop on
    // each turn, so the join returns within about one poll period. The listening socket is closed
    // only after the thread has ended.
    ~LoopbackServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    // The server's id goes in the upper 32 bits and 0x1234 in the lower: id 5 gives
    // 0x0000000500001234.
    [[nodiscard]] WindowHandle window() const { return WindowHandle(m_id) << 32 | 0x1234; }

private:
    // Clients are served one at a time. Each accepted connection is handled in talk until it ends,
    // and only then is the next one accepted.
    void serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client >= 0)
                talk(client);
            ::close(client);
        }
    }

    // The first complete frame must be a Hello carrying this server's id and kClientToken, with
    // nothing after them. Otherwise the connection is dropped without a reply. The Hello reply
    // carries the id, wire::kVersion and m_serverToken. Afterwards TopLevel gets a count of 1 and
    // window(), and every other operation gets Ok with an empty body.
    void talk(int fd) {
        wire::FrameReader reader;
        bool proven = false;
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return;
            // One frame can span several recv calls, and one recv can hold several frames.
            // FrameReader buffers the bytes, and the inner loop drains every complete frame.
            reader.append(QByteArray(buffer, n));
            while (const auto frame = reader.next()) {
                wire::Reader r(frame->body);
                wire::Writer w;
                if (!proven) {
                    // All the Hello checks sit in one condition; r.finish() turns away a body with
                    // trailing bytes.
                    const ProcessId id = r.u32();
                    if (frame->code != quint8(wire::Op::Hello) || r.bytes(wire::kTokenSize) != kClientToken ||
                        !r.finish() || id != m_id)
                        return;
                    proven = true;
                    w.u32(m_id).u32(wire::kVersion).bytes(m_serverToken);
                } else if (frame->code == quint8(wire::Op::TopLevel)) {
                    w.u32(1).u64(window());
                }
                // Each reply echoes the serial of its request.
                const QByteArray reply = wire::encodeFrame(frame->serial, quint8(wire::Status::Ok), w.data());
                // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a short send ends the
                // conversation.
                if (::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) != reply.size())
                    return;
            }
        }
    }

    ProcessId m_id;
    QByteArray m_serverToken;
    int m_fd = -1;
    quint16 m_port = 0;
    // Atomic because the destructor writes it on the test thread while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class TestBridgeTransport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ticket_data();
    void ticket();
    void ticketLink();
    void loopbackServer_data();
    void loopbackServer();
    void wineProcess_data();
    void wineProcess();
};

// Each row changes one thing in a good ticket, and only the owner-only 0600 row is accepted.
// chopped(1) drops the newline, left(lastIndexOf(' ')) drops the server token, left(8) shortens
// the client token, "70000" puts a port above 65535, and 600 spaces make the file too long.
void TestBridgeTransport::ticket_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accepted");
    const QByteArray good = ticketLine(4321, kClientToken, kServerToken);
    QTest::newRow("owner only") << good << 0600 << true;
    QTest::newRow("group reads") << good << 0640 << false;
    QTest::newRow("group writes") << good << 0660 << false;
    QTest::newRow("others read") << good << 0604 << false;
    QTest::newRow("no line end") << good.chopped(1) << 0600 << false;
    QTest::newRow("two fields") << good.left(good.lastIndexOf(' ')) + '\n' << 0600 << false;
    QTest::newRow("short secret") << ticketLine(4321, kClientToken.left(8), kServerToken) << 0600 << false;
    QTest::newRow("upper-case hex") << good.toUpper() << 0600 << false;
    QTest::newRow("port 0") << ticketLine(0, kClientToken, kServerToken) << 0600 << false;
    QTest::newRow("port too large") << "70000" + good.mid(good.indexOf(' ')) << 0600 << false;
    QTest::newRow("too long") << good + QByteArray(600, ' ') << 0600 << false;
}

void TestBridgeTransport::ticket() {
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // The name is a number with the .tcp suffix, the form a ticket takes in a desktop folder.
    const QString path = dir.path() + QStringLiteral("/3000000000.tcp");
    QVERIFY(writeFile(path, content, mode_t(mode)));
    const std::optional<LoopbackTicket> ticket = readLoopbackTicket(path);
    QCOMPARE(ticket.has_value(), accepted);
    if (accepted) {
        QCOMPARE(ticket->port, quint16(4321));
        QCOMPARE(ticket->clientToken, kClientToken);
        QCOMPARE(ticket->serverToken, kServerToken);
    }
}

// The link points at a valid owner-only ticket, so only the fact that it is a symbolic link can
// explain the refusal.
void TestBridgeTransport::ticketLink() {
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/elsewhere");
    QVERIFY(writeFile(target, ticketLine(4321, kClientToken, kServerToken), 0600));
    const QString link = dir.path() + QStringLiteral("/3000000000.tcp");
    QVERIFY(QFile::link(target, link));
    QVERIFY(!readLoopbackTicket(link));
}

// A server is reached only with a bridge id, the .tcp suffix and the proper server token. Each
// other row breaks exactly one of these.
void TestBridgeTransport::loopbackServer_data() {
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("serverToken");
    QTest::addColumn<bool>("reached");
    QTest::newRow("bridge server") << wire::kFirstBridgeId + 5 << "tcp" << kServerToken << true;
    QTest::newRow("server without the secret") << wire::kFirstBridgeId + 5 << "tcp" << kClientToken << false;
    // Each range names one kind of file: anything else is no server's.
    QTest::newRow("ticket of a Linux id") << wire::kFirstBridgeId - 1 << "tcp" << kServerToken << false;
    QTest::newRow("socket name of a bridge id")
        << wire::kFirstBridgeId + 5 << "sock" << kServerToken << false;
}

void TestBridgeTransport::loopbackServer() {
    QFETCH(quint32, id);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, serverToken);
    QFETCH(bool, reached);
    QTemporaryDir dir;
    const QString folder = privateFolder(dir);
    QVERIFY(!folder.isEmpty());
    LoopbackServer server(id, serverToken);
    QVERIFY(server.port() != 0);
    // The ticket always holds kServerToken; in the second row the server answers with kClientToken
    // instead, so the client's check of the server's reply is what fails.
    QVERIFY(writeFile(folder + QStringLiteral("/%1.%2").arg(id).arg(suffix),
                      ticketLine(server.port(), kClientToken, kServerToken), 0600));

    RemoteDesktop desktop(folder, 2000);
    // servers() lists the id only when the handshake succeeded; otherwise both it and the window
    // list stay empty.
    QCOMPARE(desktop.servers(), reached ? QList<ProcessId>{id} : QList<ProcessId>{});
    QList<WindowHandle> windows;
    desktop.enumTopLevelWindows([&](WindowHandle w) {
        windows << w;
        return true;
    });
    QCOMPARE(windows, reached ? QList<WindowHandle>{server.window()} : QList<WindowHandle>{});
    // A bridge's programs have no process of this system, so none can own the clipboard for them.
    QCOMPARE(desktop.systemProcessId(id), isBridgeServer(id) ? 0u : id % wire::kPidSpan);
}

// Accepted only when all three hold: the program file is named wine64-preloader, WINELOADER is
// set, and WINEPREFIX names the tested prefix.
void TestBridgeTransport::wineProcess_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("loader");
    QTest::addColumn<bool>("samePrefix");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Wine process of the prefix") << "wine64-preloader" << true << true << true;
    QTest::newRow("Wine process of another prefix") << "wine64-preloader" << true << false << false;
    QTest::newRow("no Wine loader in its environment") << "wine64-preloader" << false << true << false;
    QTest::newRow("Linux program with Wine's variables") << "sleep" << true << true << false;
}

void TestBridgeTransport::wineProcess() {
    QFETCH(QString, program);
    QFETCH(bool, loader);
    QFETCH(bool, samePrefix);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/prefix");
    const QString other = dir.path() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(prefix) && QDir().mkpath(other));
    // The kernel names a process's program by its file, so a copy of sleep under Wine's name will do.
    const QString exe = dir.path() + QLatin1Char('/') + program;
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // prefix + "/." names the same folder in another spelling, so the accepted row shows that
    // prefixes are compared after normalising the path.
    env.insert(QStringLiteral("WINEPREFIX"), samePrefix ? prefix + QStringLiteral("/.") : other);
    if (loader)
        env.insert(QStringLiteral("WINELOADER"), QStringLiteral("/usr/lib/wine/wine64"));
    else
        env.remove(QStringLiteral("WINELOADER"));
    QProcess process;
    process.setProcessEnvironment(env);
    // The argument 30 keeps the copy of sleep alive long enough for the checks; it is killed at
    // the end.
    process.start(exe, {QStringLiteral("30")});
    QVERIFY(process.waitForStarted());
    // The kernel fills in a new program's environment a moment after the start is seen.
    const QString environ = QStringLiteral("/proc/%1/environ").arg(process.processId());
    // QTRY_VERIFY evaluates the lambda call again until it holds or the default timeout passes.
    QTRY_VERIFY([&] {
        QFile file(environ);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("WINEPREFIX=");
    }());
    QCOMPARE(isWineProcessOf(quint32(process.processId()), prefix), accepted);
    QCOMPARE(isClipboardSource(ClipboardSource{0, prefix}, quint32(process.processId())), accepted);
    // A clipboard source with an empty prefix matches no process, not even one that matches the
    // real prefix.
    QVERIFY(!isClipboardSource(ClipboardSource{0, {}}, quint32(process.processId())));
    // The process is killed and reaped so that it does not outlive the test.
    process.kill();
    process.waitForFinished();
}

QTEST_GUILESS_MAIN(TestBridgeTransport)
#include "tst_bridgetransport.moc"
