#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sv::capture {

// The folder where window servers keep their sockets: $STRATOVAULT_DESKTOP_DIR, else
// $XDG_RUNTIME_DIR/stratovault-desktop, else a per-user folder in the temporary folder.
[[nodiscard]] QString desktopFolder();

// Why `path` must not be trusted ("other users can write to it"); empty when it is safe or missing.
// A safe folder is a real folder of this user that no other user may open (mode 0700 or less); the
// Wine bridge checks the same.
[[nodiscard]] QString desktopFolderRisk(const QString& path);

// True when `path` is a real folder (no symbolic link) owned by this user that no other user can
// write; otherwise false with the reason. Anything else could let another user plant a server.
[[nodiscard]] bool isSafeDesktopFolder(const QString& path, QString* reason = nullptr);

// Creates the folder with mode 0700 (whatever the umask) when it is missing, then checks it as
// isSafeDesktopFolder does.
[[nodiscard]] bool prepareDesktopFolder(const QString& path, QString* reason = nullptr);

// The user and process at the other end of a local socket, as the system tells them.
struct PeerCredentials {
    quint32 uid = 0;
    quint32 pid = 0;
};
[[nodiscard]] std::optional<PeerCredentials> peerCredentials(int descriptor);

// The socket of the server that publishes process `id`.
[[nodiscard]] QString serverSocketPath(const QString& folder, quint32 id);

// The way into a server of the Wine bridge, whose sockets cannot be Unix sockets: a loopback port, the
// secret the client shows in its Hello and the one the server answers with.
struct LoopbackTicket {
    quint16 port = 0;
    QByteArray clientToken;
    QByteArray serverToken;
};

// The file <folder>/<id>.tcp that holds the ticket of bridge server `id`.
[[nodiscard]] QString loopbackTicketPath(const QString& folder, quint32 id);

// The ticket in `path`; nullopt unless it is a regular file of this user that no other user may read
// or write (the bridge writes them 0600) and reads "<port> <client secret> <server secret>" with both
// secrets in hexadecimal.
[[nodiscard]] std::optional<LoopbackTicket> readLoopbackTicket(const QString& path);

} // namespace sv::capture
