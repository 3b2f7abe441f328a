/*
 * Turns a report's stored trade and equity blobs into the figures that the Statistics view and the
 * JSON export show. computeReportStatistics decodes the trades once and hands them to the trade,
 * symbol, histogram and Monte Carlo helpers. It reads the equity blob through readEquitySeries for
 * the risk, drawdown and monthly figures. statisticsJson then writes a finished ReportStatistics
 * as one compact JSON object, with undefined optionals and zero dates as null. The functions share
 * no state; the only value that crosses threads is the cancel flag, which is passed on to the
 * Monte Carlo step.
 */
#include "browse/profit/reportstatistics.h"

#include "store/blobs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace sv::browse {

// Fills dates and equity in lockstep, one entry per record, so dates[i] and equity[i] always
// describe the same bar.
EquitySeries readEquitySeries(const QByteArray& equityBlob, bool simulator) {
    EquitySeries series;
    const qsizetype recordSize =
        simulator ? store::kSimulatorEquityRecordSize : store::kChartScriptEquityRecordSize;
    // The loop bound comes from whole records only, so no read goes past the end of the blob.
    const qint64 n = store::recordCount(equityBlob.size(), recordSize);
    series.dates.reserve(size_t(n));
    series.equity.reserve(size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        // Record i starts at byte i * recordSize; with 32-byte Simulator records, record 3 starts
        // at byte 96.
        const char* record = equityBlob.constData() + i * recordSize;
        // Both branches take the same two fields; only the record layout that is decoded differs.
        if (simulator) {
            const store::TSimulatorEquityRecord bar = store::readSimulatorEquityRecord(record);
            series.dates.push_back(bar.date);
            series.equity.push_back(bar.profit);
        } else {
            const store::TChartScriptEquityRecord bar = store::readChartScriptEquityRecord(record);
            series.dates.push_back(bar.date);
            series.equity.push_back(bar.profit);
        }
    }
    return series;
}

ReportStatistics computeReportStatistics(const QByteArray& tradesBlob, const QByteArray& equityBlob,
                                         bool simulator, const MonteCarloSettings& monteCarlo,
                                         const std::atomic<bool>* cancel) {
    ReportStatistics s;
    // Decoded once and shared by tradeStats and symbolStats, so both see the same trades in the
    // same order.
    const QList<store::TTradeRecord> trades = store::decodeTrades(tradesBlob);
    s.trades = tradeStats(trades);
    s.symbols = symbolStats(trades);
    std::vector<double> changes;
    std::vector<double> profits;
    changes.reserve(size_t(trades.size()));
    profits.reserve(size_t(trades.size()));
    s.maePct.reserve(size_t(trades.size()));
    s.mfePct.reserve(size_t(trades.size()));
    // One pass splits every trade into parallel vectors: changePct feeds the histogram, netProfit
    // the Monte Carlo, and the MAE and MFE at index i both belong to trade i for the scatter.
    for (const store::TTradeRecord& t : trades) {
        changes.push_back(t.changePct);
        profits.push_back(t.netProfit);
        s.maePct.push_back(t.maePct);
        s.mfePct.push_back(t.mfePct);
    }
    s.changeHistogram = histogram(changes);

    const EquitySeries equity = readEquitySeries(equityBlob, simulator);
    // Counts equity records, not trades.
    s.bars = qsizetype(equity.equity.size());
    s.risk = riskFigures(equity.dates, equity.equity);
    s.drawdowns = deepestDrawdowns(equity.dates, equity.equity, 5);
    s.monthly = monthlyProfits(equity.dates, equity.equity);
    // Only this step receives the cancel flag, so cancelling cuts the Monte Carlo short while
    // every figure above is already complete.
    s.monteCarlo = browse::monteCarlo(profits, monteCarlo, cancel);
    return s;
}

namespace {

// An empty optional becomes JSON null rather than a number.
QJsonValue optional(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A date of 0 marks an undated bar and is written as null; any other date is written as an ISO
// date without a time.
QJsonValue dateValue(double oleDate) {
    if (oleDate == 0)
        return QJsonValue::Null;
    return store::fromOleDate(oleDate).date().toString(Qt::ISODate);
}

} // namespace

QByteArray statisticsJson(const ReportStatistics& s) {
    QJsonArray monthly;
    for (const MonthProfit& m : s.monthly)
        monthly.append(QJsonObject{{"year", m.year}, {"month", m.month}, {"profit", m.profit}});
    QJsonArray drawdowns;
    // An unrecovered episode has endBar -1, so its end is written as null from endBar alone.
    for (const DrawdownEpisode& d : s.drawdowns)
        drawdowns.append(
            QJsonObject{{"start", dateValue(d.startDate)},
                        {"trough", dateValue(d.troughDate)},
                        {"end", d.endBar < 0 ? QJsonValue(QJsonValue::Null) : dateValue(d.endDate)},
                        {"depth", d.depth}});
    QJsonArray bySymbol;
    for (const SymbolStats& row : s.symbols)
        bySymbol.append(
            QJsonObject{{"symbol", row.symbol}, {"trades", row.trades}, {"net_profit", row.netProfit}});
    QJsonArray counts;
    for (const qsizetype count : s.changeHistogram.counts)
        counts.append(count);
    // The seed is written as qint64 because QJsonValue has no unsigned 64-bit constructor.
    const MonteCarloResult& mc = s.monteCarlo;
    const QJsonObject root{
        {"monthly", monthly},
        {"drawdowns", drawdowns},
        {"trades", QJsonObject{{"count", s.trades.count},
                               {"winners", s.trades.winners},
                               {"losers", s.trades.losers},
                               {"max_win_streak", s.trades.maxWinStreak},
                               {"max_loss_streak", s.trades.maxLossStreak}}},
        {"by_symbol", bySymbol},
        {"monte_carlo",
         QJsonObject{{"runs", mc.runs},
                     {"seed", qint64(mc.seed)},
                     {"max_drawdown", QJsonObject{{"p5", mc.p5}, {"p50", mc.p50}, {"p95", mc.p95}}}}},
        {"trade_changes", QJsonObject{{"mean_pct", optional(s.trades.meanChangePct)},
                                      {"median_pct", optional(s.trades.medianChangePct)},
                                      {"mean_bars_held", optional(s.trades.meanBarsHeld)}}},
        {"change_histogram", QJsonObject{{"first_edge", s.changeHistogram.firstEdge},
                                         {"bin_width", s.changeHistogram.width},
                                         {"counts", counts}}},
        {"risk", QJsonObject{{"cagr_pct", optional(s.risk.cagrPct)},
                             {"volatility_pct", optional(s.risk.volatilityPct)},
                             {"sortino", optional(s.risk.sortino)},
                             {"calmar", optional(s.risk.calmar)},
                             {"max_drawdown_pct", optional(s.risk.maxDrawdownPct)}}},
    };
    // Compact output keeps the whole object on one line.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace sv::browse
