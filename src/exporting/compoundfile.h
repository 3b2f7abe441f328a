#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace sv::exporting {

// Writes a compound file (version 3, 512-byte sectors) holding one stream in its root storage, as
// legacy Office documents are stored. Streams shorter than 4096 bytes are padded with zeros to
// that size so that they stay in regular sectors. Throws ExportError on a failed write.
void writeCompoundFile(QIODevice& device, const QString& streamName, const QByteArray& stream);

} // namespace sv::exporting
