/*
 * Locates and creates the export and scratch folders, and writes images as opaque bitmaps,
 * reporting failures as ExportError.
 */
#include "exporting/documentfiles.h"

#include "common/programfolder.h"
#include "exporting/exportfile.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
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
    // mkpath also succeeds when the folder already exists; on failure the message shows the path
    // with native separators.
    if (!QDir().mkpath(path))
        throw ExportError(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(path)));
}

void emptyTempFolder() {
    QDir temp(tempFolder());
    // Hidden and system files are listed too. Each remove result is ignored, so one undeletable
    // file doesn't stop the rest.
    for (const QString& file : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        temp.remove(file);
}

void writeBitmap(const QImage& image, QIODevice& device, const QString& caption) {
    QFont font;
    font.setPixelSize(14);
    font.setBold(true);
    const int band = caption.isEmpty() ? 0 : QFontMetrics(font).height() + 8;
    // RGB32 has no alpha, so filling white first and then drawing the image over it puts
    // transparent pixels on white. The caption band adds the font height plus 8 pixels.
    QImage opaque(image.width(), image.height() + band, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        if (band > 0) {
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(6, 0, image.width() - 12, band), Qt::AlignVCenter | Qt::AlignLeft,
                             caption);
        }
        painter.drawImage(0, band, image);
    }
    // The painter's scope has ended here, so all drawing is finished before the image is written.
    QImageWriter writer(&device, "bmp");
    if (!writer.write(opaque))
        throw ExportError(QStringLiteral("Write error: ") + writer.errorString());
}

} // namespace sv::exporting
