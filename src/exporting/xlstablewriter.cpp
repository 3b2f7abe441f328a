// The Excel export: an Excel 97 workbook (BIFF8 records in a compound file's "Workbook" stream).
#include "exporting/compoundfile.h"
#include "exporting/exportfile.h"
#include "exporting/lebytes.h"
#include "exporting/tablewriter.h"

#include <QHash>

#include <cmath>
#include <cstring>

namespace sv::exporting {

namespace {

// Record type codes, written as the first two bytes of each record.
enum Record : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    CODEPAGE = 0x0042,
    DATEMODE = 0x0022,
    WINDOW1 = 0x003D,
    FONT = 0x0031,
    FORMAT = 0x041E,
    XF = 0x00E0,
    STYLE = 0x0293,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    CONTINUE = 0x003C,
    EXTSST = 0x00FF,
    HEADER = 0x0014,
    FOOTER = 0x0015,
    LEFTMARGIN = 0x0026,
    RIGHTMARGIN = 0x0027,
    TOPMARGIN = 0x0028,
    BOTTOMMARGIN = 0x0029,
    PROTECT = 0x0012,
    DEFCOLWIDTH = 0x0055,
    COLINFO = 0x007D,
    DIMENSIONS = 0x0200,
    LABELSST = 0x00FD,
    NUMBER = 0x0203,
    BLANK = 0x0201,
    WINDOW2 = 0x023E,
};

// kMaxPayload is the largest record body; shared-string data beyond it goes on in CONTINUE
// records. The row and text limits are BIFF8's per-sheet row count and per-cell text length.
constexpr qsizetype kMaxPayload = 8224;
constexpr int kMaxRowsPerSheet = 65536;
constexpr int kMaxTextLength = 32767;
constexpr quint16 kFontHeight = 200; // twips: 10 points
// The width is in 1/256 of a character, so this is 20 characters.
constexpr quint16 kColumnWidth = 20 * 256;
constexpr double kMargin = 0.3;    // inches
constexpr quint8 kBorderColor = 8; // black in the default palette
// Style XFs take indexes 0 to 14, the default cell XF is 15, and XFs from xfFor start at 16.
constexpr int kStyleXfs = 15;
// Format indexes below this are built in. Custom codes get 164, 165 and so on, in first-use order.
constexpr quint16 kFirstCustomFormat = 164;

// The record header is a 16-bit type and a 16-bit body length, both little-endian. The length is
// cast to 16 bits, so a body must stay within kMaxPayload.
void record(QByteArray& out, quint16 type, const QByteArray& payload) {
    appendLE<quint16>(out, type);
    appendLE<quint16>(out, quint16(payload.size()));
    out += payload;
}

// XLUnicodeString with a 16-bit length, stored as UTF-16.
void appendUnicodeString(QByteArray& out, const QString& text) {
    // The flag byte 1 marks uncompressed UTF-16. The length counts UTF-16 units, which is what
    // QString::size gives.
    appendLE<quint16>(out, quint16(text.size()));
    out.append(char(1));
    for (const QChar c : text)
        appendLE<quint16>(out, c.unicode());
}

// ShortXLUnicodeString: 8-bit length.
void appendShortUnicodeString(QByteArray& out, const QString& text) {
    // The length is a single byte, so the text must stay under 256 units; sheet names are cut to
    // 31.
    out.append(char(quint8(text.size())));
    out.append(char(1));
    for (const QChar c : text)
        appendLE<quint16>(out, c.unicode());
}

QByteArray bof(quint16 kind) {
    QByteArray p;
    appendLE<quint16>(p, 0x0600); // BIFF8
    appendLE<quint16>(p, kind);
    appendLE<quint16>(p, 0x0DBB); // build
    appendLE<quint16>(p, 0x07CC); // year
    appendLE<quint32>(p, 0);
    appendLE<quint32>(p, 6); // lowest version that can read it
    return p;
}

QByteArray fontRecord(bool bold) {
    QByteArray p;
    appendLE<quint16>(p, kFontHeight);
    appendLE<quint16>(p, 0);      // no italic or strikeout
    appendLE<quint16>(p, 0x7FFF); // automatic colour
    appendLE<quint16>(p, bold ? 700 : 400);
    appendLE<quint16>(p, 0); // no super/subscript
    p.append(4, '\0');       // underline, family, character set, reserved
    appendShortUnicodeString(p, QStringLiteral("MS Sans Serif"));
    return p;
}

// A cell format as a workbook stores it.
struct CellStyle {
    // font is a FONT index, where 1 is the bold header font; format is a number-format index.
    quint16 font = 0;
    quint16 format = 0;
    bool right = false;
    bool bordered = true;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// Packs the fields into one 32-bit value before hashing. Distinct styles may collide, and QHash
// tells them apart with operator==.
size_t qHash(const CellStyle& s, size_t seed = 0) {
    return ::qHash((quint32(s.font) << 17) ^ (quint32(s.format) << 2) ^ (s.right ? 2u : 0u) ^
                       (s.bordered ? 1u : 0u),
                   seed);
}

QByteArray xfRecord(const CellStyle& style, bool styleXf) {
    QByteArray p;
    appendLE<quint16>(p, style.font);
    appendLE<quint16>(p, style.format);
    appendLE<quint16>(p, styleXf ? 0xFFF5 : 0x0001); // style XFs have no parent; cells are locked
    p.append(char(0x20 | (style.right ? 3 : (styleXf ? 0 : 1)))); // bottom, then left or right
    p.append(char(0));                                            // rotation
    p.append(char(0));                                            // indent
    p.append(char(styleXf ? 0xF4 : 0xFC));                        // attributes this XF sets
    // Only cell XFs that are marked bordered carry border words with kBorderColor; all others
    // write zeroed border words.
    if (style.bordered && !styleXf) {
        appendLE<quint32>(p, 0x1111 | quint32(kBorderColor) << 16 | quint32(kBorderColor) << 23);
        appendLE<quint32>(p, quint32(kBorderColor) | quint32(kBorderColor) << 7);
    } else {
        appendLE<quint32>(p, 0);
        appendLE<quint32>(p, 0);
    }
    appendLE<quint16>(p, 0x20C0); // pattern colours: automatic
    return p;
}

// Records split over CONTINUE records when they outgrow one record (the shared strings).
class ContinuedRecord {
public:
    ContinuedRecord(QByteArray& out, quint16 type) : m_out(out) { start(type); }

