/*
 * Computes geometry for the first start: a window rectangle centred on the free screen area, and
 * the width of the tree's leading visible columns, used to size the reports pane.
 */
#include "shell/firstrun.h"

#include <QHeaderView>

#include <algorithm>
#include <cmath>

namespace sv::shell {

QRect firstRunBounds(const QRect& available) {
    // An available area of 1920x1040 gives 1536x832, centred on the area's centre.
    const QSize size(int(std::lround(available.width() * kFirstRunScreenShare)),
                     int(std::lround(available.height() * kFirstRunScreenShare)));
    QRect bounds(QPoint(0, 0), size);
    bounds.moveCenter(available.center());
    return bounds;
}

int leadingColumnsWidth(const QHeaderView& header, int figures, int extra, int limit) {
    int width = extra;
    // With figures 3, the loop sums four visible sections: the name column and three figures.
    // Hidden sections are skipped and not counted, and an empty header leaves just extra.
    int shown = -1; // the name column comes first and is not a figure
    for (int visual = 0; visual < header.count() && shown < figures; ++visual) {
        const int logical = header.logicalIndex(visual);
        if (header.isSectionHidden(logical))
            continue;
        width += header.sectionSize(logical);
        ++shown;
    }
    // The sum is capped at limit, even when extra alone exceeds it.
    return std::min(width, limit);
}

} // namespace sv::shell
