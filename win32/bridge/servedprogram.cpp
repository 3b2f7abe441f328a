/*
 * Serves one Windows program's windows, messages and memory to a client through wire requests.
 * handle() decodes each request, turns its 64-bit window handle back into an HWND of this program
 * with own(), makes the matching Win32 call and encodes the reply with a Writer. Memory requests
 * work only inside blocks this server allocated with VirtualAllocEx, which m_blocks and
 * m_allocated track. Reads, writes, frees and the pointers inside sent messages are all checked
 * against those blocks. Sent messages go through sendWaiting, which marks m_unanswered when a
 * program lets the timeout pass, and the process handle is opened on first need and kept.
 */
#include "servedprogram.h"

#include "text.h"
#include "wire/datepicture.h"
#include "wire/wirecodec.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace sv::bridge {

namespace {

namespace wire = capture::wire;
using wire::Op;
using Writer = wire::BasicWriter<std::string>;

// The memory rights a client may ask for with OpenProcess; a request with any other bit, or with
// none, fails.
constexpr DWORD kMemoryAccess = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;

// Owner process id of a window, or 0 for a null window.
DWORD processOf(HWND window) {
    DWORD pid = 0;
    if (window)
        ::GetWindowThreadProcessId(window, &pid);
    return pid;
}

// Filled by collect during EnumWindows or EnumChildWindows; descendants leaves pid at 0 so it
// keeps every child.
struct Search {
    DWORD pid = 0; // 0: every window
    std::vector<HWND> found;
};

// Returning FALSE stops the enumeration, and the check runs after each push, so a list never holds
// more than wire::kMaxHandles windows.
BOOL CALLBACK collect(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    if (s->pid == 0 || processOf(w) == s->pid)
        s->found.push_back(w);
    return s->found.size() < wire::kMaxHandles;
}

// Top-level windows of process pid, in the order EnumWindows yields them.
std::vector<HWND> topLevelWindows(DWORD pid) {
    Search search{pid, {}};
    ::EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Every window below parent, grandchildren included, as EnumChildWindows walks them.
std::vector<HWND> descendants(HWND parent) {
    Search search;
    ::EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Class names hold at most 256 characters, so 257 slots leave room for the terminator; a failure
// returns 0 and gives an empty name.
std::wstring className(HWND window) {
    wchar_t buffer[257] = {};
    const int n = ::GetClassNameW(window, buffer, 257);
    return std::wstring(buffer, std::size_t(std::max(n, 0)));
}

// length + 1 leaves room for the terminator, and the result is trimmed to the count actually
// copied, which is shorter if the caption shrank in between.
std::wstring caption(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int n = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(std::size_t(std::max(n, 0)));
    return text;
}

// What the capture posts: clicks at 0,0 with no key held, and the Down and Enter keys that choose a
// menu entry. Nothing else reaches the program this way (no WM_CLOSE, no program's own messages).
bool isCapturePost(UINT message, std::uint64_t wParam, std::int64_t lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return wParam == 0 && lParam == 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        return (wParam == VK_DOWN || wParam == VK_RETURN) && lParam == 0;
    default:
        return false;
    }
}

// The tab indexes a capture selects.
constexpr std::uint64_t kMaxTabIndex = 255;

// A text of the user's locale as UTF-8; nullopt when the locale has none.
std::optional<std::string> localeText(LCTYPE type) {
    // GetLocaleInfoEx counts the terminator, so n - 1 characters are kept: a one-character decimal
    // separator returns 2 and keeps 1.
    wchar_t buffer[128] = {};
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, int(std::size(buffer)));
    if (n <= 0)
        return std::nullopt;
    std::string text = toUtf8(std::wstring_view(buffer, std::size_t(n - 1)));
    text.resize(wire::utf8CutSize(text, wire::kMaxConventionSize));
    return text;
}

// The conventions a program of this prefix reads from the user locale: Wine gives every program of
// the prefix the same one, so this process's answers are the host's.
std::optional<std::string> conventions() {
    // One missing text voids the whole reply, so the client gets all five or none.
    const auto decimal = localeText(LOCALE_SDECIMAL);
    const auto thousand = localeText(LOCALE_STHOUSAND);
    const auto currency = localeText(LOCALE_SCURRENCY);
    const auto date = localeText(LOCALE_SSHORTDATE);
    const auto time = localeText(LOCALE_SSHORTTIME);
    if (!decimal || !thousand || !currency || !date || !time)
        return std::nullopt;
    // Date and time pictures go out converted to Qt patterns, then cut to the same limit as the
    // plain texts.
    const auto pattern = [](const std::string& picture) {
        std::string qt = capture::qtPatternOfPicture(picture);
        qt.resize(wire::utf8CutSize(qt, wire::kMaxConventionSize));
        return qt;
    };
    std::string out;
    // The five fields go out in this fixed order, which the reader has to match.
    Writer(out).bytes(*decimal).bytes(*thousand).bytes(*currency).bytes(pattern(*date)).bytes(pattern(*time));
    return out;
}

} // namespace

