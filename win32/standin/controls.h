#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

// The host's window classes: plain windows and windows built on the system's controls (list view,
// tree view, tab control, edit, button, combo box) under the host's class names.
namespace sv::win32 {

// Sees a window's messages before its class does; a value ends the message with that result.
using MessageHook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// Registers every host class once; false when the system refuses one.
[[nodiscard]] bool registerHostClasses(HINSTANCE instance);

// A visible child window of a host class, with its hook.
HWND createChild(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style = 0,
                 MessageHook hook = {});

// Replaces a window's hook (the MDI windows get theirs after creation).
void setHook(HWND window, MessageHook hook);

// Hands a message to the hook of the window, if it has one.
[[nodiscard]] std::optional<LRESULT> runHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr wchar_t kFrameClass[] = L"TfrmMain";
inline constexpr wchar_t kChartScriptClass[] = L"TfrmChartScript";
inline constexpr wchar_t kSimulatorClass[] = L"TfrmSimulator";

} // namespace sv::win32
