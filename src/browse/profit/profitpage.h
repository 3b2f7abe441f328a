#pragma once

#include "browse/profit/equitymodel.h"
#include "browse/profit/periodsmodel.h"
#include "browse/profit/profitchart.h"
#include "browse/profit/statisticsview.h"
#include "browse/profit/underwaterchart.h"
#include "browse/reportpage.h"

#include <QWidget>

class QSplitter;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace sv::browse {

// The profit page: the chart with the underwater chart under it, over a 4-pixel splitter and the equity table
// in a bottom panel, both filled from a report's equity blob in one call.
class ProfitPage : public QWidget, public ReportPage {
    Q_OBJECT

public:
    explicit ProfitPage(QWidget* parent = nullptr);

    [[nodiscard]] ProfitChart* chart() const { return m_chart; }
    [[nodiscard]] UnderwaterChart* underwater() const { return m_underwater; }
    [[nodiscard]] EquityTableView* treeEquity() const { return m_tree; }
    [[nodiscard]] QSplitter* splitter() const { return m_splitter; }
    [[nodiscard]] PeriodsView* periodsView() const { return m_periods; }
    // The "Periods" toggle beside the equity table: monthly returns in place of the bars.
    [[nodiscard]] QToolButton* periodsToggle() const { return m_periodsToggle; }
    void showPeriods(bool shown);
    [[nodiscard]] bool isShowingPeriods() const;
    // The "Statistics" toggle under it: the report's statistics in the bottom panel, which then
    // takes most of the page's height.
    [[nodiscard]] StatisticsView* statisticsView() const { return m_statistics; }
    [[nodiscard]] QToolButton* statisticsToggle() const { return m_statisticsToggle; }
    void showStatistics(bool shown);
    [[nodiscard]] bool isShowingStatistics() const;

    void applyChartSettings(const ChartSettings& settings);
    void applyTableSettings(const EquityViewSettings& settings);

    // The report kind: Long and Short in the chart's legend and the table's columns with text.
    void setReportMode(bool simulator);

    // The fill: the chart's series are always emptied and, when fillChart, get the bars (thinned
    // by the chart's load mode against its current width); when fillTable the table gets every bar.
    // A ChartScript report's buy-and-hold line comes from posSizing and the first bar's close.
    void load(const QByteArray& equityBlob, bool simulator, const QString& posSizing, bool fillChart,
              bool fillTable);

    // The account value a profit curve starts from, for the percent of the monthly returns, and the
    // sign of its money; 0 and empty when the report does not say.
    void setStartingCapital(double amount, const QString& moneySymbol);

    void clearChart();
    void clearTable();

    [[nodiscard]] Page page() const override { return Page::Profit; }
    [[nodiscard]] QWidget* pageWidget() override { return this; }
    [[nodiscard]] std::span<const ReportPart> parts() const override;
    void loadPart(ReportPart part, const LoadedReport& report) override;
    void clearPage(ClearKind kind) override;
    void setReportMode(ReportMode mode) override { setReportMode(mode == ReportMode::Simulator); }
    void reportLoaded(const LoadedReport& report) override;

private:
    ProfitChart* m_chart;
    UnderwaterChart* m_underwater;
    EquityTableView* m_tree;
    PeriodsView* m_periods;
    QStackedWidget* m_tables;
    QToolButton* m_periodsToggle;
    StatisticsView* m_statistics;
    QScrollArea* m_statisticsArea = nullptr;
    QToolButton* m_statisticsToggle;
    QList<int> m_sizesBeforeStatistics;
    double m_startingCapital = 0;
    QSplitter* m_splitter;
};

} // namespace sv::browse
