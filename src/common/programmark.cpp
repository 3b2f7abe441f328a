/*
 * Paints the program's mark into a square, transparent ARGB image of the requested side. It is a
 * blue rounded tile with a white rising polyline, laid out in 32-unit coordinates scaled to that
 * side.
 */
#include "common/programmark.h"

#include <QPainter>
#include <QPolygonF>

namespace sv {

QImage drawProgramMark(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the corners outside the rounded tile clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Laid out on a 32-unit grid.
    painter.scale(size / 32.0, size / 32.0);
    painter.setBrush(QColor(30, 90, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(7, 22), QPointF(13, 14), QPointF(18, 18), QPointF(25, 8)}));
    painter.end();
    return image;
}

} // namespace sv
