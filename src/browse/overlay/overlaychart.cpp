/*
 * Draws several equity curves over one shared date axis, with a date cursor and a time zoom.
 * setCurves merges all curves' nonzero dates into the sorted, unique m_dates; the cursor indexes
 * that list and its ends set the zoom's full range. paintChart serves both the widget and toImage.
 * It lays out the plot and legend, takes the values within the shown dates as one range for
 * per-cent curves and one for money curves, then draws the grid, curves, legend, cursor dots and
 * cursor box. Mouse and keys move m_cursor or the zoom, and each change goes through changed(),
 * which renews the accessible description and repaints.
 */
#include "browse/overlay/overlaychart.h"

#include "store/blobs.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

// min and max of the finite values seen; set stays false until one arrives, so a curve kind with
// no finite value gets no axis.
struct Range {
    double min = 0;
    double max = 0;
    bool set = false;

    void include(double v) {
        if (!std::isfinite(v))
            return;
        // The first value sets both ends.
        min = set ? std::min(min, v) : v;
        max = set ? std::max(max, v) : v;
        set = true;
    }
    // Room above and below, and some span when all values are equal.
    void widen() {
        const double span = max - min;
        // 90..110 gets 1 of padding each side and becomes 89..111. All values 200 give 190..210,
        // and all 0 give -1..1.
        const double pad = span > 0 ? span * 0.05 : std::max(std::abs(max) * 0.05, 1.0);
        min -= pad;
        max += pad;
    }
};

