/*
 * Converts between stored blobs and in-memory values: UTF-8 text with CR LF line ends,
 * tab-separated table lines, day-count dates and fixed-size little-endian records. Text decoding
 * goes through TextLines, which splitLines and firstVisibleLine use directly and decodeTextBlob
 * and decodePerfRows use through splitLines, so every kind of line end is handled the same way.
 * Each record type lists its byte offsets once, in a generic layout lambda. encodeRecords runs
 * that lambda with a Writer and decodeRecords with a Reader, so both directions share one layout.
 * ShortText values are cut at a character boundary when set, and their length is clamped when
 * read.
 */
#include "store/blobs.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <type_traits>

namespace sv::store {

// ---- text blobs -------------------------------------------------------------------------------

QByteArray encodeTextBlob(const QStringList& lines) {
    // Every line gets CR LF, the last one too: {"a","b"} becomes "a\r\nb\r\n", and an empty list
    // gives an empty blob. Decoding returns the same two lines, because a break at the very end
    // adds no empty line.
    QByteArray blob;
    for (const QString& line : lines) {
        blob += line.toUtf8();
        blob += "\r\n";
    }
    return blob;
}

// Only spaces and tabs are trimmed, so "\r\n \t\r\n  Hi \r\n" gives "Hi" from its third line.
QString firstVisibleLine(const QByteArray& textBlob) {
    const QString text = QString::fromUtf8(textBlob);
    TextLines lines(text);
    QStringView line;
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (lines.next(line)) {
        while (!line.isEmpty() && blank(line.front()))
            line = line.sliced(1);
        while (!line.isEmpty() && blank(line.back()))
            line.chop(1);
        if (!line.isEmpty())
            return line.toString();
    }
    return {};
}

QByteArray encodeNoteBlob(const QStringList& lines) {
    QByteArray blob = encodeTextBlob(lines);
    // For example {"", "  "} encodes to the six bytes "\r\n  \r\n" and is stored as zero bytes.
    if (firstVisibleLine(blob).isEmpty())
        blob.resize(0);
    return blob;
}

QStringList decodeTextBlob(const QByteArray& blob) {
    return splitLines(QString::fromUtf8(blob));
}

// A CR directly followed by LF is one break; any other CR or LF is a break of its own. So
// "a\r\n\nb" yields "a", "" and "b". An empty text yields no line, and a break at the end yields
// no further line, because the next call finds m_pos at the size.
bool TextLines::next(QStringView& line) {
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return false;
    const char16_t* data = m_text.utf16();
    qsizetype i = m_pos;
    while (i < size && data[i] != u'\r' && data[i] != u'\n')
        ++i;
    line = m_text.sliced(m_pos, i - m_pos);
    if (i < size)
        i += (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n') ? 2 : 1;
    m_pos = i;
    ++m_number;
    return true;
}

QStringList splitLines(QStringView text) {
    QStringList lines;
    TextLines reader(text);
    for (QStringView line; reader.next(line);)
        lines << line.toString();
    return lines;
}

// "a\t\tb\t" gives "a", "" and "b", because the final TAB closes "b". A lone "\t" gives a single
// empty cell.
void splitCellViews(QStringView line, std::vector<QStringView>& cells) {
    cells.clear();
    const char16_t* data = line.utf16();
    const qsizetype size = line.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == u'\t') {
            cells.push_back(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    // What follows the last TAB is a cell only when it is not empty.
    if (start < size)
        cells.push_back(line.sliced(start));
}

QStringList splitCells(QStringView line) {
    std::vector<QStringView> views;
    splitCellViews(line, views);
    QStringList cells;
    cells.reserve(qsizetype(views.size()));
    for (QStringView cell : views)
        cells << cell.toString();
    return cells;
}

QList<QStringList> decodePerfRows(const QByteArray& blob) {
    QStringList lines = decodeTextBlob(blob);
    QList<QStringList> rows;
    if (lines.isEmpty())
        return rows;
    // This is safe to reserve, since lines is known to be non-empty here.
    rows.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList cells = splitCells(lines[i]);
        // A row of a different width becomes an empty row rather than being dropped, so row
        // positions still match the blob's lines.
        rows << (cells.size() == kPerfColumns ? cells : QStringList());
    }
    return rows;
}

// ---- dates ------------------------------------------------------------------------------------

namespace {
const QDateTime kOleEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
constexpr double kMsPerDay = 86400000.0;
} // namespace

// Example: 1899-12-29 18:00 is -6 hours, so floor gives days = -1 and fraction 0.75, and the
// result is -1.75. 1900-01-01 06:00 gives 2.25.
double toOleDate(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return 0;
    // Wall-clock fields count, whatever zone the value carries.
    const QDateTime utc(dateTime.date(), dateTime.time(), Qt::UTC);
    const qint64 ms = kOleEpoch.msecsTo(utc);
    const double days = std::floor(double(ms) / kMsPerDay);
    const double fraction = double(ms - qint64(days * kMsPerDay)) / kMsPerDay;
    // Before the epoch the day counts down while the time of day still counts up.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromOleDate(double oleDate) {
    // Zero, NaN, infinities and magnitudes above 3e6 days all give an invalid QDateTime.
    if (oleDate == 0 || !std::isfinite(oleDate) || std::fabs(oleDate) > 3e6)
        return {};
    // This undoes toOleDate: -1.75 truncates to day -1 with fraction 0.75, giving 1899-12-29 plus
    // 18 hours. The time is rounded to the nearest millisecond.
    const double days = std::trunc(oleDate);
    const double fraction = std::fabs(oleDate - days);
    const qint64 ms = qint64(std::llround(fraction * kMsPerDay));
    return kOleEpoch.addDays(qint64(days)).addMSecs(ms);
}

// ---- short texts ------------------------------------------------------------------------------

template <int N> void ShortText<N>::set(QStringView text) {
    // Example with N = 5: "abcdé" is six bytes, so n starts at 5. utf8[5] is the second byte of é,
    // which moves n back to 4, and "abcd" is stored with length 4. The check only runs when bytes
    // are cut, so utf8[n] never reads past the end.
    const QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), N);
    // Step back over continuation bytes so a character is never split.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    // Zeroing first keeps bytes left over from an earlier, longer value out of the unused tail.
    bytes.fill(0);
    std::memcpy(bytes.data(), utf8.constData(), size_t(n));
    length = std::uint8_t(n);
}

