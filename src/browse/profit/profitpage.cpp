#include "browse/profit/profitpage.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace sv::browse {

ProfitPage::ProfitPage(QWidget* parent)
    : QWidget(parent), m_chart(new ProfitChart), m_underwater(new UnderwaterChart(m_chart)),
      m_tree(new EquityTableView), m_splitter(new QSplitter(Qt::Vertical)) {
    m_splitter->setHandleWidth(4);
    m_splitter->setChildrenCollapsible(false);
    // The underwater chart shares the chart's panel, so the splitter keeps its two panes.
    auto* charts = new QWidget;
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->setSpacing(0);
    chartsLayout->addWidget(m_chart, 3);
    chartsLayout->addWidget(m_underwater, 1);
    m_splitter->addWidget(charts);
    m_splitter->addWidget(m_tree);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_tree->setMinimumHeight(ReportTableView::kHeaderHeight + 4);
    m_splitter->setSizes({400, 57});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void ProfitPage::applyChartSettings(const ChartSettings& settings) {
    m_chart->applySettings(settings);
}

void ProfitPage::applyTableSettings(const EquityViewSettings& settings) {
    m_tree->apply(settings);
}

void ProfitPage::setReportMode(bool simulator) {
    m_chart->setLongShortInLegend(simulator);
    m_tree->equityModel()->setSimulator(simulator);
}

void ProfitPage::load(const QByteArray& equityBlob, bool simulator, const QString& posSizing, bool fillChart,
                      bool fillTable) {
    setReportMode(simulator);
    EquityLoadRequest request;
    request.simulator = simulator;
    request.posSizing = posSizing;
    request.fillChart = fillChart;
    request.fillTable = fillTable;
    request.chartWidth = m_chart->width();
    request.loadMode = m_chart->settings().loadMode;
    EquityLoad loaded = readEquity(equityBlob, request);
    m_chart->setPoints(std::move(loaded.points));
    m_underwater->setPoints(m_chart->points());
    if (fillTable)
        m_tree->equityModel()->setRows(std::move(loaded.rows), simulator);
}

void ProfitPage::clearChart() {
    m_chart->clear();
    m_underwater->clear();
}

void ProfitPage::clearTable() {
    m_tree->equityModel()->clear();
}

std::span<const ReportPart> ProfitPage::parts() const {
    static constexpr ReportPart shown[] = {ReportPart::Profit};
    return shown;
}

void ProfitPage::loadPart(ReportPart part, const LoadedReport& report) {
    if (part == ReportPart::Profit)
        load(report.equityBlob.toByteArray(), report.simulator, report.posSizing, report.fillChart,
             report.fillEquityTable);
}

void ProfitPage::clearPage(ClearKind kind) {
    if (kind != ClearKind::ClearReport)
        clearChart();
    if (kind != ClearKind::ClearChart)
        clearTable();
}

} // namespace sv::browse
