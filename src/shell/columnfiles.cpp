/*
 * Packs a header's saved state with a mark and a column count, and reads it back with checks.
 * encode and decode work only on bytes. read and write add file handling. write goes through
 * QSaveFile, so the target file changes only when commit succeeds.
 */
#include "shell/columnfiles.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

namespace sv::shell::columnfiles {

namespace {

constexpr quint32 kMagic = 0x53564331; // "SVC1"
// A header state of a few dozen columns is a few hundred bytes; anything far larger is not ours.
constexpr qint64 kMaxSize = 256 * 1024;

} // namespace

QByteArray encode(int columnCount, const QByteArray& headerState) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed so that bytes written now decode the same way later. decode sets
    // the same version.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << qint32(columnCount) << headerState;
    return bytes;
}

std::optional<QByteArray> decode(const QByteArray& bytes, int columnCount) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 count = -1;
    QByteArray state;
    in >> magic >> count >> state;
    // Trailing bytes, a wrong mark, a different column count or an empty state all yield nothing.
    // For example, a layout saved for 12 columns and read with columnCount 13 returns nothing.
    if (in.status() != QDataStream::Ok || !in.atEnd() || magic != kMagic || count != columnCount ||
        state.isEmpty())
        return std::nullopt;
    return state;
}

std::optional<QByteArray> read(const QString& path, int columnCount) {
    QFile file(path);
    // Files larger than kMaxSize are refused before anything is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize)
        return std::nullopt;
    return decode(file.readAll(), columnCount);
}

bool write(const QString& path, int columnCount, const QByteArray& headerState) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encode(columnCount, headerState));
    // commit fails if any write failed. In that case the old file stays as it was.
    return file.commit();
}

} // namespace sv::shell::columnfiles
