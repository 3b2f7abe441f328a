/*
 * Decides whether the process that owns the clipboard can hold a copy made by a given program. A
 * match is either the program's own system process or, for a program in Wine, a process of this
 * user whose executable name starts with "wine", whose environment sets WINELOADER, and whose
 * prefix is the same folder as the program's. All evidence comes from /proc and stat.
 */
#include "capture/desktop/clipboardsource.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace sv::capture {

namespace {

// Only the first MiB of a process's environment is read, so any variable lying past it is treated
// as unset.
constexpr qint64 kMaxEnvironment = 1 << 20;

// The value of `name` in a /proc environment block; nullopt when it is not set.
std::optional<QByteArray> environmentValue(const QByteArray& block, const QByteArray& name) {
    // The block is split at NUL bytes and the first entry wins. The match includes '=', so "HOME"
    // does not match "HOMEDIR=…".
    for (const QByteArray& entry : block.split('\0'))
        if (entry.startsWith(name + '='))
            return entry.mid(name.size() + 1);
    return std::nullopt;
}

// Two paths count as the same folder when they share device and inode. stat follows links, so a
// link to the prefix matches the prefix itself.
bool sameFolder(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && S_ISDIR(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

bool isWineProcessOf(quint32 pid, const QString& winePrefix) {
    if (pid == 0 || winePrefix.isEmpty())
        return false;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    struct stat st {};
    // /proc/<pid> belongs to the user running the process, so this rejects other users' processes
    // as well as processes that are gone.
    if (::stat(QFile::encodeName(proc).constData(), &st) != 0 || st.st_uid != ::getuid())
        return false;
    // Wine's loader and preloader are the program of every Wine process; a Linux program that merely
    // inherited Wine's variables is none.
    if (!QFileInfo(proc + QStringLiteral("/exe"))
             .symLinkTarget()
             .section(QLatin1Char('/'), -1)
             .startsWith(QLatin1String("wine")))
        return false;
    QFile environ(proc + QStringLiteral("/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    const QByteArray block = environ.read(kMaxEnvironment);
    // Only the presence of WINELOADER matters; its value is never used.
    if (!environmentValue(block, "WINELOADER"))
        return false;
    QByteArray prefix = environmentValue(block, "WINEPREFIX").value_or(QByteArray());
    // An empty or unset WINEPREFIX falls back to $HOME/.wine. With HOME unset too, this becomes
    // "/.wine".
    if (prefix.isEmpty())
        prefix = environmentValue(block, "HOME").value_or(QByteArray()) + "/.wine";
    return sameFolder(QFile::decodeName(prefix), winePrefix);
}

bool isClipboardSource(const ClipboardSource& source, quint32 owner) {
    if (owner == 0)
        return false;
    // A systemProcess of 0 never matches an owner, so only the Wine test remains.
    if (source.systemProcess != 0 && owner == source.systemProcess)
        return true;
    return !source.winePrefix.isEmpty() && isWineProcessOf(owner, source.winePrefix);
}

} // namespace sv::capture
