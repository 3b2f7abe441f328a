/*
 * Draws a report's equity curve and its related series as a widget, with value and date axes, a
 * legend of check boxes, a hover cursor and drag-to-zoom along the x values. setPoints stores the
 * points, records each series' value range and whether it holds anything other than 0, and resets
 * the zoom. computeLayout places the legend, plot rectangle, value ticks and date labels; the
 * result is cached in m_layout until invalidate() or a size change makes it stale. paintChart
 * draws the background, axes, series, cursor and legend in that order, so the cursor and legend
 * lie on top of the series. Series with more than two points per plot pixel are reduced per pixel
 * column by reducedLine and cached until the plot's left edge or width changes.
 */
#include "browse/profit/profitchart.h"

#include "browse/profit/axisticks.h"
#include "browse/tables/placeholder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

constexpr int kTopMargin = 20;
constexpr int kRightMargin = 20;
constexpr int kValueOffset = 5; // room above the highest and below the lowest value
// Length of the axis ticks in pixels. It also enters the height sums for the date labels.
constexpr int kTick = 4;
const QColor kGrey(128, 128, 128);

// Grid lines a quarter of the way from the background to the text, light or dark alike.
[[nodiscard]] QColor gridColor(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Integer step of a quarter: a white base with black text gives 255 + (0 - 255) / 4 = 192 in
    // each channel.
    auto mix = [](int from, int to) { return from + (to - from) / 4; };
    return {mix(base.red(), text.red()), mix(base.green(), text.green()), mix(base.blue(), text.blue())};
}

// The enum's values serve as indices into the per-series arrays.
[[nodiscard]] size_t at(ChartSeries s) {
    return size_t(s);
}

[[nodiscard]] double xPixel(double x, const QRect& plot, double xMin, double xMax) {
    // Maps xMin to plot.left() and xMax to plot.right(). Example: left 40, width 501, range 0 to
    // 100 puts x 50 at 290. computeLayout widens an empty range first, so the divisor is never 0
    // there.
    return plot.left() + (x - xMin) / (xMax - xMin) * (plot.width() - 1);
}

[[nodiscard]] double yPixelOf(double y, const QRect& plot, double yMin, double yMax) {
    // Pixel rows grow downward, so yMin lands kValueOffset above plot.bottom() and yMax
    // kValueOffset below plot.top(). With top 20 and bottom 219, the span is 189, yMin maps to 214
    // and yMax to 25.
    const double span = std::max(1, plot.height() - 1 - 2 * kValueOffset);
    return plot.bottom() - kValueOffset - (y - yMin) / (yMax - yMin) * span;
}

// A damaged blob may hold NaN or infinite values; they are charted at 0.
[[nodiscard]] float chartable(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Adds one stretch of the edge line to the path of its side.
void addPiece(QPainterPath& path, QPointF a, QPointF b) {
    // A new subpath starts only when the stretch does not continue from the path's current end, so
    // consecutive stretches on one side join into a single polyline.
    if (path.elementCount() == 0 || path.currentPosition() != a)
        path.moveTo(a);
    path.lineTo(b);
}

} // namespace

ProfitChart::ProfitChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Chart"));
    // Every pixel is painted, so there is nothing to erase on a resize.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true); // the cursor line follows the mouse without a button held
    // The equity area's colours are taken from the settings here and again on every setPoints.
    m_pointPos = m_settings.equityPos;
    m_pointNeg = m_settings.equityNeg;
}

QSize ProfitChart::sizeHint() const {
    // At least 600 wide, and at least twice the minimum height with a floor of 300.
    const QSize least = minimumSizeHint();
    return {std::max(600, least.width()), std::max(300, 2 * least.height())};
}

QSize ProfitChart::minimumSizeHint() const {
    const int line = fontMetrics().height();
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // One legend row in its frame, the date labels, the top margin and a plot four lines high (two or
    // three value labels); the same sums as the layout's.
    const int legend = std::max(line, indicator) + 4 + 6 + 4;
    // Matches the height computeLayout keeps between the legend frame and the plot's bottom edge.
    const int dates = 4 + line + kTick + 2;
    return {12 * line, legend + dates + kTopMargin + 4 * line};
}

void ProfitChart::applySettings(const ChartSettings& settings) {
    m_settings = settings;
    // No layout is needed because computeLayout reads none of the settings; colours and
    // transparency are read while painting.
    update();
}

void ProfitChart::setLocale(const QLocale& locale) {
    // The locale changes the date and number texts, so the label widths and the plot's left edge
    // can change.
    m_texts = DateTimeTexts(locale);
    invalidate();
    setAccessibleDescription(textAlternative());
}

