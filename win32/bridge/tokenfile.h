#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sv::bridge {

// `size` bytes from the system's random source; nullopt when it fails.
[[nodiscard]] std::optional<std::string> randomBytes(std::size_t size);
[[nodiscard]] std::string toHex(const std::string& bytes);

// Writes `content` to `path` through a file that only this user may open, created under another name
// and then renamed, so a reader never sees half a file. False when `path` exists or anything fails.
[[nodiscard]] bool publishPrivateFile(const std::wstring& path, const std::string& content);

// Why the folder is no place for secrets (others may write in it); empty when it is private.
[[nodiscard]] std::wstring folderRisk(const std::wstring& folder);

} // namespace sv::bridge