// Rounded steps (1, 2 or 5 times a power of ten) giving about `count` ticks over a range.
double tickStep(const Range& range, int count) {
    // For 0..1000 over 6 ticks, raw is 166.7 and power is 100, so the first multiple not below raw
    // is 2 and the step is 200.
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
constexpr double kKeyZoom = 0.5; // a + key halves the dates shown, a - key doubles them

QString dateText(double date) {
    // The stored day number goes through store::fromOleDate and is shown as year-month-day.
    return store::fromOleDate(date).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

OverlayChart::OverlayChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EquityOverlayChart"));
    setAccessibleName(QStringLiteral("Equity curves side by side"));
    setMinimumSize(300, 200);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // the cursor follows the mouse without a button held
    // Sets the accessible description for the empty chart.
    changed();
}

void OverlayChart::setCurves(std::vector<OverlayCurve> curves) {
    m_curves = std::move(curves);
    m_dates.clear();
    for (const OverlayCurve& curve : m_curves)
        for (const double d : curve.dates)
            if (d != 0) // a date of 0 is a bar never written
                m_dates.push_back(d);
    // Sorting and dropping duplicates gives one index per distinct date across all curves; the
    // cursor and stepCursor rely on that order.
    std::sort(m_dates.begin(), m_dates.end());
    m_dates.erase(std::unique(m_dates.begin(), m_dates.end()), m_dates.end());
    // With no dates, the zoom still gets a range of width 1.
    if (m_dates.empty())
        m_zoom.setFullRange(0, 1);
    else
        m_zoom.setFullRange(m_dates.front(), m_dates.back());
    // An old cursor index would point into the replaced date list.
    m_cursor = -1;
    changed();
}

void OverlayChart::changed() {
    setAccessibleDescription(textAlternative());
    update();
}

void OverlayChart::zoomTo(double fromDate, double toDate) {
    // changed() runs only when the zoom really moved.
    if (m_zoom.zoomTo(fromDate, toDate))
        changed();
}

void OverlayChart::resetZoom() {
    if (m_zoom.reset())
        changed();
    update();
}

void OverlayChart::setCursorIndex(qsizetype index) {
    // -1 means no cursor. Other out-of-range indexes and the current index are ignored, so
    // cursorMoved fires only on a real move.
    if (index < -1 || index >= qsizetype(m_dates.size()) || index == m_cursor)
        return;
    m_cursor = index;
    changed();
    Q_EMIT cursorMoved(index);
}

std::optional<double> OverlayChart::valueAt(int curve, double date) const {
    if (curve < 0 || curve >= int(m_curves.size()))
        return std::nullopt;
    const OverlayCurve& c = m_curves[size_t(curve)];
    // count keeps the search within both lists when dates and values differ in length.
    const size_t count = std::min(c.dates.size(), c.values.size());
    const auto end = c.dates.begin() + qsizetype(count);
    // The bar used is the last one dated at or before the date, so a curve holds its value until
    // its next bar.
    const auto after = std::upper_bound(c.dates.begin(), end, date);
    // Gives no value before a curve's first date or after its last. With dates {10, 20, 30}, date
    // 25 gives bar 20's value, 30 gives bar 30's, and 5 or 31 give none.
    if (after == c.dates.begin() || (after == end && count > 0 && date > c.dates[count - 1]))
        return std::nullopt;
    const size_t bar = size_t(after - c.dates.begin()) - 1;
    // Unwritten bars (date 0) and non-finite values give no value.
    if (c.dates[bar] == 0 || !std::isfinite(c.values[bar]))
        return std::nullopt;
    return c.values[bar];
}

QString OverlayChart::formatValue(int curve, double value) const {
    // Two decimals in the user's locale, with " %" after per-cent curves.
    const QString number = QLocale().toString(value, 'f', 2);
    return m_curves[size_t(curve)].percent ? number + QStringLiteral(" %") : number;
}

QStringList OverlayChart::cursorLines() const {
    if (m_cursor < 0)
        return {};
    const double date = m_dates[size_t(m_cursor)];
    // The date comes first, then one line per curve in curve order; paintCursor relies on that
    // order when it places swatches.
    QStringList lines{dateText(date)};
    for (int c = 0; c < int(m_curves.size()); ++c) {
        const std::optional<double> value = valueAt(c, date);
        lines << m_curves[size_t(c)].label + QStringLiteral(": ") +
                     (value ? formatValue(c, *value) : QStringLiteral("no bar"));
    }
    return lines;
}

QString OverlayChart::textAlternative() const {
    if (m_dates.empty())
        return QStringLiteral("No reports selected.");
    const TimeZoom::Range shown = m_zoom.shown();
    QString text = QStringLiteral("%1 equity curves, dates %2 to %3%4.")
                       .arg(m_curves.size())
                       .arg(dateText(shown.min), dateText(shown.max),
                            m_zoom.isZoomed() ? QStringLiteral(" (zoomed)") : QString());
    const QStringList lines = cursorLines();
    if (!lines.isEmpty())
        text += QStringLiteral(" Cursor at ") + lines.join(QStringLiteral("; ")) + QLatin1Char('.');
    return text;
}

void OverlayChart::stepCursor(int step) {
    if (m_dates.empty())
        return;
    const TimeZoom::Range shown = m_zoom.shown();
    // first and last bound the dates inside the shown range; with none inside, the cursor stays as
    // it is.
    const auto first = std::lower_bound(m_dates.begin(), m_dates.end(), shown.min);
    const auto last = std::upper_bound(m_dates.begin(), m_dates.end(), shown.max);
    if (first == last)
        return;
    const qsizetype low = qsizetype(first - m_dates.begin());
    // high is inclusive: the last shown date's index.
    const qsizetype high = qsizetype(last - m_dates.begin()) - 1;
    // Without a cursor, or one outside the shown dates, a key starts it at the near edge.
    if (m_cursor < low || m_cursor > high)
        setCursorIndex(step > 0 ? low : high);
    else
        setCursorIndex(std::clamp(m_cursor + step, low, high));
}

void OverlayChart::zoomAroundCursor(double factor) {
    const TimeZoom::Range shown = m_zoom.shown();
    // The zoom centres on the cursor's date, or on the middle of the shown range when there is no
    // cursor.
    const double centre = m_cursor >= 0 ? m_dates[size_t(m_cursor)] : (shown.min + shown.max) / 2;
    if (m_zoom.zoomBy(factor, centre))
        changed();
}

void OverlayChart::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        return stepCursor(-1);
    case Qt::Key_Right:
        return stepCursor(1);
    case Qt::Key_Home:
        // Home and End step by the whole date count, and stepCursor's clamp stops at the first or
        // last shown date.
        return stepCursor(-int(m_dates.size()));
    case Qt::Key_End:
        return stepCursor(int(m_dates.size()));
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Plus and Equal both zoom in, so + works whether or not Shift is held.
        return zoomAroundCursor(kKeyZoom);
    case Qt::Key_Minus:
        return zoomAroundCursor(1 / kKeyZoom);
    case Qt::Key_0:
        return resetZoom();
    case Qt::Key_Escape:
        // Unzoomed, Escape is the window's (it closes).
        if (m_zoom.isZoomed())
            return resetZoom();
        break;
    default:
        break;
    }
    // Keys not handled here, and Escape when unzoomed, go to the base class.
    QWidget::keyPressEvent(event);
}