void ProfitChart::setPoints(EquityPoints points) {
    m_points = std::move(points);
    m_pointPos = m_settings.equityPos;
    m_pointNeg = m_settings.equityNeg;
    for (int s = 0; s < kChartSeriesCount; ++s) {
        // The edge shares the equity's values, and no range is read for it.
        if (ChartSeries(s) == ChartSeries::Edge)
            continue;
        Range r;
        // Ranges use chartable values, so NaN counts as 0. Example: {-3, 5, NaN} gives -3 to 5.
        if (const std::vector<float>* v = seriesValues(ChartSeries(s)); v && !v->empty()) {
            r = {chartable(v->front()), chartable(v->front())};
            for (const float value : *v) {
                r.min = std::min(r.min, double(chartable(value)));
                r.max = std::max(r.max, double(chartable(value)));
            }
        }
        m_valueRange[size_t(s)] = r;
        // A series at 0 throughout (the cash of a report that never held any) would only cover the
        // date line, so it is neither drawn nor listed.
        m_carriesData[size_t(s)] = r.min != 0 || r.max != 0;
    }
    // The date line is present whenever there are points, and the edge follows the equity because
    // both use the same values.
    m_carriesData[at(ChartSeries::DateAxis)] = m_points.size() > 0;
    m_carriesData[at(ChartSeries::Edge)] = m_carriesData[at(ChartSeries::Equity)];
    // The full zoom range runs from the first to the last x. An empty chart gets 0 to 1 so that
    // the zoom still has a non-empty range.
    if (m_points.size() > 0)
        m_zoom.setFullRange(double(m_points.x.front()), double(m_points.x.back()));
    else
        m_zoom.setFullRange(0, 1);
    // The old cursor index may not exist in the new points. A reduced width of -1 matches no plot
    // width, so reducedLine rebuilds every series.
    m_cursor = -1;
    m_reducedWidth = -1;
    invalidate();
    setAccessibleDescription(textAlternative());
}

QString ProfitChart::textAlternative() const {
    const qsizetype n = m_points.size();
    if (n == 0)
        return QStringLiteral("No profit to chart.");
    const QLocale& locale = m_texts.locale();
    // Example text: "120 bars from <first date> to <last date>. Equity: last 1250.00, lowest
    // -300.00, highest 2000.00.", with numbers written in the locale's form.
    QString text = QStringLiteral("%1 bars from %2 to %3.")
                       .arg(locale.toString(n), m_texts.shortDate(m_points.date.front()),
                            m_texts.shortDate(m_points.date.back()));
    for (int s = 0; s < kChartSeriesCount; ++s) {
        const auto series = ChartSeries(s);
        const std::vector<float>* values = seriesValues(series);
        // The edge repeats the equity's values, and hidden or empty series are left out, so the
        // text matches what is drawn.
        if (series == ChartSeries::Edge || !values || values->empty() || !isSeriesDrawn(series))
            continue;
        const Range& r = m_valueRange[size_t(s)];
        const auto money = [&](double v) { return locale.toString(v, 'f', 2); };
        text += QStringLiteral(" %1: last %2, lowest %3, highest %4.")
                    .arg(seriesTitle(series), money(double(chartable(values->back()))), money(r.min),
                         money(r.max));
    }
    return text;
}

void ProfitChart::zoomTo(double fromX, double toX) {
    // Nothing is redrawn unless the zoom accepts the new range.
    if (m_points.size() == 0 || !m_zoom.zoomTo(fromX, toX))
        return;
    // The x range changes while the width stays the same, so the cached reductions are forced to
    // rebuild.
    m_reducedWidth = -1;
    invalidate();
}

void ProfitChart::resetZoom() {
    if (!m_zoom.reset())
        return;
    m_reducedWidth = -1;
    invalidate();
}

double ProfitChart::xAt(double pixel) const {
    // The inverse of xPixel on the current layout. With the example there, pixel 290 maps back to
    // 50. The max(1, …) keeps the divisor positive.
    ensureLayout();
    const QRect& plot = m_layout.plot;
    return m_layout.x.min +
           (pixel - plot.left()) / std::max(1, plot.width() - 1) * (m_layout.x.max - m_layout.x.min);
}

QString ProfitChart::cursorText() const {
    if (m_cursor < 0 || m_cursor >= m_points.size())
        return {};
    return m_texts.shortDate(m_points.date[size_t(m_cursor)]) + QStringLiteral("  Equity ") +
           m_texts.locale().toString(double(m_points.profit[size_t(m_cursor)]), 'f', 2);
}

void ProfitChart::setCursorPoint(qsizetype point) {
    // The signal is sent only on a real change, so mouse moves within one point's span do not
    // repeat it.
    if (point == m_cursor)
        return;
    m_cursor = point;
    update();
    Q_EMIT cursorMoved(point);
}

void ProfitChart::clear() {
    setPoints({});
}

void ProfitChart::setLongShortInLegend(bool listed) {
    if (listed == m_longShortInLegend)
        return;
    // Listing or hiding Long and Short changes the legend rows, and therefore the plot height.
    m_longShortInLegend = listed;
    invalidate();
}

void ProfitChart::setSeriesActive(ChartSeries series, bool active) {
    // Toggling Equity also toggles its edge, but toggling Edge alone leaves the area as it is.
    m_active[at(series)] = active;
    // The edge line belongs to the equity area.
    if (series == ChartSeries::Equity)
        m_active[at(ChartSeries::Edge)] = active;
    // The y range covers only drawn series, so hiding one can rescale the value axis.
    invalidate();
    setAccessibleDescription(textAlternative());
}

