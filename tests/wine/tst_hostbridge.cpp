// The Wine bridge's answers, read through RemoteDesktop from a small Win32 program in a private Wine
// prefix: once through the 64-bit bridge from the 64-bit program, once through the 32-bit bridge from
// the 32-bit one, so that both layouts of the host's structures are met.
#include "capture/clipboardreader.h"
#include "capture/desktop/clipboardsource.h"
#include "capture/desktop/desktopfolder.h"
#include "capture/desktop/hostmessages.h"
#include "capture/desktop/remotedesktop.h"
#include "capture/desktop/wireprotocol.h"
#include "capture/hostaccess.h"
#include "capture/privatedisplay.h"
#include "wine/winesession.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sv::capture;

Q_DECLARE_METATYPE(HostConventions)

namespace {

constexpr int kWineStartMs = 90000;
constexpr quint32 kFixtureMessage = 0x8000 + 1; // the fixture's WM_APP + 1
constexpr quint32 kClose = 0x0010;              // WM_CLOSE
constexpr quint32 kSetTabItem = 0x133D;         // TCM_SETITEMW, whose lParam is a pointer
const QString kEditText = QStringLiteral("Edit text \u00e9");

struct Architecture {
    QString name;
    QString folder; // the desktop folder of this architecture's bridge
    int pointerSize = 0;
};

// Takes the clipboard on an X connection of its own at the server's current time: Qt claims it with
// the time of the last event it saw, which may be older than Wine's claim, and the X server ignores
// an older claim. The owner check refuses before any text is asked, so none is served.
class LinuxClipboardOwner {
public:
    LinuxClipboardOwner() : m_c(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, 9, "CLIPBOARD"), nullptr);
        if (atom)
            xcb_set_selection_owner(m_c, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(m_c);
    }
    ~LinuxClipboardOwner() { xcb_disconnect(m_c); }
    LinuxClipboardOwner(const LinuxClipboardOwner&) = delete;
    LinuxClipboardOwner& operator=(const LinuxClipboardOwner&) = delete;

private:
    xcb_connection_t* m_c;
};

QString binary(const QString& arch, const QString& name) {
    return QStringLiteral(SV_BIN_DIR "/win32-%1/%2.exe").arg(arch, name);
}

// A client of one bridge server that speaks the protocol itself, to send what RemoteDesktop never would.
class BridgeClient {
public:
    bool open(const QString& folder, ProcessId id) {
        const auto ticket = readLoopbackTicket(loopbackTicketPath(folder, id));
        if (!ticket)
            return false;
        m_socket.connectToHost(QHostAddress::LocalHost, ticket->port);
        if (!m_socket.waitForConnected(5000))
            return false;
        const auto hello = request(wire::Op::Hello, wire::Writer().u32(id).bytes(ticket->clientToken).data());
        return hello && hello->code == quint8(wire::Status::Ok);
    }
    std::optional<wire::Frame> request(wire::Op op, const QByteArray& body) {
        const quint32 serial = ++m_serial;
        m_socket.write(wire::encodeFrame(serial, quint8(op), body));
        std::optional<wire::Frame> reply;
        [[maybe_unused]] const bool answered = QTest::qWaitFor(
            [&] {
                m_reader.append(m_socket.readAll());
                reply = m_reader.next();
                return reply.has_value();
            },
            5000);
        return reply && reply->serial == serial ? reply : std::nullopt;
    }
    void post(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) {
        m_socket.write(
            wire::encodeFrame(++m_serial, quint8(wire::Op::Post),
                              wire::Writer().u64(window).u32(message).u64(wParam).i64(lParam).data()));
        m_socket.flush();
    }
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    wire::FrameReader m_reader;
    quint32 m_serial = 0;
};

