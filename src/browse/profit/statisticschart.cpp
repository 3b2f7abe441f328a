/*
 * Draws small charts for the Statistics view. setSeries stores the series, computes the data
 * bounds once and schedules a repaint. paintEvent maps those bounds onto a plot rectangle, leaving
 * margins for the axis labels. Bars, points and lines share one mapping, so series drawn together
 * stay aligned. The bounds and the bar width are the state the two methods share.
 */
#include "browse/profit/statisticschart.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace sv::browse {

StatisticsChart::StatisticsChart(QString title, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)) {
    setMinimumSize(160, 120);
}

void StatisticsChart::setSeries(std::vector<Series> series, double barWidth) {
    m_series = std::move(series);
    m_barWidth = barWidth;
    // Bottom and top start at 0, so the y range always includes zero and the zero line and bar
    // bases stay in view.
    double left = 0, right = 0, bottom = 0, top = 0;
    bool first = true;
    for (const Series& s : m_series) {
        for (const QPointF& p : s.points) {
            // A bar reaches barWidth past its left edge, so the last bin fits inside the x range.
            const double pr = s.style == Style::Bars ? p.x() + barWidth : p.x();
            left = first ? p.x() : std::min(left, p.x());
            right = first ? pr : std::max(right, pr);
            bottom = std::min(bottom, p.y());
            top = std::max(top, p.y());
            first = false;
        }
    }
    // Degenerate ranges are widened by 1 to avoid division by zero in toX and toY; a single point
    // at x = 3 spans 3 to 4.
    if (right <= left)
        right = left + 1;
    if (top <= bottom)
        top = bottom + 1;
    m_bounds = QRectF(QPointF(left, bottom), QPointF(right, top));
    update();
}

void StatisticsChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics fm = fontMetrics();
    painter.setPen(palette().text().color());
    painter.drawText(QRect(0, 2, width(), fm.height()), Qt::AlignHCenter, m_title);
    if (m_series.empty())
        return;

    const QLocale locale;
    const auto label = [&](double v) { return locale.toString(v, 'g', 4); };
    const int labelWidth =
        std::max(fm.horizontalAdvance(label(m_bounds.top())), fm.horizontalAdvance(label(m_bounds.bottom())));
    // Leaves room for the y labels on the left, the title above and the x labels below.
    const QRectF plot(labelWidth + 8, fm.height() + 6, width() - labelWidth - 16,
                      height() - 2 * fm.height() - 12);
    // A widget too small for a readable plot shows only its title.
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const auto toX = [&](double x) {
        return plot.left() + (x - m_bounds.left()) / m_bounds.width() * plot.width();
    };
    // m_bounds was built with the lowest value as top(), because QRectF's top is its smaller y.
    // toY puts that value at plot.bottom(), so larger values rise.
    const auto toY = [&](double y) {
        return plot.bottom() - (y - m_bounds.top()) / m_bounds.height() * plot.height();
    };

    painter.setPen(palette().mid().color());
    painter.drawRect(plot);
    painter.drawLine(QPointF(plot.left(), toY(0)), QPointF(plot.right(), toY(0)));
    painter.setPen(palette().text().color());
    // bottom() holds the highest value, so it is labelled at the top of the plot.
    painter.drawText(QRectF(0, plot.top() - fm.height() / 2.0, labelWidth + 4, fm.height()), Qt::AlignRight,
                     label(m_bounds.bottom()));
    painter.drawText(QRectF(0, plot.bottom() - fm.height() / 2.0, labelWidth + 4, fm.height()),
                     Qt::AlignRight, label(m_bounds.top()));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignLeft,
                     label(m_bounds.left()));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignRight,
                     label(m_bounds.right()));

    // Clipping keeps bars and paths inside the frame.
    painter.setClipRect(plot);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Series& s : m_series) {
        switch (s.style) {
        case Style::Bars:
            // Bars are drawn without antialiasing for crisp edges, and the half-pixel inset leaves
            // a gap between neighbouring bins.
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const QPointF& p : s.points)
                painter.fillRect(
                    QRectF(QPointF(toX(p.x()), toY(p.y())), QPointF(toX(p.x() + m_barWidth), toY(0)))
                        .normalized()
                        .adjusted(0.5, 0, -0.5, 0),
                    s.color);
            painter.setRenderHint(QPainter::Antialiasing, true);
            break;
        case Style::Points: {
            QPolygonF dots;
            dots.reserve(qsizetype(s.points.size()));
            for (const QPointF& p : s.points)
                dots.append(QPointF(toX(p.x()), toY(p.y())));
            // A 3-pixel pen with round caps turns each point into a visible dot.
            painter.setPen(QPen(s.color, 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawPoints(dots);
            break;
        }
        case Style::Lines: {
            QPainterPath path;
            // Each series is one connected path from its first point to its last.
            for (size_t i = 0; i < s.points.size(); ++i) {
                const QPointF p(toX(s.points[i].x()), toY(s.points[i].y()));
                if (i == 0)
                    path.moveTo(p);
                else
                    path.lineTo(p);
            }
            painter.setPen(QPen(s.color, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            break;
        }
        }
    }
}

} // namespace sv::browse