QString ProfitChart::seriesName(ChartSeries series) {
    switch (series) {
    case ChartSeries::DateAxis:
        return {};
    case ChartSeries::Equity:
        return QStringLiteral("Equity");
    case ChartSeries::Edge:
        return QStringLiteral("PM_Series");
    case ChartSeries::Cash:
        return QStringLiteral("Cash");
    case ChartSeries::Long:
        return QStringLiteral("Long");
    case ChartSeries::Short:
        return QStringLiteral("Short");
    case ChartSeries::BuyAndHold:
        return QStringLiteral("Buy_And_Hold");
    }
    // Reached only for values outside the enumerators.
    return {};
}

QString ProfitChart::seriesTitle(ChartSeries series) {
    // Only Buy And Hold has a title that differs from its name.
    return series == ChartSeries::BuyAndHold ? QStringLiteral("Buy And Hold") : seriesName(series);
}

// Equity and Edge share the profit values. The date axis has none.
const std::vector<float>* ProfitChart::seriesValues(ChartSeries series) const {
    switch (series) {
    case ChartSeries::Equity:
    case ChartSeries::Edge:
        return &m_points.profit;
    case ChartSeries::Cash:
        return &m_points.cash;
    case ChartSeries::Long:
        return &m_points.longEquity;
    case ChartSeries::Short:
        return &m_points.shortEquity;
    case ChartSeries::BuyAndHold:
        return &m_points.buyAndHold;
    case ChartSeries::DateAxis:
        return nullptr;
    }
    return nullptr;
}

std::vector<ChartSeries> ProfitChart::legendSeries() const {
    std::vector<ChartSeries> listed;
    // The legend order is fixed. The date line and the edge never get entries of their own.
    for (const ChartSeries s : {ChartSeries::Equity, ChartSeries::Cash, ChartSeries::Long, ChartSeries::Short,
                                ChartSeries::BuyAndHold}) {
        const bool longShort = s == ChartSeries::Long || s == ChartSeries::Short;
        // Before the first fill every series is listed, so the legend does not jump while empty.
        if ((!longShort || m_longShortInLegend) && (m_points.size() == 0 || carriesData(s)))
            listed.push_back(s);
    }
    return listed;
}

bool ProfitChart::isSeriesDrawn(ChartSeries series) const {
    // A series is drawn only when it is switched on and holds data.
    return m_active[at(series)] && carriesData(series);
}

QColor ProfitChart::seriesColor(ChartSeries series) const {
    switch (series) {
    case ChartSeries::DateAxis:
        return kGrey;
    case ChartSeries::Equity:
    case ChartSeries::Edge:
        return m_settings.equityPos;
    case ChartSeries::Cash:
        return m_settings.cash;
    case ChartSeries::Long:
        return m_settings.longColor;
    case ChartSeries::Short:
        return m_settings.shortColor;
    case ChartSeries::BuyAndHold:
        return m_settings.buyHold;
    }
    return {};
}

QColor ProfitChart::areaColor(const QColor& color) const {
    QColor c = color;
    // Transparency is clamped to 0–100 and turned into opacity. A value of 30 gives 255 × 70 / 100
    // = 178.
    c.setAlpha(255 * (100 - std::clamp(m_settings.transparency, 0, 100)) / 100);
    return c;
}

// Every invalidation also emits timeAxisChanged, even when the x range itself is unchanged.
void ProfitChart::invalidate() {
    m_layoutValid = false;
    update();
    Q_EMIT timeAxisChanged();
}

void ProfitChart::ensureLayout() const {
    // The layout is also rebuilt when the widget size no longer matches, so a resize needs nothing
    // more than this check.
    if (m_layoutValid && m_layout.size == size())
        return;
    m_layout = computeLayout(size());
    m_layoutValid = true;
}

