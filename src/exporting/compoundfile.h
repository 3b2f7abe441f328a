#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class QIODevice;

namespace sv::exporting {

// Writes a compound file (version 3, 512-byte sectors) holding one stream in its root storage, as
// legacy Office documents are stored. Streams shorter than 4096 bytes are padded with zeros to
// that size so that they stay in regular sectors. The stream is its parts one after the other,
// written as they are without joining them first. Throws ExportError on a failed write.
void writeCompoundFile(QIODevice& device, const QString& streamName, const QList<QByteArrayView>& stream);

} // namespace sv::exporting
