#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>

namespace sv::capture {

// A window of another program; 0 is "no window". Handles are unique across all programs.
using WindowHandle = quint64;
// The id of the program that owns a window; 0 is "none".
using ProcessId = quint32;
// An opened program, for its memory operations; 0 is "refused".
using ProcessHandle = quint64;
// An address inside another program's memory; 0 is "none".
using RemoteAddress = quint64;

// Who owns the system clipboard when a program has made a copy: the program's own system process, or
// for a program in Wine, Wine's clipboard manager, which is any process of the program's Wine prefix.
struct ClipboardSource {
    quint32 systemProcess = 0;
    QString winePrefix; // the prefix's Unix folder; empty for programs outside Wine
};

// How a program writes numbers and dates, as its own platform's locale tells: the separators, the
// currency symbol and the short date and time formats in Qt's pattern letters (d dd M MM MMM MMMM
// yy yyyy h hh H HH m mm s ss AP). A program in Wine keeps its prefix's locale, which need not be
// this program's.
struct HostConventions {
    QString decimalSeparator;
    QString thousandSeparator;
    QString currencySymbol;
    QString shortDateFormat;
    QString shortTimeFormat;
    friend bool operator==(const HostConventions&, const HostConventions&) = default;
};

// The platform's window and process services that the host access needs, and nothing more.
// Every operation accepts handle 0 and then yields 0, false or an empty text; none throws.
// Texts cross as UTF-8: a buffer of N characters holds at most N - 1 bytes plus the terminating zero,
// cut at a character boundary.
class HostDesktop {
public:
    virtual ~HostDesktop() = default;

    // Offers every top-level window once; the callback returns false to end the enumeration.
    virtual void enumTopLevelWindows(const std::function<bool(WindowHandle)>& callback) = 0;
    // Offers the top-level windows of program `process` alone, in the same order.
    virtual void enumProgramTopLevelWindows(ProcessId process,
                                            const std::function<bool(WindowHandle)>& callback) {
        enumTopLevelWindows(
            [&](WindowHandle window) { return windowProcessId(window) != process || callback(window); });
    }
    // Offers every descendant of `parent` once: each child in z-order (topmost first), followed by
    // its own descendants. The callback returns false to end the enumeration.
    virtual void enumDescendantWindows(WindowHandle parent,
                                       const std::function<bool(WindowHandle)>& callback) = 0;

    // The class name or caption as a buffer of `bufferSize` characters receives it.
    [[nodiscard]] virtual QString className(WindowHandle window, int bufferSize) = 0;
    [[nodiscard]] virtual QString windowText(WindowHandle window, int bufferSize) = 0;

    // The first direct child in z-order matching both given criteria (nullopt matches anything).
    [[nodiscard]] virtual WindowHandle findChild(WindowHandle parent, const std::optional<QString>& className,
                                                 const std::optional<QString>& caption) = 0;
    // The topmost child (for an MDI client, the active MDI child) and the next window in z-order.
    [[nodiscard]] virtual WindowHandle firstChild(WindowHandle window) = 0;
    [[nodiscard]] virtual WindowHandle nextSibling(WindowHandle window) = 0;

    // Synchronous: the receiver's result, 0 when the window is 0, gone or does not answer in time.
    // `localBuffer` is the caller's buffer for messages that hand data back through it (WM_GETTEXT
    // with wParam = the buffer's capacity); the system copies the data across.
    qint64 sendMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam,
                       std::span<char> localBuffer = {}) {
        return send(window, message, wParam, lParam, localBuffer);
    }
    // Asynchronous: queued for the owner's UI thread and handled later, in posting order.
    virtual bool postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) = 0;

    [[nodiscard]] virtual ProcessId windowProcessId(WindowHandle window) = 0;
    // The system's id of the process behind program `process` (for telling whether it owns the
    // clipboard); 0 when unknown.
    [[nodiscard]] virtual quint32 systemProcessId(ProcessId process) const = 0;

    // The width of addresses in the program's structures: 4 for a 32-bit program, 8 for a 64-bit one.
    [[nodiscard]] virtual int pointerSize(ProcessId process) {
        Q_UNUSED(process);
        return 4;
    }
    // Where the program's copies appear on the system clipboard.
    [[nodiscard]] virtual ClipboardSource clipboardSource(ProcessId process) {
        return {systemProcessId(process), {}};
    }
    // Asked of the program's own platform, behind a go-between such as Wine: the change count of its
    // clipboard when the program made the current copy, nullopt when another program made it. Programs
    // whose copies the system clipboard attributes to them directly always give 0.
    [[nodiscard]] virtual std::optional<quint32> programClipboardCopy(ProcessId process) {
        Q_UNUSED(process);
        return 0;
    }

    // The conventions of program `process`; nullopt when its platform cannot tell.
    [[nodiscard]] virtual std::optional<HostConventions> hostConventions(ProcessId process) {
        Q_UNUSED(process);
        return std::nullopt;
    }

    // How long a call waits for a program's answer before the program counts as stopped; 0 where
    // calls do not wait on another process.
    [[nodiscard]] virtual int replyTimeout() const { return 0; }
    virtual void setReplyTimeout(int ms) { Q_UNUSED(ms); }

    // A program that missed an answer once is not waited on again until forgiven: every later call
    // to it fails at once, so a hung program costs one reply timeout and not one per call.
    [[nodiscard]] virtual bool stoppedAnswering(ProcessId process) const {
        Q_UNUSED(process);
        return false;
    }
    virtual void forgiveStoppedPrograms() {}

    // Why no program at all can be reached (say, a folder others could plant programs in), for the
    // user; empty when nothing stands in the way.
    [[nodiscard]] virtual QString unreachableReason() const { return {}; }

    // Called every few milliseconds while a call waits for its answer, so that the caller's event
    // loop keeps turning; never re-entered. Empty: calls just wait.
    void setWaitHook(std::function<void()> hook) { m_waitHook = std::move(hook); }
    // Lets `ms` pass while the wait hook keeps running, for waits between calls (a menu to open).
    void pause(int ms);
    [[nodiscard]] virtual ProcessHandle openProcess(quint32 access, ProcessId processId) = 0;
    virtual bool closeProcess(ProcessHandle process) = 0;
    [[nodiscard]] virtual RemoteAddress allocateMemory(ProcessHandle process, quint32 size,
                                                       quint32 allocationType, quint32 protection) = 0;
    virtual bool releaseMemory(ProcessHandle process, RemoteAddress address, quint32 size,
                               quint32 freeType) = 0;
    virtual bool writeMemory(ProcessHandle process, RemoteAddress address, std::span<const char> data) = 0;
    virtual bool readMemory(ProcessHandle process, RemoteAddress address, std::span<char> buffer) = 0;

protected:
    // Runs the wait hook unless it ran less than `intervalMs` ago or is running now.
    void keepWaiting(qint64 intervalMs = 10);

    virtual qint64 send(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam,
                        std::span<char> localBuffer) = 0;

private:
    std::function<void()> m_waitHook;
    bool m_inWaitHook = false;
    qint64 m_lastWaitHookMs = 0;
};

// `text` as UTF-8 of at most `maxBytes` bytes, cut at a character boundary.
[[nodiscard]] QByteArray cutUtf8(const QString& text, qsizetype maxBytes);

// Copies `text` (already cut) into a zero-terminated local buffer; returns the bytes copied.
qint64 copyToLocalBuffer(const QByteArray& text, std::span<char> buffer);

} // namespace sv::capture
