#pragma once

#include <QPainter>
#include <QString>
#include <QWidget>

namespace sv::browse {

// The hint an empty view shows in its middle ("Select a report"), in the palette's placeholder colour.
inline void drawPlaceholder(QPainter& painter, const QWidget& widget, const QRect& area,
                            const QString& text) {
    if (text.isEmpty())
        return;
    painter.save();
    painter.setPen(widget.palette().color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

} // namespace sv::browse
