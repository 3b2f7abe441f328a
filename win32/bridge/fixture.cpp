// sv-bridgefixture.exe: a small window program for the bridge's tests, with the controls the capture
// reads in the trading host: a tree view, a list view with a context menu that copies, an edit control
// that an Enter key destroys, a check box, and a "Static" control that lists the numbers of the
// messages posted to the main window. `--copy <text>` puts the text on the clipboard at start, as
// another program would.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr UINT kDestroyEdit = WM_APP + 1;
constexpr UINT_PTR kCopyList = 101;
constexpr UINT_PTR kCopyTree = 102;

struct Controls {
    HWND main = nullptr;
    HWND tree = nullptr;
    HWND list = nullptr;
    HWND edit = nullptr;
    HWND posted = nullptr;
};

Controls g_controls; // the window procedures' view of the program's windows

void copyText(HWND owner, const std::wstring& text) {
    if (!::OpenClipboard(owner))
        return;
    ::EmptyClipboard();
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        ::memcpy(::GlobalLock(memory), text.c_str(), bytes);
        ::GlobalUnlock(memory);
        if (!::SetClipboardData(CF_UNICODETEXT, memory))
            ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

// The list's context menu, as the host's lists have one: a right-button release opens it, and the
// keys that reach the program's queue choose the entry.
LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_RBUTTONUP) {
        HMENU menu = ::CreatePopupMenu();
        ::AppendMenuW(menu, MF_STRING, kCopyList, L"Copy list");
        ::AppendMenuW(menu, MF_STRING, kCopyTree, L"Copy tree");
        const UINT chosen =
            UINT(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, g_controls.main, nullptr));
        ::DestroyMenu(menu);
        if (chosen == kCopyList)
            copyText(g_controls.main, L"Position\tSymbol\r\nLong\tFIXT\r\n");
        else if (chosen == kCopyTree)
            copyText(g_controls.main, L"Tree copy");
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// The edit goes when an Enter key reaches it, so that tests can take a window away.
LRESULT CALLBACK editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        ::PostMessageW(g_controls.main, kDestroyEdit, 0, 0);
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

HTREEITEM addItem(HWND tree, HTREEITEM parent, const wchar_t* text) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(text);
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void createControls(HWND main) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int y) {
        return ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 300, 80, main, nullptr,
                                 instance, nullptr);
    };
    g_controls.main = main;
    g_controls.tree = child(WC_TREEVIEWW, L"", TVS_HASLINES, 10);
    g_controls.list = child(WC_LISTVIEWW, L"", LVS_REPORT, 100);
    g_controls.edit = child(L"EDIT", L"Edit text \u00e9", ES_MULTILINE, 190);
    const HWND check = child(L"BUTTON", L"Fixed Share/Contract", BS_AUTOCHECKBOX, 280);
    g_controls.posted = child(L"STATIC", L"", 0, 370);
    ::SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    const HTREEITEM root = addItem(g_controls.tree, TVI_ROOT, L"Scripts");
    const HTREEITEM item = addItem(g_controls.tree, root, L"Moving Average Crossover");
    ::SendMessageW(g_controls.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    ::SendMessageW(g_controls.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ::SetWindowSubclass(g_controls.list, listProc, 1, 0);
    ::SetWindowSubclass(g_controls.edit, editProc, 1, 0);
}

LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createControls(window);
        return 0;
    case kDestroyEdit:
        ::DestroyWindow(g_controls.edit);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&init);
    WNDCLASSW cls{};
    cls.lpfnWndProc = mainProc;
    cls.hInstance = instance;
    cls.lpszClassName = L"TfrmMain";
    cls.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    ::RegisterClassW(&cls);
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const bool copyAtStart = argc == 3 && std::wcscmp(argv[1], L"--copy") == 0;
    const std::wstring copied = copyAtStart ? argv[2] : L"";
    ::LocalFree(argv);
    // The caption tells the two builds apart; the copying instance is another program.
    const std::wstring caption =
        copyAtStart ? L"Other Program" : L"Wealth-Lab Bridge Fixture " + std::to_wstring(sizeof(void*) * 8);
    const HWND main = ::CreateWindowW(L"TfrmMain", caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      400, 480, nullptr, nullptr, instance, nullptr);
    if (!main)
        return 1;
    if (copyAtStart)
        copyText(main, copied);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // What others posted: not the program's own message, nor what the system makes on its own.
        const bool own = msg.message == kDestroyEdit || msg.message == WM_PAINT || msg.message == WM_TIMER ||
                         msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
        if (msg.hwnd == main && !own) {
            wchar_t number[8] = {};
            std::swprintf(number, 8, L" %04x", msg.message);
            const int length = ::GetWindowTextLengthW(g_controls.posted);
            std::wstring log(std::size_t(length) + 1, L'\0');
            log.resize(std::size_t(::GetWindowTextW(g_controls.posted, log.data(), length + 1)));
            ::SetWindowTextW(g_controls.posted, (log + number).c_str());
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
