/*
 * Presents decoded trade records as a sortable sixteen-column table. setTrades() decodes the blob
 * and sorts the copy inside one model reset. data() builds texts, sign colours and row tints on
 * demand from the row vector, the kept settings, the locale texts and the base colour. Because
 * nothing is cached per cell, a change of settings, locale or base colour only re-announces the
 * cells. compareNodes() gives the order per column, and permuteRows() applies the permutation made
 * by the shared sorting code.
 */
#include "browse/trades/tradesmodel.h"

#include "browse/tables/tablecolors.h"

#include <QList>

#include <array>

namespace sv::browse {

namespace {

using C = TradeColumn;

// Indexed by TradeColumn value, so the order must match the enum.
constexpr std::array<const char*, kTradeColumnCount> kTitles = {
    "Position",    "Symbol",     "Shares",     "Entry Date", "Entry Price", "Exit Date",
    "Exit Price",  "Change %",   "Net Profit", "Bars Held",  "Profit/Bar",  "Entry Signal",
    "Exit Signal", "Cum Profit", "MAE %",      "MFE %",
};

// These text columns align left and sort by folded bytes; all other columns are figures.
[[nodiscard]] bool isTextColumn(C c) {
    return c == C::Position || c == C::Symbol || c == C::EntrySignal || c == C::ExitSignal;
}

// The figure of a float column.
[[nodiscard]] float floatField(const TTradeNode& t, C c) {
    switch (c) {
    case C::EntryPrice:
        return t.entryPrice;
    case C::ExitPrice:
        return t.exitPrice;
    case C::ChangePct:
        return t.changePct;
    case C::NetProfit:
        return t.netProfit;
    case C::ProfitPerBar:
        return t.profitPerBar;
    case C::CumProfit:
        return t.cumProfit;
    case C::MaePct:
        return t.maePct;
    case C::MfePct:
        return t.mfePct;
    // Non-float columns give 0. compareNodes reaches this only for float columns, and cellColor
    // only for signed columns, which are all float.
    default:
        return 0;
    }
}

} // namespace

TradesModel::TradesModel(QObject* parent) : SortableTableModel(parent) {}

void TradesModel::setTrades(const QByteArray& tradesBlob) {
    beginResetModel();
    const QList<store::TTradeRecord> records = store::decodeTrades(tradesBlob);
    // The rows are copied out of the decoded list into the vector the model reads.
    m_rows.assign(records.cbegin(), records.cend());
    // Sorting before endResetModel means views never see the unsorted fill, and no layout signals
    // are needed inside the reset.
    sortWithoutSignals();
    endResetModel();
}

void TradesModel::clear() {
    beginResetModel();
    m_rows.clear();
    // shrink_to_fit asks to give back the memory of a large previous report.
    m_rows.shrink_to_fit();
    endResetModel();
}

void TradesModel::applySettings(const TradesViewSettings& settings) {
    m_settings = settings;
    // Views repaint every cell, which rebuilds the texts with the new decimals and colours.
    allCellsChanged();
}

void TradesModel::setLocale(const QLocale& locale) {
    m_texts = DateTimeTexts(locale);
    allCellsChanged();
}

int TradesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets no rows, which keeps the tree view flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TradesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTradeColumnCount;
}

QString TradesModel::columnTitle(int column) {
    return column >= 0 && column < kTradeColumnCount ? QString::fromLatin1(kTitles[size_t(column)])
                                                     : QString();
}

bool TradesModel::isSignedColumn(int column) {
    switch (C(column)) {
    case C::ChangePct:
    case C::NetProfit:
    case C::ProfitPerBar:
    case C::CumProfit:
    case C::MaePct:
    case C::MfePct:
        return true;
    default:
        return false;
    }
}

