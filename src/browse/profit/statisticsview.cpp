/*
 * Shows a report's statistics in four tables and three charts, computed on a worker thread.
 * setReport stores the blobs and marks them stale; start then runs at once if the view is visible,
 * or later from showEvent. Each run owns a shared Job that holds its cancel flag and its result.
 * m_job points at the newest run, and a finished run whose job is no longer m_job is dropped.
 * display turns a ReportStatistics into table rows and chart series, and clear shows an empty
 * result.
 */
#include "browse/profit/statisticsview.h"

#include "browse/profit/statisticschart.h"
#include "browse/profit/statisticstables.h"
#include "browse/tables/reporttableview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace sv::browse {

// What a worker computes and hands back; the view drops it when a newer report came meanwhile.
struct StatisticsView::Job {
    // The worker reads this flag through a pointer; the shared Job keeps it alive even after the
    // view lets go of the job.
    std::atomic<bool> cancel{false};
    ReportStatistics stats;
};

StatisticsView::StatisticsView(QWidget* parent)
    : QWidget(parent),
      m_summary(new FigureTableModel(QStringLiteral("Statistics"),
                                     {QStringLiteral("Statistic"), QStringLiteral("Value")}, this)),
      m_drawdowns(new FigureTableModel(
          QStringLiteral("Drawdowns"),
          {QStringLiteral("#"), QStringLiteral("Start"), QStringLiteral("Trough"), QStringLiteral("Recovery"),
           QStringLiteral("Depth"), QStringLiteral("Depth %"), QStringLiteral("Days")},
          this)),
      m_monteCarlo(new FigureTableModel(
          QStringLiteral("Monte Carlo"),
          {QStringLiteral("Runs"), QStringLiteral("Percentile"), QStringLiteral("Max Drawdown")}, this)),
      m_symbols(new FigureTableModel(QStringLiteral("Symbols"),
                                     {QStringLiteral("Symbol"), QStringLiteral("Trades"),
                                      QStringLiteral("Net Profit"), QStringLiteral("Winning %")},
                                     this)),
      m_histogram(new StatisticsChart(QStringLiteral("Trades by % Change"))),
      m_scatter(new StatisticsChart(QStringLiteral("MAE % (x) and MFE % (y)"))),
      m_fan(new StatisticsChart(QStringLiteral("Monte Carlo: profit after each trade"))),
      m_progress(new QProgressBar) {
    setObjectName(QStringLiteral("StatisticsView"));
    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(addTable(m_summary));
    left->addWidget(addTable(m_drawdowns));
    left->addWidget(addTable(m_monteCarlo));
    m_symbolView = addTable(m_symbols);
    left->addWidget(m_symbolView);
    // The symbol table stays hidden until a report has more than one symbol.
    m_symbolView->hide();
    // The first table added, the summary, counts as current until another table gets focus.
    m_current = m_tables.front();

    auto* charts = new QTabWidget;
    charts->addTab(m_histogram, QStringLiteral("Histogram"));
    charts->addTab(m_scatter, QStringLiteral("MAE / MFE"));
    charts->addTab(m_fan, QStringLiteral("Monte Carlo"));

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(charts);
    split->setStretchFactor(1, 1);

    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_progress->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_progress);
    layout->addWidget(split, 1);

    // Remembers the last of these tables to gain focus, for currentModel; focus moving elsewhere
    // keeps the previous choice.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (ReportTableView* table : m_tables)
            if (now == table)
                m_current = table;
    });
}

StatisticsView::~StatisticsView() {
    // Cancelling first keeps the wait that follows short.
    if (m_job)
        m_job->cancel = true;
    if (m_worker)
        m_worker->wait();
}

ReportTableView* StatisticsView::addTable(FigureTableModel* model) {
    auto* view = new ReportTableView;
    // "Monte Carlo" gives the name "TreeStatisticsMonteCarlo".
    view->setObjectName(QStringLiteral("TreeStatistics") + QString(model->title()).remove(u' '));
    view->setModel(model);
    view->setSortable(false);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tables.push_back(view);
    return view;
}

std::vector<ReportTableView*> StatisticsView::tables() const {
    return m_tables;
}

const FigureTableModel* StatisticsView::currentModel() const {
    // Every table was given a FigureTableModel in addTable, so the cast matches.
    return qobject_cast<const FigureTableModel*>(m_current->model());
}