    // Room left in this record's body: the bytes written since m_start, minus the 4-byte header,
    // taken from kMaxPayload. Example: after 100 body bytes, 8,124 remain.
    [[nodiscard]] qsizetype room() const { return kMaxPayload - (m_out.size() - m_start - 4); }
    [[nodiscard]] qsizetype position() const { return m_out.size(); }
    [[nodiscard]] qsizetype recordStart() const { return m_start; }
    QByteArray& bytes() { return m_out; }

    // Closes the current record by patching its length, then opens a CONTINUE record right after
    // it.
    void next() {
        finish();
        start(CONTINUE);
    }
    // The length field holds 0 until finish or next patches it, so finish must follow the last
    // append.
    void finish() { patchLE<quint16>(m_out, m_start + 2, quint16(m_out.size() - m_start - 4)); }

private:
    void start(quint16 type) {
        m_start = m_out.size();
        appendLE<quint16>(m_out, type);
        appendLE<quint16>(m_out, 0);
    }

    QByteArray& m_out;
    qsizetype m_start = 0;
};

// Builds the sheet substreams first while walking the rows, collecting styles, formats and shared
// strings into tables. Calling build runs globals(), which writes those tables and the BOUNDSHEET
// offsets. The offsets depend on the globals' own size, so build must run before sheets() is used.
class WorkbookBuilder {
public:
    explicit WorkbookBuilder(const RowSource& rows) : m_rows(rows) {}

