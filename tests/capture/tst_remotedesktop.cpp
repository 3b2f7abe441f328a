/*
 * Tests RemoteDesktop, which reaches HostProcess window servers through Unix sockets in a desktop
 * folder. ServerThread runs real servers laid out by buildHost, RawClient sends hand-made frames
 * to a server, and FaultyServer answers the greeting properly and then one request badly, so both
 * sides of the wire protocol are checked for what they refuse. Other tests cover handles across
 * servers, post order, time-outs and stopped programs, vanished and stale servers, the conventions
 * question, and the folder's safety checks. Every folder goes through privateFolder first, because
 * a folder others may open or write is refused.
 */
#include "capture/desktop/desktopfolder.h"
#include "capture/desktop/hostmessages.h"
#include "capture/desktop/localdesktop.h"
#include "capture/desktop/remotedesktop.h"
#include "capture/desktop/wireprotocol.h"
#include "capture/hostaccess.h"
#include "serverthread.h"

#include <QLocalSocket>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace sv::capture;

using OptionalConventions = std::optional<HostConventions>;
Q_DECLARE_METATYPE(OptionalConventions)

namespace QTest {
// Lets QCOMPARE print an optional HostConventions as its five fields joined by |, or nullopt;
// qstrdup gives the heap copy that QTest frees afterwards.
template <> char* toString(const OptionalConventions& c) {
    if (!c)
        return qstrdup("nullopt");
    return qstrdup(QStringLiteral("{%1|%2|%3|%4|%5}")
                       .arg(c->decimalSeparator, c->thousandSeparator, c->currencySymbol, c->shortDateFormat,
                            c->shortTimeFormat)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace {

// The reply time-out, in milliseconds, given to every RemoteDesktop here; hungServerTimesOut
// expects calls to a stopped server to take under half of it, 200 ms.
constexpr int kTimeout = 400;

// Narrows the temporary folder to its owner before any server or desktop uses it; the chmod result
// is not checked.
QString privateFolder(QTemporaryDir& dir) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    return dir.path();
}

// A small host: main window, MDI client with a Simulator child, a settings tab, a data-source tree.
struct HostWindows {
    WindowHandle main = 0, mdi = 0, child = 0, tab = 0, edit = 0, tree = 0;
};

// Creation order fixes sibling order, so the tree follows the Scale tab. The Weekly button answers
// a check query with 1 and the bar range edit holds "1,250". The tree answers through
// answerTreeViewMessage in the process's own memory, with item 42 selected, or 0 when treeText is
// empty; only item 42 has a text. p is held by reference, so the handler must not outlive the
// process.
void buildHost(HostProcess& p, HostWindows& w, const QString& treeText) {
    w.main = p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab Developer 3.0"));
    w.mdi = p.createWindow(w.main, QStringLiteral("MDIClient"));
    w.child = p.createWindow(w.mdi, QStringLiteral("TfrmSimulator"), QStringLiteral("$imulator - Crossover"));
    w.tab = p.createWindow(w.child, QStringLiteral("TTabSheet"), QStringLiteral("Scale"));
    const WindowHandle weekly =
        p.createWindow(w.tab, QStringLiteral("TRadioButton"), QStringLiteral("Weekly"));
    p.setSendHandler(weekly, [](const WindowMessage& m) -> std::optional<qint64> {
        return m.message == BM_GETCHECK ? std::optional<qint64>(1) : std::nullopt;
    });
    w.edit = p.createWindow(w.tab, QStringLiteral("TBarRangeEdit"), QStringLiteral("1,250"));
    w.tree = p.createWindow(w.child, QStringLiteral("TDataSourceTreeView"));
    p.setSendHandler(w.tree, [&p, treeText](const WindowMessage& m) {
        return answerTreeViewMessage(m, p.memory(), treeText.isEmpty() ? 0 : 42, [treeText](quint32 item) {
            return item == 42 ? std::optional<QString>(treeText) : std::nullopt;
        });
    });
}

// Talks to a server directly, bypassing RemoteDesktop, to send what a faulty client would.
struct RawClient {
    QLocalSocket socket;
    explicit RawClient(const QString& path) { socket.connectToServer(path); }
    bool connected() { return socket.waitForConnected(1000); }
    void write(const QByteArray& bytes) {
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
    }
    // Collects bytes until a whole frame is read or 2 s pass. A frame already buffered is given
    // even after the server hung up, since next() is asked before the socket state; with the
    // socket closed and nothing left to read it gives nullopt at once.
    std::optional<wire::Frame> reply() {
        wire::FrameReader reader;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            if (auto f = reader.next())
                return f;
            if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
                return std::nullopt;
            if (socket.bytesAvailable() || socket.waitForReadyRead(100))
                reader.append(socket.readAll());
        }
        return std::nullopt;
    }
};

} // namespace

class TestRemoteDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostAccessOverSocket_data();
    void hostAccessOverSocket();
    void uniqueHandlesAcrossServers();
    void postsKeepOrder();
    void hungServerTimesOut();
    void vanishedServer();
    void staleSocketSkipped();
    void conventionsOverSocket_data();
    void conventionsOverSocket();
    void malformedRequestRefused_data();
    void malformedRequestRefused();
    void utf8Check_data();
    void utf8Check();
    void faultyServerReply_data();
    void faultyServerReply();
    void faultyConventionsReply_data();
    void faultyConventionsReply();
    void unsafeFolderRefused_data();
    void unsafeFolderRefused();
    void missingFolderMade_data();
    void missingFolderMade();
};