void StatisticsView::setReport(const QByteArray& tradesBlob, const QByteArray& equityBlob, bool simulator) {
    // clear() empties m_trades and m_equity, so it must run before the new blobs are stored.
    clear();
    m_trades = tradesBlob;
    m_equity = equityBlob;
    m_simulator = simulator;
    m_stale = true;
    // A hidden view puts the work off until showEvent.
    if (isVisible())
        start();
}

void StatisticsView::clear() {
    if (m_job)
        m_job->cancel = true;
    // Only the view's reference is dropped; a running worker still holds the Job through its
    // lambda.
    m_job.reset();
    m_stale = false;
    m_trades.clear();
    m_equity.clear();
    // An empty result resets every table and chart.
    display(ReportStatistics{});
    m_progress->hide();
    unsetCursor();
}

void StatisticsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        start();
}

void StatisticsView::start() {
    m_stale = false;
    // The older run's finished handler will see that its job is no longer m_job and drop its
    // result.
    if (m_job)
        m_job->cancel = true;
    auto job = std::make_shared<Job>();
    m_job = job;
    m_progress->show();
    setCursor(Qt::BusyCursor);
    // The blobs and settings are captured by value at start, so later changes to the view's
    // members do not reach this run.
    QThread* worker = QThread::create(
        [job, trades = m_trades, equity = m_equity, simulator = m_simulator, settings = monteCarloSettings] {
            job->stats = computeReportStatistics(trades, equity, simulator, settings, &job->cancel);
        });
    // One worker at a time is waited for on destruction; an older one only finishes its cancelled run.
    connect(worker, &QThread::finished, this, [this, worker, job] {
        worker->deleteLater();
        // m_worker is cleared only if it still points at this worker and not at a newer one.
        if (m_worker == worker)
            m_worker = nullptr;
        // A run that was replaced or cleared shows nothing.
        if (job != m_job)
            return;
        m_job.reset();
        m_progress->hide();
        unsetCursor();
        display(job->stats);
        Q_EMIT computed();
    });
    // Waiting here blocks the view's thread, so at most one worker runs at a time.
    if (m_worker) // a cancelled run stops within a few of its Monte Carlo runs
        m_worker->wait();
    m_worker = worker;
    worker->start(QThread::LowPriority);
}

void StatisticsView::display(const ReportStatistics& stats) {
    const QLocale locale;
    // The summary stays empty when there are neither trades nor bars.
    const bool any = stats.trades.count > 0 || stats.bars > 0;
    m_summary->setRows(any ? summaryRows(stats, locale) : std::vector<FigureRow>{});
    m_drawdowns->setRows(drawdownRows(stats, locale));
    m_monteCarlo->setRows(monteCarloRows(stats, locale));
    m_symbols->setRows(symbolRows(stats, locale));
    m_symbolView->setVisible(stats.symbols.size() > 1);

    const Histogram& h = stats.changeHistogram;
    StatisticsChart::Series bars{StatisticsChart::Style::Bars, QColor(70, 110, 180), {}};
    // Each bin becomes a bar at its left edge with its count as height; the histogram's bin width
    // becomes the bar width.
    for (size_t i = 0; i < h.counts.size(); ++i)
        bars.points.emplace_back(h.edge(qsizetype(i)), double(h.counts[i]));
    m_histogram->setSeries(h.counts.empty() ? std::vector<StatisticsChart::Series>{} : std::vector{bars},
                           h.width);

    StatisticsChart::Series dots{StatisticsChart::Style::Points, QColor(200, 90, 40, 140), {}};
    dots.points.reserve(stats.maePct.size());
    // Both vectors were filled in the same loop, one entry per trade, so index i pairs one trade's
    // MAE with its MFE.
    for (size_t i = 0; i < stats.maePct.size(); ++i)
        dots.points.emplace_back(stats.maePct[i], stats.mfePct[i]);
    m_scatter->setSeries(dots.points.empty() ? std::vector<StatisticsChart::Series>{} : std::vector{dots});

    std::vector<StatisticsChart::Series> fan;
    const MonteCarloResult& mc = stats.monteCarlo;
    for (const std::vector<float>& path : mc.paths) {
        StatisticsChart::Series line{StatisticsChart::Style::Lines, QColor(40, 120, 200, 70), {}};
        // The x value is the trade number from pathTrades, and the loop stops at the shorter of
        // the path and pathTrades.
        for (size_t k = 0; k < path.size() && k < mc.pathTrades.size(); ++k)
            line.points.emplace_back(double(mc.pathTrades[k]), path[k]);
        fan.push_back(std::move(line));
    }
    m_fan->setSeries(std::move(fan));
}

} // namespace sv::browse
