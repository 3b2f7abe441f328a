#pragma once

#include "browse/overlay/equityoverlay.h"
#include "browse/overlay/timezoom.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace sv::browse {

// Equity curves of several reports on one time axis: Simulator curves (per cent of starting
// capital) on the left value axis, ChartScript curves (money from 0) on the right one when both
// kinds are shown, each axis titled with its unit; a legend under the plot names every curve in
// its colour.
// Dragging across the plot zooms to the dragged dates, a double-click shows them all again. A
// cursor line follows the mouse to the nearest date of any curve, with a box naming the date and
// each curve's value there. Keys do the same: Left/Right (Home/End) move the cursor from date to
// date, +/- zoom around it, 0 or Escape show every date again.
class OverlayChart : public QWidget {
    Q_OBJECT

public:
    explicit OverlayChart(QWidget* parent = nullptr);

    void setCurves(std::vector<OverlayCurve> curves);
    [[nodiscard]] const std::vector<OverlayCurve>& curves() const { return m_curves; }

    // Colour of the curve at `index`: twenty that stay apart from each other and from the white
    // background, then further hues by the golden angle.
    [[nodiscard]] static QColor curveColour(int index);
    [[nodiscard]] static QString axisTitle(bool percent);
    // The value axes shown: per cent, money, or both.
    [[nodiscard]] bool hasAxis(bool percent) const;

    [[nodiscard]] QImage toImage() const;
    [[nodiscard]] QSize sizeHint() const override { return {800, 450}; }

    // Zoom of the time axis (dates as stored, in days).
    [[nodiscard]] const TimeZoom& zoom() const { return m_zoom; }
    void zoomTo(double fromDate, double toDate);
    void resetZoom();
    [[nodiscard]] QRect plotRect() const;
    // The pixel column of a date at the current size and zoom.
    [[nodiscard]] double dateToPixel(double date) const;

    // Every date of any curve, ascending without repeats; the cursor stands on one of them.
    [[nodiscard]] const std::vector<double>& dates() const { return m_dates; }
    // Index into dates(), -1 while there is no cursor.
    [[nodiscard]] qsizetype cursorIndex() const { return m_cursor; }
    void setCursorIndex(qsizetype index);
    // A curve's value at a date: that of its last bar on or before it; none outside its bars.
    [[nodiscard]] std::optional<double> valueAt(int curve, double date) const;
    // The cursor's date, then a line per curve with its label and value there; empty without cursor.
    [[nodiscard]] QStringList cursorLines() const;
    // What the chart shows, in words: the curves, the dates shown and the cursor's lines. It is also
    // the accessible description.
    [[nodiscard]] QString textAlternative() const;

Q_SIGNALS:
    void cursorMoved(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Layout {
        QRect plot;
        int columns = 1;
        int itemWidth = 0;
        int legendHeight = 0;
    };
    [[nodiscard]] Layout layout(QSize size, const QFontMetrics& metrics) const;
    void paintChart(QPainter& painter, QSize size) const;
    void paintCursor(QPainter& painter, const QRect& plot) const;
    [[nodiscard]] QString formatValue(int curve, double value) const;
    // The cursor one date further (+1) or back (-1) among the dates shown.
    void stepCursor(int step);
    void zoomAroundCursor(double factor);
    void changed();

    std::vector<OverlayCurve> m_curves;
    std::vector<double> m_dates;
    TimeZoom m_zoom;
    qsizetype m_cursor = -1;
};

} // namespace sv::browse