void TestRemoteDesktop::hostAccessOverSocket_data() {
    QTest::addColumn<QString>("treeText");
    // An empty text means no item is selected in the tree.
    QTest::newRow("selected item") << "Dow 30";
    QTest::newRow("no selection") << "";
}

void TestRemoteDesktop::hostAccessOverSocket() {
    QFETCH(QString, treeText);
    QTemporaryDir dir;
    HostWindows w;
    ServerThread server(privateFolder(dir), [&](HostProcess& p) { buildHost(p, w, treeText); });
    QVERIFY(server.startServer());

    RemoteDesktop desktop(dir.path(), kTimeout);
    HostAccess access(desktop);
    QCOMPARE(desktop.servers(), QList<ProcessId>{server.processId()});
    QCOMPARE(access.FindHostWindow(), w.main);
    const ActiveHostChild child = access.GetActiveHostChild(w.main);
    QCOMPARE(child.window, w.child);
    QCOMPARE(child.caption, QStringLiteral("$imulator - Crossover"));
    // The size counts a terminating character: a size of 6 gives 5 characters, so "TfrmSimulator"
    // reads as "TfrmS".
    QCOMPARE(desktop.className(w.child, 6), QStringLiteral("TfrmS"));
    QCOMPARE(access.FindChildWindow(w.child, QStringLiteral("TTabSheet"), QStringLiteral("Scale")), w.tab);
    QCOMPARE(access.FindDescendantByClass(w.child, QStringLiteral("TBarRangeEdit")), w.edit);
    QCOMPARE(desktop.nextSibling(w.tab), w.tree);
    QCOMPARE(desktop.nextSibling(w.tree), WindowHandle(0));
    QCOMPARE(access.ReadScale(w.tab), QStringLiteral("Weekly"));
    QCOMPARE(access.ReadBarRange(w.tab), QStringLiteral("1,250"));
    QCOMPARE(desktop.windowProcessId(w.tree), server.processId());

    QCOMPARE(access.ReadSelectedTreeItemText(w.tree), treeText);
    // After the tree read the server holds no memory blocks and the desktop no open process, so
    // what the read used was given back on both sides.
    int blocks = -1;
    server.runOnServer([&](HostProcess& p) { blocks = p.memory().blockCount(); });
    QCOMPARE(blocks, 0);
    QCOMPARE(desktop.openProcessCount(), 0);
}

