#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sv::bridge {

// The bridge runs in Wine on Linux, and the desktop folder's safety lies in its Unix owner and mode.
// Wine's security calls show only part of them (no group bits; an access entry for the user becomes
// user and group bits, less the umask), so these ask the Linux kernel itself. Paths are Unix paths.

// True when the process runs in Wine on Linux, where the calls below work.
[[nodiscard]] bool runsOnLinux();

struct UnixStatus {
    std::uint32_t uid = 0;
    std::uint32_t mode = 0; // type and permission bits, as st_mode
};
// The status of `path` itself (a symbolic link is not followed); nullopt when it cannot be read,
// with `missing` set when it does not exist.
[[nodiscard]] std::optional<UnixStatus> unixStatus(const std::string& path, bool* missing = nullptr);
[[nodiscard]] std::uint32_t unixUserId();
// mkdir with `mode`; true when made, false when it fails (`exists` set when something is there).
[[nodiscard]] bool makeUnixFolder(const std::string& path, std::uint32_t mode, bool* exists);
// chmod: sets the mode exactly, whatever the umask.
[[nodiscard]] bool setUnixMode(const std::string& path, std::uint32_t mode);

} // namespace sv::bridge
