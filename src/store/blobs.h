#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>
#include <cstdint>
#include <vector>

namespace sv::store {

// ---- text blobs -------------------------------------------------------------------------------

// Every line followed by CR LF, as UTF-8.
[[nodiscard]] QByteArray encodeTextBlob(const QStringList& lines);
// CR, LF and CR LF all end a line; a last line without a break still counts. Never fails.
[[nodiscard]] QStringList decodeTextBlob(const QByteArray& blob);
// The lines of a text as the host hands it over (any line ends).
[[nodiscard]] QStringList splitLines(QStringView text);
// The first line of a text blob with anything but spaces, tabs and line ends on it, trimmed of those;
// empty when there is none.
[[nodiscard]] QString firstVisibleLine(const QByteArray& textBlob);
// A note as a text blob; one without visible text is stored empty, so that the blob's length alone
// tells whether a report has a note (the tree reads that length without touching the blob's pages).
[[nodiscard]] QByteArray encodeNoteBlob(const QStringList& lines);

// The same lines walked without copying, for texts read once (the host's long tables).
class TextLines {
public:
    explicit TextLines(QStringView text) : m_text(text) {}

    // The next line, or false at the end.
    bool next(QStringView& line);
    // 1-based number of the line that next() returned last.
    [[nodiscard]] int lineNumber() const { return m_number; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    int m_number = 0;
};

// Cells of a host table line: every TAB ends a cell, empty cells in the middle survive, an empty
// last cell vanishes (and only that one), an empty line has no cells.
[[nodiscard]] QStringList splitCells(QStringView line);
// The same cells as views into the line; `cells` is cleared first and its capacity reused.
void splitCellViews(QStringView line, std::vector<QStringView>& cells);

inline constexpr int kPerfColumns = 5;
// Rows of a performance blob: the header line is dropped; a line of exactly five cells gives its
// cells, any other line an empty row (so the host's blank separator rows survive).
[[nodiscard]] QList<QStringList> decodePerfRows(const QByteArray& blob);

// ---- dates ------------------------------------------------------------------------------------

// Days since 1899-12-30 00:00, the fraction being the time of day; 0 means no date. Dates carry
// no time zone: they are the host's wall-clock times, kept in UTC so no DST shift applies.
[[nodiscard]] double toOleDate(const QDateTime& dateTime);
[[nodiscard]] QDateTime fromOleDate(double oleDate);

// ---- record blobs -----------------------------------------------------------------------------

// A length byte followed by N bytes of UTF-8; a longer value is cut to N bytes at a character boundary.
template <int N> struct ShortText {
    std::uint8_t length = 0;
    std::array<char, N> bytes{};

    void set(QStringView text);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QByteArrayView view() const { return {bytes.data(), qsizetype(length <= N ? length : N)}; }
};

// One trade. The in-memory layout equals the stored 136-byte record.
struct TTradeRecord {
    ShortText<5> position;
    ShortText<20> symbol;
    std::int32_t shares = 0;
    double entryDate = 0;
    float entryPrice = 0;
    double exitDate = 0; // 0 for an open position
    float exitPrice = 0;
    float changePct = 0;
    float netProfit = 0;
    std::int32_t barsHeld = 0;
    float profitPerBar = 0;
    ShortText<20> entrySignal;
    ShortText<20> exitSignal;
    float cumProfit = 0;
    float maePct = 0;
    float mfePct = 0;
};

struct TChartScriptEquityRecord {
    double date = 0;
    float profit = 0;
    float cash = 0;
    float close = 0;
};

struct TSimulatorEquityRecord {
    double date = 0;
    float longEquity = 0;
    float shortEquity = 0;
    float cash = 0;
    float buyAndHold = 0;
    float profit = 0;
};

inline constexpr qsizetype kTradeRecordSize = 136;
inline constexpr qsizetype kChartScriptEquityRecordSize = 24;
inline constexpr qsizetype kSimulatorEquityRecordSize = 32;
static_assert(sizeof(TTradeRecord) == kTradeRecordSize);
static_assert(sizeof(TChartScriptEquityRecord) == kChartScriptEquityRecordSize);
static_assert(sizeof(TSimulatorEquityRecord) == kSimulatorEquityRecordSize);

[[nodiscard]] QByteArray encodeTrades(const QList<TTradeRecord>& trades);
[[nodiscard]] QList<TTradeRecord> decodeTrades(const QByteArray& blob);

// One record from its bytes (at least the record's size), for readers that skip records unread.
[[nodiscard]] TChartScriptEquityRecord readChartScriptEquityRecord(const char* bytes);
[[nodiscard]] TSimulatorEquityRecord readSimulatorEquityRecord(const char* bytes);

[[nodiscard]] QByteArray encodeChartScriptEquity(const QList<TChartScriptEquityRecord>& bars);
[[nodiscard]] QList<TChartScriptEquityRecord> decodeChartScriptEquity(const QByteArray& blob);
[[nodiscard]] QByteArray encodeSimulatorEquity(const QList<TSimulatorEquityRecord>& bars);
[[nodiscard]] QList<TSimulatorEquityRecord> decodeSimulatorEquity(const QByteArray& blob);

// A report whose Un1 is 1 is a Simulator report; anything else (null included) is ChartScript.
[[nodiscard]] bool isSimulatorKind(const QVariant& un1);

// Whole records in a blob, counted as 64-bit values; a trailing partial record does not count.
[[nodiscard]] constexpr qint64 recordCount(qint64 blobSize, qint64 recordSize) {
    return blobSize / recordSize;
}

} // namespace sv::store
