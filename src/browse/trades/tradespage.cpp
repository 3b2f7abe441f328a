/*
 * Wires a TradesModel into the report table view and answers the page interface by loading only
 * the trades part. The model is parented to the page. Settings go to the model, and the grid to
 * the view. The base colour is pushed to the model at start and on each palette change, so
 * built-in row tints follow the palette.
 */
#include "browse/trades/tradespage.h"

#include <QEvent>
#include <QHeaderView>

namespace sv::browse {

TradesPage::TradesPage(QWidget* parent) : ReportTableView(parent), m_model(new TradesModel(this)) {
    setObjectName(QStringLiteral("TreeTrades"));
    setModel(m_model);
    constexpr int widths[kTradeColumnCount] = {60, 70, 60, 130, 80, 130, 80, 70,
                                               80, 70, 80, 90,  90, 90,  70, 70};
    for (int c = 0; c < kTradeColumnCount; ++c)
        header()->resizeSection(c, widths[c]);
    apply(m_model->settings());
    m_model->setBaseColor(palette().color(QPalette::Base));
}

void TradesPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        m_model->setBaseColor(palette().color(QPalette::Base));
    // The base class still handles the event after the model has the new base.
    ReportTableView::changeEvent(event);
}

void TradesPage::setTrades(const QByteArray& tradesBlob) {
    m_model->setTrades(tradesBlob);
}

void TradesPage::clear() {
    m_model->clear();
}

void TradesPage::apply(const TradesViewSettings& settings) {
    m_model->applySettings(settings);
    applyGrid(settings.grid);
}

std::span<const ReportPart> TradesPage::parts() const {
    static constexpr ReportPart shown[] = {ReportPart::Trades};
    return shown;
}

void TradesPage::loadPart(ReportPart part, const LoadedReport& report) {
    if (part == ReportPart::Trades)
        setTrades(report.tradesBlob.toByteArray());
}

void TradesPage::clearPage(ClearKind kind) {
    // Every clear kind except ClearChart empties the table.
    if (kind != ClearKind::ClearChart)
        clear();
}

} // namespace sv::browse
