#include "store/blobs.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace sv::store {

// ---- text blobs -------------------------------------------------------------------------------

QByteArray encodeTextBlob(const QStringList& lines) {
    QByteArray blob;
    for (const QString& line : lines) {
        blob += line.toUtf8();
        blob += "\r\n";
    }
    return blob;
}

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
    if (firstVisibleLine(blob).isEmpty())
        blob.resize(0);
    return blob;
}

QStringList decodeTextBlob(const QByteArray& blob) {
    return splitLines(QString::fromUtf8(blob));
}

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
    rows.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList cells = splitCells(lines[i]);
        rows << (cells.size() == kPerfColumns ? cells : QStringList());
    }
    return rows;
}

// ---- dates ------------------------------------------------------------------------------------

namespace {
const QDateTime kOleEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
constexpr double kMsPerDay = 86400000.0;
} // namespace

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
    if (oleDate == 0 || !std::isfinite(oleDate) || std::fabs(oleDate) > 3e6)
        return {};
    const double days = std::trunc(oleDate);
    const double fraction = std::fabs(oleDate - days);
    const qint64 ms = qint64(std::llround(fraction * kMsPerDay));
    return kOleEpoch.addDays(qint64(days)).addMSecs(ms);
}

// ---- short texts ------------------------------------------------------------------------------

template <int N> void ShortText<N>::set(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), N);
    // Step back over continuation bytes so a character is never split.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    bytes.fill(0);
    std::memcpy(bytes.data(), utf8.constData(), size_t(n));
    length = std::uint8_t(n);
}

template <int N> QString ShortText<N>::text() const {
    return QString::fromUtf8(view());
}

template struct ShortText<5>;
template struct ShortText<20>;

// ---- record codecs ----------------------------------------------------------------------------

namespace {

class Writer {
public:
    explicit Writer(char* record) : m_p(record) {}
    void i32(qsizetype at, std::int32_t v) { qToLittleEndian(v, m_p + at); }
    void f32(qsizetype at, float v) { qToLittleEndian(v, m_p + at); }
    void f64(qsizetype at, double v) { qToLittleEndian(v, m_p + at); }
    template <int N> void text(qsizetype at, const ShortText<N>& t) {
        m_p[at] = char(std::min<int>(t.length, N));
        std::memcpy(m_p + at + 1, t.bytes.data(), N);
    }

private:
    char* m_p;
};

class Reader {
public:
    explicit Reader(const char* record) : m_p(record) {}
    [[nodiscard]] const char* data() const { return m_p; }
    [[nodiscard]] std::int32_t i32(qsizetype at) const { return qFromLittleEndian<std::int32_t>(m_p + at); }
    [[nodiscard]] float f32(qsizetype at) const { return qFromLittleEndian<float>(m_p + at); }
    [[nodiscard]] double f64(qsizetype at) const { return qFromLittleEndian<double>(m_p + at); }
    template <int N> void text(qsizetype at, ShortText<N>& t) const {
        // A damaged length byte is clamped to the field's capacity.
        t.length = std::uint8_t(std::min<int>(static_cast<unsigned char>(m_p[at]), N));
        std::memcpy(t.bytes.data(), m_p + at + 1, N);
    }

private:
    const char* m_p;
};

template <typename Record, qsizetype Size, typename Encode>
QByteArray encodeRecords(const QList<Record>& records, Encode encode) {
    QByteArray blob(records.size() * Size, '\0');
    for (qsizetype i = 0; i < records.size(); ++i) {
        Writer w(blob.data() + i * Size);
        encode(w, records[i]);
    }
    return blob;
}

template <typename Record, qsizetype Size, typename Decode>
QList<Record> decodeRecords(const QByteArray& blob, Decode decode) {
    const qint64 count = recordCount(blob.size(), Size);
    QList<Record> records(count);
    for (qint64 i = 0; i < count; ++i)
        decode(Reader(blob.constData() + i * Size), records[i]);
    return records;
}

void encodeTrade(Writer& w, const TTradeRecord& t) {
    w.text(0, t.position);
    w.text(6, t.symbol);
    w.i32(28, t.shares);
    w.f64(32, t.entryDate);
    w.f32(40, t.entryPrice);
    w.f64(48, t.exitDate);
    w.f32(56, t.exitPrice);
    w.f32(60, t.changePct);
    w.f32(64, t.netProfit);
    w.i32(68, t.barsHeld);
    w.f32(72, t.profitPerBar);
    w.text(76, t.entrySignal);
    w.text(97, t.exitSignal);
    w.f32(120, t.cumProfit);
    w.f32(124, t.maePct);
    w.f32(128, t.mfePct);
}

void decodeTrade(const Reader& r, TTradeRecord& t) {
    r.text(0, t.position);
    r.text(6, t.symbol);
    t.shares = r.i32(28);
    t.entryDate = r.f64(32);
    t.entryPrice = r.f32(40);
    t.exitDate = r.f64(48);
    t.exitPrice = r.f32(56);
    t.changePct = r.f32(60);
    t.netProfit = r.f32(64);
    t.barsHeld = r.i32(68);
    t.profitPerBar = r.f32(72);
    r.text(76, t.entrySignal);
    r.text(97, t.exitSignal);
    t.cumProfit = r.f32(120);
    t.maePct = r.f32(124);
    t.mfePct = r.f32(128);
}

} // namespace