// Two servers share one folder; the first has an extra top-level window before its host, so three
// in all. The handles are distinct and none is 0, and windowProcessId and the tree reads go to the
// server that owns each handle.
void TestRemoteDesktop::uniqueHandlesAcrossServers() {
    QTemporaryDir dir;
    HostWindows a, b;
    ServerThread first(privateFolder(dir), [&](HostProcess& p) {
        p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Other program"));
        buildHost(p, a, QStringLiteral("A"));
    });
    ServerThread second(dir.path(), [&](HostProcess& p) { buildHost(p, b, QStringLiteral("B")); });
    QVERIFY(first.startServer());
    QVERIFY(second.startServer());
    QVERIFY(first.processId() != second.processId());

    RemoteDesktop desktop(dir.path(), kTimeout);
    QSet<WindowHandle> seen;
    int count = 0;
    desktop.enumTopLevelWindows([&](WindowHandle h) {
        seen.insert(h);
        ++count;
        return true;
    });
    QCOMPARE(count, 3);
    QCOMPARE(seen.size(), 3);
    QVERIFY(!seen.contains(0));
    QCOMPARE(desktop.windowProcessId(a.tree), first.processId());
    QCOMPARE(desktop.windowProcessId(b.tree), second.processId());
    HostAccess access(desktop);
    QCOMPARE(access.ReadSelectedTreeItemText(a.tree), QStringLiteral("A"));
    QCOMPARE(access.ReadSelectedTreeItemText(b.tree), QStringLiteral("B"));
    // The first qualifying window is taken, whichever program shows it.
    const WindowHandle found = access.FindHostWindow();
    QVERIFY(found == a.main || found == b.main);
}

// Posts 2000 messages with wParam 0 to 1999: each i divisible by 3 goes to the list window, the
// rest to the main window, yet both handlers append to one list, so order is checked across
// windows. Every 500th message is also sent to the main window, which answers wParam + 1 at once:
// 1000 gives 1001. The list must end as 0 to 1999 in order.
void TestRemoteDesktop::postsKeepOrder() {
    QTemporaryDir dir;
    QMutex mutex;
    QList<quint64> received;
    WindowHandle target = 0, other = 0;
    ServerThread server(privateFolder(dir), [&](HostProcess& p) {
        target = p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab"));
        other = p.createWindow(target, QStringLiteral("TListViewPro"));
        // Handlers run on the server's thread, so the list is guarded by a mutex the test also
        // takes.
        const auto record = [&](const WindowMessage& m) {
            QMutexLocker lock(&mutex);
            received.append(m.wParam);
        };
        p.setPostHandler(target, record);
        p.setPostHandler(other, record);
        // A sent message is answered at once, whatever still waits in the queue.
        p.setSendHandler(target,
                         [](const WindowMessage& m) { return std::optional<qint64>(qint64(m.wParam) + 1); });
    });
    QVERIFY(server.startServer());

    RemoteDesktop desktop(dir.path(), kTimeout);
    constexpr int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        QVERIFY(desktop.postMessage(i % 3 ? target : other, WM_KEYDOWN, quint64(i), 0));
        if (i % 500 == 0)
            QCOMPARE(desktop.sendMessage(target, 0x8001, quint64(i), 0), qint64(i) + 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&mutex);
            return received.size();
        }(),
        qsizetype(kCount), 10000);
    QMutexLocker lock(&mutex);
    for (int i = 0; i < kCount; ++i)
        QCOMPARE(received[i], quint64(i));
}

void TestRemoteDesktop::hungServerTimesOut() {
    QTemporaryDir dir;
    QSemaphore release;
    std::atomic<bool> hanging = false;
    WindowHandle main = 0;
    // The main window blocks on message 0x8002 until the test releases the semaphore, with hanging
    // showing whether it is still blocked.
    ServerThread server(privateFolder(dir), [&](HostProcess& p) {
        main = p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab"));
        p.setSendHandler(main, [&](const WindowMessage& m) -> std::optional<qint64> {
            if (m.message != 0x8002)
                return std::nullopt;
            hanging = true;
            release.acquire();
            hanging = false;
            return 7;
        });
    });
    QVERIFY(server.startServer());

    RemoteDesktop desktop(dir.path(), kTimeout);
    HostAccess access(desktop);
    QCOMPARE(access.FindHostWindow(), main);

    // The caller's loop keeps turning while a call waits.
    int waits = 0;
    desktop.setWaitHook([&waits] { ++waits; });
    QElapsedTimer timer;
    timer.start();
    // The blocked send gives 0 after the time-out while the handler is still blocked, the wait
    // hook has run during the wait, and the program is marked as stopped.
    QCOMPARE(desktop.sendMessage(main, 0x8002, 0, 0), qint64(0));
    QVERIFY(hanging);
    QVERIFY(waits > 0);
    QVERIFY(desktop.stoppedAnswering(server.processId()));
    // Missed once, the server is not waited on again: every later call and post fails at once.
    const qint64 firstMiss = timer.elapsed();
    QCOMPARE(desktop.windowText(main, 256), QString());
    QCOMPARE(access.FindHostWindow(), WindowHandle(0));
    QVERIFY(!desktop.postMessage(main, WM_KEYDOWN, VK_DOWN, 0));
    QVERIFY2(timer.elapsed() - firstMiss < kTimeout / 2, "a stopped server must not be waited on again");

    // Once the server answers again and is forgiven, a new connection works.
    release.release();
    QTRY_VERIFY(!hanging);
    // Released, the server could answer again, yet the desktop still treats it as stopped until
    // forgiveStoppedPrograms; QTRY then waits for a new connection to answer.
    QCOMPARE(desktop.windowText(main, 256), QString());
    desktop.forgiveStoppedPrograms();
    QTRY_COMPARE(desktop.windowText(main, 256), QStringLiteral("Wealth-Lab"));
}