ServedProgram::ServedProgram(std::uint32_t id, DWORD windowsProcessId, std::string winePrefix)
    : m_id(id), m_pid(windowsProcessId), m_winePrefix(std::move(winePrefix)) {}

// The high half must carry this server's id, so a handle of another served program is refused. The
// low half is widened back to an HWND and accepted only while that window exists and still belongs
// to m_pid. Example: id 3 and HWND 0x10052 travel as 0x0000000300010052.
HWND ServedProgram::own(std::uint64_t handle) const {
    if (std::uint32_t(handle >> 32) != m_id)
        return nullptr;
    // Window handles are 32-bit values, sign-extended in a 64-bit process.
    const HWND window = reinterpret_cast<HWND>(std::intptr_t(std::int32_t(std::uint32_t(handle))));
    return window && ::IsWindow(window) && processOf(window) == m_pid ? window : nullptr;
}

std::uint64_t ServedProgram::handleOf(HWND window) const {
    if (!window)
        return 0;
    // Only the low 32 bits of the HWND are kept, which own() sign-extends back; a null window
    // gives 0.
    return std::uint64_t(m_id) << 32 | std::uint32_t(reinterpret_cast<std::uintptr_t>(window));
}

// Reply body: a u32 count followed by one u64 handle per window.
std::string ServedProgram::handleList(const std::vector<HWND>& windows) const {
    std::string out;
    Writer w(out);
    w.u32(std::uint32_t(windows.size()));
    for (const HWND h : windows)
        w.u64(handleOf(h));
    return out;
}

// SMTO_ABORTIFHUNG returns at once for a program the system considers hung, instead of waiting out
// kSendTimeoutMs.
bool ServedProgram::sendWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
    if (::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, result))
        return true;
    // A window that vanished meanwhile answers nothing, as any missing window; one that is still there
    // belongs to a program that did not answer.
    m_unanswered = m_unanswered || ::IsWindow(window);
    return false;
}

// Two round trips: first the length, capped at wire::kMaxTransfer, then the text into a buffer one
// longer for the terminator. The copied count can differ from the length if the text changed in
// between, so the result is trimmed to the smaller of the two.
std::optional<std::wstring> ServedProgram::readText(HWND window) {
    DWORD_PTR length = 0;
    if (!sendWaiting(window, WM_GETTEXTLENGTH, 0, 0, &length))
        return std::nullopt;
    length = std::min<DWORD_PTR>(length, wire::kMaxTransfer);
    std::wstring text(std::size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!sendWaiting(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()), &copied))
        return std::nullopt;
    text.resize(std::min<std::size_t>(copied, length));
    return text;
}

// Each accepted message either carries no pointer into the program or, for TVM_GETITEMA, points
// only into this server's blocks; WM_GETTEXT is filled into the bridge's own buffer by send().
bool ServedProgram::isCaptureSend(UINT message, std::uint64_t wParam, std::int64_t lParam) {
    switch (message) {
    case WM_GETTEXT: // into the bridge's own buffer
        return lParam == 0;
    case WM_GETTEXTLENGTH:
    case BM_GETCHECK:
    case TCM_GETCURFOCUS:
        return wParam == 0 && lParam == 0;
    case TCM_SETCURFOCUS:
        // Tab indexes 0 to kMaxTabIndex.
        return wParam <= kMaxTabIndex && lParam == 0;
    case TVM_GETNEXTITEM:
        return wParam == TVGN_CARET && lParam == 0;
    case TVM_GETITEMA:
        return wParam == 0 && isTextItemInBlocks(std::uint64_t(lParam));
    default:
        return false;
    }
}