ProfitChart::Layout ProfitChart::computeLayout(QSize size) const {
    Layout l;
    l.size = size;
    const QFontMetrics fm(font());

    // Legend: one or more centred rows at the bottom.
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // Each legend row is as tall as the taller of the text and the check box indicator, plus 4.
    const int rowHeight = std::max(fm.height(), indicator) + 4;
    const int symbol = 18;
    std::vector<std::pair<ChartSeries, int>> items;
    for (const ChartSeries s : legendSeries())
        items.emplace_back(s, 4 + indicator + 4 + symbol + 4 + fm.horizontalAdvance(seriesTitle(s)) + 8);
    // Starts with one empty row, so a legend with no items still gets a frame one row high.
    std::vector<std::vector<std::pair<ChartSeries, int>>> rows(1);
    int rowWidth = 0;
    const int available = std::max(1, size.width() - 16);
    for (const auto& item : items) {
        // Greedy wrapping: an item goes to a new row only if the current row already holds
        // something. With 300 pixels available, three items of 120 make rows of two and one. An
        // item wider than the space still gets a row to itself.
        if (rowWidth > 0 && rowWidth + item.second > available) {
            rows.emplace_back();
            rowWidth = 0;
        }
        rows.back().push_back(item);
        rowWidth += item.second;
    }
    int frameWidth = 0;
    for (const auto& row : rows) {
        int w = 0;
        for (const auto& item : row)
            w += item.second;
        frameWidth = std::max(frameWidth, w);
    }
    // The frame is 8 pixels wider than its widest row and 6 taller than its rows, centred
    // horizontally and 4 pixels above the bottom edge.
    frameWidth += 8;
    const int frameHeight = int(rows.size()) * rowHeight + 6;
    l.legendFrame =
        QRect((size.width() - frameWidth) / 2, size.height() - 4 - frameHeight, frameWidth, frameHeight);
    for (size_t r = 0; r < rows.size(); ++r) {
        int w = 0;
        for (const auto& item : rows[r])
            w += item.second;
        // Each row is centred inside the frame by itself.
        int x = l.legendFrame.left() + (frameWidth - w) / 2;
        const int y = l.legendFrame.top() + 3 + int(r) * rowHeight;
        for (const auto& [series, width] : rows[r]) {
            l.legend.push_back({series, QRect(x, y, width, rowHeight)});
            x += width;
        }
    }

    // Value range of the active series; the areas and the date line stand on 0.
    const bool hasData = m_points.size() > 0;
    // Starting at {0, 0} keeps 0 in the value range, so the areas and the date line that stand on
    // it stay inside the plot.
    l.y = {0, 0};
    if (hasData) {
        for (const ChartSeries s : {ChartSeries::Equity, ChartSeries::Cash, ChartSeries::Long,
                                    ChartSeries::Short, ChartSeries::BuyAndHold}) {
            if (!isSeriesDrawn(s))
                continue;
            l.y.min = std::min(l.y.min, m_valueRange[at(s)].min);
            l.y.max = std::max(l.y.max, m_valueRange[at(s)].max);
        }
        l.x = {m_zoom.shown().min, m_zoom.shown().max};
    } else {
        l.x = {0, 1};
    }
    // A flat or non-finite range gets 1 added on each side. When no series is drawn, 0..0 becomes
    // -1..1.
    if (!(l.y.max - l.y.min > 1e-9) || !std::isfinite(l.y.max - l.y.min))
        l.y = {l.y.min - 1, l.y.max + 1};
    if (!(l.x.max > l.x.min))
        l.x = {l.x.min - 1, l.x.max + 1};

    // Plot area between the value labels, the margins, the date labels and the legend.
    const int top = kTopMargin;
    // Room below the plot for the tick, the date labels and a 4-pixel gap above the legend frame.
    const int bottom = l.legendFrame.top() - 4 - fm.height() - kTick - 2;
    const int height = std::max(1, bottom - top);
    // At most one value tick per two text lines. A 200-pixel plot with 16-pixel text gives (200 -
    // 10) / 32 = 5, and never fewer than 2.
    const int maxTicks = std::max(2, (height - 2 * kValueOffset) / std::max(1, fm.height() * 2));
    l.yTicks = axisTicks(l.y.min, l.y.max, maxTicks);
    int labelWidth = 0;
    // An empty chart draws no value labels, so it reserves no width for them.
    if (hasData) {
        for (const double v : l.yTicks.values)
            labelWidth =
                std::max(labelWidth, fm.horizontalAdvance(tickLabel(v, l.yTicks.decimals, m_texts.locale())));
    }
    const int left = 2 + labelWidth + 2 + kTick;
    // The plot stays at least one pixel wider than its left edge, however narrow the widget is.
    const int right = std::max(left + 1, size.width() - kRightMargin);
    l.plot = QRect(QPoint(left, top), QPoint(right, std::max(top + 1, bottom)));

    // Date labels on every k-th point, far enough apart not to overlap.
    if (hasData) {
        const qsizetype count = m_points.size();
        const int textWidth = std::max(fm.horizontalAdvance(m_texts.shortDate(m_points.date.front())),
                                       fm.horizontalAdvance(m_texts.shortDate(m_points.date.back())));
        // Labels go on every step-th point so that neighbours are at least the label width plus 16
        // pixels apart. Example: 1001 points over 500 pixels is 0.5 pixels per point; a 60-pixel
        // date gives ceil(76 / 0.5) = 152.
        const double pixelsPerPoint = double(l.plot.width()) / double(std::max<qsizetype>(1, count - 1));
        const qsizetype step =
            std::max<qsizetype>(1, qsizetype(std::ceil((textWidth + 16) / pixelsPerPoint)));
        for (qsizetype k = 0; k < count; k += step) {
            const double x = double(m_points.x[size_t(k)]);
            const double px = xPixel(x, l.plot, l.x.min, l.x.max);
            // A label that would run past either widget edge is dropped.
            if (px - textWidth / 2.0 < 0 || px + textWidth / 2.0 > size.width())
                continue;
            l.xLabels.push_back({x, m_texts.shortDate(m_points.date[size_t(k)])});
        }
    }
    return l;
}

