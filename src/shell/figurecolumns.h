#pragma once

#include "store/metrictable.h"

#include <QString>

class QTreeView;

namespace sv::browse {
struct ReportTreeSettings;
}

namespace sv::shell {

// The widest figure a column of `format` is made to show: a sign, six whole digits (an account of
// 100000 and more; five for percentages) and the format's decimals.
[[nodiscard]] QString widestFigure(store::MetricFormat format, const browse::ReportTreeSettings& settings);

// The least width of a cell of `view` that shows `text` without cutting it: the text in the view's
// font, the style's text margins on both sides and the grid line.
[[nodiscard]] int cellWidthFor(const QTreeView& view, const QString& text);

// Widens every shown figure column of the reports tree that is narrower than its widest figure.
// Saved widths are pixels of the font they were saved with; a larger font would cut the figures.
void widenFigureColumns(QTreeView& tree, const browse::ReportTreeSettings& settings);

} // namespace sv::shell
