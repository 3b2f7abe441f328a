#pragma once

#include <QString>

#include <optional>

namespace sv::capture {

// The folder where window servers keep their sockets: $STRATOVAULT_DESKTOP_DIR, else
// $XDG_RUNTIME_DIR/stratovault-desktop, else a per-user folder in the temporary folder.
[[nodiscard]] QString desktopFolder();

// Why `path` must not be trusted ("other users can write to it"); empty when it is safe or missing.
[[nodiscard]] QString desktopFolderRisk(const QString& path);

// True when `path` is a real folder (no symbolic link) owned by this user that no other user can
// write; otherwise false with the reason. Anything else could let another user plant a server.
[[nodiscard]] bool isSafeDesktopFolder(const QString& path, QString* reason = nullptr);

// Creates the folder with mode 0700 when it is missing, then checks it as isSafeDesktopFolder does.
[[nodiscard]] bool prepareDesktopFolder(const QString& path, QString* reason = nullptr);

// The user and process at the other end of a local socket, as the system tells them.
struct PeerCredentials {
    quint32 uid = 0;
    quint32 pid = 0;
};
[[nodiscard]] std::optional<PeerCredentials> peerCredentials(int descriptor);

// The socket of the server that publishes process `id`.
[[nodiscard]] QString serverSocketPath(const QString& folder, quint32 id);

} // namespace sv::capture
