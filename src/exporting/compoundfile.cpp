/*
 * Writes a single-stream compound file in one pass, placing on disk the header sector, the
 * stream's sectors, one directory sector, the FAT sectors and any DIFAT sectors, in that order.
 * All sector counts are fixed before anything is written, because the header and the FAT record
 * where each region starts. Each region begins right after the one before it.
 */
#include "exporting/compoundfile.h"

#include "exporting/exportfile.h"
#include "exporting/lebytes.h"

#include <QIODevice>

namespace sv::exporting {

namespace {

constexpr qint64 kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr qint64 kHeaderDifat = 109;          // FAT sector ids held in the header
constexpr qint64 kIdsPerSector = kSector / 4; // FAT entries per sector
constexpr qint64 kMiniStreamCutoff = 4096;

qint64 sectorsFor(qint64 bytes) {
    // Rounds up, so 10000 bytes take 20 sectors.
    return (bytes + kSector - 1) / kSector;
}

QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint64 size) {
    QByteArray entry;
    entry.reserve(128);
    // Names are cut to 31 UTF-16 units so the terminator still fits the 64-byte name area; the
    // stored length counts that terminator, in bytes.
    const QString cut = name.left(31);
    for (const QChar c : cut)
        appendLE<quint16>(entry, c.unicode());
    entry.append(64 - entry.size(), '\0');
    appendLE<quint16>(entry, cut.isEmpty() ? 0 : quint16((cut.size() + 1) * 2));
    entry.append(char(type));
    entry.append(char(1));               // black
    appendLE<quint32>(entry, kNoStream); // left sibling
    appendLE<quint32>(entry, kNoStream); // right sibling
    appendLE<quint32>(entry, child);
    entry.append(16 + 4 + 8 + 8, '\0'); // class id, state bits, times
    appendLE<quint32>(entry, start);
    appendLE<quint64>(entry, size);
    return entry;
}

void put(QIODevice& device, QByteArrayView bytes) {
    if (device.write(bytes.data(), bytes.size()) != bytes.size())
        throw ExportError(QStringLiteral("Write error: ") + device.errorString());
}

} // namespace

void writeCompoundFile(QIODevice& device, const QString& streamName, const QList<QByteArrayView>& stream) {
    qint64 written = 0;
    for (const QByteArrayView part : stream)
        written += part.size();
    // Short streams count as 4096 bytes, the mini-stream cutoff, so the stream always sits in
    // regular sectors and no mini FAT is written.
    const qint64 streamSize = qMax<qint64>(written, kMiniStreamCutoff);
    const qint64 streamSectors = sectorsFor(streamSize);
    const qint64 dirSectors = 1;

    // FAT and DIFAT sectors take FAT entries themselves: grow both until they hold everything.
    qint64 fatSectors = 0;
    qint64 difatSectors = 0;
    // For a 10000-byte stream, 20 stream sectors plus the directory give 21 sectors, needing 1 FAT
    // sector; with it, 22 still need 1, so the loop stops. DIFAT sectors are needed only past the
    // header's 109 FAT ids, at 127 per sector, rounded up.
    for (;;) {
        const qint64 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const qint64 needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const qint64 needDifat =
            needFat > kHeaderDifat ? (needFat - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirStart = quint32(streamSectors);
    const quint32 fatStart = dirStart + quint32(dirSectors);
    const quint32 difatStart = fatStart + quint32(fatSectors);

    QByteArray header;
    header.reserve(kSector);
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    appendLE<quint16>(header, 0x003E); // minor version
    appendLE<quint16>(header, 0x0003); // major version 3
    appendLE<quint16>(header, 0xFFFE); // little-endian
    appendLE<quint16>(header, 9);      // 512-byte sectors
    appendLE<quint16>(header, 6);      // 64-byte mini sectors
    header.append(6, '\0');
    appendLE<quint32>(header, 0); // directory sectors (always 0 in version 3)
    appendLE<quint32>(header, quint32(fatSectors));
    appendLE<quint32>(header, dirStart);
    appendLE<quint32>(header, 0); // transactions
    appendLE<quint32>(header, quint32(kMiniStreamCutoff));
    appendLE<quint32>(header, kEndOfChain); // no mini FAT
    appendLE<quint32>(header, 0);
    appendLE<quint32>(header, difatSectors > 0 ? difatStart : kEndOfChain);
    appendLE<quint32>(header, quint32(difatSectors));
    for (qint64 i = 0; i < kHeaderDifat; ++i)
        appendLE<quint32>(header, i < fatSectors ? fatStart + quint32(i) : kFree);
    put(device, header);

    // The stream, padded to whole sectors.
    for (const QByteArrayView part : stream)
        put(device, part);
    // The zero padding brings a short stream up to 4096 bytes and any stream up to its last sector
    // boundary.
    const qint64 padding = streamSectors * kSector - written;
    if (padding > 0)
        put(device, QByteArray(padding, '\0'));

    QByteArray directory;
    // The root's child is entry 1, the stream. The root's start is end-of-chain because there is
    // no mini stream, and the stream starts at sector 0, right after the header. The two empty
    // entries fill the 512-byte sector with four 128-byte entries.
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directory += directoryEntry(streamName, 2, kNoStream, 0, quint64(streamSize));
    directory += directoryEntry({}, 0, kNoStream, 0, 0);
    directory += directoryEntry({}, 0, kNoStream, 0, 0);
    put(device, directory);

    QByteArray fat;
    fat.reserve(fatSectors * kSector);
    // The stream's sectors chain to one another in order, and the directory's chain is its single
    // sector.
    for (qint64 i = 0; i < streamSectors; ++i)
        appendLE<quint32>(fat, i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain);
    appendLE<quint32>(fat, kEndOfChain); // directory
    for (qint64 i = 0; i < fatSectors; ++i)
        appendLE<quint32>(fat, kFatSector);
    for (qint64 i = 0; i < difatSectors; ++i)
        appendLE<quint32>(fat, kDifatSector);
    // Unused entries up to the end of the last FAT sector are marked free; the sizing loop keeps
    // the written entries within that space.
    while (fat.size() < fatSectors * kSector)
        appendLE<quint32>(fat, kFree);
    put(device, fat);

    // DIFAT sectors: the FAT sector ids beyond the header's 109, 127 per sector and a link.
    QByteArray difat;
    qint64 next = kHeaderDifat;
    // Each DIFAT sector holds 127 FAT ids, free where none are left. Its last entry links to the
    // next DIFAT sector or ends the chain.
    for (qint64 d = 0; d < difatSectors; ++d) {
        for (qint64 i = 0; i < kIdsPerSector - 1; ++i, ++next)
            appendLE<quint32>(difat, next < fatSectors ? fatStart + quint32(next) : kFree);
        appendLE<quint32>(difat, d + 1 < difatSectors ? difatStart + quint32(d + 1) : kEndOfChain);
    }
    put(device, difat);
}

} // namespace sv::exporting
