#include "browse/overlay/overlaychart.h"

#include "store/blobs.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

struct Range {
    double min = 0;
    double max = 0;
    bool set = false;

    void include(double v) {
        if (!std::isfinite(v))
            return;
        min = set ? std::min(min, v) : v;
        max = set ? std::max(max, v) : v;
        set = true;
    }
    // Room above and below, and some span when all values are equal.
    void widen() {
        const double span = max - min;
        const double pad = span > 0 ? span * 0.05 : std::max(std::abs(max) * 0.05, 1.0);
        min -= pad;
        max += pad;
    }
};

// Rounded steps (1, 2 or 5 times a power of ten) giving about `count` ticks over a range.
double tickStep(const Range& range, int count) {
    const double raw = (range.max - range.min) / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

constexpr int kMargin = 10;
constexpr int kAxisWidth = 72;
constexpr int kSwatch = 14;

} // namespace

OverlayChart::OverlayChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EquityOverlayChart"));
    setAccessibleName(QStringLiteral("Equity curves side by side"));
    setMinimumSize(300, 200);
}

void OverlayChart::setCurves(std::vector<OverlayCurve> curves) {
    m_curves = std::move(curves);
    update();
}

QColor OverlayChart::curveColour(int index) {
    // Twenty colours at least 60 apart (RGB distance) from each other and 100 from white.
    static const QRgb kColours[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2,
                                    0x7f7f7f, 0xbcbd22, 0x17becf, 0x0b3d91, 0xff9896, 0x006400, 0x800000,
                                    0xc5b0d5, 0x4b0082, 0x000000, 0xff00ff, 0x808000, 0x00ff7f};
    constexpr int count = int(std::size(kColours));
    if (index < count)
        return QColor(kColours[index]);
    return QColor::fromHsvF(std::fmod(0.618033988749895 * index, 1.0), 0.85, 0.75);
}

QString OverlayChart::axisTitle(bool percent) {
    return percent ? QStringLiteral("Equity, % of starting capital (Simulator)")
                   : QStringLiteral("Profit from 0, money (ChartScript)");
}

bool OverlayChart::hasAxis(bool percent) const {
    return std::any_of(m_curves.begin(), m_curves.end(),
                       [&](const OverlayCurve& c) { return c.percent == percent; });
}

QImage OverlayChart::toImage() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paintChart(painter, size());
    return image;
}

void OverlayChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintChart(painter, size());
}

void OverlayChart::paintChart(QPainter& painter, QSize size) const {
    painter.fillRect(QRect(QPoint(), size), Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    if (m_curves.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(QPoint(), size), Qt::AlignCenter, QStringLiteral("No reports selected"));
        return;
    }
    const bool percentAxis = hasAxis(true);
    const bool moneyAxis = hasAxis(false);

    // Legend rows under the plot, as many items a row as fit.
    int itemWidth = 0;
    for (const OverlayCurve& curve : m_curves)
        itemWidth = std::max(itemWidth, metrics.horizontalAdvance(curve.label) + kSwatch + 16);
    const int columns = std::max(1, (size.width() - 2 * kMargin) / std::max(itemWidth, 1));
    const int rows = (int(m_curves.size()) + columns - 1) / columns;
    const int legendHeight = rows * (metrics.height() + 2) + kMargin;

    // The first kind shown takes the left axis; the money axis goes right when both are shown.
    const int plotRight = size.width() - kMargin - (percentAxis && moneyAxis ? kAxisWidth : 0);
    const QRect plot(QPoint(kMargin + kAxisWidth, kMargin + metrics.height()),
                     QPoint(plotRight, size.height() - legendHeight - metrics.height() - 8));
    if (plot.width() < 20 || plot.height() < 20)
        return;

    Range time;
    Range percent;
    Range money;
    for (const OverlayCurve& curve : m_curves) {
        for (const double d : curve.dates)
            if (d != 0)
                time.include(d);
        for (const double v : curve.values)
            (curve.percent ? percent : money).include(v);
    }
    if (!time.set)
        time = {0, 1, true};
    if (time.max == time.min)
        time.max = time.min + 1;
    for (Range* r : {&percent, &money})
        if (r->set)
            r->widen();

    const auto xPixel = [&](double date) {
        return plot.left() + (date - time.min) / (time.max - time.min) * plot.width();
    };
    const auto yPixel = [&](const Range& r, double v) {
        return plot.bottom() - (v - r.min) / (r.max - r.min) * plot.height();
    };

    // Grid and value labels of each axis, the titles above the axes.
    painter.setPen(QColor(192, 192, 192));
    painter.drawRect(plot);
    const auto drawAxis = [&](const Range& r, bool onLeft, const QString& title) {
        const double step = tickStep(r, 6);
        painter.setPen(Qt::black);
        for (double v = std::ceil(r.min / step) * step; v <= r.max; v += step) {
            const int y = int(yPixel(r, v));
            const QString text = QLocale().toString(v, 'f', step < 1 ? 2 : 0);
            if (onLeft) {
                painter.setPen(QColor(225, 225, 225));
                painter.drawLine(plot.left(), y, plot.right(), y);
                painter.setPen(Qt::black);
                painter.drawText(
                    QRect(kMargin, y - metrics.height() / 2, plot.left() - kMargin - 4, metrics.height()),
                    Qt::AlignRight | Qt::AlignVCenter, text);
            } else {
                painter.drawText(
                    QRect(plot.right() + 4, y - metrics.height() / 2, kAxisWidth, metrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
        painter.drawText(QRect(onLeft ? kMargin : plot.right() - 400, 2, 400, metrics.height()),
                         (onLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, title);
    };
    if (percent.set)
        drawAxis(percent, true, axisTitle(true));
    if (money.set)
        drawAxis(money, !percent.set, axisTitle(false));

    // Date labels: first, last and three between.
    painter.setPen(Qt::black);
    for (int i = 0; i <= 4; ++i) {
        const double d = time.min + (time.max - time.min) * i / 4;
        const QString text = store::fromOleDate(d).date().toString(QStringLiteral("yyyy-MM-dd"));
        const int x = int(xPixel(d));
        const int w = metrics.horizontalAdvance(text);
        painter.drawText(std::clamp(x - w / 2, 0, size.width() - w), plot.bottom() + metrics.ascent() + 4,
                         text);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(plot);
    for (size_t c = 0; c < m_curves.size(); ++c) {
        const OverlayCurve& curve = m_curves[c];
        const Range& r = curve.percent ? percent : money;
        QPolygonF line;
        line.reserve(qsizetype(curve.values.size()));
        for (size_t i = 0; i < curve.values.size() && i < curve.dates.size(); ++i)
            if (curve.dates[i] != 0 && std::isfinite(curve.values[i]))
                line << QPointF(xPixel(curve.dates[i]), yPixel(r, curve.values[i]));
        painter.setPen(QPen(curveColour(int(c)), 1.5));
        painter.drawPolyline(line);
    }
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Legend.
    const int legendTop = size.height() - legendHeight + 4;
    for (size_t c = 0; c < m_curves.size(); ++c) {
        const int x = kMargin + int(c % size_t(columns)) * itemWidth;
        const int y = legendTop + int(c / size_t(columns)) * (metrics.height() + 2);
        painter.fillRect(QRect(x, y + (metrics.height() - 4) / 2, kSwatch, 4), curveColour(int(c)));
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + kSwatch + 4, y, itemWidth - kSwatch - 4, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_curves[c].label);
    }
}

} // namespace sv::browse
