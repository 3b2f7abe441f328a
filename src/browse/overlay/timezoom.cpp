/*
 * Implements TimeZoom's range arithmetic: a full range taken from the data, a zoom clamped inside
 * it, a linear mapping between pixel columns and times, and a drag of pixel columns that becomes a
 * zoom when it finishes. Setting the full range drops any zoom and any drag.
 */
#include "browse/overlay/timezoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sv::browse {

namespace {
constexpr int kLeastDrag = 4; // pixels; less is a click
} // namespace

void TimeZoom::setFullRange(double min, double max) {
    // One date (or none) still gets a span to draw across.
    m_full = max > min ? Range{min, max} : Range{min - 1, min + 1};
    m_zoomed = false;
    cancelDrag();
}

bool TimeZoom::zoomTo(double from, double to) {
    const double low = std::clamp(std::min(from, to), m_full.min, m_full.max);
    const double high = std::clamp(std::max(from, to), m_full.min, m_full.max);
    if (!(high > low))
        return false;
    const Range before = shown();
    m_zoom = {low, high};
    // A zoom that covers the whole full range counts as no zoom, so shown() and reset() treat it
    // as unzoomed.
    m_zoomed = low > m_full.min || high < m_full.max;
    return shown().min != before.min || shown().max != before.max;
}

bool TimeZoom::zoomBy(double factor, double centre) {
    const Range now = shown();
    // The span is capped at the full span, so widening stops at everything. Example: shown 10..20,
    // factor 2, full 0..100 gives span 20, centre 15, share 0.5, low 5, high 25.
    const double span = std::min((now.max - now.min) * factor, m_full.max - m_full.min);
    centre = std::clamp(centre, now.min, now.max);
    // The centre keeps its place on the axis as the span changes.
    const double share = (centre - now.min) / (now.max - now.min);
    double low = centre - share * span;
    double high = low + span;
    // Each shift keeps the span. Because the span never exceeds the full span, at most one of the
    // two shifts applies.
    if (low < m_full.min) {
        high += m_full.min - low;
        low = m_full.min;
    }
    if (high > m_full.max) {
        low -= high - m_full.max;
        high = m_full.max;
    }
    return zoomTo(low, high);
}

bool TimeZoom::reset() {
    cancelDrag();
    if (!m_zoomed)
        return false;
    m_zoomed = false;
    return true;
}

double TimeZoom::timeAt(double pixel, int left, int width) const {
    const Range r = shown();
    // Dividing by width - 1 maps the last column to r.max; std::max(1, ...) keeps a plot one pixel
    // wide or less from dividing by zero.
    return r.min + (pixel - left) / std::max(1, width - 1) * (r.max - r.min);
}

double TimeZoom::pixelOf(double time, int left, int width) const {
    const Range r = shown();
    return left + (time - r.min) / (r.max - r.min) * (width - 1);
}

bool TimeZoom::finishDrag(int left, int width) {
    const int from = m_dragFrom;
    const int to = m_dragTo;
    cancelDrag();
    // A negative start means no drag is under way; fewer than kLeastDrag columns between the ends
    // counts as a click.
    if (from < 0 || std::abs(to - from) < kLeastDrag)
        return false;
    return zoomTo(timeAt(from, left, width), timeAt(to, left, width));
}

} // namespace sv::browse
