/*
 * Sets up a trades table over a TTradesModel, with fixed initial column widths and the model's
 * current settings. It offers a page interface that loads only the trades part of a report.
 * Settings go to the model, and the grid to the view.
 */
#include "browse/trades/treetrades.h"

#include <QHeaderView>

namespace sv::browse {

TreeTrades::TreeTrades(QWidget* parent) : ReportTableView(parent), m_model(new TTradesModel(this)) {
    setObjectName(QStringLiteral("TreeTrades"));
    setModel(m_model);
    constexpr int widths[kTradeColumnCount] = {60, 70, 60, 130, 80, 130, 80, 70,
                                               80, 70, 80, 90,  90, 90,  70, 70};
    for (int c = 0; c < kTradeColumnCount; ++c)
        header()->resizeSection(c, widths[c]);
    apply(m_model->settings());
}

void TreeTrades::setTrades(const QByteArray& tradesBlob) {
    m_model->setTrades(tradesBlob);
}

void TreeTrades::clear() {
    m_model->clear();
}

void TreeTrades::apply(const TradesViewSettings& settings) {
    m_model->applySettings(settings);
    applyGrid(settings.grid);
}

std::span<const ReportPart> TreeTrades::parts() const
{
    static constexpr ReportPart shown[] = {ReportPart::Trades};
    return shown;
}

void TreeTrades::loadPart(ReportPart part, const LoadedReport& report)
{
    if (part == ReportPart::Trades)
        setTrades(report.tradesBlob.toByteArray());
}

void TreeTrades::clearPage(ClearKind kind)
{
    // Clearing only the chart leaves the trades in place; any other kind empties them.
    if (kind != ClearKind::ClearChart)
        clear();
}

} // namespace sv::browse
