#pragma once

#include "capture/desktop/hostdesktop.h"
#include "capture/desktop/wireprotocol.h"

#include <QList>
#include <QString>

#include <map>
#include <set>

namespace sv::capture {

// The desktop of the window servers of this user: every program that publishes windows runs a
// WindowServer in the desktop folder, and this client reaches all of them. Window handles carry the
// id of their program, so each operation goes to the right server. A call waits at most the reply
// timeout; a server that is gone, hangs, answers nonsense or sits in a folder that others can write
// gives 0, false or an empty text, never an error or a hang. The servers of the Wine bridge are
// reached over loopback TCP with the secrets of their ticket files (see desktopfolder.h).
class RemoteDesktop : public HostDesktop {
public:
    // `folder` defaults to desktopFolder().
    explicit RemoteDesktop(const QString& folder = {}, int replyTimeoutMs = 1000);
    ~RemoteDesktop() override;
    RemoteDesktop(const RemoteDesktop&) = delete;
    RemoteDesktop& operator=(const RemoteDesktop&) = delete;

    // The ids of the programs whose servers answer now, in folder order.
    [[nodiscard]] QList<ProcessId> servers();

    void enumTopLevelWindows(const std::function<bool(WindowHandle)>& callback) override;
    // Asks the program's own server alone.
    void enumProgramTopLevelWindows(ProcessId process,
                                    const std::function<bool(WindowHandle)>& callback) override;
    void enumDescendantWindows(WindowHandle parent,
                               const std::function<bool(WindowHandle)>& callback) override;
    [[nodiscard]] QString className(WindowHandle window, int bufferSize) override;
    [[nodiscard]] QString windowText(WindowHandle window, int bufferSize) override;
    [[nodiscard]] WindowHandle findChild(WindowHandle parent, const std::optional<QString>& className,
                                         const std::optional<QString>& caption) override;
    [[nodiscard]] WindowHandle firstChild(WindowHandle window) override;
    [[nodiscard]] WindowHandle nextSibling(WindowHandle window) override;
    bool postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) override;
    [[nodiscard]] ProcessId windowProcessId(WindowHandle window) override;
    [[nodiscard]] quint32 systemProcessId(ProcessId process) const override;
    [[nodiscard]] int replyTimeout() const override { return m_timeoutMs; }
    void setReplyTimeout(int ms) override { m_timeoutMs = ms; }
    [[nodiscard]] bool stoppedAnswering(ProcessId process) const override;
    void forgiveStoppedPrograms() override;
    // Names the desktop folder and why it is unsafe, when it is, or says that a bridge stopped answering.
    [[nodiscard]] QString unreachableReason() const override;
    // Asked of a bridge server once, then remembered; 4 for the servers of Linux programs.
    [[nodiscard]] int pointerSize(ProcessId process) override;
    // A program in Wine: copies appear under Wine's clipboard manager, and the bridge tells whether the
    // program made the current one.
    [[nodiscard]] ClipboardSource clipboardSource(ProcessId process) override;
    [[nodiscard]] std::optional<quint32> programClipboardCopy(ProcessId process) override;
    // Asked of the program's server each time; nullopt from a server that cannot tell (one older than
    // the question answers it as malformed), which is no missed answer.
    [[nodiscard]] std::optional<HostConventions> hostConventions(ProcessId process) override;
    [[nodiscard]] ProcessHandle openProcess(quint32 access, ProcessId processId) override;
    bool closeProcess(ProcessHandle process) override;
    [[nodiscard]] RemoteAddress allocateMemory(ProcessHandle process, quint32 size, quint32 allocationType,
                                               quint32 protection) override;
    bool releaseMemory(ProcessHandle process, RemoteAddress address, quint32 size, quint32 freeType) override;
    bool writeMemory(ProcessHandle process, RemoteAddress address, std::span<const char> data) override;
    bool readMemory(ProcessHandle process, RemoteAddress address, std::span<char> buffer) override;

    [[nodiscard]] int openProcessCount() const { return int(m_opened.size()); }

protected:
    qint64 send(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam,
                std::span<char> localBuffer) override;

private:
    struct Connection {
        int fd = -1;
        quint32 serial = 0;
        wire::FrameReader reader;
    };
    static constexpr qint64 kPostWaitMs = 100;
    static constexpr qint64 kHelloWaitMs = 300;
    struct Opened {
        ProcessId process = 0;
        quint32 access = 0;
    };

    // The reply body of a request to server `id`, or nullopt when it failed in any way.
    std::optional<QByteArray> call(ProcessId id, wire::Op op, const QByteArray& body);
    bool post(ProcessId id, const QByteArray& body);
    Connection* connection(ProcessId id, qint64 deadline);
    // The ids named by the sockets in the folder, in name order; empty for an unsafe folder.
    QList<ProcessId> socketIds();
    void drop(ProcessId id);
    // A call to `id` failed; when its deadline had passed, or a bridge server broke off while its ticket
    // is still there, the program stopped answering.
    void noteMissedAnswer(ProcessId id, qint64 deadline);
    [[nodiscard]] bool folderIsSafe();
    std::optional<QList<WindowHandle>> handleList(ProcessId id, wire::Op op, const QByteArray& body);
    std::optional<QString> text(ProcessId id, wire::Op op, WindowHandle window, int bufferSize);
    std::optional<WindowHandle> handleReply(ProcessId id, wire::Op op, const QByteArray& body);
    [[nodiscard]] const Opened* opened(ProcessHandle handle, quint32 neededAccess) const;
    struct WineClipboard {
        bool ownedByProgram = false;
        quint32 changeCount = 0;
        QString winePrefix;
    };
    [[nodiscard]] std::optional<WineClipboard> wineClipboard(ProcessId process);

    QString m_folder;
    int m_timeoutMs;
    std::map<ProcessId, Connection> m_connections;
    std::map<ProcessHandle, Opened> m_opened;
    std::set<ProcessId> m_stopped;
    std::map<ProcessId, int> m_pointerSizes;
    ProcessHandle m_nextProcessHandle = 0x200;
    bool m_warnedUnsafe = false;
};

// True for the ids of the Wine bridge's servers, which are reached over loopback TCP.
[[nodiscard]] constexpr bool isBridgeServer(ProcessId id) {
    return id >= wire::kFirstBridgeId;
}

// The program that owns a window handle.
[[nodiscard]] constexpr ProcessId processOfHandle(WindowHandle window) {
    return ProcessId(window >> 32);
}

} // namespace sv::capture
