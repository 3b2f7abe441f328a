#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <vector>

namespace sv::browse {

// A small plot for the Statistics view: bars (a histogram), points (a scatter) or lines (a fan of
// paths), on axes scaled to the data with the lowest and highest value written at their ends.
class StatisticsChart : public QWidget {
    Q_OBJECT

public:
    enum class Style { Bars, Points, Lines };
    struct Series {
        Style style = Style::Lines;
        QColor color;
        std::vector<QPointF> points; // Bars: x is a bin's left edge, y its height
    };

    explicit StatisticsChart(QString title, QWidget* parent = nullptr);

    // Bars are `barWidth` wide on the x axis.
    void setSeries(std::vector<Series> series, double barWidth = 0);
    void clear() { setSeries({}); }
    [[nodiscard]] const std::vector<Series>& series() const { return m_series; }

    [[nodiscard]] QSize sizeHint() const override { return {320, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    std::vector<Series> m_series;
    double m_barWidth = 0;
    QRectF m_bounds; // data bounds, zero included on the y axis
};

} // namespace sv::browse
