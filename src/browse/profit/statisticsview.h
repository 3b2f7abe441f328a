#pragma once

#include "browse/profit/figuretable.h"
#include "browse/profit/reportstatistics.h"

#include <QByteArray>
#include <QWidget>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QThread;

namespace sv::browse {

class ReportTableView;
class StatisticsChart;

// The Statistics view of the Profit page: the summary, the deepest drawdowns, the Monte Carlo points
// and (for several symbols) a row per symbol in tables; the % change histogram, the MAE/MFE scatter
// and the Monte Carlo fan as charts. The figures are computed on a worker thread, so the window
// stays responsive; a newer report cancels an older computation.
class StatisticsView : public QWidget {
    Q_OBJECT

public:
    explicit StatisticsView(QWidget* parent = nullptr);
    ~StatisticsView() override;

    // The report to show; computed now when the view is visible, else when it is shown.
    void setReport(const QByteArray& tradesBlob, const QByteArray& equityBlob, bool simulator);
    void clear();

    [[nodiscard]] bool isComputing() const { return m_worker != nullptr; }
    // The tables in view order; the one last focused is what exports write.
    [[nodiscard]] std::vector<ReportTableView*> tables() const;
    [[nodiscard]] ReportTableView* currentTable() const { return m_current; }
    [[nodiscard]] const FigureTableModel* currentModel() const;

    MonteCarloSettings monteCarloSettings;

Q_SIGNALS:
    // The figures of the current report are shown.
    void computed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Job;
    void start();
    void display(const ReportStatistics& stats);
    [[nodiscard]] ReportTableView* addTable(FigureTableModel* model);

    QByteArray m_trades;
    QByteArray m_equity;
    bool m_simulator = false;
    bool m_stale = false;
    std::shared_ptr<Job> m_job;
    QThread* m_worker = nullptr;

    FigureTableModel* m_summary;
    FigureTableModel* m_drawdowns;
    FigureTableModel* m_monteCarlo;
    FigureTableModel* m_symbols;
    ReportTableView* m_symbolView = nullptr;
    ReportTableView* m_current = nullptr;
    std::vector<ReportTableView*> m_tables;
    StatisticsChart* m_histogram;
    StatisticsChart* m_scatter;
    StatisticsChart* m_fan;
    QProgressBar* m_progress;
};

} // namespace sv::browse
