#include "exporting/exportfile.h"

#include "common/fileerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace sv::exporting {

void OutputBuffer::flush() {
    if (m_buffer.isEmpty())
        return;
    if (m_device.write(m_buffer) != m_buffer.size())
        throw ExportError(QStringLiteral("Write error: ") + m_device.errorString());
    m_buffer.clear();
}

void writeFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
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