void TestRemoteDesktop::vanishedServer() {
    QTemporaryDir dir;
    HostWindows w;
    ServerThread server(privateFolder(dir),
                        [&](HostProcess& p) { buildHost(p, w, QStringLiteral("Dow 30")); });
    QVERIFY(server.startServer());
    RemoteDesktop desktop(dir.path(), kTimeout);
    HostAccess access(desktop);
    QCOMPARE(access.FindHostWindow(), w.main);

    // After the server stops, every query gives 0 or an empty text, posts fail, and the desktop
    // keeps no open process and lists no server.
    server.stop();
    QCOMPARE(access.FindHostWindow(), WindowHandle(0));
    QCOMPARE(access.ReadControlText(w.edit), QString());
    QCOMPARE(access.ReadSelectedTreeItemText(w.tree), QString());
    QCOMPARE(desktop.firstChild(w.main), WindowHandle(0));
    QVERIFY(!desktop.postMessage(w.main, WM_KEYDOWN, VK_RETURN, 0));
    QCOMPARE(desktop.openProcessCount(), 0);
    QVERIFY(desktop.servers().isEmpty());
}

void TestRemoteDesktop::staleSocketSkipped() {
    QTemporaryDir dir;
    // A socket file whose program died without removing it.
    const QByteArray path = QFile::encodeName(serverSocketPath(privateFolder(dir), 4000000));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);

    HostWindows w;
    ServerThread server(dir.path(), [&](HostProcess& p) { buildHost(p, w, QStringLiteral("X")); });
    QVERIFY(server.startServer());
    RemoteDesktop desktop(dir.path(), kTimeout);
    QCOMPARE(desktop.servers(), QList<ProcessId>{server.processId()});
    QCOMPARE(HostAccess(desktop).FindHostWindow(), w.main);
}

