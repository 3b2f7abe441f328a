/*
 * Converts between the Win32 API's UTF-16 and the protocol's UTF-8. Each conversion first measures
 * with a null buffer, then fills a buffer of that size. cutUtf8 converts and then trims to a byte
 * limit at a character boundary.
 */
#include "text.h"

#include "wire/wirecodec.h"

#include <windows.h>

namespace sv::bridge {

std::string toUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::optional<std::wstring> fromUtf8(std::string_view text) {
    if (text.empty())
        return std::wstring();
    const int n =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring out(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string cutUtf8(std::wstring_view text, std::size_t maxBytes) {
    std::string bytes = toUtf8(text);
    bytes.resize(capture::wire::utf8CutSize(bytes, maxBytes));
    return bytes;
}

} // namespace sv::bridge
