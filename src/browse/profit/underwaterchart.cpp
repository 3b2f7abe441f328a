/*
 * Draws how far the equity sits below its running peak, under the profit chart, with a wrapping
 * legend row and a check box at the bottom. setPoints computes the Drawdown once, rebuilds the
 * legend texts and refits the legend's row count. Painting, hit testing and the size hints all
 * place the legend through layoutLegend, so the rows painted, counted and clicked agree. X
 * positions come from the profit chart's toPixel while that chart exists, else from a linear
 * spread of the bar values over the plot. While unticked the maximum height is capped at the
 * legend's height, so the plot's room goes to the layout's other widgets.
 */
#include "browse/profit/underwaterchart.h"

#include "browse/profit/axisticks.h"
#include "browse/profit/profitchart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sv::browse {

namespace {

// The area fill is translucent; the recovery colour is reused below at alpha 30 for the band
// behind the area.
const QColor kAreaColor(220, 0, 0, 110);
const QColor kMaxColor(150, 0, 0);
const QColor kRecoveryColor(0, 90, 200);
constexpr int kMargin = 5;

} // namespace

UnderwaterChart::UnderwaterChart(const ProfitChart* timeAxis, QWidget* parent)
    : QWidget(parent), m_timeAxis(timeAxis) {
    setObjectName(QStringLiteral("Underwater"));
    // paintEvent fills its whole rectangle with the Base colour first, so Qt need not erase the
    // background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QSize UnderwaterChart::sizeHint() const {
    const QSize least = minimumSizeHint();
    const int plot = 4 * fontMetrics().height() + 2 * kMargin;
    // At least 600 wide; the plot adds four font lines and both margins only while ticked, e.g. 4
    // * 16 + 10 = 74 pixels above the legend for a 16 pixel font.
    return {std::max(600, least.width()), least.height() + (m_active ? plot : 0)};
}

QSize UnderwaterChart::minimumSizeHint() const {
    // Only the legend row: on a short page the profit chart keeps its room and this plot goes first.
    return {12 * fontMetrics().height(), legendHeight()};
}

bool UnderwaterChart::isPlotShown() const {
    // paintEvent draws the plot only when this holds; below two font lines of height only the
    // legend is painted.
    return m_active && plotRect().height() >= 2 * fontMetrics().height();
}

void UnderwaterChart::setPoints(const EquityPoints& points) {
    m_x = points.x;
    m_dates = points.date;
    // The old cursor index refers to the old points, so it is dropped; the legend texts read the
    // new drawdown through maxDrawdownText and recoveryText.
    m_drawdown = computeDrawdown(m_dates, points.profit);
    m_cursor = -1;
    // The legend's figures are what the plot shows, in words.
    QStringList figures;
    for (const QString& text : {maxDrawdownText(), recoveryText()})
        if (!text.isEmpty())
            figures << text;
    // E.g. "Max Drawdown -12.34%. Longest Recovery 45 days." when both figures exist.
    setAccessibleDescription(figures.isEmpty() ? QStringLiteral("No drawdown to chart.")
                                               : figures.join(QStringLiteral(". ")) + QLatin1Char('.'));
    // New texts can change their widths and so the number of legend rows, which must be known
    // before the next layout and paint.
    fitLegendRows();
    update();
}

void UnderwaterChart::clear() {
    setPoints({});
}

void UnderwaterChart::setCursorPoint(qsizetype point) {
    m_cursor = point;
    update();
}

QString UnderwaterChart::cursorText() const {
    if (m_cursor < 0 || m_cursor >= qsizetype(m_drawdown.depth.size()))
        return {};
    return QStringLiteral("Drawdown %1%2")
        .arg(m_drawdown.depth[size_t(m_cursor)], 0, 'f', 2)
        .arg(m_drawdown.inPercent ? QStringLiteral("%") : QString());
}

void UnderwaterChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can wrap the legend into more or fewer rows.
    fitLegendRows();
}

