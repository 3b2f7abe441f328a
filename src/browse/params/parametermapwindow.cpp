/*
 * Builds a dialog that picks a script, an across parameter, an optional down parameter and a
 * metric, and draws the figures either as a ParameterMapModel grid or as a line chart. Every combo
 * change goes through runCommand. A script change refills the parameter combos in scriptChosen,
 * which then calls rebuild. rebuild builds a fresh ParameterMap from the sources and hands it to
 * both views. The down combo holds "(none)" at index 0, so its index is one more than the
 * parameter's index. Slow parameter reads report progress to a label, or to the main window's
 * status bar while the dialog is not yet shown.
 */
#include "browse/params/parametermapwindow.h"

#include "browse/params/parameterlinechart.h"
#include "browse/params/parameterreadfeedback.h"
#include "common/commandguard.h"
#include "store/metrics.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace sv::browse {

ParameterMapWindow::ParameterMapWindow(Sources sources, QWidget* parent)
    : QDialog(parent), m_sources(std::move(sources)), m_model(this) {
    setObjectName(QStringLiteral("ParameterMap"));
    setWindowTitle(QStringLiteral("Parameter Map"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_script = new QComboBox(this);
    m_x = new QComboBox(this);
    m_y = new QComboBox(this);
    m_metric = new QComboBox(this);
    // The metric combo is filled once, in kMetrics order, so its index is the metric number passed
    // to figures().
    for (const store::Metric& metric : store::kMetrics)
        m_metric->addItem(store::metricText(metric.title));
    form->addRow(QStringLiteral("&Script:"), m_script);
    form->addRow(QStringLiteral("&Across:"), m_x);
    form->addRow(QStringLiteral("&Down:"), m_y);
    form->addRow(QStringLiteral("&Figure:"), m_metric);
    layout->addLayout(form);
    m_views = new QStackedWidget(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("ParameterGrid"));
    m_grid->setModel(&m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_line = new ParameterLineChart(this);
    m_views->addWidget(m_grid);
    m_views->addWidget(m_line);
    layout->addWidget(m_views, 1);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("ParameterReadProgress"));
    m_progress->hide();
    layout->addWidget(m_progress);
    layout->addWidget(new QLabel(QStringLiteral("A click opens the report; where several share a cell, the "
                                                "highest figure is shown."),
                                 this));
    resize(760, 520);

    connect(m_script, &QComboBox::currentIndexChanged, this,
            [this] { runCommand([this] { scriptChosen(); }); });
    for (QComboBox* box : {m_x, m_y, m_metric})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { runCommand([this] { rebuild(); }); });
    // Clicks and keyboard activation both open a report; a cell without one carries Id 0 and does
    // nothing.
    const auto open = [this](const QModelIndex& index) {
        if (const qint64 id = index.data(ParameterMapModel::kIdRole).toLongLong(); id != 0)
            Q_EMIT reportOpened(id);
    };
    connect(m_grid, &QAbstractItemView::clicked, this, open);
    connect(m_grid, &QAbstractItemView::activated, this, open);
    connect(m_line, &ParameterLineChart::reportOpened, this, &ParameterMapWindow::reportOpened);
}

void ParameterMapWindow::reload(const QString& script) {
    {
        // Blocked so that clearing and refilling fire no scriptChosen per step; it runs once after
        // the block ends.
        const QSignalBlocker block(m_script);
        m_script->clear();
        m_script->addItems(m_sources.scripts());
        // findText gives -1 for an unknown script, which max turns into the first entry.
        m_script->setCurrentIndex(std::max(m_script->findText(script), 0));
    }
    scriptChosen();
}

void ParameterMapWindow::choose(const QString& script, int xParameter, int yParameter, int metric) {
    // Signals are not blocked here: each change runs its handler, and the script goes first so the
    // parameter lists exist before x and y are set.
    m_script->setCurrentIndex(m_script->findText(script));
    m_x->setCurrentIndex(xParameter);
    // The +1 skips "(none)", so a yParameter of -1 selects "(none)".
    m_y->setCurrentIndex(yParameter + 1);
    m_metric->setCurrentIndex(metric);
}

ParameterMapWindow::Choice ParameterMapWindow::choice() const {
    // A down parameter counts only when one is picked and it differs from the across one; the same
    // parameter on both axes is reported as no down.
    const bool down = m_y->currentIndex() > 0 && m_y->currentIndex() - 1 != m_x->currentIndex();
    return {m_script->currentText(), m_x->currentText(), down ? m_y->currentText() : QString(),
            m_metric->currentText()};
}

void ParameterMapWindow::restoreChoice(const Choice& choice) {
    // pick reports whether the text was found. The chain below stops at the first failed pick. A
    // down that is not found is replaced by "(none)" only when the saved down was empty; otherwise
    // the default set by scriptChosen stays.
    const auto pick = [](QComboBox* box, const QString& text) {
        const int index = text.isEmpty() ? -1 : box->findText(text);
        if (index >= 0)
            box->setCurrentIndex(index);
        return index >= 0;
    };
    // The script first: choosing it fills the parameter lists.
    if (pick(m_script, choice.script) && pick(m_x, choice.across) && !pick(m_y, choice.down) &&
        choice.down.isEmpty())
        m_y->setCurrentIndex(0);
    // The figure is picked whether or not the script and parameters matched.
    pick(m_metric, choice.figure);
}

void ParameterMapWindow::scriptChosen() {
    {
        // Blocked so that the clears and fills do not each run rebuild; it runs once at the end.
        const QSignalBlocker blockX(m_x);
        const QSignalBlocker blockY(m_y);
        m_x->clear();
        m_y->clear();
        m_y->addItem(QStringLiteral("(none)"));
        if (m_script->currentIndex() >= 0) {
            const ScriptParameters& parameters = scriptParameters();
            for (const ScriptParameter& p : parameters.parameters()) {
                m_x->addItem(p.name);
                m_y->addItem(p.name);
            }
            // Index 2 is the second parameter, after "(none)" and the first. With two or more
            // parameters the grid starts on parameters 0 and 1; with one, "(none)" keeps the line
            // chart.
            m_y->setCurrentIndex(parameters.parameterCount() > 1 ? 2 : 0);
        }
    }
    rebuild();
}

const ScriptParameters& ParameterMapWindow::scriptParameters() {
    // The feedback's scope covers only the parameters() call; it ends at return, which clears any
    // progress text it showed.
    const ParameterReadFeedback feedback([this](const QString& text) { showReadProgress(text); });
    return m_sources.parameters(m_script->currentText());
}

void ParameterMapWindow::showReadProgress(const QString& text) {
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
    // Opening, the window is not up yet while it reads: the main window's status bar says it then.
    if (!isVisible())
        ParameterReadFeedback::inStatusBar(parentWidget())(text);
}

void ParameterMapWindow::rebuild() {
    const int x = m_x->currentIndex();
    // Minus one turns "(none)" into -1.
    const int y = m_y->currentIndex() - 1;
    const int metric = m_metric->currentIndex();
    // Without a script, an across parameter or a metric, both views are emptied.
    if (m_script->currentIndex() < 0 || x < 0 || metric < 0) {
        m_model.setMap({}, 2);
        m_line->setMap(nullptr, {}, {});
        return;
    }
    const ScriptParameters& parameters = scriptParameters();
    const QHash<qint64, double> figures = m_sources.figures(metric);
    m_model.setMap(
        ParameterMap(parameters, x, y == x ? -1 : y,
                     [&](qint64 id) { return figures.value(id, std::numeric_limits<double>::quiet_NaN()); }),
        2);
    // The chart reads the model's own map, which each rebuild replaces and passes again.
    m_line->setMap(&m_model.map(), m_x->currentText(), m_metric->currentText());
    // A line for one parameter, the grid for two.
    m_views->setCurrentWidget(y < 0 || y == x ? static_cast<QWidget*>(m_line) : m_grid);
}

} // namespace sv::browse