bool ServedProgram::isTextItemInBlocks(std::uint64_t address) {
    // The item and the text it is to receive both lie in blocks this server allocated, so the program
    // writes nowhere else; the item asks for its text alone.
    const std::uint8_t width = pointerSize();
    // TVITEM is 40 bytes in a 32-bit program and 56 in a 64-bit one.
    const std::size_t size = width == 8 ? 56 : 40;
    // Width 0 means the process could not be opened or queried; a program wider than this bridge
    // is refused because its addresses would not fit in a pointer here.
    if ((width != 4 && width != 8) || width > sizeof(void*) || !insideBlock(address, size))
        return false;
    unsigned char item[56] = {};
    SIZE_T done = 0;
    if (!::ReadProcessMemory(m_process.get(), reinterpret_cast<const void*>(std::uintptr_t(address)), item,
                             size, &done) ||
        done != size)
        return false;
    // Little-endian reader of bytes bytes at offset in the copied item.
    const auto field = [&](std::size_t offset, std::size_t bytes) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            value |= std::uint64_t(item[offset + i]) << (8 * i);
        return value;
    };
    // TVITEM: mask, then item handle, state, state mask, text pointer and its capacity, pointer-sized
    // fields aligned to their size.
    const std::uint64_t mask = field(0, 4);
    // Offsets in the 64-bit layout: mask 0, hItem 8, state 16, stateMask 20, pszText 24,
    // cchTextMax 32; in the 32-bit one 0, 4, 8, 12, 16 and 20.
    const std::uint64_t text = width == 8 ? field(24, 8) : field(16, 4);
    const std::uint64_t capacity = width == 8 ? field(32, 4) : field(20, 4);
    // mask must be exactly TVIF_TEXT, so the program fills nothing but the text. In the ANSI item
    // the capacity counts bytes, which is the unit insideBlock measures.
    return mask == TVIF_TEXT && capacity > 0 && capacity <= wire::kMaxTransfer && insideBlock(text, capacity);
}

// WM_GETTEXT and WM_GETTEXTLENGTH are answered from the bridge's own read of the text. For
// WM_GETTEXT, wParam is the client's buffer size, so at most wParam - 1 UTF-8 bytes return,
// leaving room for its terminator. Example: "héllo" with wParam 4 gives "hé", 3 bytes; wParam 0
// gives empty text.
std::int64_t ServedProgram::send(HWND window, UINT message, std::uint64_t wParam, std::int64_t lParam,
                                 std::string* text) {
    // Texts cross as UTF-8: lengths and cuts count its bytes, not the window's UTF-16 units.
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
        const std::optional<std::wstring> full = readText(window);
        // A failed read answers 0 with empty text.
        if (!full)
            return 0;
        if (message == WM_GETTEXTLENGTH)
            return std::int64_t(toUtf8(*full).size());
        *text = wParam == 0 ? std::string() : cutUtf8(*full, std::size_t(wParam - 1));
        return std::int64_t(text->size());
    }
    DWORD_PTR result = 0;
    // A failed or timed-out send answers 0; the caller tells a timeout apart through
    // takeUnanswered.
    if (!sendWaiting(window, message, WPARAM(wParam), LPARAM(lParam), &result))
        return 0;
    // A result is the receiver's LRESULT: sign-extend it as the receiver's width demands.
    return pointerSize() == 4 ? std::int64_t(std::int32_t(result)) : std::int64_t(result);
}

// Opened once and reused; a failed open leaves m_process empty, so the next call tries again.
bool ServedProgram::openProcess() {
    if (!m_process)
        m_process =
            UniqueHandle(::OpenProcess(kMemoryAccess | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, m_pid));
    return bool(m_process);
}

