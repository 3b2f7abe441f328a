/*
 * Adapts the browse models to the RowSource interface that the export writers read, so one writer
 * can handle any of the tables. Each adapter keeps a reference to its model and builds cells on
 * demand in readRow. readRow assigns cells by index into a vector the caller has already sized to
 * columnCount. ReportTreeRows is the one adapter that snapshots its rows, as node pointers taken
 * at construction. Figures become numeric cells that use the views' decimals and separator, so the
 * exported values keep their shown precision. reportName and reportTableTitle build the titles
 * that callers pass to the constructors.
 */
#include "exporting/tablesources.h"

#include "browse/figures.h"
#include "browse/params/parametermapmodel.h"
#include "browse/perfmodel.h"
#include "browse/profit/equitymodel.h"
#include "browse/rankingmodel.h"
#include "browse/reporttreemodel.h"
#include "browse/trades/tradesmodel.h"
#include "exporting/cellformat.h"
#include "exporting/clipboardtext.h"

namespace sv::exporting {

using browse::TradeColumn;
using store::kMetrics;
using store::MetricFormat;

// Walks from the report's index up through its parents and prepends each non-empty name. It stops
// before the top-level node, whose parent is invalid. An id of zero or less skips the lookup and
// starts from an invalid index. The parent of that index is also invalid, so nothing is collected
// and the result is empty.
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
    // Example: ("X 3", "Trades") gives "X 3 - Trades", while ("", "Trades") gives just "Trades"
    // with no leading dash.
    return report.isEmpty() ? table : report + QStringLiteral(" - ") + table;
}

namespace {

// A stored figure as the tree and the ranking show it; an undefined one is an empty cell.
ExportCell figureCell(double value, MetricFormat format, const browse::ReportTreeSettings& settings) {
    // Undefined figures are caught before the format switch, so none of them reaches the integer
    // cast or a number cell.
    if (browse::isUndefinedFigure(value))
        return textCell(QString());
    switch (format) {
    case MetricFormat::Count:
        // The cast truncates toward zero: a stored 12.0 becomes the integer 12.
        return integerCell(qint64(value));
    case MetricFormat::Percent:
        return numberCell(value, settings.percentDecimals, settings.decimalSeparator);
    case MetricFormat::Float:
        // Float falls through to the shared return below, as would any format value that this
        // switch does not list.
        break;
    }
    return numberCell(value, settings.floatDecimals, settings.decimalSeparator);
}

} // namespace

// ---- reports tree -----------------------------------------------------------------------------

ReportTreeRows::ReportTreeRows(const browse::ReportTreeModel& model, QString title)
    : m_model(model), m_title(std::move(title)) {
    // readRow later dereferences these pointers by row position, so they must stay valid for as
    // long as the source is used.
    const QList<QModelIndex> rows = allRows(model);
    m_nodes.reserve(size_t(rows.size()));
    for (const QModelIndex& index : rows)
        m_nodes.push_back(model.node(index));
}

int ReportTreeRows::columnCount() const {
    // readRow fills column 0 plus one column per kMetrics entry, so this count must be at least
    // kMetrics.size() + 1.
    return browse::ReportTreeModel::kColumnCount;
}

QString ReportTreeRows::columnTitle(int column) const {
    return m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void ReportTreeRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    // row is a position in the snapshot taken at construction, not a model row number.
    const browse::ReportNode& node = *m_nodes[size_t(row)];
    const browse::ReportTreeSettings& s = m_model.settings();
    // Column m + 1 carries metric m. figure reads the node's value for that metric, and figureCell
    // formats it by the metric's MetricFormat using the tree's decimals.
    cells[0] = textCell(node.nameView().toString());
    for (size_t m = 0; m < kMetrics.size(); ++m)
        cells[m + 1] = figureCell(m_model.figure(node, int(m)), kMetrics[m].format, s);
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
    // Writes as many cells as this node holds strings; column 0 is the caption and stays plain
    // text.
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
    // Only the four text columns sit on the left; every figure, date and count sits on the right.
    const auto c = TradeColumn(column);
    return c != TradeColumn::Position && c != TradeColumn::Symbol && c != TradeColumn::EntrySignal &&
           c != TradeColumn::ExitSignal;
}

qint64 TradesRows::rowCount() const {
    return m_model.rowCount();
}

void TradesRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    const browse::TTradeNode& t = m_model.node(int(row));
    // The decimal point and the money and percent decimals are read once per row from the model,
    // so the export matches what the view shows.
    const QChar point = m_model.decimalPoint();
    const int money = m_model.settings().floatDecimals;
    const int pct = m_model.settings().pctDecimals;
    // An exitDate of 0 marks a trade that is still open. Its exit date and price are written as
    // empty text rather than as a zero date or price.
    const bool open = t.exitDate == 0;
    // Indexes cells by TradeColumn so that each assignment names its column. cells must hold at
    // least kTradeColumnCount entries.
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
    // The values go, in this array order, to columns 1 to 6, after the date in column 0. So this
    // order must follow the model's column order, and cells needs at least 7 entries.
    const float values[] = {e.close, e.profit, e.cash, e.buyAndHold, e.longEquity, e.shortEquity};
    for (size_t i = 0; i < std::size(values); ++i)
        cells[i + 1] = numberCell(values[i], decimals, point);
}

// ---- ranking ----------------------------------------------------------------------------------

RankingRows::RankingRows(const browse::RankingModel& model, QString title)
    : m_model(model), m_title(std::move(title)) {}

int RankingRows::columnCount() const {
    return m_model.columnCount();
}

QString RankingRows::columnTitle(int column) const {
    return m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool RankingRows::rightAligned(int column) const {
    // Every column at or past Test sits on the right; the ones before it sit on the left.
    return column >= browse::RankingModel::Test;
}

qint64 RankingRows::rowCount() const {
    return m_model.rowCount();
}

void RankingRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    using Model = browse::RankingModel;
    const browse::RankingRow& report = m_model.rowAt(int(row));
    // The bound is the model's live column count, because parameter columns extend past
    // RankingModel::kColumnCount.
    for (int column = 0; column < columnCount(); ++column) {
        ExportCell& cell = cells[size_t(column)];
        if (column == Model::Test) {
            cell = integerCell(report.test);
        } else if (column == Model::Created) {
            // Milliseconds from 1970 as days from 1899-12-30, 25569 days earlier.
            constexpr double kMsPerDay = 86'400'000.0;
            // Example: created = 86,400,000 ms gives 1 + 25569 = 25570, the serial for 1970-01-02.
            // kUnknownCreated becomes an empty text cell instead.
            cell = report.created == Model::kUnknownCreated
                       ? textCell(QString())
                       : dateTimeCell(double(report.created) / kMsPerDay + 25569.0);
        } else if (column >= Model::FirstMetric && column < Model::kColumnCount) {
            // Metric columns are contiguous from FirstMetric, so this offset indexes both
            // report.metrics and kMetrics.
            const auto m = size_t(column - Model::FirstMetric);
            cell = figureCell(report.metrics[m], kMetrics[m].format, m_model.settings());
        } else if (column >= Model::kColumnCount) {
            cell = shownCell(m_model.cellText(report, column)); // a parameter's literal
        } else {
            // The remaining fixed columns, the name-like ones, are exported as the model's text.
            cell = textCell(m_model.cellText(report, column));
        }
    }
}

// ---- parameter map ----------------------------------------------------------------------------

ParameterMapRows::ParameterMapRows(const browse::ParameterMapModel& model, QString cornerTitle, QString title)
    : m_model(model), m_cornerTitle(std::move(cornerTitle)), m_title(std::move(title)) {}

int ParameterMapRows::columnCount() const {
    // One extra leading column holds the row headers.
    return m_model.columnCount() + 1;
}

QString ParameterMapRows::columnTitle(int column) const {
    // Export column c maps to model column c - 1; column 0 takes the corner title given at
    // construction.
    return column == 0 ? m_cornerTitle
                       : m_model.headerData(column - 1, Qt::Horizontal, Qt::DisplayRole).toString();
}

qint64 ParameterMapRows::rowCount() const {
    return m_model.rowCount();
}

void ParameterMapRows::readRow(qint64 row, std::vector<ExportCell>& cells) const {
    // The model's vertical header for this row becomes the first cell, which shifts every model
    // column one place right.
    cells[0] = shownCell(m_model.headerData(int(row), Qt::Vertical, Qt::DisplayRole).toString());
    for (int column = 0; column < m_model.columnCount(); ++column)
        cells[size_t(column) + 1] = shownCell(m_model.index(int(row), column).data().toString());
}

} // namespace sv::exporting
