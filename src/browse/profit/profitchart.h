#pragma once

#include "browse/overlay/timezoom.h"
#include "browse/profit/axisticks.h"
#include "browse/profit/equitydata.h"
#include "browse/tables/tablecells.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QWidget>

#include <array>
#include <vector>

namespace sv::browse {

// The seven series of the profit chart in drawing order.
enum class ChartSeries : int {
    DateAxis,   // grey line at 0 carrying the date labels; never in the legend
    Equity,     // area of the profit, each point coloured by its sign
    Edge,       // "PM_Series": the equity area's edge line, same points and colours; follows Equity
    Cash,       // area
    Long,       // line, Simulator reports only
    Short,      // line, Simulator reports only
    BuyAndHold, // line, 2 pixels wide
};
inline constexpr int kChartSeriesCount = 7;

// Chart colours and load mode, mapped from the "ChartEquity" options by the main window.
struct ChartSettings {
    QColor equityPos{0, 160, 0};
    QColor equityNeg{220, 0, 0};
    QColor cash{0, 0, 255};
    QColor buyHold{255, 128, 0};
    int transparency = 50; // per cent, for the two areas
    int loadMode = 0;      // 0 every bar is charted, 1 about one point per 1.1 pixels
    QColor longColor{128, 0, 128};
    QColor shortColor{0, 128, 128};
};

// The profit chart (object name "Chart"): painted by itself in the palette's base and text colours, value
// axis on the left with 5 pixels of room above and below the data, date labels at the bottom and a
// legend with a check box per series under the plot. The series share their x values (bar indexes).
// Long histories stay fast: the points are reduced to the extremes of each pixel column whenever
// the size or the data change, so a paint never walks all bars.
class ProfitChart : public QWidget {
    Q_OBJECT

public:
    explicit ProfitChart(QWidget* parent = nullptr);

    // Colours, transparency and load mode of the series. Points already charted keep the sign
    // colours they were loaded with until the next fill.
    void applySettings(const ChartSettings& settings);
    [[nodiscard]] const ChartSettings& settings() const { return m_settings; }

    // The fill: every series is emptied and gets the given points.
    void setPoints(EquityPoints points);
    // Empties all series.
    void clear();
    [[nodiscard]] const EquityPoints& points() const { return m_points; }
    [[nodiscard]] qsizetype pointCount() const { return m_points.size(); }

    // Long and Short are listed in the legend for Simulator reports only.
    void setLongShortInLegend(bool listed);

    // Series on or off, as the legend's check boxes show them. Switching Equity also switches Edge.
    [[nodiscard]] bool isSeriesActive(ChartSeries series) const { return m_active[size_t(series)]; }
    void setSeriesActive(ChartSeries series, bool active);
    // Whether the filled series holds anything but 0; one that does not is neither drawn nor in the legend.
    [[nodiscard]] bool carriesData(ChartSeries series) const { return m_carriesData[size_t(series)]; }
    // Active and carrying data.
    [[nodiscard]] bool isSeriesDrawn(ChartSeries series) const;

    // "Equity", "PM_Series", "Cash", "Long", "Short", "Buy_And_Hold"; empty for the date series.
    [[nodiscard]] static QString seriesName(ChartSeries series);
    // Legend texts: "Equity", "Cash", "Long", "Short", "Buy And Hold".
    [[nodiscard]] static QString seriesTitle(ChartSeries series);

    // The whole chart as a bitmap, and that bitmap put on the clipboard.
    [[nodiscard]] QImage toImage() const;

    // What the chart says instead of empty axes while it has no bars; empty for the axes.
    void setPlaceholderText(const QString& text);
    void copyToClipboard() const;

    // Geometry of the current size (for hit tests and checks).
    [[nodiscard]] QRect plotRect() const;
    [[nodiscard]] QPointF toPixel(double x, double y) const;
    [[nodiscard]] QRect legendItemRect(ChartSeries series) const;

