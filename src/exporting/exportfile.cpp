#include "exporting/exportfile.h"

#include "common/fileerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <sys/stat.h>

namespace sv::exporting {

void OutputBuffer::flush() {
    if (m_buffer.isEmpty())
        return;
    if (m_device.write(m_buffer) != m_buffer.size())
        throw ExportError(QStringLiteral("Write error: ") + m_device.errorString());
    m_buffer.resize(0); // keeps the capacity for the next chunk
}

void OutputBuffer::appendUtf8(QByteArray& out, QStringView text) {
    // Tables are mostly ASCII: copied byte by byte, the rest encoded by Qt.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80) {
            out.resize(start + i);
            out += text.sliced(i).toUtf8();
            return;
        }
        to[i] = char(u);
    }
}

namespace {

bool isDatabase(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArrayView("SQLite format 3\0", 16);
}

} // namespace

QString refusedTarget(const QString& path, const QStringList& inputs) {
    const QByteArray native = QFile::encodeName(path);
    struct stat target {};
    if (::stat(native.constData(), &target) != 0)
        return {}; // a new name
    if (S_ISDIR(target.st_mode))
        return QStringLiteral("It is a folder.");
    if (!S_ISREG(target.st_mode))
        return QStringLiteral("It is a device, a pipe or another special file, not a regular file.");
    for (const QString& input : inputs) {
        struct stat other {};
        if (::stat(QFile::encodeName(input).constData(), &other) == 0 && other.st_dev == target.st_dev &&
            other.st_ino == target.st_ino)
            return QStringLiteral("It is the file being exported.");
    }
    if (isDatabase(path))
        return QStringLiteral("It is a database.");
    for (const char* journal : {"-journal", "-wal", "-shm"}) {
        if (path.endsWith(QLatin1String(journal)) && isDatabase(path.chopped(int(qstrlen(journal)))))
            return QStringLiteral("It belongs to a database.");
    }
    return {};
}

void writeFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write,
                         const QStringList& inputs) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Renaming over a database, a device or a FIFO would replace it with the export.
    if (const QString refused = refusedTarget(path, inputs); !refused.isEmpty())
        throw ExportError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, refused));
    QSaveFile file(path);
    // A folder that forbids renaming in place cannot take a temporary file either.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
    try {
        write(file);
    } catch (const ExportError& error) {
        file.cancelWriting();
        throw ExportError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(shown, QString::fromStdString(error.what())));
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    // Qt 6.4's commit() renames even when its final buffer flush failed (a full disk), which would
    // put a truncated file in the old one's place: the flush is checked first.
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = fileErrorText(file, errno);
        file.cancelWriting();
        throw ExportError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, reason));
    }
    if (!file.commit())
        throw ExportError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
}

} // namespace sv::exporting