QRect OverlayChart::plotRect() const {
    // The layout is worked out anew from the size and font on each call.
    return layout(size(), fontMetrics()).plot;
}

double OverlayChart::dateToPixel(double date) const {
    const QRect plot = plotRect();
    return m_zoom.pixelOf(date, plot.left(), plot.width());
}

void OverlayChart::resizeEvent(QResizeEvent* event) {
    // A drag is held in pixels of the old plot, so a resize drops it.
    m_zoom.cancelDrag();
    QWidget::resizeEvent(event);
}

void OverlayChart::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A zoom drag needs at least two dates; other presses go to the base class.
    if (event->button() == Qt::LeftButton && plotRect().contains(pos) && m_dates.size() > 1) {
        m_zoom.startDrag(pos.x());
        return;
    }
    QWidget::mousePressEvent(event);
}

void OverlayChart::mouseMoveEvent(QMouseEvent* event) {
    const QRect plot = plotRect();
    const QPoint pos = event->position().toPoint();
    if (m_zoom.isDragging()) {
        // The drag end is clamped to the plot, so the selection stays inside it.
        m_zoom.moveDrag(std::clamp(pos.x(), plot.left(), plot.right()));
        update();
    }
    // Outside the plot the cursor is cleared; inside, its index comes from TimeZoom::nearest for
    // the time under the mouse.
    if (!plot.contains(pos))
        return setCursorIndex(-1);
    setCursorIndex(TimeZoom::nearest(m_dates, m_zoom.timeAt(pos.x(), plot.left(), plot.width())));
}

void OverlayChart::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_zoom.isDragging())
        return QWidget::mouseReleaseEvent(event);
    const QRect plot = plotRect();
    // changed() runs only when finishDrag reports a new zoom; update repaints either way.
    if (m_zoom.finishDrag(plot.left(), plot.width()))
        changed();
    update();
}

void OverlayChart::mouseDoubleClickEvent(QMouseEvent* event) {
    resetZoom();
    QWidget::mouseDoubleClickEvent(event);
}

void OverlayChart::leaveEvent(QEvent* event) {
    // Leaving the widget clears the cursor.
    setCursorIndex(-1);
    QWidget::leaveEvent(event);
}