// Rows cover a comma decimal, a non-ASCII group separator, an empty group separator with quoted
// literals in the date format, and no conventions at all; each must arrive unchanged.
void TestRemoteDesktop::conventionsOverSocket_data() {
    QTest::addColumn<OptionalConventions>("conventions");
    QTest::newRow("German") << OptionalConventions(
        HostConventions{QStringLiteral(","), QStringLiteral("."), QStringLiteral("€"),
                        QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")});
    QTest::newRow("Swiss apostrophe") << OptionalConventions(
        HostConventions{QStringLiteral("."), QStringLiteral("’"), QStringLiteral("CHF"),
                        QStringLiteral("dd.MM.yy"), QStringLiteral("HH:mm")});
    QTest::newRow("no group separator, quoted text")
        << OptionalConventions(HostConventions{QStringLiteral("."), QString(), QStringLiteral("$"),
                                               QStringLiteral("yyyy'-'MM'-'dd"), QStringLiteral("h:mm AP")});
    // A program that does not say (as a server older than the question).
    QTest::newRow("not published") << OptionalConventions();
}

// Conventions are asked by process id: the server's own id gives them back unchanged, id 0 gives
// nullopt, and asking does not mark the program as stopped. A LocalDesktop gives the same answer,
// and nullopt for an id it does not hold.
void TestRemoteDesktop::conventionsOverSocket() {
    QFETCH(OptionalConventions, conventions);
    QTemporaryDir dir;
    HostWindows w;
    ServerThread server(privateFolder(dir), [&](HostProcess& p) {
        buildHost(p, w, QStringLiteral("Dow 30"));
        p.setConventions(conventions);
    });
    QVERIFY(server.startServer());

    RemoteDesktop desktop(dir.path(), kTimeout);
    const ProcessId id = desktop.windowProcessId(w.main);
    QCOMPARE(id, server.processId());
    QCOMPARE(desktop.hostConventions(id), conventions);
    QVERIFY(!desktop.stoppedAnswering(id));
    QCOMPARE(desktop.hostConventions(0), OptionalConventions());
    // Either way the program goes on answering on the same footing.
    QCOMPARE(desktop.windowText(w.main, 256), QStringLiteral("Wealth-Lab Developer 3.0"));

    HostProcess local(WindowServer::newProcessId());
    local.setConventions(conventions);
    LocalDesktop inProcess;
    inProcess.addProcess(&local);
    QCOMPARE(inProcess.hostConventions(local.id()), conventions);
    QCOMPARE(inProcess.hostConventions(local.id() + 1), OptionalConventions());
}

// Every well-framed request has serial 77. A body that is too short, has bytes left over, claims
// more text than it holds, carries text that is not UTF-8, an out-of-range criterion or a size of
// 1 << 30 must get a Malformed reply and leave the connection open, as must unknown operations,
// operation 0, the clipboard-owner question and another program's conventions. The last two rows
// break the framing itself, so no serial can be answered and the server hangs up.
void TestRemoteDesktop::malformedRequestRefused_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("dropped"); // the stream itself is broken: the server hangs up

    const auto frame = [](quint8 op, const QByteArray& body) { return wire::encodeFrame(77, op, body); };
    QTest::newRow("unknown operation") << frame(200, {}) << false;
    QTest::newRow("operation 0") << frame(0, {}) << false;
    QTest::newRow("short body") << frame(quint8(wire::Op::ClassName), wire::Writer().u64(1).data()) << false;
    QTest::newRow("extra bytes") << frame(quint8(wire::Op::TopLevel), QByteArray("x")) << false;
    QTest::newRow("text count beyond body")
        << frame(quint8(wire::Op::FindChild), wire::Writer().u64(1).u8(1).u32(1000).data()) << false;
    QTest::newRow("invalid utf-8") << frame(quint8(wire::Op::FindChild),
                                            wire::Writer().u64(1).u8(1).bytes("\xff\xfe").bytes({}).data())
                                   << false;
    QTest::newRow("criteria out of range")
        << frame(quint8(wire::Op::FindChild), wire::Writer().u64(1).u8(9).bytes({}).bytes({}).data())
        << false;
    QTest::newRow("huge read") << frame(quint8(wire::Op::ReadMemory),
                                        wire::Writer().u64(0x400000).u32(1u << 30).data())
                               << false;
    QTest::newRow("huge name buffer")
        << frame(quint8(wire::Op::WindowText), wire::Writer().u64(1).u32(1u << 30).data()) << false;
    // Only a go-between like Wine's bridge can say who made the clipboard's copy.
    QTest::newRow("clipboard owner") << frame(quint8(wire::Op::ClipboardOwner), {}) << false;
    QTest::newRow("conventions of another program")
        << frame(quint8(wire::Op::Conventions), wire::Writer().u32(1).data()) << false;
    QByteArray oversized(9, '\xff');
    QTest::newRow("frame too large") << oversized << true;
    QTest::newRow("frame too small") << QByteArray("\x02\x00\x00\x00\x00\x00", 6) << true;
}

void TestRemoteDesktop::utf8Check_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Rows are named by the hex of their bytes; each row's expected answer comes from Qt's
    // decoder, not from the table.
    for (const char* text :
         {"", "Pos Sizing", "\xe2\x82\xac 10", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80",
          "\xc2\x80\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\xff\xfe", "\xe2\x82", "\xc0\xaf", "\xe0\x80\xaf",
          "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "a\xc3"})
        QTest::addRow("%s", QByteArray(text).toHex(' ').constData()) << QByteArray(text);
}

// The protocol's own check of texts, which the Win32 bridge shares, agrees with Qt's strict decoder.
void TestRemoteDesktop::utf8Check() {
    QFETCH(QByteArray, bytes);
    // Stateless, so a sequence cut off at the end counts as an error instead of waiting for more
    // bytes; only hasError is compared.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder(bytes);
    QCOMPARE(wire::isValidUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))),
             !decoder.hasError());
}

