#pragma once

#include "browse/reporttreemodel.h"
#include "store/metrics.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <string_view>

class QLabel;
class QScrollArea;

namespace sv::compare {

// The performance figures of the report whose script was picked, in the Metric table's order.
struct ReportFigures {
    bool present = false;
    std::array<double, store::kMetricCount> values{};
};

// The figures of a report node of the reports tree; absent for a group node.
[[nodiscard]] ReportFigures figuresOf(const browse::ReportTreeModel& model, const browse::ReportNode& node);

// The Metric table's fields the strip sets side by side, left to right.
inline constexpr std::array<std::string_view, 8> kStripFields{
    "NetProfit",   "NetProfitPct", "AnnualizedGainPct", "MaxDrawdownPct", "ProfitFactor",
    "SharpeRatio", "Trades",       "WinningPct"};

struct MetricCell {
    QString text;
    QColor color; // invalid: the strip's own text colour
};

// One column of the strip: the metric's title, then its value in the first and the second report
// and the second's difference to the first, formatted and coloured as the reports tree shows them.
struct MetricColumn {
    QString title;
    std::array<MetricCell, 3> cells;
};

[[nodiscard]] std::array<MetricColumn, kStripFields.size()>
metricColumns(const ReportFigures& first, const ReportFigures& second,
              const browse::ReportTreeSettings& settings);

// The figures strip under the editors: a row per report and a row of differences. Every text is
// shown whole; when the page is narrower than the strip, the strip scrolls sideways.
class MetricsStrip : public QWidget {
    Q_OBJECT
public:
    explicit MetricsStrip(QWidget* parent = nullptr);

    void setFigures(const QString& firstName, const ReportFigures& first, const QString& secondName,
                    const ReportFigures& second, const browse::ReportTreeSettings& settings);

    // The label of a cell: row 0 holds the titles, rows 1-3 the first, second and difference rows;
    // column 0 holds the row names.
    [[nodiscard]] QLabel* cell(int row, int column) const;
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    QScrollArea* m_scroll;
    std::array<std::array<QLabel*, kStripFields.size() + 1>, 4> m_cells{};
};

} // namespace sv::compare