void UnderwaterChart::fitLegendRows() {
    // The legend's rows follow the width and the texts; the layout hears of a change in its height.
    int rows = 1;
    // Laid out at top 0 only to count the rows; the entries themselves are discarded here.
    layoutLegend(0, &rows);
    if (rows == m_legendRows)
        return;
    m_legendRows = rows;
    // While unticked the maximum height follows the legend, so a wrap to a second row raises the
    // cap; while ticked there is no cap to adjust.
    if (!m_active)
        setMaximumHeight(legendHeight());
    updateGeometry();
}

void UnderwaterChart::setDrawdownActive(bool active) {
    // An unchanged state returns early, so the signal is emitted only on a real change.
    if (m_active == active)
        return;
    m_active = active;
    // The plot's room goes to the profit chart while the area is hidden.
    setMaximumHeight(active ? QWIDGETSIZE_MAX : legendHeight());
    updateGeometry();
    update();
    Q_EMIT drawdownActiveChanged(active);
}

QString UnderwaterChart::maxDrawdownText() const {
    // A negative maxBar means there is no drawdown to mark, so the legend leaves this entry out.
    if (m_drawdown.maxBar < 0)
        return {};
    return QStringLiteral("Max Drawdown %1%2")
        .arg(m_drawdown.maxDepth, 0, 'f', 2)
        .arg(m_drawdown.inPercent ? QStringLiteral("%") : QString());
}

QString UnderwaterChart::recoveryText() const {
    const Drawdown& d = m_drawdown;
    if (d.recoveryStart < 0)
        return {};
    const double from = m_dates[size_t(d.recoveryStart)];
    const double to = m_dates[size_t(d.recoveryEnd)];
    // A date of 0 on either end counts as no date and the length is given in bars: dates 100.0 and
    // 145.7 give "45 days" (the difference floored), indexes 10 and 55 without dates give "45
    // bars".
    const QString length = from != 0 && to != 0
                               ? QStringLiteral("%1 days").arg(qint64(std::floor(to - from)))
                               : QStringLiteral("%1 bars").arg(d.recoveryEnd - d.recoveryStart);
    return QStringLiteral("Longest Recovery ") + length +
           (d.recovered ? QString() : QStringLiteral(" (not recovered)"));
}

int UnderwaterChart::legendRowHeight() const {
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // Two pixels above the taller of the text and the check box indicator, so neither is cut.
    return std::max(fontMetrics().height(), indicator) + 2;
}

int UnderwaterChart::legendHeight() const {
    // Two pixels of padding are left above the first row (layoutLegend and checkBoxRect both add
    // 2) and two below the last.
    return m_legendRows * legendRowHeight() + 4;
}

QRect UnderwaterChart::checkBoxRect() const {
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // The legend sits at the bottom of the widget; the check box is centred vertically in its
    // first row.
    const int top = height() - legendHeight() + 2 + (legendRowHeight() - indicator) / 2;
    return {8, top, indicator, indicator};
}

std::vector<UnderwaterChart::LegendEntry> UnderwaterChart::layoutLegend(int top, int* rows) const {
    const QFontMetrics fm = fontMetrics();
    const int rowHeight = legendRowHeight();
    // Every row starts where the first starts, after the check box.
    const int left = 8 + style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 6;
    // Before the widget has a width the right edge is unbounded, so every entry fits the first
    // row.
    const int right = width() > 0 ? width() - 4 : std::numeric_limits<int>::max();
    std::vector<LegendEntry> entries;
    int x = left;
    int row = 0;
    for (const auto& [colour, text] :
         {std::pair{kAreaColor, QStringLiteral("Drawdown")}, std::pair{kMaxColor, maxDrawdownText()},
          std::pair{kRecoveryColor, recoveryText()}}) {
        // An empty marker text takes no room and no row.
        if (text.isEmpty())
            continue;
        const int textWidth = fm.horizontalAdvance(text) + 2;
        // A wrap happens only after the first entry of a row, so an entry wider than the room
        // still takes a row of its own instead of wrapping forever.
        if (x > left && x + 16 + textWidth > right) {
            x = left;
            ++row;
        }
        const int y = top + 2 + row * rowHeight;
        // The 12 by 8 swatch is centred on the row; the text starts 16 pixels right of the
        // swatch's left edge.
        entries.push_back(
            {colour, text, QRect(x, y + rowHeight / 2 - 4, 12, 8), QRect(x + 16, y, textWidth, rowHeight)});
        // A 12 pixel gap separates one entry's text from the next swatch.
        x += 16 + textWidth + 12;
    }
    if (rows)
        *rows = row + 1;
    return entries;
}