// Where the stream is intact the reply must carry serial 77, the Malformed code and no body, and a
// following TopLevel request with serial 78 must still get Ok; where it is broken the server hangs
// up. Either way a fresh RemoteDesktop still reads the tree.
void TestRemoteDesktop::malformedRequestRefused() {
    QFETCH(QByteArray, request);
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    HostWindows w;
    ServerThread server(privateFolder(dir),
                        [&](HostProcess& p) { buildHost(p, w, QStringLiteral("Dow 30")); });
    QVERIFY(server.startServer());

    RawClient raw(serverSocketPath(dir.path(), server.processId()));
    QVERIFY(raw.connected());
    raw.write(request);
    const std::optional<wire::Frame> reply = raw.reply();
    if (dropped) {
        QVERIFY(!reply);
        QTRY_COMPARE(raw.socket.state(), QLocalSocket::UnconnectedState);
    } else {
        QVERIFY(reply);
        QCOMPARE(reply->serial, quint32(77));
        QCOMPARE(reply->code, quint8(wire::Status::Malformed));
        QVERIFY(reply->body.isEmpty());
        // The same connection goes on serving proper requests.
        raw.write(wire::encodeFrame(78, quint8(wire::Op::TopLevel), {}));
        const auto next = raw.reply();
        QVERIFY(next);
        QCOMPARE(next->code, quint8(wire::Status::Ok));
    }
    // And the server keeps serving everyone else.
    RemoteDesktop desktop(dir.path(), kTimeout);
    QCOMPARE(HostAccess(desktop).ReadSelectedTreeItemText(w.tree), QStringLiteral("Dow 30"));
}