// A WOW64 target is 32-bit. Otherwise it runs natively: 64-bit if this bridge is 64-bit or itself
// runs under WOW64, else 32-bit. Returns 0 when the process cannot be opened or queried.
std::uint8_t ServedProgram::pointerSize() {
    BOOL targetWow = FALSE;
    BOOL selfWow = FALSE;
    if (!openProcess() || !::IsWow64Process(m_process.get(), &targetWow))
        return 0;
    if (targetWow)
        return 4;
    ::IsWow64Process(::GetCurrentProcess(), &selfWow);
    return sizeof(void*) == 8 || selfWow ? 8 : 4;
}

bool ServedProgram::reachesAllMemory() {
    return pointerSize() <= sizeof(void*);
}

// upper_bound finds the first block that starts after address, so the one before it is the only
// block that can contain it. Offset and size are compared by subtraction so address + size cannot
// overflow. Example: block 0x1000 of 0x100 bytes; address 0x10F0 with size 0x10 passes, with size
// 0x11 fails.
bool ServedProgram::insideBlock(std::uint64_t address, std::uint64_t size) const {
    auto it = m_blocks.upper_bound(address);
    if (it == m_blocks.begin())
        return false;
    --it;
    return address - it->first <= it->second && size <= it->second - (address - it->first);
}

