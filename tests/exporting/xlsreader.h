/*
 * Parses a legacy binary workbook from raw bytes so that export tests can inspect what was
 * written. workbookStream follows the compound file's sector tables to extract the stream named
 * Workbook. read then steps through that stream's records, each a 16-bit type and a 16-bit length
 * followed by the payload, and fills an XlsBook. The shared strings arrive in one record plus its
 * continuation records and are decoded once that run ends, so label cells after it can resolve
 * their indexes. A sheet BOF becomes the current sheet by matching its stream offset against the
 * offsets collected earlier, and every read goes through le, so truncated input throws
 * std::runtime_error.
 */
#pragma once

// A small reader of the workbooks the Excel export writes: the compound file, the Workbook
// stream's records, shared strings across CONTINUE records, cells, formats, fonts and page setup.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

// Only labels fill text and only numbers fill value; xf indexes XlsBook::xfs, and cells of type
// 0x0201 keep Type::Blank.
struct XlsCell {
    enum class Type { Label, Number, Blank } type = Type::Blank;
    QString text;
    double value = 0;
    int xf = 0;
};

// offset is the stream position where this sheet's BOF must sit, and cells is keyed by the first
// two 16-bit values of each cell record.
struct XlsSheet {
    QString name;
    quint32 offset = 0;
    QMap<QPair<int, int>, XlsCell> cells;
    QString footer;
    QList<double> margins; // left, right, top, bottom
    int columnWidth = 0;
    int rows = 0; // from DIMENSIONS
};

struct XlsBook {
    QList<XlsSheet> sheets;
    QStringList strings;
    QList<bool> fontBold;       // by font index as cells name it (4 skipped)
    QList<QPair<int, int>> xfs; // font, format
    QHash<int, QString> formats;
    int sstTotal = 0;

    // Both lookups use value(), so an unknown xf falls back to the pair (0, 0), meaning font 0 and
    // format 0, instead of throwing.
    [[nodiscard]] bool isBold(int xf) const { return fontBold.value(xfs.value(xf).first); }
    [[nodiscard]] QString formatOf(int xf) const { return formats.value(xfs.value(xf).second); }
};

namespace xlsreader {

// The bounds check comes before the read, so reading a quint32 at 6 from a 9-byte payload throws,
// because 6 + 4 > 9.
template <class T> T le(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + qsizetype(sizeof(T)) > b.size())
        throw std::runtime_error("read past the end");
    return qFromLittleEndian<T>(b.constData() + at);
}

// The eight bytes are copied into a double with memcpy, which reinterprets the bit pattern without
// breaking aliasing rules.
inline double leDouble(const QByteArray& b, qsizetype at) {
    const quint64 raw = le<quint64>(b, at);
    double v;
    std::memcpy(&v, &raw, sizeof v);
    return v;
}

inline QByteArray workbookStream(const QByteArray& file) {
    if (!file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        throw std::runtime_error("not a compound file");
    // The sector size is 1 shifted left by the 16-bit value at offset 30, so 9 gives 512, and
    // sector n starts at 512 + n * size.
    const qsizetype sector = qsizetype(1) << le<quint16>(file, 30);
    auto sectorAt = [&](quint32 id) { return file.mid(qsizetype(512) + qsizetype(id) * sector, sector); };
    QList<quint32> fatSectors;
    // The header holds up to 109 table sector ids, and slots of 0xFFFFFFFF are skipped.
    for (int i = 0; i < 109; ++i) {
        const quint32 id = le<quint32>(file, 76 + i * 4);
        if (id != 0xFFFFFFFF)
            fatSectors << id;
    }
    quint32 difat = le<quint32>(file, 68);
    // Further ids come from a chain of extra sectors, whose count is at 72 and first id at 68; the
    // last four bytes of each give the next, so only the bytes before them are read as ids.
    for (quint32 n = le<quint32>(file, 72); n > 0 && difat < 0xFFFFFFFA; --n) {
        const QByteArray d = sectorAt(difat);
        for (qsizetype i = 0; i + 4 < sector; i += 4) {
            const quint32 id = le<quint32>(d, i);
            if (id != 0xFFFFFFFF)
                fatSectors << id;
        }
        difat = le<quint32>(d, sector - 4);
    }
    QByteArray fat;
    for (const quint32 id : fatSectors)
        fat += sectorAt(id);
    auto chain = [&](quint32 start) {
        QByteArray out;
        // Entry id * 4 of the joined table names the sector after id, and ids of 0xFFFFFFFA and
        // above end the chain; the guard makes a cyclic table throw instead of looping forever.
        for (quint32 id = start, guard = 0; id < 0xFFFFFFFA; id = le<quint32>(fat, qsizetype(id) * 4)) {
            if (++guard > 10'000'000)
                throw std::runtime_error("FAT loop");
            out += sectorAt(id);
        }
        return out;
    };
    const QByteArray dir = chain(le<quint32>(file, 48));
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        // Entries are 128 bytes long with a UTF-16 name whose byte length sits at 64, and the loop
        // stops one unit short of that length, which drops the final unit.
        const int nameBytes = le<quint16>(dir, e + 64);
        QString name;
        for (int i = 0; i + 2 < nameBytes; i += 2)
            name += QChar(le<quint16>(dir, e + i));
        if (name == QLatin1String("Workbook") && dir[e + 66] == 2)
            return chain(le<quint32>(dir, e + 116)).left(qsizetype(le<quint64>(dir, e + 120)));
    }
    throw std::runtime_error("no Workbook stream");
}

