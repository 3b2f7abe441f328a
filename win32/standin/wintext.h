/*
 * Converts text between UTF-8 and UTF-16 with the Win32 conversion calls, each in two passes: one
 * call measures the output, a second fills a buffer of exactly that size; windowText reads a
 * window's UTF-16 text and narrows it.
 */
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// UTF-8 (the shared core's texts) to and from UTF-16 (the Win32 API's).
namespace sv::win32 {

[[nodiscard]] inline std::wstring widened(std::string_view text) {
    if (text.empty())
        return {};
    // With a null buffer the call returns only the needed length; passing an explicit size means
    // no terminator is counted.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

[[nodiscard]] inline std::string narrowed(std::wstring_view text) {
    if (text.empty())
        return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A window's text as UTF-8.
[[nodiscard]] inline std::string windowText(HWND window) {
    // The extra unit holds the null GetWindowTextW writes; the resize below trims to the count
    // actually copied.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return narrowed(text);
}

} // namespace sv::win32
