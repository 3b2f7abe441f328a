/*
 * Registers the host's window class names, some as plain windows and some as copies of system
 * controls, all sharing one window procedure. That procedure offers each message to a per-window
 * hook stored in GWLP_USERDATA, then hands it to the control's original procedure. The original
 * procedure is found by class atom in baseProcedures. registerHostClasses must run before
 * createChild can make any of these windows.
 */
#include "controls.h"

#include <commctrl.h>

#include <map>
#include <memory>

namespace sv::win32 {

namespace {

struct HostClass {
    const wchar_t* name;
    const wchar_t* base; // nullptr: a plain window
};

constexpr HostClass kHostClasses[] = {
    {L"TToolbar97", nullptr},
    {L"TStatusBar", nullptr},
    {L"TPanel", nullptr},
    {L"TTabSheet", nullptr},
    {L"TChart", nullptr},
    {L"TLabel", nullptr},
    {L"TSpinEdit", L"EDIT"},
    {L"TMMEdit", L"EDIT"},
    {L"TBarRangeEdit", L"EDIT"},
    {L"TEdit", L"EDIT"},
    {L"TSynMemo", L"EDIT"},
    {L"TCheckBox", L"BUTTON"},
    {L"TRadioButton", L"BUTTON"},
    {L"TButton", L"BUTTON"},
    {L"TComboBox", L"COMBOBOX"},
    {L"TListViewPro", WC_LISTVIEWW},
    {L"TDataSourceTreeView", WC_TREEVIEWW},
    {L"TPageControl", WC_TABCONTROLW},
};

// The system's window procedure behind each host class built on a control, by class atom: what the
// shared window procedure hands unhooked messages to.
std::map<ATOM, WNDPROC>& baseProcedures() {
    // Filled only by registerHostClasses, and only for classes that have a base.
    static std::map<ATOM, WNDPROC> procedures;
    return procedures;
}

LRESULT callBase(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto& procedures = baseProcedures();
    // Plain host classes have no entry, so their messages fall through to DefWindowProcW.
    const auto it = procedures.find(ATOM(GetClassWord(window, GCW_ATOM)));
    if (it == procedures.end())
        return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(it->second, window, message, wParam, lParam);
}

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCDESTROY is the last message a window gets. The base handles it first and then the hook
    // is deleted, so the hook never sees it and nothing leaks.
    if (message == WM_NCDESTROY) {
        const LRESULT result = callBase(window, message, wParam, lParam);
        setHook(window, {});
        return result;
    }
    if (const std::optional<LRESULT> hooked = runHook(window, message, wParam, lParam))
        return *hooked;
    return callBase(window, message, wParam, lParam);
}

} // namespace

bool registerHostClasses(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES};
    // The list view, tree view and tab classes exist only after common controls are initialised,
    // so this must precede GetClassInfoExW on them.
    InitCommonControlsEx(&controls);
    for (const HostClass& c : kHostClasses) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        if (c.base) {
            if (!GetClassInfoExW(nullptr, c.base, &wc))
                return false;
            // Set again so RegisterClassExW sees this structure's size after the lookup filled it
            // in.
            wc.cbSize = sizeof(wc);
        } else {
            wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
            wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        }
        const WNDPROC base = wc.lpfnWndProc;
        // Each class keeps the copied styles and brushes but routes through hostProcedure. The
        // original procedure is remembered by atom below.
        wc.lpfnWndProc = hostProcedure;
        wc.hInstance = instance;
        wc.lpszClassName = c.name;
        // The system control classes are global. The copy is registered as a local class of
        // `instance`.
        wc.style &= ~UINT(CS_GLOBALCLASS);
        const ATOM atom = RegisterClassExW(&wc);
        if (!atom)
            return false;
        if (c.base)
            baseProcedures()[atom] = base;
    }
    return true;
}

HWND createChild(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style,
                 MessageHook hook) {
    const HWND window =
        CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 10,
                        10, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The hook is attached after creation, so WM_CREATE and the first WM_SIZE go only to the
    // class.
    if (window && hook)
        setHook(window, std::move(hook));
    return window;
}

void setHook(HWND window, MessageHook hook) {
    // The previous hook is owned here and deleted when the function returns, after the new one is
    // stored. An empty hook stores 0.
    std::unique_ptr<MessageHook> old(
        reinterpret_cast<MessageHook*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    SetWindowLongPtrW(window, GWLP_USERDATA, hook ? LONG_PTR(new MessageHook(std::move(hook))) : 0);
}

std::optional<LRESULT> runHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* hook = reinterpret_cast<MessageHook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Both a missing pointer and an empty std::function mean no hook.
    if (!hook || !*hook)
        return std::nullopt;
    return (*hook)(window, message, wParam, lParam);
}

} // namespace sv::win32