const ProfitChart::Reduced& ProfitChart::reducedLine(ChartSeries series) const {
    ensureLayout();
    const QRect& plot = m_layout.plot;
    // The cache is tied to the plot's left edge and width. A change in either clears every series,
    // because the stored x values are pixels.
    if (m_reducedLeft != plot.left() || m_reducedWidth != plot.width()) {
        for (Reduced& r : m_reduced)
            r = {};
        m_reducedLeft = plot.left();
        m_reducedWidth = plot.width();
    }
    Reduced& reduced = m_reduced[at(series)];
    const std::vector<float>* values = seriesValues(series);
    // An empty series or a missing one is returned empty and is never marked as built.
    if (reduced.built || !values || values->empty())
        return reduced;
    reduced.built = true;
    QPolygonF& line = reduced.line;

    const std::vector<qint64>& xs = m_points.x;
    const size_t n = values->size();
    const double xMin = m_layout.x.min;
    const double xMax = m_layout.x.max;
    const auto px = [&](size_t i) { return xPixel(double(xs[i]), plot, xMin, xMax); };
    // Up to two points per pixel column are kept as they are. The x values are stored as pixels
    // but the y values as data, so toPixels maps y at paint time, and a change in the value range
    // needs no rebuild.
    if (n <= size_t(2 * plot.width())) {
        line.reserve(qsizetype(n));
        for (size_t i = 0; i < n; ++i)
            line.append(QPointF(px(i), chartable((*values)[i])));
        return reduced;
    }

    // Per pixel column: the first, lowest, highest and last point, in their own order.
    reduced.dense = true;
    // Dense lines have at most four points per pixel column, plus room at the ends.
    line.reserve(4 * plot.width() + 4);
    size_t first = 0;
    size_t lo = 0;
    size_t hi = 0;
    int column = int(std::floor(px(0)));
    const auto flush = [&](size_t last) {
        // first ≤ min(lo, hi) ≤ max(lo, hi) ≤ last, so repeated indices are always adjacent and
        // the previous check removes them. Example: column values 5, 2, 9, 7 keep all four in that
        // order, and a column with a single point keeps one.
        const size_t picks[4] = {first, std::min(lo, hi), std::max(lo, hi), last};
        size_t previous = size_t(-1);
        for (const size_t i : picks) {
            if (i == previous)
                continue;
            // Every kept point sits at the centre of its column, which is how fillColumns groups
            // them.
            line.append(QPointF(column + 0.5, chartable((*values)[i])));
            previous = i;
        }
    };
    for (size_t i = 1; i < n; ++i) {
        const int c = int(std::floor(px(i)));
        // A new column closes the previous one with the point just before it as its last.
        if (c != column) {
            flush(i - 1);
            column = c;
            first = lo = hi = i;
            continue;
        }
        const float v = chartable((*values)[i]);
        if (v < chartable((*values)[lo]))
            lo = i;
        if (v > chartable((*values)[hi]))
            hi = i;
    }
    // The last column never meets a successor, so it is closed here.
    flush(n - 1);
    return reduced;
}

void ProfitChart::fillColumns(QPainter& painter, const QPolygonF& pixels, double zero, const QColor& above,
                              const QColor& below) const {
    // The area of a dense series: per pixel column from 0 to the column's extremes, as one
    // staircase polygon per side (one fill each rather than a fill per column).
    const double zeroRow = std::round(zero);
    QPolygonF up;
    QPolygonF down;
    up.reserve(2 * m_layout.plot.width() + 4);
    down.reserve(2 * m_layout.plot.width() + 4);
    double right = 0;
    qsizetype i = 0;
    while (i < pixels.size()) {
        const double x = pixels[i].x();
        double top = pixels[i].y();
        double bottom = top;
        // Points of one column share the same x, so this run collects the column's top and bottom
        // rows.
        for (++i; i < pixels.size() && pixels[i].x() == x; ++i) {
            top = std::min(top, pixels[i].y());
            bottom = std::max(bottom, pixels[i].y());
        }
        const double left = std::floor(x);
        if (up.isEmpty()) {
            up.append(QPointF(left, zeroRow));
            down.append(QPointF(left, zeroRow));
        }
        // Each column is filled from the zero row up to its top and down to its bottom. Example:
        // rows 80 to 120 with zero at 100 fill 80–100 above and 100–120 below. A column entirely
        // above zero (rows 40 to 60) leaves the lower polygon flat on zero.
        const double upRow = std::min(std::round(top), zeroRow);
        const double downRow = std::max(std::round(bottom), zeroRow);
        up.append(QPointF(left, upRow));
        up.append(QPointF(left + 1, upRow));
        down.append(QPointF(left, downRow));
        down.append(QPointF(left + 1, downRow));
        right = left + 1;
    }
    if (up.isEmpty())
        return;
    // Both staircases are closed back down to zero after the last column.
    up.append(QPointF(right, zeroRow));
    down.append(QPointF(right, zeroRow));
    painter.setPen(Qt::NoPen);
    painter.setBrush(above);
    painter.drawPolygon(up);
    painter.setBrush(below);
    painter.drawPolygon(down);
}

