#include "exporting/tablesources.h"

#include "browse/figures.h"
#include "browse/perfmodel.h"
#include "browse/profit/equitymodel.h"
#include "browse/reporttreemodel.h"
#include "browse/trades/tradesmodel.h"
#include "exporting/cellformat.h"
#include "exporting/clipboardtext.h"

namespace sv::exporting {

using browse::TradeColumn;
using store::kMetrics;
using store::MetricFormat;

QString reportName(const browse::ReportTreeModel& tree, qint64 id) {
    QStringList names;
    // The kind at the top level is left out: script, symbol and test name the report.
    for (QModelIndex index = id > 0 ? tree.indexOfId(id) : QModelIndex(); index.parent().isValid();
         index = index.parent())
        if (const QStringView name = tree.node(index)->nameView(); !name.isEmpty())
            names.prepend(name.toString());
    return names.join(QLatin1Char(' '));
}

QString reportTableTitle(const QString& report, const QString& table) {
    return report.isEmpty() ? table : report + QStringLiteral(" - ") + table;
}

// ---- reports tree -----------------------------------------------------------------------------

ReportTreeRows::ReportTreeRows(const browse::ReportTreeModel& model, QString title)
    : m_model(model), m_title(std::move(title)) {
    const QList<QModelIndex> rows = allRows(model);
    m_nodes.reserve(size_t(rows.size()));
    for (const QModelIndex& index : rows)
        m_nodes.push_back(model.node(index));
}

int ReportTreeRows::columnCount() const {
    return browse::ReportTreeModel::kColumnCount;
}

QString ReportTreeRows::columnTitle(int column) const {
    return m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void ReportTreeRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    const browse::ReportNode& node = *m_nodes[size_t(row)];
    const browse::ReportTreeSettings& s = m_model.settings();
    cells[0] = textCell(node.nameView().toString());
    for (size_t m = 0; m < kMetrics.size(); ++m) {
        ExportCell& cell = cells[m + 1];
        // The stored value, as the tree shows it; an undefined figure is an empty cell.
        const double value = m_model.figure(node, int(m));
        if (browse::isUndefinedFigure(value)) {
            cell = textCell(QString());
            continue;
        }
        switch (kMetrics[m].format) {
        case MetricFormat::Count:
            cell = integerCell(qint64(value));
            break;
        case MetricFormat::Percent:
            cell = numberCell(value, s.percentDecimals, s.decimalSeparator);
            break;
        case MetricFormat::Float:
            cell = numberCell(value, s.floatDecimals, s.decimalSeparator);
            break;
        }
    }
}

// ---- performance ------------------------------------------------------------------------------

PerfRows::PerfRows(const browse::PerformanceModel& model, QString title)
    : m_model(model), m_title(std::move(title)) {}

int PerfRows::columnCount() const {
    return browse::TPerfNode::kColumns;
}

QString PerfRows::columnTitle(int column) const {
    return m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

qint64 PerfRows::rowCount() const {
    return m_model.rowCount();
}

void PerfRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    const browse::TPerfNode& node = m_model.row(int(row));
    for (size_t c = 0; c < node.cells.size(); ++c)
        cells[c] = c == 0 ? textCell(node.cells[c]) : shownCell(node.cells[c]);
}

// ---- trades -----------------------------------------------------------------------------------

TradesRows::TradesRows(const browse::TradesModel& model, QString title)
    : m_model(model), m_title(std::move(title)) {}

int TradesRows::columnCount() const {
    return browse::kTradeColumnCount;
}

QString TradesRows::columnTitle(int column) const {
    return browse::TradesModel::columnTitle(column);
}

bool TradesRows::rightAligned(int column) const {
    const auto c = TradeColumn(column);
    return c != TradeColumn::Position && c != TradeColumn::Symbol && c != TradeColumn::EntrySignal &&
           c != TradeColumn::ExitSignal;
}

qint64 TradesRows::rowCount() const {
    return m_model.rowCount();
}

void TradesRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    const browse::TTradeNode& t = m_model.node(int(row));
    const QChar point = m_model.decimalPoint();
    const int money = m_model.settings().floatDecimals;
    const int pct = m_model.settings().pctDecimals;
    const bool open = t.exitDate == 0;
    auto at = [&](TradeColumn c) -> ExportCell& { return cells[size_t(c)]; };
    at(TradeColumn::Position) = textCell(t.position.text());
    at(TradeColumn::Symbol) = textCell(t.symbol.text());
    at(TradeColumn::Shares) = integerCell(t.shares);
    at(TradeColumn::EntryDate) = dateTimeCell(t.entryDate);
    at(TradeColumn::EntryPrice) = numberCell(t.entryPrice, money, point);
    at(TradeColumn::ExitDate) = open ? textCell({}) : dateTimeCell(t.exitDate);
    at(TradeColumn::ExitPrice) = open ? textCell({}) : numberCell(t.exitPrice, money, point);
    at(TradeColumn::ChangePct) = numberCell(t.changePct, pct, point);
    at(TradeColumn::NetProfit) = numberCell(t.netProfit, money, point);
    at(TradeColumn::BarsHeld) = integerCell(t.barsHeld);
    at(TradeColumn::ProfitPerBar) = numberCell(t.profitPerBar, money, point);
    at(TradeColumn::EntrySignal) = textCell(t.entrySignal.text());
    at(TradeColumn::ExitSignal) = textCell(t.exitSignal.text());
    at(TradeColumn::CumProfit) = numberCell(t.cumProfit, money, point);
    at(TradeColumn::MaePct) = numberCell(t.maePct, pct, point);
    at(TradeColumn::MfePct) = numberCell(t.mfePct, pct, point);
}

// ---- equity -----------------------------------------------------------------------------------

EquityRows::EquityRows(const browse::EquityModel& model, QString title)
    : m_model(model), m_title(std::move(title)) {}

int EquityRows::columnCount() const {
    return browse::kEquityColumnCount;
}

QString EquityRows::columnTitle(int column) const {
    return browse::EquityModel::columnTitle(column);
}

qint64 EquityRows::rowCount() const {
    return m_model.rowCount();
}

void EquityRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    const browse::TEquityNode& e = m_model.node(int(row));
    const QChar point = m_model.decimalPoint();
    const int decimals = m_model.settings().floatDecimals;
    cells[0] = dateTimeCell(e.date);
    const float values[] = {e.close, e.profit, e.cash, e.buyAndHold, e.longEquity, e.shortEquity};
    for (size_t i = 0; i < std::size(values); ++i)
        cells[i + 1] = numberCell(values[i], decimals, point);
}

} // namespace sv::exporting