    // The workbook globals; the sheets follow them in sheets().
    QByteArray build(const ExportProgress& progress) {
        // Only the first 256 columns are written; any further columns of the source are left out.
        const int columns = qMin(m_rows.columnCount(), 256);
        // Most cells are numbers of 14 bytes: one allocation instead of many doublings.
        m_sheets.reserve(qMin<qint64>(m_rows.rowCount() * columns * 14 + 4096, qint64(1) << 30));
        // The header XF uses bold font 1, format 0, left alignment and borders. Each column's text
        // XF is created once, aligned as the source says.
        m_headerXf = xfFor({1, 0, false, true});
        for (int c = 0; c < columns; ++c)
            m_textXf.push_back(xfFor({0, 0, m_rows.rightAligned(c), true}));

        RowWalker walker(m_rows, progress);
        std::vector<ExportCell> cells;
        startSheet(columns);
        // startSheet writes the header in row 0, so data starts at row 1 on every sheet.
        int sheetRow = 1;
        while (walker.next(cells)) {
            // A sheet holds 65,536 rows: longer tables go on in further sheets under the same header.
            if (sheetRow == kMaxRowsPerSheet) {
                // At this point the sheet holds the header plus 65,535 data rows, so endSheet
                // records 65536 as its end row.
                endSheet(sheetRow, columns);
                startSheet(columns);
                sheetRow = 1;
            }
            for (int c = 0; c < columns; ++c)
                writeCell(sheetRow, c, cells[size_t(c)]);
            ++sheetRow;
        }
        // Closes the last sheet, which for an empty table holds only the header.
        endSheet(sheetRow, columns);
        // globals is written last because it needs every style, format and string the sheets used.
        return globals();
    }
    [[nodiscard]] const QByteArray& sheets() const { return m_sheets; }

private:
    // The first use of a style appends it and gets index kStyleXfs + 1 + its position, so the
    // first one gets 16. Later uses reuse that index.
    quint16 xfFor(const CellStyle& style) {
        const auto found = m_xfIndex.constFind(style);
        if (found != m_xfIndex.cend())
            return *found;
        const auto index = quint16(kStyleXfs + 1 + m_xfs.size());
        m_xfs.push_back(style);
        m_xfIndex.insert(style, index);
        return index;
    }

    quint16 formatFor(const QString& code) {
        const auto found = m_formatIndex.constFind(code);
        if (found != m_formatIndex.cend())
            return *found;
        const auto index = quint16(kFirstCustomFormat + m_formats.size());
        m_formats.push_back(code);
        m_formatIndex.insert(code, index);
        return index;
    }

    quint32 stringIndex(const QString& text) {
        // Counts every reference, duplicates included, for the SST total; m_strings holds the
        // unique strings.
        ++m_stringRefs;
        const auto found = m_stringIndex.constFind(text);
        if (found != m_stringIndex.cend())
            return *found;
        const auto index = quint32(m_strings.size());
        m_strings.push_back(text);
        m_stringIndex.insert(text, index);
        return index;
    }

    quint16 numberXf(const ExportCell& cell) {
        // A cell with an explicit format code gets its own right-aligned XF, cached by the code
        // text.
        if (!cell.format.isEmpty()) {
            const auto found = m_formatXf.constFind(cell.format);
            if (found != m_formatXf.cend())
                return *found;
            const quint16 xf = xfFor({0, formatFor(cell.format), true, true});
            m_formatXf.insert(cell.format, xf);
            return xf;
        }
        // Without a code, a kind key picks the XF. Whole-day dates use 100, dates with a time use
        // 101, integers use 0, and other numbers use their decimals, so 2 decimals give "0.00".
        const int kind = cell.kind == CellKind::DateTime
                             ? (std::floor(cell.value) == cell.value ? 100 : 101)
                             : (cell.kind == CellKind::Integer ? 0 : cell.decimals);
        // m_numberXf caches one XF per kind, with 0 marking an empty slot. Real XF indexes start
        // at 16, so 0 is never a stored value.
        if (kind < int(m_numberXf.size()) && m_numberXf[size_t(kind)] != 0)
            return m_numberXf[size_t(kind)];
        QString code;
        if (kind == 100)
            code = QStringLiteral("dd/mm/yyyy");
        else if (kind == 101)
            code = QStringLiteral("h:mm dd/mm/yyyy");
        else if (kind == 0)
            code = QStringLiteral("0");
        else
            code = QStringLiteral("0.") + QString(kind, QLatin1Char('0'));
        const quint16 xf = xfFor({0, formatFor(code), true, true});
        if (size_t(kind) >= m_numberXf.size())
            m_numberXf.resize(size_t(kind) + 1, 0);
        m_numberXf[size_t(kind)] = xf;
        return xf;
    }