std::vector<UnderwaterChart::LegendEntry> UnderwaterChart::legendEntries() const {
    return layoutLegend(height() - legendHeight(), nullptr);
}

QRect UnderwaterChart::plotRect() const {
    // The same columns as the profit chart's plot, so bars line up.
    QRect axis = m_timeAxis ? m_timeAxis->plotRect() : rect().adjusted(40, 0, -10, 0);
    // The plot fills the height above the legend less both margins, at least 1 pixel, so yPixel
    // never scales by zero.
    return {axis.left(), kMargin, axis.width(), std::max(1, height() - legendHeight() - 2 * kMargin)};
}

double UnderwaterChart::xPixel(qsizetype bar) const {
    const double x = double(m_x[size_t(bar)]);
    if (m_timeAxis)
        return m_timeAxis->toPixel(x, 0).x();
    const QRect plot = plotRect();
    // A span of at least 1 keeps a single point, or equal first and last values, from dividing by
    // zero.
    const double span = std::max<double>(1, double(m_x.back() - m_x.front()));
    return plot.left() + (x - double(m_x.front())) / span * plot.width();
}

void UnderwaterChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (isPlotShown())
        paintPlot(painter, plotRect());
    paintLegend(painter);
}

void UnderwaterChart::paintPlot(QPainter& painter, const QRect& plot) const {
    const QPalette& colours = palette();
    const QFontMetrics fm = fontMetrics();
    const Drawdown& d = m_drawdown;
    // The value axis reaches a little below the deepest point, at least 1%, down to a round tick.
    const int maxTicks = std::max(1, plot.height() / std::max(1, 2 * fm.height()));
    const AxisTicks ticks = axisTicks(std::min(-1.0, d.maxDepth * 1.05), 0, maxTicks);
    // The depths are negative: the deepest point is stretched by 5%, capped at -1 at most, then
    // floored to a tick. With maxDepth -12.34 and step 5: -12.957 / 5 = -2.59, floored to -3,
    // bottom -15. The -1e-9 takes an exact multiple one step further, so -15 becomes -20 and the
    // deepest point is not on the frame.
    const double bottom = std::floor(std::min(-1.0, d.maxDepth * 1.05) / ticks.step - 1e-9) * ticks.step;
    // Depth 0 maps to the plot's top and bottom to its lower edge, since both depth and bottom are
    // negative.
    auto yPixel = [&](double depth) { return plot.top() + depth / bottom * plot.height(); };

    painter.setPen(QPen(colours.color(QPalette::Mid), 0));
    painter.drawRect(plot);
    painter.setPen(colours.color(QPalette::Text));
    const QLocale locale;
    // The tolerance absorbs the error of repeated subtraction, so the tick at bottom is not
    // skipped.
    for (double depth = 0; depth >= bottom - ticks.step * 1e-6; depth -= ticks.step) {
        // A zero depth is passed as positive 0.0, so a negative zero never prints as "-0".
        const QString text = tickLabel(depth == 0 ? 0.0 : depth, ticks.decimals, locale) +
                             (d.inPercent ? QStringLiteral("%") : QString());
        const int y = int(yPixel(depth));
        // The margin is the profit chart's, sized for its own labels: a longer one is left out.
        if (fm.horizontalAdvance(text) > plot.left() - 4)
            continue;
        painter.drawText(QRect(0, y - fm.height() / 2, plot.left() - 4, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }

    painter.save();
    // The clip keeps the area, the band, the marker and the cursor box inside the plot; restore
    // lifts it before the legend is painted.
    painter.setClipRect(plot);
    if (!d.depth.empty()) {
        if (d.recoveryStart >= 0) {
            const double x0 = xPixel(d.recoveryStart);
            const double x1 = xPixel(d.recoveryEnd);
            // The band is at least one pixel wide, so a recovery within a single bar stays
            // visible.
            painter.fillRect(QRectF(x0, plot.top(), std::max(1.0, x1 - x0), plot.height()),
                             QColor(kRecoveryColor.red(), kRecoveryColor.green(), kRecoveryColor.blue(), 30));
        }
        QPolygonF area;
        area.reserve(qsizetype(d.depth.size()) + 2);
        // The polygon starts and ends on the zero line at the first and last bar, so its fill is
        // closed against the top.
        area << QPointF(xPixel(0), yPixel(0));
        for (size_t i = 0; i < d.depth.size(); ++i)
            area << QPointF(xPixel(qsizetype(i)), yPixel(d.depth[i]));
        area << QPointF(xPixel(qsizetype(d.depth.size()) - 1), yPixel(0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAreaColor);
        painter.drawPolygon(area);
        if (d.maxBar >= 0) {
            const double x = xPixel(d.maxBar);
            painter.setPen(QPen(kMaxColor, 1, Qt::DashLine));
            // A dashed line at the deepest level from the peak before it to the trough, where the
            // dot is drawn.
            painter.drawLine(QPointF(xPixel(d.maxPeakBar), yPixel(d.maxDepth)),
                             QPointF(x, yPixel(d.maxDepth)));
            painter.setPen(kMaxColor);
            painter.setBrush(kMaxColor);
            painter.drawEllipse(QPointF(x, yPixel(d.maxDepth)), 3, 3);
        }
    }
    if (const QString text = cursorText(); !text.isEmpty()) {
        const double x = xPixel(m_cursor);
        painter.setPen(QPen(colours.color(QPalette::Text), 0, Qt::DashLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        QRect box(0, plot.bottom() - fm.height() - 5, fm.horizontalAdvance(text) + 8, fm.height() + 4);
        // The label box flips to the left of the cursor line when it would pass the plot's right
        // edge.
        box.moveLeft(x + 4 + box.width() < plot.right() ? int(x) + 4 : int(x) - 4 - box.width());
        painter.fillRect(box, colours.color(QPalette::ToolTipBase));
        painter.setPen(colours.color(QPalette::ToolTipText));
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

void UnderwaterChart::paintLegend(QPainter& painter) const {
    // The check box, then the area and the two marked figures.
    QStyleOptionButton box;
    box.initFrom(this);
    box.rect = checkBoxRect();
    // The check box is painted from m_active; mousePressEvent is what changes it.
    box.state = (m_active ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    for (const LegendEntry& entry : legendEntries()) {
        painter.fillRect(entry.swatch, entry.colour);
        painter.drawText(entry.textRect, Qt::AlignVCenter, entry.text);
    }
}

void UnderwaterChart::mousePressEvent(QMouseEvent* event) {
    // The check box and the "Drawdown" entry beside it switch the plot.
    const std::vector<LegendEntry> entries = legendEntries();
    // The hit area is the check box grown by 2 pixels, joined with the first entry's text, which
    // is "Drawdown" since that text is never empty.
    QRect hit = checkBoxRect().adjusted(-2, -2, 2, 2);
    if (!entries.empty())
        hit = hit.united(entries.front().textRect);
    if (event->button() == Qt::LeftButton && hit.contains(event->position().toPoint()))
        setDrawdownActive(!m_active);
    // The base handler still runs, whether or not the press switched the plot.
    QWidget::mousePressEvent(event);
}

} // namespace sv::browse
