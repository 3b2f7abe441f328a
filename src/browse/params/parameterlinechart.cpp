/*
 * Draws a ParameterMap's first row as a line chart and turns clicks on its dots back into report
 * Ids. setMap stores the map pointer without owning it, so the map must outlive its use here or be
 * replaced by another setMap call. plotRect fixes the margins, and dotCentre maps a column's
 * parameter value and figure into that rectangle. paintEvent and columnAt both place dots through
 * dotCentre, so what is drawn and what is clicked always agree. mouseReleaseEvent emits
 * reportOpened for the report behind a left-clicked dot.
 */
#include "browse/params/parameterlinechart.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace sv::browse {

ParameterLineChart::ParameterLineChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ParameterLineChart"));
    setAccessibleName(QStringLiteral("Figure over one parameter"));
    setMinimumSize(200, 150);
}

void ParameterLineChart::setMap(const ParameterMap* map, const QString& parameter, const QString& figure) {
    m_map = map;
    m_parameter = parameter;
    m_figure = figure;
    // Only schedules a repaint; the new map is read in the next paintEvent.
    update();
}

QRect ParameterLineChart::plotRect() const {
    const int line = fontMetrics().height();
    // The 80-pixel left margin holds the value labels; the top margin holds the figure's name, and
    // the bottom margin holds the column labels and the parameter's name.
    return QRect(QPoint(80, line + 10), QPoint(width() - 20, height() - 2 * line - 10));
}

// Needs a map with at least one column, because front() is read. A NaN figure gives a NaN y, so
// callers skip those columns.
QPointF ParameterLineChart::dotCentre(int column) const {
    const QRect plot = plotRect();
    const std::vector<double>& xs = m_map->columnValues();
    const double x0 = xs.front();
    // A single column, or equal first and last values, would divide by zero, so the span becomes
    // 1. For values {5, 10, 20} and a 500-pixel plot, column 1 lands 5/15·500 ≈ 167 pixels from
    // the left.
    const double x1 = xs.back() == x0 ? x0 + 1 : xs.back();
    const double low = m_map->lowest();
    const double high = m_map->highest() == low ? low + 1 : m_map->highest();
    const double figure = m_map->cell(0, column).figure;
    return {plot.left() + (xs[size_t(column)] - x0) / (x1 - x0) * plot.width(),
            plot.bottom() - (figure - low) / (high - low) * plot.height()};
}

int ParameterLineChart::columnAt(QPoint pos) const {
    if (!m_map || m_map->columnCount() == 0 || std::isnan(m_map->lowest()))
        return -1;
    int best = -1;
    // Only dots within 8 pixels count. Because of `<=`, the later column wins a tie.
    double bestDistance = 8;
    for (int c = 0; c < m_map->columnCount(); ++c) {
        if (std::isnan(m_map->cell(0, c).figure))
            continue;
        const QPointF d = dotCentre(c) - QPointF(pos);
        const double distance = std::hypot(d.x(), d.y());
        if (distance <= bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

void ParameterLineChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect plot = plotRect();
    painter.setPen(QColor(192, 192, 192));
    painter.drawRect(plot);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 2, width(), fontMetrics().height()), Qt::AlignHCenter, m_figure);
    painter.drawText(QRect(0, height() - fontMetrics().height() - 2, width(), fontMetrics().height()),
                     Qt::AlignHCenter, m_parameter);
    // A map with no columns, or lowest() NaN (no cell has a figure), leaves only the frame, the
    // titles and this notice.
    if (!m_map || m_map->columnCount() == 0 || std::isnan(m_map->lowest())) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No figures"));
        return;
    }
    const QLocale locale;
    // Labels the lowest and highest figures at their heights; when they are equal, both sit at the
    // bottom edge.
    for (const double v : {m_map->lowest(), m_map->highest()}) {
        const int y = int(plot.bottom() -
                          (v - m_map->lowest()) /
                              (m_map->highest() == m_map->lowest() ? 1 : m_map->highest() - m_map->lowest()) *
                              plot.height());
        painter.drawText(QRect(0, y - 8, plot.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         locale.toString(v, 'f', 2));
    }
    QPolygonF line;
    for (int c = 0; c < m_map->columnCount(); ++c) {
        const QPointF centre = dotCentre(c);
        painter.drawText(QRectF(centre.x() - 30, plot.bottom() + 2, 60, fontMetrics().height()),
                         Qt::AlignHCenter, locale.toString(m_map->columnValues()[size_t(c)], 'g', 12));
        // Columns without a figure are left out, so the polyline joins the defined neighbours
        // across the gap.
        if (!std::isnan(m_map->cell(0, c).figure))
            line << centre;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 90, 180), 2));
    painter.drawPolyline(line);
    painter.setBrush(QColor(0, 90, 180));
    for (const QPointF& p : line)
        painter.drawEllipse(p, 3.5, 3.5);
}

void ParameterLineChart::mouseReleaseEvent(QMouseEvent* event) {
    const int column = columnAt(event->position().toPoint());
    // Any column columnAt returns has a defined figure, so the cell holds a report.
    if (column >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT reportOpened(m_map->cell(0, column).reportId);
    QWidget::mouseReleaseEvent(event);
}

} // namespace sv::browse