    // A cell record, written straight into the sheets in one piece: its type, size, position and
    // format, then `extra` (the string index or the number).
    void cellRecord(quint16 type, int row, int column, quint16 xf, const void* extra = nullptr,
                    size_t extraSize = 0) {
        // 18 bytes fit the largest use: 10 bytes of header, position and XF, plus an 8-byte
        // number.
        char bytes[18];
        qToLittleEndian(type, bytes);
        // The body size is 6 bytes of row, column and XF, plus the extra bytes.
        qToLittleEndian(quint16(6 + extraSize), bytes + 2);
        qToLittleEndian(quint16(row), bytes + 4);
        qToLittleEndian(quint16(column), bytes + 6);
        qToLittleEndian(xf, bytes + 8);
        if (extraSize > 0)
            std::memcpy(bytes + 10, extra, extraSize);
        m_sheets.append(bytes, qsizetype(10 + extraSize));
    }

    void writeText(int row, int column, const QString& text, quint16 xf) {
        // Empty text becomes a BLANK record, so the cell keeps its XF and borders without adding a
        // shared string.
        if (text.isEmpty()) {
            cellRecord(BLANK, row, column, xf);
            return;
        }
        const quint32 index =
            qToLittleEndian(stringIndex(text.size() > kMaxTextLength ? text.left(kMaxTextLength) : text));
        cellRecord(LABELSST, row, column, xf, &index, sizeof index);
    }

    void writeCell(int row, int column, const ExportCell& cell) {
        // Non-numeric cells and non-finite numbers such as NaN or infinities are written as their
        // text.
        if (!cell.isNumeric() || !std::isfinite(cell.value)) {
            writeText(row, column, cell.text, m_textXf[size_t(column)]);
            return;
        }
        // Copies the double's bytes into an integer so they can be written little-endian.
        quint64 raw;
        static_assert(sizeof raw == sizeof cell.value);
        std::memcpy(&raw, &cell.value, sizeof raw);
        raw = qToLittleEndian(raw);
        cellRecord(NUMBER, row, column, numberXf(cell), &raw, sizeof raw);
    }

    void startSheet(int columns) {
        // Keeps this sheet's start within m_sheets. globals adds its own size to turn it into the
        // stream offset for BOUNDSHEET.
        m_sheetStarts.push_back(m_sheets.size());
        record(m_sheets, BOF, bof(0x0010));
        record(m_sheets, HEADER, {});
        QByteArray footer;
        // "&P" puts the page number in the footer.
        appendUnicodeString(footer, QStringLiteral("&P"));
        record(m_sheets, FOOTER, footer);
        for (const quint16 type : {LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN}) {
            QByteArray margin;
            appendDoubleLE(margin, kMargin);
            record(m_sheets, type, margin);
        }
        QByteArray unprotected;
        appendLE<quint16>(unprotected, 0);
        record(m_sheets, PROTECT, unprotected);
        QByteArray defWidth;
        appendLE<quint16>(defWidth, 20);
        record(m_sheets, DEFCOLWIDTH, defWidth);
        // A single COLINFO record covers columns 0 to columns - 1, giving them the width and the
        // default cell XF.
        if (columns > 0) {
            QByteArray colinfo;
            appendLE<quint16>(colinfo, 0);
            appendLE<quint16>(colinfo, quint16(columns - 1));
            appendLE<quint16>(colinfo, kColumnWidth);
            appendLE<quint16>(colinfo, kStyleXfs);
            appendLE<quint16>(colinfo, 0);
            appendLE<quint16>(colinfo, 0);
            record(m_sheets, COLINFO, colinfo);
        }
        // DIMENSIONS is written zeroed and its position kept, because the used range is only known
        // when endSheet runs.
        m_dimensionsAt.push_back(m_sheets.size());
        QByteArray dimensions(14, '\0');
        record(m_sheets, DIMENSIONS, dimensions);
        for (int c = 0; c < columns; ++c)
            writeText(0, c, m_rows.columnTitle(c), m_headerXf);
    }

