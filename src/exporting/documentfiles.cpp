#include "exporting/documentfiles.h"

#include "common/programfolder.h"
#include "exporting/exportfile.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace sv::exporting {

QString exportFolder() {
    return programFile(QStringLiteral("export/"));
}

QString tempFolder() {
    return programFile(QStringLiteral("temp/"));
}

void ensureFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw ExportError(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(path)));
}

void emptyTempFolder() {
    QDir temp(tempFolder());
    for (const QString& file : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        temp.remove(file);
}

void writeBitmap(const QImage& image, QIODevice& device) {
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QImageWriter writer(&device, "bmp");
    if (!writer.write(opaque))
        throw ExportError(QStringLiteral("Write error: ") + writer.errorString());
}

} // namespace sv::exporting
