/*
 * Builds the compare page's figures strip. figuresOf reads a report node's metric values, and
 * metricColumns turns two such sets into formatted, sign-coloured columns with a difference row.
 * MetricsStrip shows those columns in a grid of labels inside a sideways-scrolling area.
 * setFigures is the only path from figures to labels: it rebuilds every column through
 * metricColumns and then calls fitHeight, which resizeEvent also calls so the strip's fixed height
 * follows its width.
 */
#include "compare/metricsstrip.h"

#include "browse/figures.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sv::compare {

namespace {

// Linear search of store::kMetrics by field name. Every name in kStripFields has to be found
// there, since a miss reaches Q_UNREACHABLE with no value to return.
const store::Metric& metricOf(std::string_view field) {
    for (const store::Metric& metric : store::kMetrics) {
        if (metric.field == field)
            return metric;
    }
    Q_UNREACHABLE();
}

QColor signColor(double value, const browse::ReportTreeSettings& settings) {
    return value < 0 ? settings.fontNegative : settings.fontPositive;
}

} // namespace

ReportFigures figuresOf(const browse::ReportTreeModel& model, const browse::ReportNode& node) {
    ReportFigures figures;
    // Only a node at level 3 carries figures; any other node gives figures with present false and
    // all values zero.
    if (node.level != 3)
        return figures;
    figures.present = true;
    for (int i = 0; i < store::kMetricCount; ++i)
        figures.values[std::size_t(i)] = model.figure(node, i);
    return figures;
}

std::array<MetricColumn, kStripFields.size()> metricColumns(const ReportFigures& first,
                                                            const ReportFigures& second,
                                                            const browse::ReportTreeSettings& settings) {
    std::array<MetricColumn, kStripFields.size()> columns;
    for (std::size_t c = 0; c < kStripFields.size(); ++c) {
        const store::Metric& metric = metricOf(kStripFields[c]);
        // metric.column is 1-based while values is indexed from 0, so a metric in column 1 reads
        // values[0].
        const std::size_t m = std::size_t(metric.column - 1);
        MetricColumn& column = columns[c];
        column.title = store::metricText(metric.title);
        const bool signedColumn = browse::isSignedMetricColumn(metric.column);
        // Absent figures leave the cell with empty text and an invalid colour, which setFigures
        // shows in the strip's own text colour; only signed columns get a sign colour.
        const auto fill = [&](MetricCell& cell, const ReportFigures& figures) {
            if (!figures.present)
                return;
            cell.text = browse::figureText(figures.values[m], metric.format, settings);
            if (signedColumn)
                cell.color = signColor(figures.values[m], settings);
        };
        fill(column.cells[0], first);
        fill(column.cells[1], second);
        // The difference row is filled only when both reports have figures, and it is always
        // coloured by its sign, whether or not the column is signed.
        if (first.present && second.present) {
            const double difference = second.values[m] - first.values[m];
            QString text = browse::figureText(difference, metric.format, settings);
            // A difference reads with its sign either way.
            if (difference > 0 && !text.startsWith(QLatin1Char('-')))
                text.prepend(QLatin1Char('+'));
            column.cells[2] = {text, signColor(difference, settings)};
        }
    }
    return columns;
}

MetricsStrip::MetricsStrip(QWidget* parent) : QWidget(parent), m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("CompareMetrics"));
    // The cells keep their whole texts; a page narrower than the strip scrolls it sideways.
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(1);
    // Four rows (titles, first, second, difference) by one name column plus a column per strip
    // field; m_cells keeps each label at the row and column it has in the grid.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column <= int(kStripFields.size()); ++column) {
            auto* label = new QLabel(table);
            label->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                            : Qt::AlignRight | Qt::AlignVCenter);
            if (row == 0) {
                QFont bold = label->font();
                bold.setBold(true);
                label->setFont(bold);
            }
            grid->addWidget(label, row, column);
            m_cells[std::size_t(row)][std::size_t(column)] = label;
        }
    }
    // Only the name column stretches, so spare width goes to the row names and the figures stay
    // packed to the right.
    grid->setColumnStretch(0, 1);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // No vertical bar is needed because fitHeight makes the strip exactly as high as the table.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(table);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_cells[3][0]->setText(QStringLiteral("Difference"));
    // Fills the titles and the default row names, and leaves every figure empty until real figures
    // arrive.
    setFigures(QString(), {}, QString(), {}, {});
}

void MetricsStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

void MetricsStrip::fitHeight() {
    // As high as the table, plus the scroll bar when the table is wider than the strip. The height
    // follows the width and never the other way round, so this settles at once.
    QWidget* table = m_scroll->widget();
    const bool scrolls = table->minimumSizeHint().width() > width();
    const int bar = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    const int height = table->sizeHint().height() + bar;
    // setFixedHeight is skipped when both limits already match, so a resize that keeps the height
    // asks for no new layout.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

QLabel* MetricsStrip::cell(int row, int column) const {
    // std::array::at throws std::out_of_range for a row outside 0-3 or a column outside 0 to the
    // field count.
    return m_cells.at(std::size_t(row)).at(std::size_t(column));
}

void MetricsStrip::setFigures(const QString& firstName, const ReportFigures& first, const QString& secondName,
                              const ReportFigures& second, const browse::ReportTreeSettings& settings) {
    m_cells[1][0]->setText(firstName.isEmpty() ? QStringLiteral("First") : firstName);
    m_cells[2][0]->setText(secondName.isEmpty() ? QStringLiteral("Second") : secondName);
    const auto columns = metricColumns(first, second, settings);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        m_cells[0][c + 1]->setText(columns[c].title);
        for (std::size_t r = 0; r < 3; ++r) {
            QLabel* label = m_cells[r + 1][c + 1];
            const MetricCell& cell = columns[c].cells[r];
            label->setText(cell.text);
            // The text colour is set on every call, so a cell whose colour turns invalid falls
            // back to the strip's palette instead of keeping its old sign colour.
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText,
                             cell.color.isValid() ? cell.color : this->palette().color(QPalette::WindowText));
            label->setPalette(palette);
        }
    }
    fitHeight();
}

} // namespace sv::compare