    void endSheet(int rowsInSheet, int columns) {
        // Skips the 4-byte header and patches in first row 0, end row rowsInSheet (one past the
        // last), first column 0 and end column columns.
        const qsizetype at = m_dimensionsAt.back() + 4;
        patchLE<quint32>(m_sheets, at, 0);
        patchLE<quint32>(m_sheets, at + 4, quint32(rowsInSheet));
        patchLE<quint16>(m_sheets, at + 8, 0);
        patchLE<quint16>(m_sheets, at + 10, quint16(columns));
        QByteArray window;
        appendLE<quint16>(window, m_sheetStarts.size() == 1 ? 0x06B6 : 0x00B6);
        appendLE<quint16>(window, 0);
        appendLE<quint16>(window, 0);
        appendLE<quint32>(window, 64); // header colour: automatic
        appendLE<quint16>(window, 0);
        appendLE<quint16>(window, 0);
        appendLE<quint32>(window, 0);
        record(m_sheets, WINDOW2, window);
        record(m_sheets, EOF_, {});
    }

    // Removes characters a sheet name may not hold and falls back to "Sheet". Later sheets get "
    // (2)", " (3)" and so on inside the 31 characters, so a 40-character title gives its first 27
    // characters plus " (2)".
    [[nodiscard]] QString sheetName(size_t index) const {
        QString name = m_rows.title();
        for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
            name.remove(bad);
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Sheet");
        if (index == 0)
            return name.left(31);
        const QString suffix = QStringLiteral(" (%1)").arg(index + 1);
        return name.left(31 - suffix.size()) + suffix;
    }

    QByteArray globals() {
        QByteArray g;
        record(g, BOF, bof(0x0005));
        QByteArray codepage;
        appendLE<quint16>(codepage, 1200); // UTF-16
        record(g, CODEPAGE, codepage);
        QByteArray window;
        for (const quint16 v : {0, 0, 0x3000, 0x1E00, 0x0038, 0, 0, 1, 0x0258})
            appendLE<quint16>(window, v);
        record(g, WINDOW1, window);
        QByteArray dateMode;
        appendLE<quint16>(dateMode, 0); // days since 1899-12-30, as our dates
        record(g, DATEMODE, dateMode);
        // Font 4 does not exist in a workbook: five records give indexes 0-3 and 5.
        record(g, FONT, fontRecord(false));
        record(g, FONT, fontRecord(true));
        record(g, FONT, fontRecord(false));
        record(g, FONT, fontRecord(false));
        record(g, FONT, fontRecord(false));
        for (size_t i = 0; i < m_formats.size(); ++i) {
            QByteArray p;
            appendLE<quint16>(p, quint16(kFirstCustomFormat + i));
            appendUnicodeString(p, m_formats[i]);
            record(g, FORMAT, p);
        }
        // This order fixes the indexes used earlier: 0 to 14 are style XFs, 15 is the default cell
        // XF, then m_xfs follow from 16 in creation order.
        for (int i = 0; i < kStyleXfs; ++i)
            record(g, XF, xfRecord({}, true));
        record(g, XF, xfRecord({0, 0, false, false}, false));
        for (const CellStyle& style : m_xfs)
            record(g, XF, xfRecord(style, false));
        QByteArray style;
        appendLE<quint16>(style, 0x8000); // built-in style of XF 0
        style.append(char(0));            // Normal
        style.append(char(0xFF));
        record(g, STYLE, style);

        // Sheet offsets are unknown until the globals are finished, so the position of each offset
        // field is recorded now and patched after EOF.
        std::vector<qsizetype> sheetOffsetAt;
        for (size_t s = 0; s < m_sheetStarts.size(); ++s) {
            QByteArray p;
            sheetOffsetAt.push_back(g.size() + 4);
            appendLE<quint32>(p, 0);
            p.append(char(0)); // visible
            p.append(char(0)); // worksheet
            appendShortUnicodeString(p, sheetName(s));
            record(g, BOUNDSHEET, p);
        }
        appendSharedStrings(g);
        record(g, EOF_, {});
        for (size_t s = 0; s < m_sheetStarts.size(); ++s)
            patchLE<quint32>(g, sheetOffsetAt[s], quint32(g.size() + m_sheetStarts[s]));
        return g;
    }

