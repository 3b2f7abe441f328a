/*
 * Paints a narrow map of an Alignment's changed rows, scaled so the taller side's line count fills
 * the widget's height, and turns a left click into the row under the cursor through rowAt.
 */
#include "compare/overviewstrip.h"

#include <QMouseEvent>
#include <QPainter>

namespace sv::compare {

OverviewStrip::OverviewStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CompareOverview"));
    setFixedWidth(12);
    setCursor(Qt::PointingHandCursor);
}

void OverviewStrip::setAlignment(const Alignment* alignment) {
    m_alignment = alignment;
    update();
}

void OverviewStrip::setChangeColors(const ChangeColors& colors) {
    m_colors = colors;
    update();
}

int OverviewStrip::rowCount() const {
    if (!m_alignment)
        return 0;
    return int(std::max(m_alignment->lines(Side::First).size(), m_alignment->lines(Side::Second).size()));
}

int OverviewStrip::rowAt(int y) const {
    const int rows = rowCount();
    if (rows == 0 || height() <= 0)
        return 0;
    // y is clamped into the widget and scaled in 64-bit arithmetic. For example, with height 100
    // and 250 rows, y 50 gives 50*250/100 = 125, which is row 126.
    return qBound(1, int(qint64(qBound(0, y, height() - 1)) * rows / height()) + 1, rows);
}

void OverviewStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int rows = rowCount();
    if (rows == 0 || !m_alignment)
        return;
    const double perRow = double(height()) / rows;
    // Runs of one kind on neighbouring rows are painted as one bar at least a pixel high.
    const std::vector<TCompareMarker>& markers = m_alignment->markers();
    // Neighbouring markers of one kind on consecutive lines merge into one bar. At 0.5 pixel per
    // row a single row would be half a pixel high, hence the 1-pixel minimum.
    for (std::size_t i = 0; i < markers.size();) {
        std::size_t j = i + 1;
        while (j < markers.size() && markers[j].Kind == markers[i].Kind &&
               markers[j].Line == markers[j - 1].Line + 1)
            ++j;
        const double top = (markers[i].Line - 1) * perRow;
        const double bottom = markers[j - 1].Line * perRow;
        painter.fillRect(QRectF(1, top, width() - 2, qMax(1.0, bottom - top)), m_colors[markers[i].Kind]);
        i = j;
    }
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint().y());
    // row is 0 only when there are no rows, so a click on an empty strip emits nothing.
    if (event->button() == Qt::LeftButton && row > 0)
        Q_EMIT rowClicked(row);
}

} // namespace sv::compare