QByteArray encodeTrades(const QList<TTradeRecord>& trades) {
    return encodeRecords<TTradeRecord, kTradeRecordSize>(trades, encodeTrade);
}

QList<TTradeRecord> decodeTrades(const QByteArray& blob) {
    return decodeRecords<TTradeRecord, kTradeRecordSize>(blob, decodeTrade);
}

QByteArray encodeChartScriptEquity(const QList<TChartScriptEquityRecord>& bars) {
    return encodeRecords<TChartScriptEquityRecord, kChartScriptEquityRecordSize>(
        bars, [](Writer& w, const TChartScriptEquityRecord& b) {
            w.f64(0, b.date);
            w.f32(8, b.profit);
            w.f32(12, b.cash);
            w.f32(16, b.close);
        });
}

TChartScriptEquityRecord readChartScriptEquityRecord(const char* bytes) {
    const Reader r(bytes);
    TChartScriptEquityRecord b;
    b.date = r.f64(0);
    b.profit = r.f32(8);
    b.cash = r.f32(12);
    b.close = r.f32(16);
    return b;
}

QList<TChartScriptEquityRecord> decodeChartScriptEquity(const QByteArray& blob) {
    return decodeRecords<TChartScriptEquityRecord, kChartScriptEquityRecordSize>(
        blob,
        [](const Reader& r, TChartScriptEquityRecord& b) { b = readChartScriptEquityRecord(r.data()); });
}

QByteArray encodeSimulatorEquity(const QList<TSimulatorEquityRecord>& bars) {
    return encodeRecords<TSimulatorEquityRecord, kSimulatorEquityRecordSize>(
        bars, [](Writer& w, const TSimulatorEquityRecord& b) {
            w.f64(0, b.date);
            w.f32(8, b.longEquity);
            w.f32(12, b.shortEquity);
            w.f32(16, b.cash);
            w.f32(20, b.buyAndHold);
            w.f32(24, b.profit);
        });
}

TSimulatorEquityRecord readSimulatorEquityRecord(const char* bytes) {
    const Reader r(bytes);
    TSimulatorEquityRecord b;
    b.date = r.f64(0);
    b.longEquity = r.f32(8);
    b.shortEquity = r.f32(12);
    b.cash = r.f32(16);
    b.buyAndHold = r.f32(20);
    b.profit = r.f32(24);
    return b;
}

QList<TSimulatorEquityRecord> decodeSimulatorEquity(const QByteArray& blob) {
    return decodeRecords<TSimulatorEquityRecord, kSimulatorEquityRecordSize>(
        blob, [](const Reader& r, TSimulatorEquityRecord& b) { b = readSimulatorEquityRecord(r.data()); });
}

bool isSimulatorKind(const QVariant& un1) {
    bool ok = false;
    const double value = un1.toDouble(&ok);
    return !un1.isNull() && ok && value == 1.0;
}

} // namespace sv::store