    // SST with CONTINUE records: a string's header never splits; its characters may, and the
    // continuation repeats the option byte. EXTSST points at every dsst-th string.
    void appendSharedStrings(QByteArray& g) {
        const qsizetype count = qsizetype(m_strings.size());
        // Each bucket holds at least 8 strings, and enough strings to keep the bucket count near
        // 128. Example: 2,000 strings give (2000 + 127) / 128 = 16 per bucket.
        const qsizetype perBucket = qMax<qsizetype>(8, (count + 127) / 128);
        struct Bucket {
            quint32 position;
            quint16 offset;
        };
        std::vector<Bucket> buckets;

        ContinuedRecord sst(g, SST);
        // The SST body starts with the total reference count, then the unique count.
        appendLE<quint32>(g, m_stringRefs);
        appendLE<quint32>(g, quint32(count));
        for (qsizetype i = 0; i < count; ++i) {
            const QString& text = m_strings[size_t(i)];
            // The 3-byte header and the first character must fit together, so a string's header is
            // never separated from its start.
            if (sst.room() < 3 + (text.isEmpty() ? 0 : 2))
                sst.next();
            // Each bucket records its first string's position in the globals and its offset from
            // the start of the current record.
            if (i % perBucket == 0)
                buckets.push_back({quint32(sst.position()), quint16(sst.position() - sst.recordStart())});
            appendLE<quint16>(g, quint16(text.size()));
            g.append(char(1));
            qsizetype done = 0;
            while (done < text.size()) {
                // Characters are two bytes each. When the record is full, the CONTINUE record
                // restarts with the flag byte before more characters follow.
                qsizetype fit = sst.room() / 2;
                if (fit == 0) {
                    sst.next();
                    g.append(char(1));
                    fit = sst.room() / 2;
                }
                const qsizetype n = qMin(fit, text.size() - done);
                for (qsizetype k = 0; k < n; ++k)
                    appendLE<quint16>(g, text[done + k].unicode());
                done += n;
            }
        }
        sst.finish();

        QByteArray ext;
        // EXTSST holds the strings per bucket, then for each bucket its position, its record
        // offset and a reserved zero.
        appendLE<quint16>(ext, quint16(perBucket));
        for (const Bucket& b : buckets) {
            appendLE<quint32>(ext, b.position);
            appendLE<quint16>(ext, b.offset);
            appendLE<quint16>(ext, 0);
        }
        record(g, EXTSST, ext);
    }

    const RowSource& m_rows;
    QByteArray m_sheets;
    std::vector<qsizetype> m_sheetStarts;
    std::vector<qsizetype> m_dimensionsAt;
    std::vector<CellStyle> m_xfs;
    QHash<CellStyle, quint16> m_xfIndex;
    std::vector<QString> m_formats;
    QHash<QString, quint16> m_formatIndex;
    std::vector<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    QHash<QString, quint16> m_formatXf;
    quint32 m_stringRefs = 0;
    quint16 m_headerXf = 0;
    std::vector<quint16> m_textXf;
    std::vector<quint16> m_numberXf;
};

} // namespace

void writeXlsTable(const RowSource& rows, QIODevice& device, const ExportProgress& progress) {
    WorkbookBuilder builder(rows);
    const QByteArray globals = builder.build(progress);
    // The globals go first and the sheets after them, as one "Workbook" stream, matching the
    // offsets patched into BOUNDSHEET.
    writeCompoundFile(device, QStringLiteral("Workbook"), {globals, builder.sheets()});
}

} // namespace sv::exporting
