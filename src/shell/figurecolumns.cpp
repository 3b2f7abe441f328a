/*
 * Makes sure the figure columns of the reports tree are wide enough for the widest figure they may
 * show. widestFigure formats a sample negative number per format with the tree settings.
 * cellWidthFor measures that text in the view's font and adds the margins. widenFigureColumns
 * enlarges only the columns that are too narrow and never shrinks one.
 */
#include "shell/figurecolumns.h"

#include "browse/figures.h"
#include "browse/reporttreemodel.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

namespace sv::shell {

QString widestFigure(store::MetricFormat format, const browse::ReportTreeSettings& settings) {
    switch (format) {
    case store::MetricFormat::Count:
        // Count and Percent return early. Float breaks out to the shared return below, so every
        // path returns.
        return browse::figureText(-888888, format, settings);
    case store::MetricFormat::Percent:
        return browse::figureText(-88888.8, format, settings);
    case store::MetricFormat::Float:
        break;
    }
    return browse::figureText(-888888.8, format, settings);
}

int cellWidthFor(const QTreeView& view, const QString& text) {
    // For example, a focus-frame margin of 2 gives margin 3, so the width is the text's advance
    // plus 7.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
}

void widenFigureColumns(QTreeView& tree, const browse::ReportTreeSettings& settings) {
    QHeaderView* header = tree.header();
    for (const store::Metric& metric : store::kMetrics) {
        // Metrics whose column is past the header's end, or whose column is hidden, are skipped.
        if (metric.column >= header->count() || header->isSectionHidden(metric.column))
            continue;
        const int least = cellWidthFor(tree, widestFigure(metric.format, settings));
        // A column that is already wider keeps its width.
        if (header->sectionSize(metric.column) < least)
            header->resizeSection(metric.column, least);
    }
}

} // namespace sv::shell