std::optional<std::string> ServedProgram::handle(std::uint8_t code, std::string_view body, bool* noReply) {
    // A post is never answered, not even when it is malformed.
    *noReply = code == std::uint8_t(Op::Post);
    const std::optional<wire::Request> request = wire::decodeRequest(code, body);
    if (!request)
        return std::nullopt;
    const wire::Request& q = *request;
    std::string out;
    Writer w(out);

    switch (q.op) {
    case Op::Hello:
        // Hello names this server's id and the protocol version.
        w.u32(m_id).u32(wire::kVersion);
        return out;
    case Op::TopLevel:
        return handleList(topLevelWindows(m_pid));
    case Op::Descendants: {
        const HWND h = own(q.window);
        // A handle not of this program gives an empty list, not an error.
        return handleList(h ? descendants(h) : std::vector<HWND>());
    }
    case Op::ClassName:
    case Op::WindowText: {
        const HWND h = own(q.window);
        const std::wstring text = !h ? std::wstring() : q.op == Op::ClassName ? className(h) : caption(h);
        // bufferSize counts the client's buffer with its terminator, so at most bufferSize - 1
        // bytes go out, and none for 0.
        w.bytes(q.bufferSize == 0 ? std::string() : cutUtf8(text, q.bufferSize - 1));
        return out;
    }
    case Op::FindChild: {
        const HWND parent = own(q.window);
        const std::optional<std::wstring> cls = fromUtf8(q.className);
        const std::optional<std::wstring> text = fromUtf8(q.caption);
        // Invalid UTF-8 in either string makes the request malformed.
        if (!cls || !text)
            return std::nullopt;
        // criteria bit 0 matches the class name and bit 1 the caption; an unset bit passes null so
        // FindWindowEx ignores that field. Only the first direct child that matches is returned.
        const HWND found = parent
                               ? ::FindWindowExW(parent, nullptr, (q.criteria & 1) ? cls->c_str() : nullptr,
                                                 (q.criteria & 2) ? text->c_str() : nullptr)
                               : nullptr;
        w.u64(handleOf(found));
        return out;
    }
    case Op::FirstChild:
    case Op::NextSibling: {
        const HWND h = own(q.window);
        const HWND next = !h ? nullptr : ::GetWindow(h, q.op == Op::FirstChild ? GW_CHILD : GW_HWNDNEXT);
        w.u64(handleOf(next));
        return out;
    }
    case Op::Post: {
        const HWND h = own(q.window);
        // Any other message or parameter shape is dropped silently, since a post gets no reply.
        if (h && isCapturePost(q.message, q.wParam, q.lParam))
            ::PostMessageW(h, q.message, WPARAM(q.wParam), LPARAM(q.lParam));
        return std::nullopt;
    }
    case Op::Send: {
        // Only the capture's messages, with parameters of the shapes it sends: a pointer names memory
        // this server allocated in the program, never the program's own.
        if (!isCaptureSend(q.message, q.wParam, q.lParam))
            return std::nullopt;
        const HWND h = own(q.window);
        // The buffer size is capped so a large request never makes the bridge build more than
        // kMaxTransfer bytes of text.
        const std::uint64_t wParam =
            q.message == WM_GETTEXT ? std::min<std::uint64_t>(q.wParam, wire::kMaxTransfer) : q.wParam;
        std::string text;
        // An unknown window answers 0 with empty text, like a failed send.
        const std::int64_t result = h ? send(h, q.message, wParam, q.lParam, &text) : 0;
        w.i64(result).bytes(text);
        return out;
    }
    case Op::WindowProcess:
        // This server's id stands for the window's process; 0 when the handle is not this
        // program's.
        w.u32(own(q.window) ? m_id : 0);
        return out;
    case Op::OpenProcess:
        // Succeeds only for this server's id, a nonempty access within kMemoryAccess, and a
        // process that can be opened.
        w.u8(q.processId == m_id && q.access != 0 && (q.access & ~kMemoryAccess) == 0 && openProcess());
        return out;
    case Op::Allocate: {
        void* address = nullptr;
        // Limits per block, in total and in block count. A granted block is recorded with its size
        // so later reads, writes and sends are checked against it.
        if (wire::memory::isValidAllocation(q.type, q.protection) && q.size > 0 &&
            q.size <= wire::memory::kMaxBlockSize && m_allocated + q.size <= wire::memory::kMaxTotalSize &&
            int(m_blocks.size()) < wire::memory::kMaxBlocks && openProcess() && reachesAllMemory())
            address = ::VirtualAllocEx(m_process.get(), nullptr, q.size, q.type, q.protection);
        if (address) {
            m_blocks.emplace(reinterpret_cast<std::uintptr_t>(address), q.size);
            m_allocated += q.size;
        }
        w.u64(reinterpret_cast<std::uintptr_t>(address));
        return out;
    }
    case Op::Release: {
        // Only a block's base is found, not an address inside it; the free always releases the
        // whole block.
        const auto it = m_blocks.find(q.address);
        bool done = false;
        // Only blocks this server handed out: a client never frees the program's own memory.
        if (wire::memory::isValidRelease(q.size, q.type) && it != m_blocks.end() &&
            ::VirtualFreeEx(m_process.get(), reinterpret_cast<void*>(std::uintptr_t(q.address)), 0,
                            MEM_RELEASE)) {
            m_allocated -= it->second;
            m_blocks.erase(it);
            done = true;
        }
        w.u8(done);
        return out;
    }
    case Op::ReadMemory: {
        // The reply is a u8 flag, followed by the bytes only when the whole range was read.
        std::string data(q.size, '\0');
        SIZE_T done = 0;
        if (!insideBlock(q.address, q.size) ||
            !::ReadProcessMemory(m_process.get(), reinterpret_cast<const void*>(std::uintptr_t(q.address)),
                                 data.data(), q.size, &done) ||
            done != q.size) {
            w.u8(0);
            return out;
        }
        w.u8(1).bytes(data);
        return out;
    }
    case Op::WriteMemory: {
        SIZE_T done = 0;
        // Nothing is written unless the whole range lies in one block; a short write reports
        // failure.
        const bool ok =
            insideBlock(q.address, q.data.size()) &&
            ::WriteProcessMemory(m_process.get(), reinterpret_cast<void*>(std::uintptr_t(q.address)),
                                 q.data.data(), q.data.size(), &done) &&
            done == q.data.size();
        w.u8(ok);
        return out;
    }
    case Op::PointerSize:
        w.u8(pointerSize());
        return out;
    case Op::ClipboardOwner:
        // This server's id when the program owns the clipboard, else 0; then the sequence number,
        // so changes can be seen, and the prefix folder.
        w.u32(processOf(::GetClipboardOwner()) == m_pid ? m_id : 0)
            .u32(::GetClipboardSequenceNumber())
            .bytes(m_winePrefix);
        return out;
    case Op::Conventions:
        // Answered only when addressed to this server's own id.
        if (q.processId != m_id)
            return std::nullopt;
        return conventions();
    }
    // Reached only for an op the switch does not list.
    return std::nullopt;
}

} // namespace sv::bridge