    [[nodiscard]] QSize sizeHint() const override;
    // Room for the legend, the date labels and a plot of a few value labels, from the font, so the
    // chart stays readable at any scale.
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Zoom: the bar index range the time axis shows; a fill or resetZoom shows every bar again.
    // Dragging across the plot zooms to the dragged range, a double-click resets.
    void zoomTo(double fromX, double toX);
    void resetZoom();
    [[nodiscard]] bool isZoomed() const { return m_zoom.isZoomed(); }
    // The bar index under a pixel column of the plot.
    [[nodiscard]] double xAt(double pixel) const;
    // The point nearest the mouse while it is over the plot, -1 elsewhere; the cursor line stands there.
    [[nodiscard]] qsizetype cursorPoint() const { return m_cursor; }
    // The cursor's text: date and equity of the point under it.
    [[nodiscard]] QString cursorText() const;
    // What the chart shows, in words, for screen readers: the period and each drawn series' last,
    // lowest and highest value. It is also the widget's accessible description.
    [[nodiscard]] QString textAlternative() const;

    // Sets the locale of the date labels and value texts (the system locale by default).
    void setLocale(const QLocale& locale);

Q_SIGNALS:
    // A legend click switched a series on or off.
    void seriesActiveChanged(sv::browse::ChartSeries series, bool active);
    // The time axis changed its range or its place, so charts sharing it redraw.
    void timeAxisChanged();
    // The cursor moved to another point (-1: off the plot).
    void cursorMoved(qsizetype point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_placeholder;

    struct Range {
        double min = 0;
        double max = 0;
    };
    struct LegendItem {
        ChartSeries series;
        QRect rect;
    };
    struct Label {
        double x;
        QString text;
    };
    struct Layout {
        QSize size;
        QRect plot;
        Range y;
        Range x;
        AxisTicks yTicks;
        std::vector<Label> xLabels;
        std::vector<LegendItem> legend;
        QRect legendFrame;
    };

    void invalidate();
    void ensureLayout() const;
    [[nodiscard]] Layout computeLayout(QSize size) const;
    [[nodiscard]] const std::vector<float>* seriesValues(ChartSeries series) const;
    [[nodiscard]] std::vector<ChartSeries> legendSeries() const;
    [[nodiscard]] QColor seriesColor(ChartSeries series) const;
    [[nodiscard]] QColor areaColor(const QColor& color) const;
    // The polyline of a series, x in pixels and y in values. With more than two points per pixel
    // column it is reduced to the first, lowest, highest and last point of each column, placed on
    // the column's centre (dense), so lines and areas are drawn column by column.
    struct Reduced {
        QPolygonF line;
        bool dense = false;
        bool built = false;
    };
    [[nodiscard]] const Reduced& reducedLine(ChartSeries series) const;
    void fillColumns(QPainter& painter, const QPolygonF& pixels, double zero, const QColor& above,
                     const QColor& below) const;
    [[nodiscard]] QPolygonF toPixels(const QPolygonF& reduced) const;
    [[nodiscard]] double yPixel(double y) const;

    void paintChart(QPainter& painter) const;
    void paintAxes(QPainter& painter) const;
    void paintSeries(QPainter& painter) const;
    void paintLegend(QPainter& painter) const;

    ChartSettings m_settings;
    EquityPoints m_points;
    QColor m_pointPos;
    QColor m_pointNeg;
    std::array<bool, kChartSeriesCount> m_active{true, true, true, true, true, true, true};
    std::array<Range, kChartSeriesCount> m_valueRange{};
    std::array<bool, kChartSeriesCount> m_carriesData{};
    bool m_longShortInLegend = false;
    DateTimeTexts m_texts;
    TimeZoom m_zoom; // over bar indexes
    qsizetype m_cursor = -1;
    void setCursorPoint(qsizetype point);
    void paintCursor(QPainter& painter) const;

    mutable bool m_layoutValid = false;
    mutable Layout m_layout;
    // Reduced lines, valid for one plot left and width.
    mutable std::array<Reduced, kChartSeriesCount> m_reduced;
    mutable int m_reducedLeft = -1;
    mutable int m_reducedWidth = -1;
};

} // namespace sv::browse