namespace {

// A server that answers the greeting properly and then answers one request with `badReply`
// (built from the request's serial).
class FaultyServer {
public:
    // Takes this test's own process id as its server id, binds and listens on that id's socket
    // path with a backlog of 4, then serves on its own thread; the bind and listen results are not
    // checked.
    FaultyServer(const QString& folder, std::function<QByteArray(quint32 serial)> badReply)
        : m_badReply(std::move(badReply)) {
        m_id = ProcessId(::getpid());
        const QByteArray path = QFile::encodeName(serverSocketPath(folder, m_id));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_fd, 4);
        m_thread = std::thread([this] { serve(); });
    }
    // The listening socket is shut down and closed before the join, so serve() is not left waiting
    // in accept.
    ~FaultyServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    [[nodiscard]] ProcessId id() const { return m_id; }

private:
    // Serves a single connection. The first frame, taken as the greeting, gets status 0 with the
    // server id and wire::kVersion; the next gets whatever m_badReply builds from its serial, and
    // an empty array sends nothing. The loop ends once two are answered, or when the client closes
    // or recv fails.
    void serve() {
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            return;
        wire::FrameReader reader;
        char buffer[4096];
        for (int answered = 0; answered < 2;) {
            const ssize_t n = ::recv(c, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            reader.append(QByteArray(buffer, n));
            while (auto f = reader.next()) {
                const QByteArray out =
                    answered == 0
                        ? wire::encodeFrame(f->serial, 0, wire::Writer().u32(m_id).u32(wire::kVersion).data())
                        : m_badReply(f->serial);
                ::send(c, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
                ++answered;
            }
        }
        // Keep the connection open a moment so the client decides on what it got.
        ::usleep(200 * 1000);
        ::close(c);
    }

    std::function<QByteArray(quint32)> m_badReply;
    ProcessId m_id = 0;
    int m_fd = -1;
    std::thread m_thread;
};

} // namespace

using ReplyMaker = std::function<QByteArray(quint32)>;
Q_DECLARE_METATYPE(ReplyMaker)

void TestRemoteDesktop::faultyServerReply_data() {
    QTest::addColumn<ReplyMaker>("reply");
    QTest::addColumn<int>("windows");
    // The faulty server claims this process's id, so handles built from it carry the id a client
    // expects.
    const quint64 pid = quint64(::getpid());
    const auto ok = [](quint32 s, const QByteArray& body) { return wire::encodeFrame(s, 0, body); };
    // The control: a proper answer is taken.
    QTest::newRow("proper") << ReplyMaker([=](quint32 s) {
        return ok(s, wire::Writer().u32(1).u64((pid << 32) | 5).data());
    }) << 1;
    QTest::newRow("wrong serial") << ReplyMaker([=](quint32 s) {
        return ok(s + 5, wire::Writer().u32(0).data());
    }) << 0;
    QTest::newRow("foreign handle") << ReplyMaker([=](quint32 s) {
        return ok(s, wire::Writer().u32(1).u64((quint64(pid + 1) << 32) | 5).data());
    }) << 0;
    QTest::newRow("handle 0 in list")
        << ReplyMaker([=](quint32 s) { return ok(s, wire::Writer().u32(1).u64(0).data()); }) << 0;
    QTest::newRow("count beyond body")
        << ReplyMaker([=](quint32 s) { return ok(s, wire::Writer().u32(1000).data()); }) << 0;
    QTest::newRow("unknown status") << ReplyMaker([=](quint32 s) { return wire::encodeFrame(s, 9, {}); })
                                    << 0;
    QTest::newRow("broken length") << ReplyMaker([=](quint32) { return QByteArray(12, '\xff'); }) << 0;
    QTest::newRow("no answer") << ReplyMaker([=](quint32) { return QByteArray(); }) << 0;
}

void TestRemoteDesktop::faultyServerReply() {
    QFETCH(ReplyMaker, reply);
    QFETCH(int, windows);
    QTemporaryDir dir;
    FaultyServer server(privateFolder(dir), reply);
    RemoteDesktop desktop(dir.path(), kTimeout);
    int offered = 0;
    desktop.enumTopLevelWindows([&](WindowHandle) {
        ++offered;
        return true;
    });
    QCOMPARE(offered, windows);
}

// Each reply answers the conventions question after the greeting. Only five valid texts, each
// within wire::kMaxConventionSize, give conventions; four texts, a text that is not valid UTF-8,
// one a byte over the limit, a Malformed refusal or a hang-up give nullopt without marking the
// program stopped. Only a NoAnswer status marks it stopped.
void TestRemoteDesktop::faultyConventionsReply_data() {
    QTest::addColumn<ReplyMaker>("reply");
    QTest::addColumn<OptionalConventions>("conventions");
    QTest::addColumn<bool>("stopped");
    const auto ok = [](quint32 s, const QByteArray& body) { return wire::encodeFrame(s, 0, body); };
    const auto texts = [](const QList<QByteArray>& t) {
        wire::Writer w;
        for (const QByteArray& b : t)
            w.bytes(b);
        return w.data();
    };
    const HostConventions german{QStringLiteral(","), QStringLiteral("."), QStringLiteral("€"),
                                 QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};
    QTest::newRow("proper") << ReplyMaker([=](quint32 s) {
        return ok(s, texts({",", ".", "€", "dd.MM.yyyy", "HH:mm:ss"}));
    }) << OptionalConventions(german)
                            << false;
    // An older server knows no such operation: it refuses it and stays a server that answers.
    QTest::newRow("unknown to the server")
        << ReplyMaker([=](quint32 s) { return wire::encodeFrame(s, quint8(wire::Status::Malformed), {}); })
        << OptionalConventions() << false;
    QTest::newRow("four texts") << ReplyMaker([=](quint32 s) {
        return ok(s, texts({",", ".", "€", "dd.MM.yyyy"}));
    }) << OptionalConventions() << false;
    QTest::newRow("invalid utf-8") << ReplyMaker([=](quint32 s) {
        return ok(s, texts({",", ".", "\xe2\x82", "dd.MM.yyyy", "HH:mm:ss"}));
    }) << OptionalConventions() << false;
    QTest::newRow("text beyond the limit") << ReplyMaker([=](quint32 s) {
        return ok(s, texts({",", ".", "$", QByteArray(wire::kMaxConventionSize + 1, 'd'), "HH:mm:ss"}));
    }) << OptionalConventions() << false;
    // A bridge whose program leaves the message unanswered says so: that program has stopped.
    QTest::newRow("its program does not answer")
        << ReplyMaker([=](quint32 s) { return wire::encodeFrame(s, quint8(wire::Status::NoAnswer), {}); })
        << OptionalConventions() << true;
    QTest::newRow("hangs up") << ReplyMaker([=](quint32) { return QByteArray(); }) << OptionalConventions()
                              << false;
}

void TestRemoteDesktop::faultyConventionsReply() {
    QFETCH(ReplyMaker, reply);
    QFETCH(OptionalConventions, conventions);
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    FaultyServer server(privateFolder(dir), reply);
    RemoteDesktop desktop(dir.path(), kTimeout);
    QCOMPARE(desktop.hostConventions(server.id()), conventions);
    QCOMPARE(desktop.stoppedAnswering(server.id()), stopped);
}

// Each row makes the folder unsafe one way and names the reason text expected; a sticky
// world-writable folder is still refused as writable, and so is a folder its group may open.
void TestRemoteDesktop::unsafeFolderRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("symlink");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("risk");
    const QString writable = QStringLiteral("other users can write to it");
    QTest::newRow("world-writable") << 0777 << false << false << writable;
    QTest::newRow("group-writable") << 0770 << false << false << writable;
    QTest::newRow("sticky world-writable") << 01777 << false << false << writable;
    QTest::newRow("group may open") << 0750 << false << false << QStringLiteral("other users can open it");
    QTest::newRow("symbolic link") << 0700 << true << false << QStringLiteral("it is a symbolic link");
    QTest::newRow("another user's") << 0700 << false << true << QStringLiteral("it belongs to another user");
}