template <int N> QString ShortText<N>::text() const {
    return QString::fromUtf8(view());
}

// The member functions are defined in this file, so the two sizes used by the records are
// instantiated here.
template struct ShortText<5>;
template struct ShortText<20>;

// ---- record codecs ----------------------------------------------------------------------------

namespace {

// Each record's layout is written once, as a list of fields at their byte offsets, and walked by the
// writer to encode a record and by the reader to decode one.
class Writer {
public:
    explicit Writer(char* record) : m_p(record) {}
    void field(qsizetype at, std::int32_t v) { qToLittleEndian(v, m_p + at); }
    void field(qsizetype at, float v) { qToLittleEndian(v, m_p + at); }
    void field(qsizetype at, double v) { qToLittleEndian(v, m_p + at); }
    template <int N> void field(qsizetype at, const ShortText<N>& t) {
        // A length above N is written as N. All N bytes are copied whatever the length, so the
        // field always takes 1 + N bytes.
        m_p[at] = char(std::min<int>(t.length, N));
        std::memcpy(m_p + at + 1, t.bytes.data(), N);
    }

private:
    char* m_p;
};

class Reader {
public:
    explicit Reader(const char* record) : m_p(record) {}
    template <typename T> void field(qsizetype at, T& v) const requires std::is_arithmetic_v<T> {
        v = qFromLittleEndian<T>(m_p + at);
    }
    template <int N> void field(qsizetype at, ShortText<N>& t) const {
        // A damaged length byte is clamped to the field's capacity.
        t.length = std::uint8_t(std::min<int>(static_cast<unsigned char>(m_p[at]), N));
        std::memcpy(t.bytes.data(), m_p + at + 1, N);
    }

private:
    const char* m_p;
};

// The offsets follow the in-memory layout that the header asserts is 136 bytes. A ShortText<20>
// takes 21 bytes, so symbol ends at 27 and the signals at 97 and 118. Gap bytes such as 27,
// 118–119 and 132–135 are never written and stay zero.
const auto kTradeLayout = [](auto& f, auto& t) {
    f.field(0, t.position);
    f.field(6, t.symbol);
    f.field(28, t.shares);
    f.field(32, t.entryDate);
    f.field(40, t.entryPrice);
    f.field(48, t.exitDate);
    f.field(56, t.exitPrice);
    f.field(60, t.changePct);
    f.field(64, t.netProfit);
    f.field(68, t.barsHeld);
    f.field(72, t.profitPerBar);
    f.field(76, t.entrySignal);
    f.field(97, t.exitSignal);
    f.field(120, t.cumProfit);
    f.field(124, t.maePct);
    f.field(128, t.mfePct);
};

const auto kChartScriptEquityLayout = [](auto& f, auto& b) {
    f.field(0, b.date);
    f.field(8, b.profit);
    f.field(12, b.cash);
    f.field(16, b.close);
};

const auto kSimulatorEquityLayout = [](auto& f, auto& b) {
    f.field(0, b.date);
    f.field(8, b.longEquity);
    f.field(12, b.shortEquity);
    f.field(16, b.cash);
    f.field(20, b.buyAndHold);
    f.field(24, b.profit);
};

template <typename Record, qsizetype Size, typename Layout>
QByteArray encodeRecords(const QList<Record>& records, Layout layout) {
    // The blob starts zero-filled, so bytes that no layout names are always zero.
    QByteArray blob(records.size() * Size, '\0');
    for (qsizetype i = 0; i < records.size(); ++i) {
        Writer w(blob.data() + i * Size);
        layout(w, records[i]);
    }
    return blob;
}

template <typename Record, typename Layout> Record readRecord(const char* bytes, Layout layout) {
    const Reader r(bytes);
    Record record;
    layout(r, record);
    return record;
}

template <typename Record, qsizetype Size, typename Layout>
QList<Record> decodeRecords(const QByteArray& blob, Layout layout) {
    // A trailing partial record is ignored: a 50-byte blob of 24-byte records decodes to two
    // records.
    const qint64 count = recordCount(blob.size(), Size);
    QList<Record> records(count);
    for (qint64 i = 0; i < count; ++i)
        records[i] = readRecord<Record>(blob.constData() + i * Size, layout);
    return records;
}

} // namespace