// The resident memory of a process, in KiB; 0 when it cannot be read.
qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A raw loopback connection that the test fills as an unproven peer would.
class RawPeer {
public:
    explicit RawPeer(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    ~RawPeer() { ::close(m_fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    void send(const QByteArray& bytes) {
        [[maybe_unused]] const auto n =
            ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

private:
    int m_fd;
};

} // namespace

class TestHostBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void staleTicketsRemoved_data() { architectures(); }
    void staleTicketsRemoved();
    void ticketsOnlyForPossibleHosts();
    void freshFolder_data();
    void freshFolder();
    void unprovenPeersBounded();
    void windows_data() { architectures(); }
    void windows();
    void textsAndMessages_data() { architectures(); }
    void textsAndMessages();
    void treeItemThroughHostMemory_data();
    void treeItemThroughHostMemory();
    void memoryStaysInsideAllocatedBlocks_data() { architectures(); }
    void memoryStaysInsideAllocatedBlocks();
    void refusedRequests_data();
    void refusedRequests();
    void refusedMessages_data();
    void refusedMessages();
    void clipboardOwnership_data() { architectures(); }
    void clipboardOwnership();
    void linuxCopyIsRefused();
    void vanishedWindow_data() { architectures(); }
    void vanishedWindow();
    void standInConventions_data();
    void standInConventions();

private:
    void architectures();
    // A ticket whose port nobody listens on, as a killed bridge leaves it, and one of a live server.
    void plantTickets(const QString& folder);
    // The fixture's main window as the bridge of `folder` publishes it; 0 when it does not appear.
    WindowHandle fixtureWindow(RemoteDesktop& desktop, const QString& arch);
    WindowHandle child(RemoteDesktop& desktop, WindowHandle main, const QString& className);
    // One read of the system clipboard for the program's copies, as the capture makes it.
    ClipboardCopy readClipboard(RemoteDesktop& desktop, ProcessId program);

    std::unique_ptr<WineSession> m_wine;
    QTemporaryDir m_folders;
    std::map<QString, Architecture> m_arch;
    std::map<QString, QProcess*> m_bridges;
    QTcpServer m_liveServer;
};

void TestHostBridge::architectures() {
    QTest::addColumn<QString>("arch");
    QTest::newRow("x86_64") << QStringLiteral("x86_64");
    QTest::newRow("i686") << QStringLiteral("i686");
}

void TestHostBridge::initTestCase() {
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    QVERIFY(m_folders.isValid());
    m_wine = std::make_unique<WineSession>();
    QVERIFY(m_wine->boot());
    for (const auto& [arch, size] :
         {std::pair{QStringLiteral("x86_64"), 8}, std::pair{QStringLiteral("i686"), 4}}) {
        if (!WineMachine::get().whyCannotRun(arch).isEmpty())
            continue; // its cases skip with the reason
        const QString folder = m_folders.path() + QLatin1Char('/') + arch;
        QVERIFY(prepareDesktopFolder(folder));
        m_arch[arch] = {arch, folder, size};
        plantTickets(folder);
        m_wine->start(binary(arch, QStringLiteral("sv-bridgefixture")));
        m_bridges[arch] = m_wine->start(binary(arch, QStringLiteral("sv-hostbridge")),
                                        {QStringLiteral("--folder"), folder});
    }
    for (const auto& [arch, a] : m_arch) {
        RemoteDesktop desktop(a.folder, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(fixtureWindow(desktop, arch) != 0, kWineStartMs);
    }
}

void TestHostBridge::cleanupTestCase() {
    m_wine.reset();
}

void TestHostBridge::plantTickets(const QString& folder) {
    if (!m_liveServer.isListening())
        QVERIFY(m_liveServer.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    const QByteArray secrets = ' ' + QByteArray(64, 'a') + ' ' + QByteArray(64, 'b') + '\n';
    for (const auto& [name, port] :
         {std::pair{"4000000001.tcp", deadPort}, std::pair{"4000000002.tcp", m_liveServer.serverPort()}}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(port) + secrets);
    }
}

void TestHostBridge::staleTicketsRemoved() {
    QFETCH(QString, arch);
    SKIP_UNLESS_WINE_RUNS(arch);
    QVERIFY(!QFile::exists(m_arch[arch].folder + QStringLiteral("/4000000001.tcp")));
    // The live one stays; the test takes it away, as its server never answers.
    QVERIFY(QFile::remove(m_arch[arch].folder + QStringLiteral("/4000000002.tcp")));
}

WindowHandle TestHostBridge::fixtureWindow(RemoteDesktop& desktop, const QString& arch) {
    const QString caption =
        QStringLiteral("Wealth-Lab Bridge Fixture %1").arg(arch == QLatin1String("i686") ? 32 : 64);
    WindowHandle found = 0;
    desktop.enumTopLevelWindows([&](WindowHandle w) {
        if (desktop.className(w, 256) == QLatin1String("TfrmMain") && desktop.windowText(w, 256) == caption)
            found = w;
        return found == 0;
    });
    return found;
}

WindowHandle TestHostBridge::child(RemoteDesktop& desktop, WindowHandle main, const QString& className) {
    return desktop.findChild(main, className, std::nullopt);
}

ClipboardCopy TestHostBridge::readClipboard(RemoteDesktop& desktop, ProcessId program) {
    const std::unique_ptr<ClipboardReader> reader = makeSystemClipboardReader();
    reader->start(desktop.clipboardSource(program), 5000);
    std::optional<ClipboardCopy> copy;
    [[maybe_unused]] const bool done =
        QTest::qWaitFor([&] { return (copy = reader->take()).has_value(); }, 10000);
    return copy.value_or(ClipboardCopy{});
}

void TestHostBridge::windows() {
    QFETCH(QString, arch);
    SKIP_UNLESS_WINE_RUNS(arch);
    RemoteDesktop desktop(m_arch[arch].folder, 5000);
    const WindowHandle main = fixtureWindow(desktop, arch);
    QVERIFY(main != 0);
    QVERIFY(processOfHandle(main) >= wire::kFirstBridgeId);
    QCOMPARE(desktop.windowProcessId(main), processOfHandle(main));
    QCOMPARE(desktop.systemProcessId(processOfHandle(main)), 0u);

    QStringList classes;
    desktop.enumDescendantWindows(main, [&](WindowHandle w) {
        classes << desktop.className(w, 256);
        return true;
    });
    // Each child is followed by its own descendants: the list's header belongs to the list.
    QCOMPARE(classes,
             (QStringList{"SysTreeView32", "SysListView32", "SysHeader32", "Edit", "Button", "Static"}));

    // The z-order walk meets the direct children alone.
    QStringList walked;
    for (WindowHandle w = desktop.firstChild(main); w != 0 && walked.size() < 10; w = desktop.nextSibling(w))
        walked << desktop.className(w, 256);
    QCOMPARE(walked, (QStringList{"SysTreeView32", "SysListView32", "Edit", "Button", "Static"}));
    const WindowHandle check = desktop.findChild(main, std::nullopt, QStringLiteral("Fixed Share/Contract"));
    QCOMPARE(desktop.className(check, 256), QStringLiteral("Button"));
    QCOMPARE(desktop.findChild(main, QStringLiteral("Button"), QStringLiteral("Fixed Share/Contract")),
             check);
    QCOMPARE(desktop.findChild(main, QStringLiteral("Button"), QStringLiteral("No such caption")),
             WindowHandle(0));
    // A buffer of 4 characters holds 3 bytes.
    QCOMPARE(desktop.className(main, 4), QStringLiteral("Tfr"));
}

void TestHostBridge::textsAndMessages() {
    QFETCH(QString, arch);
    SKIP_UNLESS_WINE_RUNS(arch);
    RemoteDesktop desktop(m_arch[arch].folder, 5000);
    HostAccess host(desktop);
    const WindowHandle main = fixtureWindow(desktop, arch);
    const WindowHandle edit = child(desktop, main, QStringLiteral("Edit"));
    QVERIFY(edit != 0);
    // Lengths count UTF-8 bytes, as the protocol's texts do: "é" is two.
    QCOMPARE(desktop.sendMessage(edit, WM_GETTEXTLENGTH, 0, 0), qint64(kEditText.toUtf8().size()));
    QCOMPARE(host.ReadControlText(edit), kEditText);
    char small[6] = {};
    desktop.sendMessage(edit, WM_GETTEXT, sizeof(small), 0, small);
    QCOMPARE(QByteArray(small), QByteArray("Edit "));
    QVERIFY(
        host.IsButtonChecked(desktop.findChild(main, std::nullopt, QStringLiteral("Fixed Share/Contract"))));
    QVERIFY(!host.IsButtonChecked(edit));
}

void TestHostBridge::treeItemThroughHostMemory_data() {
    QTest::addColumn<QString>("bridge");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("pointerSize");
    QTest::addColumn<QString>("text");
    const QString item = QStringLiteral("Moving Average Crossover");
    QTest::newRow("64-bit program, 64-bit bridge") << "x86_64"
                                                   << "x86_64" << 8 << item;
    QTest::newRow("32-bit program, 32-bit bridge") << "i686"
                                                   << "i686" << 4 << item;
    QTest::newRow("32-bit program, 64-bit bridge") << "x86_64"
                                                   << "i686" << 4 << item;
    // The 32-bit bridge cannot hold a 64-bit address, so it refuses the memory and nothing is read.
    QTest::newRow("64-bit program, 32-bit bridge") << "i686"
                                                   << "x86_64" << 8 << QString();
}

void TestHostBridge::treeItemThroughHostMemory() {
    QFETCH(QString, bridge);
    QFETCH(QString, program);
    QFETCH(int, pointerSize);
    QFETCH(QString, text);
    SKIP_UNLESS_WINE_RUNS(bridge);
    SKIP_UNLESS_WINE_RUNS(program);
    RemoteDesktop desktop(m_arch[bridge].folder, 5000);
    HostAccess host(desktop);
    const WindowHandle main = fixtureWindow(desktop, program);
    const WindowHandle tree = child(desktop, main, QStringLiteral("SysTreeView32"));
    QVERIFY(tree != 0);
    QCOMPARE(desktop.pointerSize(processOfHandle(tree)), pointerSize);
    QCOMPARE(host.ReadSelectedTreeItemText(tree), text);
    QCOMPARE(desktop.openProcessCount(), 0);
}

void TestHostBridge::memoryStaysInsideAllocatedBlocks() {
    QFETCH(QString, arch);
    SKIP_UNLESS_WINE_RUNS(arch);
    RemoteDesktop desktop(m_arch[arch].folder, 5000);
    const ProcessId program = processOfHandle(fixtureWindow(desktop, arch));
    const ProcessHandle process =
        desktop.openProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, program);
    QVERIFY(process != 0);
    const RemoteAddress block = desktop.allocateMemory(process, 64, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    QVERIFY(block != 0);
    const QByteArray written("bytes in the host's own memory");
    QVERIFY(desktop.writeMemory(process, block + 8, written));
    QByteArray read(written.size(), '\0');
    QVERIFY(desktop.readMemory(process, block + 8, read));
    QCOMPARE(read, written);
    // Past the block's end, or memory the bridge did not hand out, is refused.
    QByteArray past(64, '\0');
    QVERIFY(!desktop.readMemory(process, block + 8, past));
    QVERIFY(!desktop.writeMemory(process, block - 4096, written));
    QCOMPARE(desktop.allocateMemory(process, 64, MEM_COMMIT, 0x40), RemoteAddress(0));
    QVERIFY(!desktop.releaseMemory(process, block + 8, 0, MEM_RELEASE));
    QVERIFY(desktop.releaseMemory(process, block, 0, MEM_RELEASE));
    QVERIFY(!desktop.releaseMemory(process, block, 0, MEM_RELEASE));
    QVERIFY(!desktop.readMemory(process, block, read));
    desktop.closeProcess(process);
}

void TestHostBridge::refusedRequests_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("answered"); // false: the bridge drops the connection
    const auto frame = [](quint8 code, const QByteArray& body) { return wire::encodeFrame(7, code, body); };
    QTest::newRow("unknown operation") << frame(99, {}) << true;
    QTest::newRow("operation 0") << frame(0, {}) << true;
    QTest::newRow("trailing byte") << frame(quint8(wire::Op::TopLevel), QByteArray(1, 'x')) << true;
    QTest::newRow("short body") << frame(quint8(wire::Op::ClassName), QByteArray(3, '\0')) << true;
    QTest::newRow("oversized name buffer")
        << frame(quint8(wire::Op::ClassName), wire::Writer().u64(1).u32(wire::kMaxNameSize + 1).data())
        << true;
    QTest::newRow("invalid UTF-8 class")
        << frame(quint8(wire::Op::FindChild), wire::Writer().u64(1).u8(1).bytes("\xff\xfe").bytes({}).data())
        << true;
    QTest::newRow("conventions of another program")
        << frame(quint8(wire::Op::Conventions), wire::Writer().u32(1).data()) << true;
    QTest::newRow("oversized read") << frame(quint8(wire::Op::ReadMemory),
                                             wire::Writer().u64(0x10000).u32(wire::kMaxTransfer + 1).data())
                                    << true;
    QByteArray oversize = wire::Writer().u32(wire::kMaxFrameSize + 1).u32(7).u8(2).data();
    QTest::newRow("oversized frame") << oversize << false;
    QTest::newRow("frame shorter than its header") << wire::Writer().u32(2).u32(7).data() << false;
}

void TestHostBridge::refusedRequests() {
    QFETCH(QByteArray, frame);
    QFETCH(bool, answered);
    RemoteDesktop desktop(m_arch[QStringLiteral("x86_64")].folder, 5000);
    const ProcessId id = processOfHandle(fixtureWindow(desktop, QStringLiteral("x86_64")));
    const auto ticket = readLoopbackTicket(loopbackTicketPath(m_arch[QStringLiteral("x86_64")].folder, id));
    QVERIFY(ticket);

    const auto connectAndGreet = [&](const QByteArray& token, QTcpSocket& socket) {
        socket.connectToHost(QHostAddress::LocalHost, ticket->port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(
            wire::encodeFrame(1, quint8(wire::Op::Hello), wire::Writer().u32(id).bytes(token).data()));
        return socket.waitForReadyRead(5000);
    };
    // A client without the secret is dropped unanswered.
    QTcpSocket stranger;
    QVERIFY(!connectAndGreet(QByteArray(int(wire::kTokenSize), 'x'), stranger));
    QVERIFY(stranger.state() != QAbstractSocket::ConnectedState || !stranger.waitForReadyRead(500));

    QTcpSocket socket;
    QVERIFY(connectAndGreet(ticket->clientToken, socket));
    wire::FrameReader reader;
    reader.append(socket.readAll());
    const auto hello = reader.next();
    QVERIFY(hello);
    QCOMPARE(hello->code, quint8(wire::Status::Ok));

    socket.write(frame);
    if (!answered) {
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
        return;
    }
    std::optional<wire::Frame> reply;
    // Each look takes the frame it finds, so the condition is asked once per turn and not again.
    const auto nextReply = [&] {
        return QTest::qWaitFor(
            [&] {
                reader.append(socket.readAll());
                reply = reader.next();
                return reply.has_value();
            },
            5000);
    };
    QVERIFY(nextReply());
    QCOMPARE(reply->serial, 7u);
    QCOMPARE(reply->code, quint8(wire::Status::Malformed));
    // The connection still serves well-formed requests.
    socket.write(wire::encodeFrame(8, quint8(wire::Op::WindowProcess), wire::Writer().u64(0).data()));
    QVERIFY(nextReply());
    QCOMPARE(reply->code, quint8(wire::Status::Ok));
    QCOMPARE(reply->body, wire::Writer().u32(0).data());
}

void TestHostBridge::clipboardOwnership() {
    QFETCH(QString, arch);
    SKIP_UNLESS_WINE_RUNS(arch);
    RemoteDesktop desktop(m_arch[arch].folder, 5000);
    HostAccess host(desktop);
    const WindowHandle main = fixtureWindow(desktop, arch);
    const ProcessId program = processOfHandle(main);
    QVERIFY(!desktop.clipboardSource(program).winePrefix.isEmpty());
    const auto read = [&] { return readClipboard(desktop, program); };

    // The host copies through its list's context menu, reached with posted clicks and keys.
    host.RequestHostCopy(HostMenuPath::Performance, child(desktop, main, QStringLiteral("SysListView32")),
                         main);
    QTRY_VERIFY_WITH_TIMEOUT(desktop.programClipboardCopy(program).has_value(), 10000);
    // Wine's clipboard manager takes the X11 selection a moment after the copy.
    ClipboardCopy copied;
    QTRY_VERIFY_WITH_TIMEOUT((copied = read()).read, 10000);
    // Wine hands text to X11 with Unix line ends.
    QCOMPARE(copied.text, QStringLiteral("Position\tSymbol\nLong\tFIXT\n"));
    // The X11 owner is Wine's clipboard manager, not the program itself.
    QVERIFY(isWineProcessOf(copied.owner, m_wine->prefix()));
    QVERIFY(!isWineProcessOf(copied.owner, m_folders.path()));

    // Another Win32 program's copy has the same X11 owner, but the bridge tells it apart.
    m_wine->start(binary(arch, QStringLiteral("sv-bridgefixture")),
                  {QStringLiteral("--copy"), QStringLiteral("other")});
    QTRY_VERIFY_WITH_TIMEOUT(!desktop.programClipboardCopy(program).has_value(), 30000);
}

void TestHostBridge::linuxCopyIsRefused() {
    RemoteDesktop desktop(m_arch[QStringLiteral("x86_64")].folder, 5000);
    const ProcessId program = processOfHandle(fixtureWindow(desktop, QStringLiteral("x86_64")));
    const auto read = [&] { return readClipboard(desktop, program); };
    // Last of the clipboard tests: Wine claims the X11 selection with the time of the last event it
    // saw, which on this idle display stays older than this claim, so Wine's later copies would not
    // reach X11.
    const LinuxClipboardOwner linuxProgram;
    QTRY_COMPARE_WITH_TIMEOUT(read().owner, quint32(::getpid()), 10000);
    QVERIFY(!read().read);
    QVERIFY(!isWineProcessOf(quint32(::getpid()), m_wine->prefix()));
    QVERIFY(!desktop.programClipboardCopy(program).has_value());
}

void TestHostBridge::vanishedWindow() {
    QFETCH(QString, arch);
    SKIP_UNLESS_WINE_RUNS(arch);
    RemoteDesktop desktop(m_arch[arch].folder, 5000);
    const WindowHandle main = fixtureWindow(desktop, arch);
    const WindowHandle edit = child(desktop, main, QStringLiteral("Edit"));
    QVERIFY(edit != 0);
    // The fixture's edit goes when an Enter key reaches it.
    QVERIFY(desktop.postMessage(edit, WM_KEYDOWN, VK_RETURN, 0));
    QTRY_COMPARE_WITH_TIMEOUT(child(desktop, main, QStringLiteral("Edit")), WindowHandle(0), 10000);
    // Every request about the gone window answers "nothing", and the program stays reachable.
    QCOMPARE(desktop.className(edit, 256), QString());
    QCOMPARE(desktop.windowText(edit, 256), QString());
    QCOMPARE(desktop.windowProcessId(edit), ProcessId(0));
    QCOMPARE(desktop.sendMessage(edit, WM_GETTEXTLENGTH, 0, 0), qint64(0));
    QCOMPARE(desktop.firstChild(edit), WindowHandle(0));
    QVERIFY(!desktop.stoppedAnswering(processOfHandle(main)));
    QCOMPARE(desktop.windowProcessId(main), processOfHandle(main));
}

using OptionalConventions = std::optional<HostConventions>;

void TestHostBridge::standInConventions_data() {
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<HostConventions>("conventions");
    const HostConventions german{QStringLiteral(","), QStringLiteral("."), QStringLiteral("$"),
                                 QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};
    const HostConventions us{QStringLiteral("."), QStringLiteral(","), QStringLiteral("$"),
                             QStringLiteral("M/d/yyyy"), QStringLiteral("HH:mm:ss")};
    // German separators with a 12-hour clock: "h:mm tt" in the locale.
    HostConventions twelveHours = german;
    twelveHours.shortTimeFormat = QStringLiteral("h:mm AP");
    for (const char* arch : {"x86_64", "i686"}) {
        QTest::addRow("%s german", arch) << QString::fromLatin1(arch) << "german" << german;
        QTest::addRow("%s chart", arch) << QString::fromLatin1(arch) << "chart" << us;
        QTest::addRow("%s simulator", arch) << QString::fromLatin1(arch) << "simulator" << twelveHours;
    }
}

// The Win32 stand-in puts its scenario's conventions into the prefix's user locale; the bridge reads
// them from that locale, for the stand-in and every other program of the prefix alike.
void TestHostBridge::standInConventions() {
    QFETCH(QString, arch);
    QFETCH(QString, scenario);
    QFETCH(HostConventions, conventions);
    SKIP_UNLESS_WINE_RUNS(arch);
    // A bridge of its own, started with the stand-in: Wine keeps the locale a program has read.
    const QString folder = m_folders.path() + QStringLiteral("/conventions-%1-%2").arg(arch, scenario);
    QVERIFY(prepareDesktopFolder(folder));
    QProcess* host =
        m_wine->start(binary(arch, QStringLiteral("sv-standin-win32")),
                      {QDir::cleanPath(QStringLiteral(SV_TESTDATA_DIR "/../../standin32/data/") + scenario)});
    QProcess* bridge =
        m_wine->start(binary(arch, QStringLiteral("sv-hostbridge")), {QStringLiteral("--folder"), folder});
    const auto stop = qScopeGuard([&] {
        for (QProcess* p : {host, bridge})
            WineSession::end(p);
    });

    RemoteDesktop desktop(folder, 5000);
    WindowHandle main = 0;
    const auto findHost = [&] {
        desktop.enumTopLevelWindows([&](WindowHandle w) {
            if (desktop.windowText(w, 256).startsWith(QLatin1String("Wealth-Lab Developer 3.0 - Win32")))
                main = w;
            return main == 0;
        });
        return main != 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findHost(), kWineStartMs);
    QCOMPARE(desktop.hostConventions(processOfHandle(main)), OptionalConventions(conventions));
    QVERIFY(!desktop.stoppedAnswering(processOfHandle(main)));
    const WindowHandle fixture = fixtureWindow(desktop, arch);
    QVERIFY(fixture != 0);
    QCOMPARE(desktop.hostConventions(processOfHandle(fixture)), OptionalConventions(conventions));
}

void TestHostBridge::ticketsOnlyForPossibleHosts() {
    // Wine's own programs (explorer.exe, the clipboard manager) have windows too, but no ticket: every
    // published program here is a fixture.
    const QString folder = m_arch[QStringLiteral("x86_64")].folder;
    RemoteDesktop desktop(folder, 5000);
    const QList<ProcessId> servers = desktop.servers();
    QVERIFY(!servers.isEmpty());
    for (const ProcessId id : servers) {
        bool fixture = false;
        desktop.enumTopLevelWindows([&](WindowHandle w) {
            fixture = fixture || (processOfHandle(w) == id && desktop.className(w, 256) == "TfrmMain");
            return true;
        });
        QVERIFY2(fixture, qPrintable(QStringLiteral("server %1 publishes no fixture").arg(id)));
    }
}

void TestHostBridge::freshFolder_data() {
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("runtimeFolderLater"); // true: even XDG_RUNTIME_DIR is missing at first
    QTest::newRow("umask 022") << 022 << false;
    QTest::newRow("umask 002") << 002 << false;
    QTest::newRow("umask 002, Stratovault makes the folder later") << 002 << true;
}

// The README's steps from a fresh runtime folder: the bridge finds the folder through XDG_RUNTIME_DIR,
// makes it (or waits for it) and writes tickets no one else may read, whatever the umask.
void TestHostBridge::freshFolder() {
    QFETCH(int, umask);
    QFETCH(bool, runtimeFolderLater);
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    const QString runtime =
        m_folders.path() + QStringLiteral("/runtime-%1-%2").arg(umask).arg(runtimeFolderLater);
    const QString folder = runtime + QStringLiteral("/stratovault-desktop");
    if (!runtimeFolderLater)
        QVERIFY(prepareDesktopFolder(runtime));
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("STRATOVAULT_DESKTOP_DIR"), QString());
    const mode_t old = ::umask(mode_t(umask));
    QProcess* bridge =
        m_wine->start(binary(QStringLiteral("x86_64"), QStringLiteral("sv-hostbridge")), {}, env);
    ::umask(old);
    const auto stop = qScopeGuard([bridge] { WineSession::end(bridge); });
    if (runtimeFolderLater) {
        QTest::qWait(1000);
        QCOMPARE(bridge->state(), QProcess::Running); // it waits
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Stratovault starts: its desktop makes the folder.
        RemoteDesktop(folder, 5000);
    }
    RemoteDesktop desktop(folder, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(fixtureWindow(desktop, QStringLiteral("x86_64")) != 0, kWineStartMs);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    const QStringList tickets = QDir(folder).entryList({QStringLiteral("*.tcp")}, QDir::Files);
    QVERIFY(!tickets.isEmpty());
    for (const QString& name : tickets) {
        QCOMPARE(::stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }
}

// Peers without the secret open idle connections, send half a header, announce oversized frames and
// stream bytes; the bridge stays small and serves the client that has the secret all along.
void TestHostBridge::unprovenPeersBounded() {
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    const QString folder = m_arch[QStringLiteral("x86_64")].folder;
    const qint64 pid = m_bridges[QStringLiteral("x86_64")]->processId();
    RemoteDesktop desktop(folder, 5000);
    const WindowHandle main = fixtureWindow(desktop, QStringLiteral("x86_64"));
    QVERIFY(main != 0);
    const auto ticket = readLoopbackTicket(loopbackTicketPath(folder, processOfHandle(main)));
    QVERIFY(ticket);
    // The loader has become the bridge's own process.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QVERIFY(cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("sv-hostbridge"));
    const qint64 before = residentKiB(pid);
    QVERIFY(before > 0);
    constexpr qint64 kBoundKiB = 48 << 10;

    const QByteArray chunk(256 << 10, 'x');
    const QByteArray oversize = wire::Writer().u32(wire::kMaxFrameSize).u32(1).u8(1).data();
    std::vector<std::unique_ptr<RawPeer>> idle;
    std::vector<std::unique_ptr<RawPeer>> streams;
    qint64 highest = before;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 10; ++i)
            idle.push_back(std::make_unique<RawPeer>(ticket->port));
        idle.back()->send(QByteArray("\x31\x00", 2)); // half a header
        auto stream = std::make_unique<RawPeer>(ticket->port);
        stream->send(oversize);
        streams.push_back(std::move(stream));
        for (const auto& s : streams)
            s->send(chunk);
        QTest::qWait(50);
        // Served throughout: over the connection it holds, and a new client as well.
        QCOMPARE(desktop.className(main, 256), QStringLiteral("TfrmMain"));
        if (round % 10 == 9) {
            RemoteDesktop fresh(folder, 5000);
            QCOMPARE(fresh.className(main, 256), QStringLiteral("TfrmMain"));
        }
        highest = std::max(highest, residentKiB(pid));
    }
    qInfo("bridge resident memory: %lld KiB before, at most %lld KiB during the flood", before, highest);
    QVERIFY2(highest - before < kBoundKiB,
             qPrintable(QStringLiteral("grew from %1 KiB to %2 KiB").arg(before).arg(highest)));
}

void TestHostBridge::refusedMessages_data() {
    QTest::addColumn<QString>("target"); // the fixture's main window or a child's class
    QTest::addColumn<bool>("post");
    QTest::addColumn<quint32>("message");
    QTest::addColumn<quint64>("wParam");
    QTest::addColumn<QString>("lParam"); // "zero", "position", "outside": host memory, "text outside"
    const QString main = QStringLiteral("main");
    QTest::newRow("post WM_CLOSE") << main << true << kClose << quint64(0) << "zero";
    QTest::newRow("post the program's own message")
        << main << true << kFixtureMessage << quint64(0) << "zero";
    QTest::newRow("post a typed key") << main << true << WM_KEYDOWN << quint64('A') << "zero";
    QTest::newRow("post a click at a position") << main << true << WM_LBUTTONDOWN << quint64(0) << "position";
    QTest::newRow("send WM_CLOSE") << main << false << kClose << quint64(0) << "zero";
    QTest::newRow("send TCM_SETITEMW with a pointer")
        << main << false << kSetTabItem << quint64(0) << "outside";
    QTest::newRow("send WM_GETTEXT with a pointer")
        << QStringLiteral("Edit") << false << WM_GETTEXT << quint64(16) << "outside";
    QTest::newRow("send TVM_GETITEMA outside the blocks")
        << QStringLiteral("SysTreeView32") << false << TVM_GETITEMA << quint64(0) << "outside";
    QTest::newRow("send TVM_GETITEMA whose text lies outside")
        << QStringLiteral("SysTreeView32") << false << TVM_GETITEMA << quint64(0) << "text outside";
}

void TestHostBridge::refusedMessages() {
    QFETCH(QString, target);
    QFETCH(bool, post);
    QFETCH(quint32, message);
    QFETCH(quint64, wParam);
    QFETCH(QString, lParam);
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    const QString folder = m_arch[QStringLiteral("x86_64")].folder;
    RemoteDesktop desktop(folder, 5000);
    const WindowHandle main = fixtureWindow(desktop, QStringLiteral("x86_64"));
    QVERIFY(main != 0);
    const WindowHandle window = target == QLatin1String("main") ? main : child(desktop, main, target);
    QVERIFY(window != 0);
    BridgeClient client;
    QVERIFY(client.open(folder, processOfHandle(main)));

    // A block of the bridge's, and an address of the program's own memory just past it.
    const auto allocated =
        client.request(wire::Op::Allocate, wire::Writer().u32(64).u32(MEM_COMMIT).u32(PAGE_READWRITE).data());
    QVERIFY(allocated && allocated->code == quint8(wire::Status::Ok));
    wire::Reader r(allocated->body);
    const quint64 block = r.u64();
    QVERIFY(block != 0);
    const qint64 outside = qint64(block + (1 << 20));
    qint64 value = 0;
    if (lParam == QLatin1String("position"))
        value = 0x00050005;
    else if (lParam == QLatin1String("outside"))
        value = outside;
    else if (lParam == QLatin1String("text outside")) {
        // A 64-bit TVITEM in the block asking for the selected item's text at an address outside it.
        QByteArray item(56, '\0');
        const auto put = [&](int offset, int width, quint64 v) {
            for (int i = 0; i < width; ++i)
                item[offset + i] = char(v >> (8 * i));
        };
        put(0, 4, TVIF_TEXT);
        put(8, 8, quint64(desktop.sendMessage(window, TVM_GETNEXTITEM, TVGN_CARET, 0)));
        put(24, 8, quint64(outside));
        put(32, 4, 255);
        const auto written =
            client.request(wire::Op::WriteMemory, wire::Writer().u64(block).bytes(item).data());
        QVERIFY(written && written->body == wire::Writer().u8(1).data());
        value = qint64(block);
    }

    const WindowHandle log = child(desktop, main, QStringLiteral("Static"));
    const QString logged = desktop.windowText(log, 4096);
    if (post) {
        client.post(window, message, wParam, value);
        // A Down key-up after it: once that has arrived, the refused message would have too.
        client.post(main, WM_KEYUP, VK_DOWN, 0);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.windowText(log, 4096).endsWith(QLatin1String(" 0101")), 10000);
        const QString arrived = desktop.windowText(log, 4096).mid(logged.size());
        QVERIFY2(!arrived.contains(QStringLiteral(" %1").arg(message, 4, 16, QLatin1Char('0'))),
                 qPrintable(arrived));
    } else {
        const auto reply = client.request(
            wire::Op::Send, wire::Writer().u64(window).u32(message).u64(wParam).i64(value).data());
        QVERIFY(reply);
        QCOMPARE(reply->code, quint8(wire::Status::Malformed));
    }
    QCOMPARE(desktop.className(main, 256), QStringLiteral("TfrmMain"));
    client.request(wire::Op::Release, wire::Writer().u64(block).u32(0).u32(MEM_RELEASE).data());
}

int main(int argc, char* argv[]) {
    // Users of several distributions have umask 002; the prefix's server and programs start with it,
    // and the bridge's files must not depend on it.
    ::umask(002);
    // The display, and so the clipboard, of this test and its Wine prefix alone.
    PrivateDisplay display;
    QGuiApplication app(argc, argv);
    TestHostBridge test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hostbridge.moc"
