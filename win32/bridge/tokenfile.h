#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sv::bridge {

// `size` bytes from the system's random source; nullopt when it fails.
[[nodiscard]] std::optional<std::string> randomBytes(std::size_t size);
[[nodiscard]] std::string toHex(const std::string& bytes);

// Writes `content` to `path` (its Unix path `unixPath`) through a file of mode 0600, whatever the
// umask, created under another name and then renamed, so a reader never sees half a file. False when
// `path` exists or anything fails.
[[nodiscard]] bool publishPrivateFile(const std::wstring& path, const std::string& unixPath,
                                      const std::string& content);

enum class FolderState { Ready, Missing, Unsafe };
// Makes the desktop folder (Unix path) with mode 0700 when it is missing and its parent is there, as
// Stratovault does, then checks it by Stratovault's rule: a real folder of this user that no other
// user may open. Missing: it cannot be made yet. Unsafe: `risk` says why.
[[nodiscard]] FolderState prepareFolder(const std::string& unixFolder, std::wstring* risk);

} // namespace sv::bridge