QString TradesModel::cellText(int row, int column) const {
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    const TTradeNode& t = m_rows[size_t(row)];
    const QChar point = m_texts.decimalPoint();
    // Money and percentage figures differ only in their count of decimals from the settings; both
    // use the locale's decimal point.
    const auto money = [&](float v) { return formatFixed(v, m_settings.floatDecimals, point); };
    const auto pct = [&](float v) { return formatFixed(v, m_settings.pctDecimals, point); };
    switch (C(column)) {
    case C::Position:
        return t.position.text();
    case C::Symbol:
        return t.symbol.text();
    case C::Shares:
        return QString::number(t.shares);
    case C::EntryDate:
        return m_texts.dateTime(t.entryDate);
    case C::EntryPrice:
        return money(t.entryPrice);
    case C::ExitDate:
        // With no exit date (0), the exit date and exit price cells both stay blank.
        return t.exitDate == 0 ? QString() : m_texts.dateTime(t.exitDate);
    case C::ExitPrice:
        return t.exitDate == 0 ? QString() : money(t.exitPrice);
    case C::ChangePct:
        return pct(t.changePct);
    case C::NetProfit:
        return money(t.netProfit);
    case C::BarsHeld:
        return QString::number(t.barsHeld);
    case C::ProfitPerBar:
        return money(t.profitPerBar);
    case C::EntrySignal:
        return t.entrySignal.text();
    case C::ExitSignal:
        return t.exitSignal.text();
    case C::CumProfit:
        return money(t.cumProfit);
    case C::MaePct:
        return pct(t.maePct);
    case C::MfePct:
        return pct(t.mfePct);
    }
    return {};
}

QColor TradesModel::cellColor(int row, int column) const {
    if (!isSignedColumn(column) || row < 0 || size_t(row) >= m_rows.size())
        return {};
    // Zero counts as positive, so a figure of exactly 0 gets fontPos.
    return floatField(m_rows[size_t(row)], C(column)) >= 0 ? m_settings.fontPos : m_settings.fontNeg;
}

QColor TradesModel::rowColor(int row) const {
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    const bool negative = m_rows[size_t(row)].netProfit < 0;
    const QColor& chosen = negative ? m_settings.backNeg : m_settings.backPos;
    // An invalid configured colour falls back to the built-in tint for the current base, so the
    // tint follows palette changes.
    return chosen.isValid() ? chosen : signTint(negative, m_base);
}

void TradesModel::setBaseColor(const QColor& base) {
    // An unchanged base emits nothing, so repeated palette events cost no repaint.
    if (base == m_base)
        return;
    m_base = base;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kTradeColumnCount - 1), {Qt::BackgroundRole});
}

QVariant TradesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(row, column);
    case Qt::ForegroundRole:
        if (const QColor color = cellColor(row, column); color.isValid())
            return color;
        return {};
    case Qt::BackgroundRole:
        return rowColor(row);
    case Qt::TextAlignmentRole:
        // Cells take the header's alignment, so a header and its column always agree.
        return headerData(column, Qt::Horizontal, role);
    default:
        return {};
    }
}

QVariant TradesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kTradeColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment side = isTextColumn(C(section)) ? Qt::AlignLeft : Qt::AlignRight;
        return QVariant::fromValue(side | Qt::AlignVCenter);
    }
    return {};
}

int TradesModel::compareNodes(const TTradeNode& a, const TTradeNode& b, int column) {
    switch (C(column)) {
    case C::Position:
        return compareFoldedText(a.position.view(), b.position.view());
    case C::Symbol:
        return compareFoldedText(a.symbol.view(), b.symbol.view());
    case C::EntrySignal:
        return compareFoldedText(a.entrySignal.view(), b.entrySignal.view());
    case C::ExitSignal:
        return compareFoldedText(a.exitSignal.view(), b.exitSignal.view());
    case C::Shares:
        return compareIntegers(a.shares, b.shares);
    case C::BarsHeld:
        return compareIntegers(a.barsHeld, b.barsHeld);
    case C::EntryDate:
        return compareDates(a.entryDate, b.entryDate);
    case C::ExitDate:
        return compareDates(a.exitDate, b.exitDate);
    default:
        // Float columns go through compareWithTolerance; rows it calls equal keep their previous
        // order under the stable sort.
        return compareWithTolerance(floatField(a, C(column)), floatField(b, C(column)));
    }
}

int TradesModel::compareRows(int a, int b, int column) const {
    // An out-of-range column compares all rows equal, so the stable sort leaves the order
    // unchanged.
    if (column < 0 || column >= kTradeColumnCount)
        return 0;
    return compareNodes(m_rows[size_t(a)], m_rows[size_t(b)], column);
}

void TradesModel::permuteRows(const std::vector<int>& order) {
    // The new vector is built from copies and swapped in, since moving rows in place would
    // overwrite rows still to be read.
    std::vector<TTradeNode> sorted;
    sorted.reserve(order.size());
    for (const int old : order)
        sorted.push_back(m_rows[size_t(old)]);
    m_rows.swap(sorted);
}

} // namespace sv::browse
