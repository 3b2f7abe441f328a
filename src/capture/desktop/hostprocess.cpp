/*
 * Models one program's windows in memory as a tree keyed by handle, with top-level windows in
 * their own list. Each sibling list is in z-order with the topmost first, so bringToTop,
 * firstChild and nextSibling all work on list positions. Sent messages go first to a window's send
 * handler, which may answer or fall through to built-in text replies. Posted messages wait in a
 * bounded queue until dispatchPosted hands them to post handlers. answerTreeViewMessage answers
 * tree-view queries by reading and writing a 32-bit TVITEM in SimulatedMemory.
 */
#include "capture/desktop/hostprocess.h"

#include "capture/desktop/hostmessages.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <array>

namespace sv::capture {

HostProcess::HostProcess(ProcessId id)
    : m_id(id),
      // A random start keeps the handles of a restarted program apart from those of its predecessor.
      m_nextLocal(0x10000 + QRandomGenerator::global()->bounded(0x40000000u)) {
    Q_ASSERT(id != 0);
}

WindowHandle HostProcess::createWindow(WindowHandle parent, const QString& className,
                                       const QString& caption) {
    if (parent != 0 && !contains(parent))
        return 0;
    // The program id fills the upper 32 bits and the counter the lower ones, so handles of
    // different programs never collide. For example, id 7 with counter 0x10005 gives
    // 0x0000000700010005.
    const WindowHandle handle = (WindowHandle(m_id) << 32) | m_nextLocal++;
    Node node;
    node.parent = parent;
    node.className = className;
    node.caption = caption;
    m_windows.emplace(handle, std::move(node));
    childList(parent).append(handle);
    return handle;
}

void HostProcess::destroyWindow(WindowHandle window) {
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    // The list is copied because each recursive call removes its child from this very list.
    const QList<WindowHandle> kids = it->second.children;
    for (const WindowHandle child : kids)
        destroyWindow(child);
    // childList looks the parent up with at(), which throws for a handle no longer in the map,
    // hence the contains check.
    if (const WindowHandle parent = m_windows.at(window).parent; parent == 0 || contains(parent))
        childList(parent).removeOne(window);
    m_windows.erase(window);
}

void HostProcess::setCaption(WindowHandle window, const QString& caption) {
    if (const auto it = m_windows.find(window); it != m_windows.end()) {
        it->second.caption = caption;
        // A fixed caption replaces any text source, since caption() prefers the source whenever
        // one is set.
        it->second.textSource = nullptr;
    }
}

void HostProcess::setTextSource(WindowHandle window, TextSource source) {
    if (const auto it = m_windows.find(window); it != m_windows.end())
        it->second.textSource = std::move(source);
}

void HostProcess::setSendHandler(WindowHandle window, SendHandler handler) {
    if (const auto it = m_windows.find(window); it != m_windows.end())
        it->second.sendHandler = std::move(handler);
}

void HostProcess::setPostHandler(WindowHandle window, PostHandler handler) {
    if (const auto it = m_windows.find(window); it != m_windows.end())
        it->second.postHandler = std::move(handler);
}

QList<WindowHandle>& HostProcess::childList(WindowHandle parent) {
    return parent == 0 ? m_topLevel : m_windows.at(parent).children;
}

const QList<WindowHandle>& HostProcess::childList(WindowHandle parent) const {
    return parent == 0 ? m_topLevel : m_windows.at(parent).children;
}

const QList<WindowHandle>* HostProcess::siblingsOf(WindowHandle window) const {
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &childList(it->second.parent);
}

void HostProcess::bringToTop(WindowHandle window) {
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    QList<WindowHandle>& siblings = childList(it->second.parent);
    siblings.removeOne(window);
    // The front of the list is the topmost window, so firstChild returns this window afterwards.
    siblings.prepend(window);
}

void HostProcess::collectDescendants(WindowHandle window, QList<WindowHandle>& out) const {
    for (const WindowHandle child : m_windows.at(window).children) {
        out.append(child);
        collectDescendants(child, out);
    }
}

QList<WindowHandle> HostProcess::descendants(WindowHandle window) const {
    QList<WindowHandle> out;
    if (contains(window))
        collectDescendants(window, out);
    return out;
}

QString HostProcess::className(WindowHandle window) const {
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? QString() : it->second.className;
}

QString HostProcess::caption(WindowHandle window) const {
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return {};
    return it->second.textSource ? it->second.textSource() : it->second.caption;
}

WindowHandle HostProcess::findChild(WindowHandle parent, const std::optional<QString>& className,
                                    const std::optional<QString>& caption) const {
    if (parent != 0 && !contains(parent))
        return 0;
    for (const WindowHandle child : childList(parent)) {
        if (className && m_windows.at(child).className != *className)
            continue;
        if (caption && this->caption(child) != *caption)
            continue;
        return child;
    }
    return 0;
}

WindowHandle HostProcess::firstChild(WindowHandle window) const {
    const auto it = m_windows.find(window);
    return it == m_windows.end() || it->second.children.isEmpty() ? 0 : it->second.children.first();
}

WindowHandle HostProcess::nextSibling(WindowHandle window) const {
    const auto* siblings = siblingsOf(window);
    if (!siblings)
        return 0;
    const qsizetype i = siblings->indexOf(window);
    // The last sibling has no next one and yields 0.
    return i + 1 < siblings->size() ? siblings->at(i + 1) : 0;
}

qint64 HostProcess::send(WindowHandle window, const WindowMessage& message, QByteArray* text) {
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return 0;
    if (it->second.sendHandler) {
        // Copy: the handler may change the window tree.
        const SendHandler handler = it->second.sendHandler;
        // A handler that returns nullopt leaves the message to the built-in replies below.
        if (const std::optional<qint64> result = handler(message))
            return *result;
    }
    switch (message.message) {
    case WM_GETTEXTLENGTH:
        // The length is counted in UTF-8 bytes rather than characters.
        return caption(window).toUtf8().size();
    case WM_GETTEXT: {
        if (message.wParam == 0)
            return 0;
        // wParam is the capacity including the zero, so at most wParam - 1 bytes fit. With wParam
        // 4 and caption "abcdé", the reply is "abc" and the result is 3.
        const QByteArray bytes =
            cutUtf8(caption(window), qsizetype(std::min<quint64>(message.wParam - 1, 1u << 30)));
        if (text)
            *text = bytes;
        return bytes.size();
    }
    default:
        return 0;
    }
}

bool HostProcess::post(WindowHandle window, const WindowMessage& message) {
    if (!contains(window) || m_posted.size() >= size_t(kMaxPosted))
        return false;
    const bool wasEmpty = m_posted.empty();
    m_posted.push_back({window, message});
    // The notifier fires only when the queue turns non-empty outside dispatch, giving one notice
    // per batch. Messages posted during dispatch are drained by the running loop.
    if (wasEmpty && m_postNotifier && !m_dispatching)
        m_postNotifier();
    return true;
}

void HostProcess::dispatchPosted() {
    // The guard stops re-entry when a handler dispatches, which would otherwise deliver messages
    // out of posting order.
    if (m_dispatching)
        return;
    m_dispatching = true;
    while (!m_posted.empty()) {
        const PostedMessage posted = m_posted.front();
        m_posted.pop_front();
        const auto it = m_windows.find(posted.window);
        // Messages for windows destroyed since posting, or for windows without a post handler, are
        // dropped.
        if (it == m_windows.end() || !it->second.postHandler)
            continue;
        // The handler is copied because it may destroy its own window.
        const PostHandler handler = it->second.postHandler;
        handler(posted.message);
    }
    m_dispatching = false;
}

std::optional<qint64> answerTreeViewMessage(const WindowMessage& message, SimulatedMemory& memory,
                                            quint32 selectedItem,
                                            const std::function<std::optional<QString>(quint32)>& itemText) {
    if (message.message == TVM_GETNEXTITEM)
        return message.wParam == TVGN_CARET ? qint64(selectedItem) : 0;
    if (message.message != TVM_GETITEMA)
        return std::nullopt;

    std::array<char, tvitem::kSize> item{};
    // The structure is read with the 32-bit TVITEM offsets. A non-positive address or a failed
    // read answers 0.
    if (message.lParam <= 0 || !memory.read(quint64(message.lParam), item))
        return 0;
    const auto field = [&item](int offset) { return qFromLittleEndian<quint32>(item.data() + offset); };
    const std::optional<QString> text = itemText(field(tvitem::kItem));
    if (!text)
        return 0;
    if (field(tvitem::kMask) & TVIF_TEXT) {
        const quint32 capacity = field(tvitem::kTextMax);
        // A zero capacity succeeds without writing anything.
        if (capacity == 0)
            return 1;
        QByteArray bytes =
            cutUtf8(*text, qsizetype(std::min<quint32>(capacity - 1, SimulatedMemory::kMaxBlockSize)));
        bytes.append('\0');
        if (!memory.write(field(tvitem::kText), bytes))
            return 0;
    }
    return 1;
}

} // namespace sv::capture
