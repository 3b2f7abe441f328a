#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sv::bridge {

// UTF-16 of the Win32 API to the protocol's UTF-8 and back; nullopt for invalid UTF-8.
[[nodiscard]] std::string toUtf8(std::wstring_view text);
[[nodiscard]] std::optional<std::wstring> fromUtf8(std::string_view text);

// `text` as UTF-8 of at most `maxBytes` bytes, cut at a character boundary.
[[nodiscard]] std::string cutUtf8(std::wstring_view text, std::size_t maxBytes);

} // namespace sv::bridge