// Reads the characters of a string that may continue in the next segment (a new option byte there).
inline QString readChars(const QList<QByteArray>& segments, int& seg, qsizetype& pos, int count, bool wide) {
    QString out;
    while (count > 0) {
        // When a segment runs out mid-string, the next segment begins with a new option byte whose
        // low bit decides one or two bytes per character from then on, so reading resumes at 1;
        // seg and pos are references, so the caller continues after the string.
        if (pos >= segments[seg].size()) {
            ++seg;
            pos = 0;
            wide = segments[seg][0] & 1;
            pos = 1;
        }
        const QByteArray& s = segments[seg];
        if (wide) {
            out += QChar(le<quint16>(s, pos));
            pos += 2;
        } else {
            out += QChar(uchar(s[pos]));
            pos += 1;
        }
        --count;
    }
    return out;
}

inline QString unicodeString(const QByteArray& p, qsizetype at, bool shortLength) {
    const int count = shortLength ? uchar(p[at]) : le<quint16>(p, at);
    const qsizetype flagsAt = at + (shortLength ? 1 : 2);
    const bool wide = p[flagsAt] & 1;
    // p forms the only segment, so the string must end inside p.
    QList<QByteArray> one{p};
    int seg = 0;
    qsizetype pos = flagsAt + 1;
    return readChars(one, seg, pos, count, wide);
}

inline XlsBook read(const QByteArray& file) {
    const QByteArray stream = workbookStream(file);
    XlsBook book;
    QList<QByteArray> sst;
    bool inSst = false;
    XlsSheet* sheet = nullptr;
    int fontCount = 0;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = le<quint16>(stream, at);
        const quint16 size = le<quint16>(stream, at + 2);
        const QByteArray p = stream.mid(at + 4, size);
        // Any record other than 0x003C ends the shared-string run, and the check after the switch
        // then parses the collected segments.
        if (type != 0x003C)
            inSst = false;
        switch (type) {
        case 0x0809: // BOF
            // Only a BOF whose value at 2 is 0x0010 selects a sheet, and it throws unless an
            // earlier 0x0085 record listed that exact stream offset.
            if (le<quint16>(p, 2) == 0x0010) {
                for (XlsSheet& s : book.sheets)
                    if (s.offset == quint32(at))
                        sheet = &s;
                if (!sheet)
                    throw std::runtime_error("sheet BOF without BOUNDSHEET");
            }
            break;
        case 0x000A:
            // Sheet records after this are ignored until the next sheet BOF, and cell records
            // there throw.
            sheet = nullptr;
            break;
        case 0x0031:
            // Before the fifth record is stored, a false placeholder fills index 4, so the fifth
            // record lands at index 5; a value of 700 or more at offset 6 counts as bold.
            if (fontCount++ == 4)
                book.fontBold << false; // index 4 does not exist
            book.fontBold << (le<quint16>(p, 6) >= 700);
            break;
        case 0x041E:
            book.formats.insert(le<quint16>(p, 0), unicodeString(p, 2, false));
            break;
        case 0x00E0:
            book.xfs << qMakePair(int(le<quint16>(p, 0)), int(le<quint16>(p, 2)));
            break;
        case 0x0085:
            book.sheets.append({unicodeString(p, 6, true), le<quint32>(p, 0), {}, {}, {}, 0, 0});
            break;
        case 0x00FC:
            sst = {p};
            inSst = true;
            break;
        case 0x003C:
            if (inSst)
                sst << p;
            break;
        case 0x0015:
            if (sheet && size > 0)
                sheet->footer = unicodeString(p, 0, false);
            break;
        case 0x0026:
        case 0x0027:
        case 0x0028:
        case 0x0029:
            if (sheet)
                sheet->margins << leDouble(p, 0);
            break;
        case 0x007D:
            if (sheet)
                sheet->columnWidth = le<quint16>(p, 4);
            break;
        case 0x0200:
            if (sheet)
                sheet->rows = int(le<quint32>(p, 4));
            break;
        case 0x00FD:
        case 0x0203:
        // Because insert replaces, a second cell at the same position overwrites the first.
        case 0x0201: {
            if (!sheet)
                throw std::runtime_error("cell outside a sheet");
            XlsCell cell;
            cell.xf = le<quint16>(p, 4);
            if (type == 0x00FD) {
                cell.type = XlsCell::Type::Label;
                // An index past the parsed strings gives "<missing>" instead of throwing.
                cell.text = book.strings.value(int(le<quint32>(p, 6)), QStringLiteral("<missing>"));
            } else if (type == 0x0203) {
                cell.type = XlsCell::Type::Number;
                cell.value = leDouble(p, 6);
            }
            sheet->cells.insert({le<quint16>(p, 0), le<quint16>(p, 2)}, cell);
            break;
        }
        default:
            break;
        }
        // The shared strings come before the first sheet: parse them when the SST ends.
        if (!inSst && !sst.isEmpty()) {
            // The first value is stored as sstTotal, the second is the count of strings to read,
            // and the strings begin at byte 8.
            book.sstTotal = int(le<quint32>(sst[0], 0));
            const int unique = int(le<quint32>(sst[0], 4));
            int seg = 0;
            qsizetype pos = 8;
            for (int i = 0; i < unique; ++i) {
                // A string that starts a new segment has its own header there, so unlike inside
                // readChars no option byte is skipped.
                if (pos >= sst[seg].size()) {
                    ++seg;
                    pos = 0;
                }
                const int count = le<quint16>(sst[seg], pos);
                const bool wide = sst[seg][pos + 2] & 1;
                pos += 3;
                book.strings << readChars(sst, seg, pos, count, wide);
            }
            sst.clear();
        }
        // Each step skips the 4-byte header plus the payload, and mid() clamps, so a truncated
        // last record gives a shorter payload whose reads throw.
        at += 4 + size;
    }
    return book;
}

} // namespace xlsreader