void TestRemoteDesktop::unsafeFolderRefused() {
    QFETCH(int, mode);
    QFETCH(bool, symlink);
    QFETCH(bool, otherOwner);
    QFETCH(QString, risk);
    QTemporaryDir dir;
    // The real folder first proves usable: no unreachable reason, and a desktop made on it finds
    // the host.
    const QString real = privateFolder(dir) + QStringLiteral("/real");
    QVERIFY(prepareDesktopFolder(real));
    QVERIFY(RemoteDesktop(real, kTimeout).unreachableReason().isEmpty());
    HostWindows w;
    ServerThread server(real, [&](HostProcess& p) { buildHost(p, w, QStringLiteral("X")); });
    QVERIFY(server.startServer());
    QCOMPARE(HostAccess(*std::make_unique<RemoteDesktop>(real, kTimeout)).FindHostWindow(), w.main);

    // It is then made unsafe by mode, by a symbolic link to it, or by a new owner, while the
    // server keeps running.
    QString folder = real;
    if (symlink) {
        folder = dir.path() + QStringLiteral("/link");
        QVERIFY(QFile::link(real, folder));
    } else if (otherOwner) {
        // Only the superuser may give a folder away.
        if (::chown(QFile::encodeName(real).constData(), getuid() + 1, getgid()) != 0)
            QSKIP("cannot hand a folder to another user here");
    } else {
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(mode)), 0);
    }
    QVERIFY(!isSafeDesktopFolder(folder));
    QCOMPARE(desktopFolderRisk(folder), risk);
    // The desktop refuses the folder outright: its reason names the folder and the risk, it lists
    // no server and reads no window, and a new WindowServer refuses to listen there. Mode and
    // owner are put back at the end.
    RemoteDesktop desktop(folder, kTimeout);
    QVERIFY(desktop.unreachableReason().contains(folder));
    QVERIFY(desktop.unreachableReason().contains(risk));
    QVERIFY(desktop.servers().isEmpty());
    QCOMPARE(HostAccess(desktop).FindHostWindow(), WindowHandle(0));
    QCOMPARE(desktop.windowText(w.main, 256), QString());

    HostProcess other(WindowServer::newProcessId());
    WindowServer refused(other);
    QVERIFY(!refused.listen(folder));
    ::chmod(QFile::encodeName(real).constData(), 0700);
    if (otherOwner)
        QVERIFY(::chown(QFile::encodeName(real).constData(), getuid(), getgid()) == 0);
}

void TestRemoteDesktop::missingFolderMade_data() {
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 002") << 002;
    QTest::newRow("umask 077") << 077;
}

// The program makes its desktop folder when it starts, private whatever the umask, so that a bridge
// started later finds it.
void TestRemoteDesktop::missingFolderMade() {
    // The umask is swapped for the row's value and restored by the guard even when a check fails.
    // The folder must exist as a real directory, checked with lstat so a link would not pass, with
    // exactly mode 0700 under each umask.
    QFETCH(int, umask);
    QTemporaryDir dir;
    const QString folder = privateFolder(dir) + QStringLiteral("/stratovault-desktop");
    const mode_t old = ::umask(mode_t(umask));
    const auto restore = qScopeGuard([old] { ::umask(old); });
    RemoteDesktop desktop(folder, kTimeout);
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    QVERIFY(desktop.unreachableReason().isEmpty());
}

QTEST_GUILESS_MAIN(TestRemoteDesktop)
#include "tst_remotedesktop.moc"