double ProfitChart::yPixel(double y) const {
    // Reads the cached layout without refreshing it, so callers run ensureLayout first, as
    // paintChart does.
    return yPixelOf(y, m_layout.plot, m_layout.y.min, m_layout.y.max);
}

QPolygonF ProfitChart::toPixels(const QPolygonF& reduced) const {
    QPolygonF out(reduced.size());
    for (qsizetype i = 0; i < reduced.size(); ++i)
        out[i] = QPointF(reduced[i].x(), yPixel(reduced[i].y()));
    return out;
}

QRect ProfitChart::plotRect() const {
    ensureLayout();
    return m_layout.plot;
}

QPointF ProfitChart::toPixel(double x, double y) const {
    ensureLayout();
    return {xPixel(x, m_layout.plot, m_layout.x.min, m_layout.x.max), yPixel(y)};
}

QRect ProfitChart::legendItemRect(ChartSeries series) const {
    ensureLayout();
    for (const LegendItem& item : m_layout.legend)
        if (item.series == series)
            return item.rect;
    return {};
}

void ProfitChart::setPlaceholderText(const QString& text) {
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    update();
}

void ProfitChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The placeholder replaces the chart only while there are no points.
    if (!m_placeholder.isEmpty() && m_points.size() == 0) {
        painter.fillRect(rect(), palette().color(QPalette::Base));
        drawPlaceholder(painter, *this, rect(), m_placeholder);
        return;
    }
    paintChart(painter);
}

void ProfitChart::resizeEvent(QResizeEvent* event) {
    // Only the flag is cleared, and unlike invalidate() this emits no timeAxisChanged.
    m_layoutValid = false;
    QWidget::resizeEvent(event);
}

void ProfitChart::changeEvent(QEvent* event) {
    // Font and style changes alter the metrics and so the layout; a palette change alters only
    // colours.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        invalidate();
    else if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void ProfitChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    ensureLayout();
    const QPoint pos = event->position().toPoint();
    // A click on a legend entry toggles its series and returns before the plot check, so it never
    // starts a zoom drag.
    for (const LegendItem& item : m_layout.legend) {
        if (!item.rect.contains(pos))
            continue;
        const bool active = !isSeriesActive(item.series);
        setSeriesActive(item.series, active);
        Q_EMIT seriesActiveChanged(item.series, active);
        return;
    }
    // Zooming needs at least two points to span a range.
    if (m_layout.plot.contains(pos) && m_points.size() > 1) {
        m_zoom.startDrag(pos.x());
        return;
    }
    QWidget::mousePressEvent(event);
}

void ProfitChart::mouseMoveEvent(QMouseEvent* event) {
    ensureLayout();
    const QPoint pos = event->position().toPoint();
    if (m_zoom.isDragging()) {
        // The drag end is kept inside the plot so that the band cannot extend past it.
        m_zoom.moveDrag(std::clamp(pos.x(), m_layout.plot.left(), m_layout.plot.right()));
        update();
    }
    // Outside the plot, or with no points, the cursor is cleared.
    if (!m_layout.plot.contains(pos) || m_points.size() == 0) {
        setCursorPoint(-1);
        return;
    }
    // The nearest point by bar index; x values only grow.
    setCursorPoint(TimeZoom::nearest(m_points.x, xAt(pos.x())));
}

void ProfitChart::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_zoom.isDragging())
        return QWidget::mouseReleaseEvent(event);
    ensureLayout();
    // The cached reductions and layout are rebuilt only if the drag set a new range. The update
    // runs in every case to remove the drag band.
    if (m_zoom.finishDrag(m_layout.plot.left(), m_layout.plot.width())) {
        m_reducedWidth = -1;
        invalidate();
    }
    update();
}

void ProfitChart::mouseDoubleClickEvent(QMouseEvent* event) {
    // Any drag still in progress is dropped before the zoom returns to the full range.
    m_zoom.cancelDrag();
    resetZoom();
    QWidget::mouseDoubleClickEvent(event);
}

void ProfitChart::leaveEvent(QEvent* event) {
    setCursorPoint(-1);
    QWidget::leaveEvent(event);
}

QImage ProfitChart::toImage() const {
    // Paints the same chart as the screen at the widget's size. The placeholder is not drawn here.
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paintChart(painter);
    return image;
}

void ProfitChart::copyToClipboard() const {
    QGuiApplication::clipboard()->setImage(toImage());
}

void ProfitChart::paintChart(QPainter& painter) const {
    ensureLayout();
    // The whole area is filled because the widget is opaque and has no system background.
    painter.fillRect(QRect(QPoint(0, 0), m_layout.size), palette().color(QPalette::Base));
    paintAxes(painter);
    paintSeries(painter);
    paintCursor(painter);
    paintLegend(painter);
}