QByteArray encodeTrades(const QList<TTradeRecord>& trades) {
    return encodeRecords<TTradeRecord, kTradeRecordSize>(trades, kTradeLayout);
}

QList<TTradeRecord> decodeTrades(const QByteArray& blob) {
    return decodeRecords<TTradeRecord, kTradeRecordSize>(blob, kTradeLayout);
}

QByteArray encodeChartScriptEquity(const QList<TChartScriptEquityRecord>& bars) {
    return encodeRecords<TChartScriptEquityRecord, kChartScriptEquityRecordSize>(bars,
                                                                                 kChartScriptEquityLayout);
}

TChartScriptEquityRecord readChartScriptEquityRecord(const char* bytes) {
    return readRecord<TChartScriptEquityRecord>(bytes, kChartScriptEquityLayout);
}

QList<TChartScriptEquityRecord> decodeChartScriptEquity(const QByteArray& blob) {
    return decodeRecords<TChartScriptEquityRecord, kChartScriptEquityRecordSize>(blob,
                                                                                 kChartScriptEquityLayout);
}

QByteArray encodeSimulatorEquity(const QList<TSimulatorEquityRecord>& bars) {
    return encodeRecords<TSimulatorEquityRecord, kSimulatorEquityRecordSize>(bars, kSimulatorEquityLayout);
}

TSimulatorEquityRecord readSimulatorEquityRecord(const char* bytes) {
    return readRecord<TSimulatorEquityRecord>(bytes, kSimulatorEquityLayout);
}

QList<TSimulatorEquityRecord> decodeSimulatorEquity(const QByteArray& blob) {
    return decodeRecords<TSimulatorEquityRecord, kSimulatorEquityRecordSize>(blob, kSimulatorEquityLayout);
}

// Only a value that converts to exactly 1.0 counts; 1.5, a failed conversion and null all give
// false.
bool isSimulatorKind(const QVariant& un1) {
    bool ok = false;
    const double value = un1.toDouble(&ok);
    return !un1.isNull() && ok && value == 1.0;
}

} // namespace sv::store
