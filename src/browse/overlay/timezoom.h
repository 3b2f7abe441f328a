#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#include <vector>

namespace sv::browse {

// The time range a chart's axis shows and the drag that picks a narrower one, apart from any
// widget: the full range comes from the data, a zoom narrows it inside that, and a pixel column
// maps to a time and back over a plot's left edge and width.
class TimeZoom {
public:
    struct Range {
        double min = 0;
        double max = 1;
    };

    // The data's whole range; the zoom is reset.
    void setFullRange(double min, double max);
    [[nodiscard]] Range fullRange() const { return m_full; }
    // What the axis shows: the zoom, else the full range.
    [[nodiscard]] Range shown() const { return m_zoomed ? m_zoom : m_full; }
    [[nodiscard]] bool isZoomed() const { return m_zoomed; }

    // Shows from..to (either order), clamped to the full range; an empty span changes nothing.
    // Returns whether the shown range changed.
    bool zoomTo(double from, double to);
    // Narrows (factor < 1) or widens (factor > 1) the shown span around `centre`, kept inside.
    bool zoomBy(double factor, double centre);
    bool reset();

    // Pixel column <-> time over a plot from `left`, `width` pixels wide.
    [[nodiscard]] double timeAt(double pixel, int left, int width) const;
    [[nodiscard]] double pixelOf(double time, int left, int width) const;

    // A drag across the plot in pixel columns; finishDrag zooms to it unless it is a click or a
    // wobble of a few pixels, and says whether it did.
    void startDrag(int pixel) { m_dragFrom = m_dragTo = pixel; }
    void moveDrag(int pixel) { m_dragTo = pixel; }
    [[nodiscard]] bool isDragging() const { return m_dragFrom >= 0; }
    [[nodiscard]] int dragFrom() const { return m_dragFrom; }
    [[nodiscard]] int dragTo() const { return m_dragTo; }
    bool finishDrag(int left, int width);
    void cancelDrag() { m_dragFrom = m_dragTo = -1; }

    // The index of the value in ascending `times` nearest `time` (the later one of two as near);
    // -1 when there is none.
    template <typename T> [[nodiscard]] static qsizetype nearest(const std::vector<T>& times, double time) {
        if (times.empty() || !std::isfinite(time))
            return -1;
        const auto it = std::lower_bound(times.begin(), times.end(), time,
                                         [](const T& value, double t) { return double(value) < t; });
        qsizetype index = qsizetype(it - times.begin());
        if (index == qsizetype(times.size()) ||
            (index > 0 && time - double(times[size_t(index - 1)]) < double(times[size_t(index)]) - time))
            --index;
        return index;
    }

private:
    Range m_full;
    Range m_zoom;
    bool m_zoomed = false;
    int m_dragFrom = -1;
    int m_dragTo = -1;
};

} // namespace sv::browse
