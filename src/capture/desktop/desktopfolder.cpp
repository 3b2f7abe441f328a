/*
 * Locates and vets the per-user folder that holds servers' sockets and loopback ticket files.
 * prepareDesktopFolder creates the folder, isSafeDesktopFolder turns desktopFolderRisk's findings
 * into a message, and the ticket and peer helpers work on files and sockets inside that folder.
 * Every check uses lstat or fstat-like system calls rather than Qt, so links and modes are seen
 * exactly as stored.
 */
#include "capture/desktop/desktopfolder.h"

#include "wire/wirecodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::capture {

QString desktopFolder() {
    // The override wins even when XDG_RUNTIME_DIR is set. cleanPath drops trailing slashes and "."
    // parts, so "/tmp/x/" becomes "/tmp/x".
    const QString overridden = qEnvironmentVariable("STRATOVAULT_DESKTOP_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir::cleanPath(runtime + QStringLiteral("/stratovault-desktop"));
    // The user id in the name keeps users apart in a temporary folder they all share.
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/stratovault-desktop-%1").arg(getuid()));
}

QString desktopFolderRisk(const QString& path) {
    struct stat st {};
    // lstat judges a link itself rather than its target. A missing path yields no risk here, and
    // the caller is left to tell that it is missing.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is no folder");
    if (st.st_uid != getuid())
        return QStringLiteral("it belongs to another user");
    // Write access is tested before any group or other bit so the message names the graver case:
    // mode 0770 reports writing, while 0750 reports opening.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("other users can write to it");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("other users can open it");
    return {};
}

bool isSafeDesktopFolder(const QString& path, QString* reason) {
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QString risk = desktopFolderRisk(path);
    if (!risk.isEmpty())
        return fail(QStringLiteral("The desktop folder %1 is unsafe: %2").arg(path, risk));
    // The risk is also empty when lstat failed, so this is where a missing or empty path is
    // caught.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return fail(QStringLiteral("The desktop folder %1 is missing").arg(path));
    return true;
}

bool prepareDesktopFolder(const QString& path, QString* reason) {
    const QByteArray name = QFile::encodeName(path);
    if (!path.isEmpty()) {
        // Made here, so this user's: the mode is set outright, whatever the umask left of it.
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700);
        else if (errno != EEXIST) {
            if (reason)
                *reason = QStringLiteral("Cannot create desktop folder %1: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return isSafeDesktopFolder(path, reason);
}

QString serverSocketPath(const QString& folder, quint32 id) {
    return folder + QStringLiteral("/%1.sock").arg(id);
}

QString loopbackTicketPath(const QString& folder, quint32 id) {
    return folder + QStringLiteral("/%1.tcp").arg(id);
}

std::optional<LoopbackTicket> readLoopbackTicket(const QString& path) {
    constexpr qint64 kMaxSize = 512;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat with S_ISREG refuses a link to a ticket. The size cap is checked before anything is
    // read.
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_size > kMaxSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.read(kMaxSize);
    // A ticket without its final newline counts as incomplete and is refused.
    if (!content.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> fields = content.chopped(1).split(' ');
    if (fields.size() != 3)
        return std::nullopt;
    const auto secret = [](const QByteArray& hex) -> std::optional<QByteArray> {
        static const QByteArray kDigits("0123456789abcdef");
        // Each secret must be exactly 2 * kTokenSize hexadecimal digits. Uppercase digits fail
        // because kDigits holds only lowercase.
        if (hex.size() != qsizetype(2 * wire::kTokenSize))
            return std::nullopt;
        for (const char c : hex)
            if (!kDigits.contains(c))
                return std::nullopt;
        return QByteArray::fromHex(hex);
    };
    bool ok = false;
    const uint port = fields[0].toUInt(&ok);
    const auto client = secret(fields[1]);
    const auto server = secret(fields[2]);
    // toUInt fails on a sign or any non-digit, and 0 or anything above 65535 is no port.
    if (!ok || port == 0 || port > 65535 || !client || !server)
        return std::nullopt;
    return LoopbackTicket{quint16(port), *client, *server};
}

std::optional<PeerCredentials> peerCredentials(int descriptor) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    // SO_PEERCRED gives the user and process of the peer as the kernel recorded them when the
    // socket was connected.
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return std::nullopt;
    return PeerCredentials{quint32(cred.uid), quint32(cred.pid)};
}

} // namespace sv::capture