QColor OverlayChart::curveColour(int index) {
    // Twenty colours at least 60 apart (RGB distance) from each other and 100 from white.
    static const QRgb kColours[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2,
                                    0x7f7f7f, 0xbcbd22, 0x17becf, 0x0b3d91, 0xff9896, 0x006400, 0x800000,
                                    0xc5b0d5, 0x4b0082, 0x000000, 0xff00ff, 0x808000, 0x00ff7f};
    // Past the table, the hue steps by a fixed fraction per index, wrapped into 0..1 by fmod, with
    // fixed saturation and value.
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

OverlayChart::Layout OverlayChart::layout(QSize size, const QFontMetrics& metrics) const {
    Layout l;
    // Legend rows under the plot, as many items a row as fit.
    for (const OverlayCurve& curve : m_curves)
        l.itemWidth = std::max(l.itemWidth, metrics.horizontalAdvance(curve.label) + kSwatch + 16);
    // A width of 620 with items 150 wide gives (620 - 20) / 150 = 4 columns, and 9 curves then
    // take 3 rows.
    l.columns = std::max(1, (size.width() - 2 * kMargin) / std::max(l.itemWidth, 1));
    const int rows = (int(m_curves.size()) + l.columns - 1) / l.columns;
    l.legendHeight = rows * (metrics.height() + 2) + kMargin;
    // The first kind shown takes the left axis; the money axis goes right when both are shown.
    const int plotRight = size.width() - kMargin - (hasAxis(true) && hasAxis(false) ? kAxisWidth : 0);
    // kAxisWidth is always kept on the left. The plot starts below one text line for the axis
    // titles and ends above the date labels (one line plus 8 pixels) and the legend.
    l.plot = QRect(QPoint(kMargin + kAxisWidth, kMargin + metrics.height()),
                   QPoint(plotRight, size.height() - l.legendHeight - metrics.height() - 8));
    return l;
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
    painter.setFont(font());
    // The background is white whatever the palette, in the widget and in images alike.
    painter.fillRect(QRect(QPoint(), size), Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    if (m_curves.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(QPoint(), size), Qt::AlignCenter, QStringLiteral("No reports selected"));
        return;
    }
    const Layout l = layout(size, metrics);
    const QRect& plot = l.plot;
    // A plot under 20 pixels either way leaves only the background.
    if (plot.width() < 20 || plot.height() < 20)
        return;

    // Value ranges of the bars shown, so a zoom also stretches the values.
    const TimeZoom::Range time = m_zoom.shown();
    Range percent;
    Range money;
    // Only bars inside the shown dates count, so zooming in rescales the values to what is
    // visible.
    for (const OverlayCurve& curve : m_curves)
        for (size_t i = 0; i < curve.values.size() && i < curve.dates.size(); ++i)
            if (curve.dates[i] != 0 && curve.dates[i] >= time.min && curve.dates[i] <= time.max)
                (curve.percent ? percent : money).include(curve.values[i]);
    for (Range* r : {&percent, &money})
        if (r->set)
            r->widen();

    const auto xPixel = [&](double date) { return m_zoom.pixelOf(date, plot.left(), plot.width()); };
    const auto yPixel = [&](const Range& r, double v) {
        // With a range of 0..200 and a plot 100 pixels high, value 50 sits 25 pixels above the
        // bottom.
        return plot.bottom() - (v - r.min) / (r.max - r.min) * plot.height();
    };

    // Grid and value labels of each axis, the titles above the axes.
    painter.setPen(QColor(192, 192, 192));
    painter.drawRect(plot);
    const auto drawAxis = [&](const Range& r, bool onLeft, const QString& title) {
        // About six ticks; labels show two decimals only when the step is below 1.
        const double step = tickStep(r, 6);
        painter.setPen(Qt::black);
        // Ticks start at the first multiple of the step at or above the minimum: a minimum of -3
        // with step 2 starts at -2.
        for (double v = std::ceil(r.min / step) * step; v <= r.max; v += step) {
            const int y = int(yPixel(r, v));
            const QString text = QLocale().toString(v, 'f', step < 1 ? 2 : 0);
            // Only the left axis draws grid lines, so two axes never give two sets of lines.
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
        // Titles sit in 400-pixel boxes on the top line, left-aligned over the left axis and
        // right-aligned over the right one.
        painter.drawText(QRect(onLeft ? kMargin : plot.right() - 400, 2, 400, metrics.height()),
                         (onLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, title);
    };
    // Per cent takes the left axis whenever it is shown; money goes on the left only without it.
    if (percent.set)
        drawAxis(percent, true, axisTitle(true));
    if (money.set)
        drawAxis(money, !percent.set, axisTitle(false));

    // Date labels: first, last and three between.
    painter.setPen(Qt::black);
    for (int i = 0; i <= 4; ++i) {
        // Five labels spread evenly over the shown range, each clamped below to stay within the
        // widget's width.
        const double d = time.min + (time.max - time.min) * i / 4;
        const QString text = dateText(d);
        const int x = int(xPixel(d));
        const int w = metrics.horizontalAdvance(text);
        painter.drawText(std::clamp(x - w / 2, 0, size.width() - w), plot.bottom() + metrics.ascent() + 4,
                         text);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    // Curves are clipped to the plot, so bars outside the shown dates draw nothing over the axes.
    painter.setClipRect(plot);
    for (size_t c = 0; c < m_curves.size(); ++c) {
        const OverlayCurve& curve = m_curves[c];
        const Range& r = curve.percent ? percent : money;
        if (!r.set)
            continue;
        QPolygonF line;
        line.reserve(qsizetype(curve.values.size()));
        // Unwritten and non-finite bars are skipped, so the line joins the bars on either side of
        // them.
        for (size_t i = 0; i < curve.values.size() && i < curve.dates.size(); ++i)
            if (curve.dates[i] != 0 && std::isfinite(curve.values[i]))
                line << QPointF(xPixel(curve.dates[i]), yPixel(r, curve.values[i]));
        painter.setPen(QPen(curveColour(int(c)), 1.5));
        painter.drawPolyline(line);
    }
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Legend.
    const int legendTop = size.height() - l.legendHeight + 4;
    for (size_t c = 0; c < m_curves.size(); ++c) {
        // Items fill each row left to right; an item's column is its index modulo the column
        // count.
        const int x = kMargin + int(c % size_t(l.columns)) * l.itemWidth;
        const int y = legendTop + int(c / size_t(l.columns)) * (metrics.height() + 2);
        painter.fillRect(QRect(x, y + (metrics.height() - 4) / 2, kSwatch, 4), curveColour(int(c)));
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + kSwatch + 4, y, l.itemWidth - kSwatch - 4, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_curves[c].label);
    }
    // A dot where the cursor line meets each curve, in its colour.
    if (m_cursor >= 0) {
        const double date = m_dates[size_t(m_cursor)];
        painter.setRenderHint(QPainter::Antialiasing);
        for (int c = 0; c < int(m_curves.size()); ++c) {
            const std::optional<double> value = valueAt(c, date);
            const Range& r = m_curves[size_t(c)].percent ? percent : money;
            // No dot for a curve without a value or without an axis, or when the cursor's date
            // lies outside the shown range.
            if (!value || !r.set || date < time.min || date > time.max)
                continue;
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(curveColour(c));
            painter.drawEllipse(QPointF(xPixel(date), yPixel(r, *value)), 3.5, 3.5);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    paintCursor(painter, plot);
}

void OverlayChart::paintCursor(QPainter& painter, const QRect& plot) const {
    // A zoom drag shows as a translucent band across the plot's full height.
    if (m_zoom.isDragging()) {
        painter.fillRect(QRect(QPoint(std::min(m_zoom.dragFrom(), m_zoom.dragTo()), plot.top()),
                               QPoint(std::max(m_zoom.dragFrom(), m_zoom.dragTo()), plot.bottom())),
                         QColor(0, 90, 200, 40));
    }
    if (m_cursor < 0)
        return;
    const double x = m_zoom.pixelOf(m_dates[size_t(m_cursor)], plot.left(), plot.width());
    // A cursor date outside the shown range gets no line and no box.
    if (x < plot.left() || x > plot.right())
        return;
    // save and restore keep the dashed pen and the box brush from reaching later drawing.
    painter.save();
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    // A box beside the line: the date, then each curve's value with its colour's swatch.
    const QStringList lines = cursorLines();
    const QFontMetrics metrics = painter.fontMetrics();
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    QRect box(0, plot.top() + 2, width + kSwatch + 12, int(lines.size()) * lineHeight + 6);
    // The box goes right of the line when it ends before the plot's right edge; otherwise it goes
    // left, never past the widget's left edge.
    box.moveLeft(int(x) + 6 + box.width() < plot.right() ? int(x) + 6
                                                         : std::max(0, int(x) - 6 - box.width()));
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(QColor(255, 255, 225));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    for (int i = 0; i < int(lines.size()); ++i) {
        const QRect row(box.left() + 4, box.top() + 3 + i * lineHeight, box.width() - 8, lineHeight);
        // Row 0 holds the date; row i holds curve i - 1, so its swatch takes that curve's colour.
        if (i > 0)
            painter.fillRect(QRect(row.left(), row.center().y() - 2, kSwatch - 4, 4), curveColour(i - 1));
        painter.setPen(Qt::black);
        painter.drawText(row.adjusted(kSwatch, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    painter.restore();
}

} // namespace sv::browse
