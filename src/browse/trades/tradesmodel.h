#pragma once

#include "browse/tables/sortabletablemodel.h"
#include "browse/tables/tablecells.h"
#include "browse/tables/tablegrid.h"
#include "store/blobs.h"

#include <QByteArray>
#include <QColor>

#include <vector>

namespace sv::browse {

// One row of the trades table: the stored trade record itself (fixed size).
using TTradeNode = store::TTradeRecord;

// Fixed column indexes, whatever order the user drags the columns into.
enum class TradeColumn : int {
    Position,
    Symbol,
    Shares,
    EntryDate,
    EntryPrice,
    ExitDate,
    ExitPrice,
    ChangePct,
    NetProfit,
    BarsHeld,
    ProfitPerBar,
    EntrySignal,
    ExitSignal,
    CumProfit,
    MaePct,
    MfePct,
};
inline constexpr int kTradeColumnCount = 16;

// Display settings of the trades table, mapped from the "TradesPage" options by the main window.
// An invalid colour is not chosen: the text keeps the palette's colour, the rows a tint that reads on
// the palette's base.
struct TradesViewSettings {
    QColor fontPos{0, 128, 0};     // signed figures of 0 or more
    QColor fontNeg{192, 0, 0};     // signed figures below 0
    QColor backPos{240, 255, 240}; // rows of trades with a net profit of 0 or more
    QColor backNeg{255, 240, 240}; // rows of losing trades
    int floatDecimals = 3;
    int pctDecimals = 2;
    TableGridSettings grid;
};

// The trades of one report, one row per record of the trades blob, in one contiguous vector.
// Texts are made only for the cells asked for; colours and decimals come from applySettings().
class TradesModel : public SortableTableModel {
    Q_OBJECT

public:
    explicit TradesModel(QObject* parent = nullptr);

    // Replaces all rows in one reset: floor(size / 136) records, a trailing partial record ignored.
    // The rows are sorted again by the kept sort column, if one was chosen.
    void setTrades(const QByteArray& tradesBlob);
    void clear();

    void applySettings(const TradesViewSettings& settings);
    // The table's base colour, which built-in row tints are made for.
    void setBaseColor(const QColor& base);
    [[nodiscard]] const TradesViewSettings& settings() const { return m_settings; }
    // Date and decimal-separator conventions; the system locale unless set.
    void setLocale(const QLocale& locale);
    [[nodiscard]] QChar decimalPoint() const { return m_texts.decimalPoint(); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    [[nodiscard]] const TTradeNode& node(int row) const { return m_rows[size_t(row)]; }
    [[nodiscard]] QString cellText(int row, int column) const;
    // Font colour of a cell: the sign colour for the signed columns, invalid for the others.
    [[nodiscard]] QColor cellColor(int row, int column) const;
    [[nodiscard]] QColor rowColor(int row) const;

    [[nodiscard]] static int compareNodes(const TTradeNode& a, const TTradeNode& b, int column);
    [[nodiscard]] int compareRows(int a, int b, int column) const override;
    [[nodiscard]] static QString columnTitle(int column);
    [[nodiscard]] static bool isSignedColumn(int column);

protected:
    void permuteRows(const std::vector<int>& order) override;

private:
    std::vector<TTradeNode> m_rows;
    TradesViewSettings m_settings;
    QColor m_base = Qt::white;
    DateTimeTexts m_texts;
};

} // namespace sv::browse
