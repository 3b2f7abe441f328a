/*
 * Implements the desktop interface over HostProcess objects registered in this process. Each
 * window call first finds the owning program by asking every registered program whether it
 * contains the handle, then forwards to that program's tree, handlers or queue. Process handles
 * come from a counter and are mapped to the program and the access mask asked for at open. The
 * memory calls check that mask before touching the program's simulated memory. Unknown windows,
 * ids or handles never raise: they give 0, an empty text or false.
 */
#include "capture/desktop/localdesktop.h"

#include "capture/desktop/hostmessages.h"

#include <unistd.h>

namespace sv::capture {

// Null pointers and programs already added are ignored, so a program appears at most once and
// owner lookups meet it once.
void LocalDesktop::addProcess(HostProcess* process) {
    if (process && !m_processes.contains(process))
        m_processes.append(process);
}

// Linear search in the order of adding, where the first program that contains the handle wins;
// handle 0 is never a window here, so it returns null at once.
HostProcess* LocalDesktop::owner(WindowHandle window) const {
    if (window == 0)
        return nullptr;
    for (HostProcess* p : m_processes)
        if (p->contains(window))
            return p;
    return nullptr;
}

void LocalDesktop::enumTopLevelWindows(const std::function<bool(WindowHandle)>& callback) {
    // The list is copied, so a callback that adds a program does not disturb this loop; a program
    // added meanwhile is not enumerated this time.
    const QList<HostProcess*> processes = m_processes;
    for (HostProcess* p : processes)
        for (const WindowHandle w : p->topLevelWindows())
            if (!callback(w))
                return;
}

void LocalDesktop::enumDescendantWindows(WindowHandle parent,
                                         const std::function<bool(WindowHandle)>& callback) {
    // Nothing is called back when the parent is 0 or unknown; the descendants come as a list built
    // before any callback runs, and a false from the callback ends the loop.
    if (HostProcess* p = owner(parent))
        for (const WindowHandle w : p->descendants(parent))
            if (!callback(w))
                return;
}

QString LocalDesktop::className(WindowHandle window, int bufferSize) {
    const HostProcess* p = owner(window);
    // bufferSize counts the terminator, so at most bufferSize - 1 bytes of UTF-8 are kept: a
    // buffer of 4 keeps 3 bytes; an unknown window gives an empty string.
    return p ? QString::fromUtf8(cutUtf8(p->className(window), bufferSize - 1)) : QString();
}

QString LocalDesktop::windowText(WindowHandle window, int bufferSize) {
    const HostProcess* p = owner(window);
    return p ? QString::fromUtf8(cutUtf8(p->caption(window), bufferSize - 1)) : QString();
}

WindowHandle LocalDesktop::findChild(WindowHandle parent, const std::optional<QString>& className,
                                     const std::optional<QString>& caption) {
    const HostProcess* p = owner(parent);
    return p ? p->findChild(parent, className, caption) : 0;
}

WindowHandle LocalDesktop::firstChild(WindowHandle window) {
    const HostProcess* p = owner(window);
    return p ? p->firstChild(window) : 0;
}

WindowHandle LocalDesktop::nextSibling(WindowHandle window) {
    const HostProcess* p = owner(window);
    return p ? p->nextSibling(window) : 0;
}

qint64 LocalDesktop::send(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam,
                          std::span<char> localBuffer) {
    HostProcess* p = owner(window);
    if (!p)
        return 0;
    // The host is asked with the smaller of wParam and the local buffer, so a wParam beyond the
    // buffer cannot make the copy overrun it: wParam 256 with a 64-byte buffer sends capacity 64,
    // and lParam is 0 because the text comes back through `text`.
    if (message == WM_GETTEXT) {
        // The system marshals the text into the caller's buffer; wParam is its capacity.
        const quint64 capacity = std::min<quint64>(wParam, localBuffer.size());
        QByteArray text;
        p->send(window, {message, capacity, 0}, &text);
        return copyToLocalBuffer(text, localBuffer.first(capacity));
    }
    // Other messages pass through unchanged; the result is what the window's send handler or the
    // default handling gives.
    return p->send(window, {message, wParam, lParam});
}

bool LocalDesktop::postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) {
    HostProcess* p = owner(window);
    // False when no program owns the window, or when that program refuses the post.
    return p && p->post(window, {message, wParam, lParam});
}

ProcessId LocalDesktop::windowProcessId(WindowHandle window) {
    const HostProcess* p = owner(window);
    return p ? p->id() : 0;
}

// Id 0 matches no program, even one built with id 0.
quint32 LocalDesktop::systemProcessId(ProcessId process) const {
    // Every program of this desktop lives in this process.
    for (const HostProcess* p : m_processes)
        if (process != 0 && p->id() == process)
            return quint32(::getpid());
    return 0;
}

// The conventions as the program last set them; nullopt for id 0, an unknown id or a program that
// has not set any.
std::optional<HostConventions> LocalDesktop::hostConventions(ProcessId process) {
    for (const HostProcess* p : m_processes)
        if (process != 0 && p->id() == process)
            return p->conventions();
    return std::nullopt;
}

// Every open gets a fresh handle from the counter, even for a program that is already open; the
// requested access is stored as given, not checked against anything.
ProcessHandle LocalDesktop::openProcess(quint32 access, ProcessId processId) {
    for (HostProcess* p : m_processes) {
        if (p->id() == processId && processId != 0) {
            const ProcessHandle handle = m_nextProcessHandle++;
            m_opened.emplace(handle, Opened{p, access});
            return handle;
        }
    }
    return 0;
}

// Closing only forgets the handle; false for a handle never opened or already closed.
bool LocalDesktop::closeProcess(ProcessHandle process) {
    return m_opened.erase(process) != 0;
}

// Null unless the handle is open and its access holds every bit of neededAccess: a handle opened
// with only PROCESS_VM_READ fails a write, which needs PROCESS_VM_WRITE and PROCESS_VM_OPERATION
// both.
HostProcess* LocalDesktop::opened(ProcessHandle handle, quint32 neededAccess) const {
    const auto it = m_opened.find(handle);
    if (it == m_opened.end() || (it->second.access & neededAccess) != neededAccess)
        return nullptr;
    return it->second.process;
}

RemoteAddress LocalDesktop::allocateMemory(ProcessHandle process, quint32 size, quint32 allocationType,
                                           quint32 protection) {
    HostProcess* p = opened(process, PROCESS_VM_OPERATION);
    // Allocation type and protection only have to pass validation; the simulated memory takes just
    // the size.
    if (!p || !isValidAllocation(allocationType, protection))
        return 0;
    return p->memory().allocate(size);
}

bool LocalDesktop::releaseMemory(ProcessHandle process, RemoteAddress address, quint32 size,
                                 quint32 freeType) {
    HostProcess* p = opened(process, PROCESS_VM_OPERATION);
    // size and freeType only have to pass validation; the release itself goes by address.
    return p && isValidRelease(size, freeType) && p->memory().release(address);
}

bool LocalDesktop::writeMemory(ProcessHandle process, RemoteAddress address, std::span<const char> data) {
    HostProcess* p = opened(process, PROCESS_VM_WRITE | PROCESS_VM_OPERATION);
    return p && p->memory().write(address, data);
}

bool LocalDesktop::readMemory(ProcessHandle process, RemoteAddress address, std::span<char> buffer) {
    HostProcess* p = opened(process, PROCESS_VM_READ);
    return p && p->memory().read(address, buffer);
}

} // namespace sv::capture
