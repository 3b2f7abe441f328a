// Test probe for sv-standin-win32.exe: finds the host's windows by class, writes their tree and
// makes the copies the capture makes (the same sent and posted messages), writing each clipboard
// text as UTF-8 into the output folder.
//
//     sv-standin-probe.exe OUTPUT_FOLDER

#include "wintext.h"

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using sv::win32::narrowed;

// How long copyFromMenu polls for a clipboard change: 10000 ms in 50 ms steps, 200 polls.
constexpr DWORD kCopyWaitMs = 10000;
// Pause between the Select All steps and the copy of the script memo.
constexpr DWORD kStepPauseMs = 400;

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    // Names longer than 255 characters are truncated; on failure the zeroed buffer gives an empty
    // string.
    GetClassNameW(window, name, int(std::size(name)));
    return name;
}

// WM_GETTEXT, which the system carries across processes.
std::wstring sentText(HWND window) {
    // One extra slot holds the terminator; WM_GETTEXT returns the count copied without it, and the
    // resize cuts the string to that count.
    std::wstring text(size_t(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(size_t(SendMessageW(window, WM_GETTEXT, text.size(), LPARAM(text.data()))));
    return text;
}

std::vector<HWND> children(HWND parent, const wchar_t* wanted = nullptr) {
    std::vector<HWND> out;
    // Only direct children, in Z order; a null wanted keeps them all.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!wanted || className(c) == wanted)
            out.push_back(c);
    return out;
}

BOOL CALLBACK matchHost(HWND window, LPARAM result) {
    if (className(window) == L"TfrmMain" && sentText(window).find(L"Wealth-Lab") != std::wstring::npos) {
        *reinterpret_cast<HWND*>(result) = window;
        // Returning FALSE stops EnumWindows at the first match; result points at findHost's HWND.
        return FALSE;
    }
    return TRUE;
}

// The host's main window, waiting for it to appear.
HWND findHost() {
    // 300 attempts 100 ms apart, about 30 seconds, before giving up with null.
    for (int attempt = 0; attempt < 300; ++attempt) {
        HWND found = nullptr;
        EnumWindows(matchHost, LPARAM(&found));
        if (found)
            return found;
        Sleep(100);
    }
    return nullptr;
}

void writeTree(std::ofstream& out, HWND window, int depth) {
    const std::wstring cls = className(window);
    // Long texts (lists, editor, combo) are the copies' business, not the tree's.
    const bool quiet = cls == L"TSynMemo" || cls == L"TListViewPro" || cls == L"TComboBox" || cls == L"Edit";
    // Two spaces of indent per level; children follow depth-first.
    out << std::string(size_t(depth) * 2, ' ') << narrowed(cls);
    if (!quiet)
        out << " \"" << narrowed(sentText(window)) << '"';
    out << '\n';
    for (const HWND c : children(window))
        writeTree(out, c, depth + 1);
}

std::optional<std::string> clipboardText() {
    // nullopt when the clipboard cannot be opened or holds no Unicode text.
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = narrowed(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// If the clipboard cannot be opened it is left as it is.
void emptyClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Waits until a popup menu window of the host's thread is there (or gone), at most two seconds.
void waitForMenu(HWND mainWindow, bool open) {
    // Popup menus (class #32768) are matched by the thread of the host's main window.
    const DWORD thread = GetWindowThreadProcessId(mainWindow, nullptr);
    const auto menuIsOpen = [thread] {
        for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
             menu = FindWindowExW(nullptr, menu, L"#32768", nullptr))
            if (GetWindowThreadProcessId(menu, nullptr) == thread && IsWindowVisible(menu))
                return true;
        return false;
    };
    // Counts 2 ms per Sleep, so the real wait can be longer; on timeout it returns without saying
    // so.
    for (int waited = 0; waited < 2000 && menuIsOpen() != open; waited += 2)
        Sleep(2);
}

// The menu steps of the capture: right button on the control, Down presses and Enter posted to the
// main window once the menu is open, and the closing click once it has closed.
void postMenuSteps(HWND mainWindow, HWND control, int downs, bool rightButtonDown, bool leftClickAfter) {
    if (rightButtonDown)
        PostMessageW(control, WM_RBUTTONDOWN, 0, 0);
    PostMessageW(control, WM_RBUTTONUP, 0, 0);
    waitForMenu(mainWindow, true);
    for (int i = 0; i < downs; ++i) {
        PostMessageW(mainWindow, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(mainWindow, WM_KEYUP, VK_DOWN, 0);
    }
    PostMessageW(mainWindow, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(mainWindow, WM_KEYUP, VK_RETURN, 0);
    // Waiting for the menu to close keeps the following click on the control rather than on the
    // menu.
    waitForMenu(mainWindow, false);
    if (leftClickAfter) {
        PostMessageW(control, WM_LBUTTONDOWN, 0, 0);
        PostMessageW(control, WM_LBUTTONUP, 0, 0);
    }
}

// The menu steps, then the text the host put on the clipboard, if any.
std::optional<std::string> copyFromMenu(HWND mainWindow, HWND control, int downs,
                                        bool rightButtonDown = false, bool leftClickAfter = false) {
    // Emptying first and noting the sequence number lets any later change count as the host's
    // copy.
    emptyClipboard();
    const DWORD sequence = GetClipboardSequenceNumber();
    postMenuSteps(mainWindow, control, downs, rightButtonDown, leftClickAfter);
    for (DWORD waited = 0; waited < kCopyWaitMs; waited += 50) {
        Sleep(50);
        // A change with no readable text keeps the loop polling until the wait runs out.
        if (GetClipboardSequenceNumber() != sequence)
            if (std::optional<std::string> text = clipboardText())
                return text;
    }
    return std::nullopt;
}

// Closes the owned handle on scope exit; a null handle is left alone.
class Handle {
public:
    explicit Handle(HANDLE h) : m_handle(h) {}
    ~Handle() {
        if (m_handle)
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    [[nodiscard]] HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Memory committed in another process and freed there on scope exit; address() is null when
// allocation failed.
class RemoteBlock {
public:
    RemoteBlock(HANDLE process, size_t size)
        : m_process(process),
          m_address(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~RemoteBlock() {
        if (m_address)
            VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    [[nodiscard]] void* address() const { return m_address; }

private:
    HANDLE m_process;
    void* m_address;
};

// The selected tree item's text, read as the capture reads it: a TVITEMA in the host's memory
// pointing at a text block there, filled by TVM_GETITEMA.
std::string selectedTreeText(HWND tree) {
    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    const Handle process(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (!process.get())
        return "<no process>";
    const RemoteBlock text(process.get(), 256);
    const RemoteBlock item(process.get(), sizeof(TVITEMA));
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    // TVGN_CARET gives the selected item's handle.
    tv.hItem = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // pszText and the TVITEMA itself must live in the host's memory, because the tree control
    // reads and writes them in its own process.
    tv.pszText = static_cast<LPSTR>(text.address());
    // At most 255 characters go into the 256-byte remote block, and only 255 bytes are read back,
    // so the local buffer keeps its final null.
    tv.cchTextMax = 255;
    char buffer[256] = {};
    if (!text.address() || !item.address() ||
        !WriteProcessMemory(process.get(), item.address(), &tv, sizeof(tv), nullptr) ||
        !SendMessageW(tree, TVM_GETITEMA, 0, LPARAM(item.address())) ||
        !ReadProcessMemory(process.get(), text.address(), buffer, sizeof(buffer) - 1, nullptr))
        return "<none>";
    return buffer;
}

void save(const std::filesystem::path& folder, const char* name, const std::optional<std::string>& text) {
    // Binary mode keeps the UTF-8 bytes as they are; a missing text is written as "<nothing>".
    std::ofstream out(folder / name, std::ios::binary);
    out << (text ? *text : std::string("<nothing>"));
}

HWND listOnTab(HWND pages, int tab) {
    // Switches the page control to the tab, then finds the list on the TTabSheet child at the same
    // index; null when there are fewer sheets.
    SendMessageW(pages, TCM_SETCURFOCUS, WPARAM(tab), 0);
    const std::vector<HWND> sheets = children(pages, L"TTabSheet");
    return size_t(tab) < sheets.size() ? FindWindowExW(sheets[size_t(tab)], nullptr, L"TListViewPro", nullptr)
                                       : nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: sv-standin-probe.exe OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    const HWND host = findHost();
    if (!host) {
        std::fputs("sv-standin-probe: no host window\n", stderr);
        return 1;
    }
    {
        // The block closes the tree file before any copies begin.
        std::ofstream tree(folder / "tree.txt", std::ios::binary);
        writeTree(tree, host, 0);
    }
    const HWND mdiClient = FindWindowExW(host, nullptr, L"MDIClient", nullptr);
    // The first child of the MDI client in Z order is taken as the active window.
    const HWND active = GetWindow(mdiClient, GW_CHILD);
    if (!active) {
        std::fputs("sv-standin-probe: no active window\n", stderr);
        return 1;
    }
    // In a ChartScript window the performance list is on tab 1 and the trades list on tab 2; one,
    // two and three Down presses on the trades menu give trades, price data and equity.
    if (className(active) == L"TfrmChartScript") {
        const HWND pages = FindWindowExW(active, nullptr, L"TPageControl", nullptr);
        save(folder, "performance.txt", copyFromMenu(host, listOnTab(pages, 1), 1));
        const HWND trades = listOnTab(pages, 2);
        save(folder, "trades.txt", copyFromMenu(host, trades, 1));
        save(folder, "pricedata.txt", copyFromMenu(host, trades, 2));
        save(folder, "equity.txt", copyFromMenu(host, trades, 3));
        SendMessageW(pages, TCM_SETCURFOCUS, 5, 0);
        // The memo is taken from the last TTabSheet after tab 5 is focused.
        const HWND memo = FindWindowExW(children(pages, L"TTabSheet").back(), nullptr, L"TSynMemo", nullptr);
        // Select All, then Copy and a click that drops the selection.
        postMenuSteps(host, memo, 5, true, false);
        Sleep(kStepPauseMs);
        // Three Down presses pick Copy; the right button goes down first and a left click follows.
        save(folder, "script.txt", copyFromMenu(host, memo, 3, true, true));
    } else {
        // Any other window is treated as a Simulator: its data source tree sits in a TPanel, and
        // performance and trades are on tabs 0 and 1.
        const HWND panel = FindWindowExW(active, nullptr, L"TPanel", nullptr);
        save(folder, "datasource.txt",
             selectedTreeText(FindWindowExW(panel, nullptr, L"TDataSourceTreeView", nullptr)));
        const HWND pages = FindWindowExW(active, nullptr, L"TPageControl", nullptr);
        save(folder, "performance.txt", copyFromMenu(host, listOnTab(pages, 0), 1));
        const HWND trades = listOnTab(pages, 1);
        save(folder, "trades.txt", copyFromMenu(host, trades, 1));
        save(folder, "equity.txt", copyFromMenu(host, trades, 2));
    }
    return 0;
}