void ProfitChart::paintCursor(QPainter& painter) const {
    const QRect& plot = m_layout.plot;
    if (m_zoom.isDragging()) {
        // A translucent band marks the x span dragged so far.
        painter.fillRect(QRect(QPoint(std::min(m_zoom.dragFrom(), m_zoom.dragTo()), plot.top()),
                               QPoint(std::max(m_zoom.dragFrom(), m_zoom.dragTo()), plot.bottom())),
                         QColor(0, 90, 200, 40));
    }
    if (m_cursor < 0 || m_cursor >= m_points.size())
        return;
    // Only the x value matters here; a point outside the zoomed plot gets no cursor line.
    const double x = toPixel(double(m_points.x[size_t(m_cursor)]), 0).x();
    if (x < plot.left() || x > plot.right())
        return;
    painter.save();
    painter.setPen(QPen(palette().color(QPalette::Text), 0, Qt::DashLine));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    const QString text = cursorText();
    const QFontMetrics fm(font());
    QRect box(0, plot.top() + 2, fm.horizontalAdvance(text) + 8, fm.height() + 4);
    // The box goes to the right of the line, or flips to its left when it would pass the plot's
    // right edge.
    box.moveLeft(x + 4 + box.width() < plot.right() ? int(x) + 4 : int(x) - 4 - box.width());
    painter.fillRect(box, palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void ProfitChart::paintAxes(QPainter& painter) const {
    const Layout& l = m_layout;
    const QRect& plot = l.plot;
    const QFontMetrics fm(font());
    painter.save();
    painter.setFont(font());

    // Silver grid behind the series.
    QPen grid(gridColor(palette()), 0, Qt::DotLine);
    painter.setPen(grid);
    std::vector<std::pair<double, QString>> yTicks;
    // Without points, neither the value grid nor the value labels are drawn.
    if (m_points.size() > 0) {
        for (const double value : l.yTicks.values)
            yTicks.emplace_back(yPixel(value), tickLabel(value, l.yTicks.decimals, m_texts.locale()));
    }
    for (const auto& [py, text] : yTicks)
        painter.drawLine(QPointF(plot.left() + 1, py), QPointF(plot.right(), py));
    std::vector<double> xTicks;
    for (const Label& label : l.xLabels)
        xTicks.push_back(xPixel(label.x, plot, l.x.min, l.x.max));
    for (const double px : xTicks)
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom() - 1));

    // Axis lines, ticks and labels.
    painter.setPen(QPen(palette().color(QPalette::Text), 0));
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (const auto& [py, text] : yTicks) {
        painter.drawLine(QPointF(plot.left() - kTick, py), QPointF(plot.left(), py));
        // Value labels are right-aligned in the space from the widget's left edge to the tick.
        const QRectF box(0, py - fm.height() / 2.0, plot.left() - kTick - 2, fm.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    for (size_t i = 0; i < xTicks.size(); ++i) {
        const double px = xTicks[i];
        painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + kTick));
        const int w = fm.horizontalAdvance(l.xLabels[i].text);
        // Date labels are centred under their tick, just below it.
        const QRectF box(px - w / 2.0 - 1, plot.bottom() + kTick + 1, w + 2, fm.height());
        painter.drawText(box, Qt::AlignCenter, l.xLabels[i].text);
    }
    painter.restore();
}

