#pragma once

#include "capture/desktop/hostdesktop.h"
#include "capture/desktop/simulatedmemory.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

namespace sv::capture {

struct WindowMessage {
    quint32 message = 0;
    quint64 wParam = 0;
    qint64 lParam = 0;
};

struct PostedMessage {
    WindowHandle window = 0;
    WindowMessage message;
};

// The windows and the address space that one program publishes: a tree of windows with class
// names, captions and z-order, message handlers, a queue of posted messages and simulated memory.
// Shared by the in-process desktop of the tests and by the window server of a real program.
// Not thread-safe: it belongs to the thread of the program's UI.
class HostProcess {
public:
    // Answers a sent message; nullopt leaves it to the default handling (texts from the caption,
    // 0 for everything else).
    using SendHandler = std::function<std::optional<qint64>(const WindowMessage&)>;
    using PostHandler = std::function<void(const WindowMessage&)>;
    using TextSource = std::function<QString()>;

    explicit HostProcess(ProcessId id);
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    [[nodiscard]] ProcessId id() const { return m_id; }

    // A new window at the bottom of its siblings' z-order (so creation order is enumeration order).
    // Parent 0 makes a top-level window; an unknown parent gives 0.
    WindowHandle createWindow(WindowHandle parent, const QString& className, const QString& caption = {});
    // Removes the window and all its descendants.
    void destroyWindow(WindowHandle window);
    void setCaption(WindowHandle window, const QString& caption);
    // The caption is read from `source` from now on (a control whose text the user edits).
    void setTextSource(WindowHandle window, TextSource source);
    void setSendHandler(WindowHandle window, SendHandler handler);
    void setPostHandler(WindowHandle window, PostHandler handler);
    // Moves the window to the top of its siblings' z-order.
    void bringToTop(WindowHandle window);

    [[nodiscard]] bool contains(WindowHandle window) const { return m_windows.count(window) != 0; }
    [[nodiscard]] QList<WindowHandle> topLevelWindows() const { return m_topLevel; }
    [[nodiscard]] QList<WindowHandle> descendants(WindowHandle window) const;
    [[nodiscard]] QString className(WindowHandle window) const;
    [[nodiscard]] QString caption(WindowHandle window) const;
    // Parent 0 searches the top-level windows.
    [[nodiscard]] WindowHandle findChild(WindowHandle parent, const std::optional<QString>& className,
                                         const std::optional<QString>& caption) const;
    [[nodiscard]] WindowHandle firstChild(WindowHandle window) const;
    [[nodiscard]] WindowHandle nextSibling(WindowHandle window) const;

    // Handles a sent message now. For WM_GETTEXT, `text` receives the caption cut to wParam - 1
    // bytes and the result is its length.
    qint64 send(WindowHandle window, const WindowMessage& message, QByteArray* text = nullptr);
    // Queues a message for `dispatchPosted`; false for an unknown window or a full queue.
    bool post(WindowHandle window, const WindowMessage& message);
    // Delivers the queued messages in posting order, including any posted meanwhile.
    void dispatchPosted();
    [[nodiscard]] const std::deque<PostedMessage>& pendingPosts() const { return m_posted; }
    // Called once whenever the queue turns non-empty, so an event loop can schedule the dispatch.
    void setPostNotifier(std::function<void()> notifier) { m_postNotifier = std::move(notifier); }

    // How the program writes numbers and dates, for the clients that read its texts; nullopt until
    // the program says.
    void setConventions(std::optional<HostConventions> conventions) {
        m_conventions = std::move(conventions);
    }
    [[nodiscard]] const std::optional<HostConventions>& conventions() const { return m_conventions; }

    [[nodiscard]] SimulatedMemory& memory() { return m_memory; }
    [[nodiscard]] const SimulatedMemory& memory() const { return m_memory; }

    static constexpr int kMaxPosted = 10000;

private:
    struct Node {
        WindowHandle parent = 0;
        QList<WindowHandle> children;
        QString className;
        QString caption;
        TextSource textSource;
        SendHandler sendHandler;
        PostHandler postHandler;
    };

    // The top-level windows for parent 0, else the parent's children (the parent must exist).
    [[nodiscard]] QList<WindowHandle>& childList(WindowHandle parent);
    [[nodiscard]] const QList<WindowHandle>& childList(WindowHandle parent) const;
    [[nodiscard]] const QList<WindowHandle>* siblingsOf(WindowHandle window) const;
    void collectDescendants(WindowHandle window, QList<WindowHandle>& out) const;

    ProcessId m_id;
    quint32 m_nextLocal;
    std::unordered_map<WindowHandle, Node> m_windows;
    QList<WindowHandle> m_topLevel;
    std::deque<PostedMessage> m_posted;
    std::function<void()> m_postNotifier;
    SimulatedMemory m_memory;
    std::optional<HostConventions> m_conventions;
    bool m_dispatching = false;
};

// The common tree control's answers to TVM_GETNEXTITEM (caret) and TVM_GETITEMA, working on the
// owner's memory as the control does: the item structure and the text buffer are in `memory`.
// `selectedItem` is 0 when nothing is selected; `itemText` gives the text of an item or nullopt.
[[nodiscard]] std::optional<qint64>
answerTreeViewMessage(const WindowMessage& message, SimulatedMemory& memory, quint32 selectedItem,
                      const std::function<std::optional<QString>(quint32)>& itemText);

} // namespace sv::capture
