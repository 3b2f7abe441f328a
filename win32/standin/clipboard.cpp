#include "clipboard.h"

#include "wintext.h"

#include <cstring>

namespace sv::win32 {

namespace {

// Holds the clipboard open for one change.
class ClipboardLock {
public:
    explicit ClipboardLock(HWND owner) {
        // Another program may hold it for a moment (a clipboard viewer reading the last copy).
        for (int attempt = 0; attempt < 40 && !m_open; ++attempt) {
            m_open = OpenClipboard(owner) != FALSE;
            if (!m_open)
                Sleep(25);
        }
    }
    ~ClipboardLock() {
        if (m_open)
            CloseClipboard();
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;
    [[nodiscard]] bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace

bool putClipboardText(HWND owner, const std::string& text) {
    const std::wstring wide = widened(text);
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    ClipboardLock lock(owner);
    if (!lock.isOpen() || !EmptyClipboard())
        return false;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    if (void* data = GlobalLock(memory)) {
        std::memcpy(data, wide.c_str(), bytes);
        GlobalUnlock(memory);
    }
    // The clipboard owns the memory once it takes it.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

void HostCopier::copy(const standin::Misbehaviour& m, std::string_view name,
                      const standin::CopySource& source, const std::string& text) {
    if (source.kind == standin::CopySource::Kind::Nothing)
        return;
    Pending copy{m.emptyLastLine ? text + "\r\n" : text, m.silentOwner == name ? m.silentMs : 0};
    if (m.copyDelayMs <= 0) {
        put(copy);
        return;
    }
    const UINT_PTR timer = m_nextTimer++;
    m_pending[timer] = std::move(copy);
    SetTimer(m_owner, timer, UINT(m.copyDelayMs), nullptr);
}

bool HostCopier::onTimer(UINT_PTR timer) {
    const auto it = m_pending.find(timer);
    if (it == m_pending.end())
        return false;
    KillTimer(m_owner, timer);
    const Pending copy = std::move(it->second);
    m_pending.erase(it);
    put(copy);
    return true;
}

void HostCopier::put(const Pending& copy) {
    putClipboardText(m_owner, copy.text);
    // The clipboard is ours now, but no one gets an answer meanwhile.
    if (copy.silentMs > 0)
        Sleep(DWORD(copy.silentMs));
}

} // namespace sv::win32