void ProfitChart::paintSeries(QPainter& painter) const {
    if (m_points.size() == 0)
        return;
    const Layout& l = m_layout;
    const QRect& plot = l.plot;
    painter.save();
    // The clip leaves out the left axis column, so fills and lines do not paint over the axis.
    painter.setClipRect(plot.adjusted(1, 0, 0, 0));
    const double zero = yPixel(0);

    if (isSeriesDrawn(ChartSeries::DateAxis)) {
        painter.setPen(QPen(kGrey, 0));
        // The date line runs at value 0 from the first point to the last.
        painter.drawLine(QPointF(xPixel(double(m_points.x.front()), plot, l.x.min, l.x.max), zero),
                         QPointF(xPixel(double(m_points.x.back()), plot, l.x.min, l.x.max), zero));
    }

    // Equity area and its edge: split where the line crosses 0, so each side takes its sign colour.
    const bool area = isSeriesDrawn(ChartSeries::Equity);
    const bool edge = isSeriesDrawn(ChartSeries::Edge);
    if (area || edge) {
        const Reduced& reduced = reducedLine(ChartSeries::Equity);
        const QPolygonF line = toPixels(reduced.line);
        // A dense area is filled column by column; the polygons serve only a sparse one.
        const bool polygons = area && !reduced.dense;
        QPolygonF above;
        QPolygonF below;
        QPainterPath edgeAbove;
        QPainterPath edgeBelow;
        if (polygons) {
            above.reserve(line.size() + 4);
            below.reserve(line.size() + 4);
            // Both polygons start on the zero row below the first point.
            above.append(QPointF(line.front().x(), zero));
            below.append(QPointF(line.front().x(), zero));
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QPointF p = line[i];
            if (i > 0) {
                const QPointF q = line[i - 1];
                const double dq = q.y() - zero;
                const double dp = p.y() - zero;
                QPointF from = q;
                // A strict sign change splits the segment where it crosses zero. Example: q at row
                // 90 and p at 110 with zero at 100 gives dq -10 and dp 10, so the cross lies
                // halfway between them. A point exactly on zero causes no split.
                if (dq * dp < 0) {
                    const QPointF cross(q.x() + (p.x() - q.x()) * dq / (dq - dp), zero);
                    if (polygons) {
                        above.append(cross);
                        below.append(cross);
                    }
                    // A smaller row is higher on screen, so dq ≤ 0 means q is on or above the zero
                    // line.
                    if (edge)
                        addPiece(dq <= 0 ? edgeAbove : edgeBelow, q, cross);
                    from = cross;
                }
                if (edge)
                    addPiece((from.y() + p.y()) / 2 <= zero ? edgeAbove : edgeBelow, from, p);
            }
            if (polygons) {
                // Each polygon follows the line on its own side and flattens onto the zero row on
                // the other.
                above.append(QPointF(p.x(), std::min(p.y(), zero)));
                below.append(QPointF(p.x(), std::max(p.y(), zero)));
            }
        }
        if (polygons) {
            above.append(QPointF(line.back().x(), zero));
            below.append(QPointF(line.back().x(), zero));
        }
        if (area && reduced.dense) {
            fillColumns(painter, line, zero, areaColor(m_pointPos), areaColor(m_pointNeg));
        } else if (area) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(areaColor(m_pointPos));
            painter.drawPolygon(above);
            painter.setBrush(areaColor(m_pointNeg));
            painter.drawPolygon(below);
        }
        if (edge) {
            painter.setBrush(Qt::NoBrush);
            // The edge is drawn in the full colours, over areas made translucent by areaColor.
            painter.setPen(QPen(m_pointPos, 0));
            painter.drawPath(edgeAbove);
            painter.setPen(QPen(m_pointNeg, 0));
            painter.drawPath(edgeBelow);
        }
    }

    if (isSeriesDrawn(ChartSeries::Cash)) {
        const Reduced& reduced = reducedLine(ChartSeries::Cash);
        const QPolygonF line = toPixels(reduced.line);
        const QColor color = areaColor(m_settings.cash);
        if (reduced.dense) {
            // Cash has one colour, so both sides of zero get the same fill.
            fillColumns(painter, line, zero, color, color);
        } else {
            QPolygonF polygon;
            polygon.reserve(line.size() + 2);
            // The sparse cash line is closed down to the zero row at both ends.
            polygon.append(QPointF(line.front().x(), zero));
            polygon += line;
            polygon.append(QPointF(line.back().x(), zero));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPolygon(polygon);
        }
    }

    painter.setBrush(Qt::NoBrush);
    for (const ChartSeries s : {ChartSeries::Long, ChartSeries::Short, ChartSeries::BuyAndHold}) {
        if (!isSeriesDrawn(s))
            continue;
        // Buy and hold is drawn 2 pixels wide; the others use cosmetic pens one pixel wide.
        painter.setPen(QPen(seriesColor(s), s == ChartSeries::BuyAndHold ? 2 : 0));
        const QPolygonF line = toPixels(reducedLine(s).line);
        painter.drawPolyline(line);
    }
    painter.restore();
}

void ProfitChart::paintLegend(QPainter& painter) const {
    const Layout& l = m_layout;
    const QFontMetrics fm(font());
    painter.save();
    painter.setFont(font());
    painter.setPen(QPen(kGrey, 0));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(l.legendFrame.adjusted(0, 0, -1, -1));

    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    for (const LegendItem& item : l.legend) {
        const QRect& r = item.rect;
        QStyleOptionButton box;
        box.initFrom(this);
        // The check box is drawn by the widget's style, ticked when the series is active and never
        // shown with focus.
        box.rect = QRect(r.left() + 4, r.center().y() - indicatorHeight / 2, indicator, indicatorHeight);
        box.state =
            QStyle::State_Enabled | (isSeriesActive(item.series) ? QStyle::State_On : QStyle::State_Off);
        box.state &= ~QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);

        const QRect symbol(box.rect.right() + 5, r.center().y() - 4, 18, 9);
        const QColor color = seriesColor(item.series);
        // Area series show a translucent swatch and line series a short line, matching how each is
        // drawn in the plot.
        if (item.series == ChartSeries::Equity || item.series == ChartSeries::Cash) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(areaColor(color));
            painter.drawRect(symbol);
        } else {
            painter.setPen(QPen(color, item.series == ChartSeries::BuyAndHold ? 2 : 1));
            painter.drawLine(symbol.left(), symbol.center().y(), symbol.right(), symbol.center().y());
        }
        painter.setPen(palette().color(QPalette::Text));
        const QRect text(symbol.right() + 5, r.top(), r.right() - symbol.right() - 5, r.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, seriesTitle(item.series));
    }
    painter.restore();
}

} // namespace sv::browse
