/*
 * Builds the profit page and routes a report's equity data into it. The upper splitter pane stacks
 * the profit chart over the underwater chart, and signals make the underwater chart follow the
 * profit chart's time axis and cursor. The lower pane holds a stack of equity table, monthly
 * returns and scrolled statistics beside two toggle buttons. load decodes the equity blob once,
 * then feeds both charts, the table and the periods model. The two toggles exclude each other, and
 * showing statistics saves the splitter sizes so hiding them can restore them.
 */
#include "browse/profit/profitpage.h"

#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv::browse {

// Each child is created here without a parent; putting it into a layout, the stack or the splitter
// gives it this page as its parent.
ProfitPage::ProfitPage(QWidget* parent)
    : QWidget(parent), m_chart(new ProfitChart), m_underwater(new UnderwaterChart(m_chart)),
      m_tree(new EquityTableView), m_periods(new PeriodsView), m_tables(new QStackedWidget),
      m_periodsToggle(new QToolButton), m_statistics(new StatisticsView), m_statisticsToggle(new QToolButton),
      m_splitter(new QSplitter(Qt::Vertical)) {
    m_splitter->setHandleWidth(4);
    m_splitter->setChildrenCollapsible(false);
    // The underwater chart shares the chart's panel, so the splitter keeps its two panes.
    auto* charts = new QWidget;
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->setSpacing(0);
    // Stretch 3 to 1: the profit chart gets three quarters of the pane's spare height and the
    // underwater chart one quarter.
    chartsLayout->addWidget(m_chart, 3);
    chartsLayout->addWidget(m_underwater, 1);
    m_splitter->addWidget(charts);
    // One time axis: the underwater chart follows the chart's zoom, place and cursor.
    connect(m_chart, &ProfitChart::timeAxisChanged, m_underwater, qOverload<>(&QWidget::update));
    connect(m_chart, &ProfitChart::cursorMoved, m_underwater, &UnderwaterChart::setCursorPoint);
    // The bottom panel: the equity table or the monthly returns, with the toggle beside them.
    m_tables->addWidget(m_tree);
    m_tables->addWidget(m_periods);
    // The statistics scroll: their tables must not raise the panel's minimum height, which the equity
    // table's saved height relies on.
    m_statisticsArea = new QScrollArea;
    m_statisticsArea->setObjectName(QStringLiteral("StatisticsArea"));
    m_statisticsArea->setFrameShape(QFrame::NoFrame);
    m_statisticsArea->setWidgetResizable(true);
    m_statisticsArea->setWidget(m_statistics);
    m_tables->addWidget(m_statisticsArea);
    m_periodsToggle->setObjectName(QStringLiteral("PeriodsToggle"));
    m_periodsToggle->setText(QStringLiteral("Periods"));
    m_periodsToggle->setToolTip(QStringLiteral("Monthly returns in place of the equity table"));
    m_periodsToggle->setCheckable(true);
    connect(m_periodsToggle, &QToolButton::toggled, this, &ProfitPage::showPeriods);
    m_statisticsToggle->setObjectName(QStringLiteral("StatisticsToggle"));
    m_statisticsToggle->setText(QStringLiteral("Statistics"));
    m_statisticsToggle->setToolTip(QStringLiteral(
        "Trade statistics, risk figures, the deepest drawdowns and a Monte Carlo of the trades"));
    m_statisticsToggle->setCheckable(true);
    connect(m_statisticsToggle, &QToolButton::toggled, this, &ProfitPage::showStatistics);
    // Side by side, so the panel can shrink to one button's height and leave the charts their room on a
    // short page.
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(2);
    toggles->addWidget(m_periodsToggle, 0, Qt::AlignTop);
    toggles->addWidget(m_statisticsToggle, 0, Qt::AlignTop);
    auto* bottom = new QWidget;
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(2);
    bottomLayout->addWidget(m_tables, 1);
    bottomLayout->addLayout(toggles);
    m_splitter->addWidget(bottom);
    // On resize the charts pane takes all the change, so the bottom panel keeps its height.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Every table of the bottom panel may shrink as far as the equity table: the panel's least height
    // is the largest of theirs, and on a short page the charts need the room.
    for (QWidget* table : {static_cast<QWidget*>(m_tree), static_cast<QWidget*>(m_periods),
                           static_cast<QWidget*>(m_statisticsArea)})
        table->setMinimumHeight(ReportTableView::kHeaderHeight + 4);
    // The panes start in a 400 to 57 proportion, which the splitter scales to its real height.
    m_splitter->setSizes({400, 57});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void ProfitPage::showPeriods(bool shown) {
    // Statistics are turned off first so that their saved splitter sizes come back before the
    // periods show.
    if (shown)
        showStatistics(false);
    // setChecked emits toggled only on a change, so the slot re-entered through the button returns
    // at once.
    m_periodsToggle->setChecked(shown);
    m_tables->setCurrentWidget(shown ? static_cast<QWidget*>(m_periods) : m_tree);
}

bool ProfitPage::isShowingPeriods() const {
    return m_tables->currentWidget() == m_periods;
}

void ProfitPage::showStatistics(bool shown) {
    // Already in the requested state: only the button is synced, so the saved sizes are not
    // overwritten by the enlarged ones.
    if (shown == isShowingStatistics()) {
        m_statisticsToggle->setChecked(shown);
        return;
    }
    if (shown) {
        // This must come before the stack switches, because showPeriods(false) puts the equity
        // table back on top.
        showPeriods(false);
        m_sizesBeforeStatistics = m_splitter->sizes();
        // value() yields 0 for a missing pane. Sizes 400 and 57 give 457, so the charts get 152
        // and the panel 305.
        const int total = m_sizesBeforeStatistics.value(0) + m_sizesBeforeStatistics.value(1);
        m_tables->setCurrentWidget(m_statisticsArea);
        m_splitter->setSizes({total / 3, total - total / 3});
    } else {
        m_tables->setCurrentWidget(m_tree);
        // Sizes are restored only when two were saved; otherwise the splitter keeps its current
        // proportions.
        if (m_sizesBeforeStatistics.size() == 2)
            m_splitter->setSizes(m_sizesBeforeStatistics);
    }
    m_statisticsToggle->setChecked(shown);
}

bool ProfitPage::isShowingStatistics() const {
    return m_tables->currentWidget() == m_statisticsArea;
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
    // The chart's current pixel width and load mode tell readEquity how far to thin the charted
    // points.
    request.chartWidth = m_chart->width();
    request.loadMode = m_chart->settings().loadMode;
    EquityLoad loaded = readEquity(equityBlob, request);
    // The table holds every bar; without it the returns come from the charted bars.
    std::vector<double> dates;
    std::vector<float> equity;
    if (fillTable) {
        dates.reserve(loaded.rows.size());
        equity.reserve(loaded.rows.size());
        for (const TEquityNode& row : loaded.rows) {
            dates.push_back(row.date);
            equity.push_back(row.profit);
        }
    } else {
        // These are copies, because loaded.points is moved into the chart below.
        dates = loaded.points.date;
        equity = loaded.points.profit;
    }
    // Returns are computed while loaded still holds both the points and the rows.
    m_periods->periodsModel()->setReturns(monthlyReturns(dates, equity, m_startingCapital));
    m_chart->setPoints(std::move(loaded.points));
    // The underwater chart reads the profit chart's stored points after the move, so both draw the
    // same bars.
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
    m_periods->periodsModel()->clear();
}

std::span<const ReportPart> ProfitPage::parts() const {
    // A static array keeps the returned span valid after the call.
    static constexpr ReportPart shown[] = {ReportPart::Profit};
    return shown;
}

void ProfitPage::setStartingCapital(double amount, const QString& moneySymbol) {
    m_startingCapital = amount;
    m_periods->periodsModel()->setMoneySymbol(moneySymbol);
}

void ProfitPage::loadPart(ReportPart part, const LoadedReport& report) {
    if (part != ReportPart::Profit)
        return;
    // When the performance blob gives no capital, the amount is 0 and the symbol empty.
    const std::optional<MoneyText> capital = startingCapital(report.perfBlob.toByteArray());
    setStartingCapital(capital ? capital->amount : 0, capital ? capital->symbol : QString());
    load(report.equityBlob.toByteArray(), report.simulator, report.posSizing, report.fillChart,
         report.fillEquityTable);
}

void ProfitPage::reportLoaded(const LoadedReport& report) {
    // Statistics are set from the trades and equity blobs, separately from loadPart's chart and
    // table fill.
    m_statistics->setReport(report.tradesBlob.toByteArray(), report.equityBlob.toByteArray(),
                            report.simulator);
}

void ProfitPage::clearPage(ClearKind kind) {
    // ClearChart empties only the charts, ClearReport only the tables and statistics, and any
    // other kind empties both.
    if (kind != ClearKind::ClearReport)
        clearChart();
    if (kind != ClearKind::ClearChart) {
        clearTable();
        m_statistics->clear();
    }
}

} // namespace sv::browse
