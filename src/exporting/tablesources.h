#pragma once

#include "exporting/rowsource.h"

#include <QModelIndex>

namespace sv::browse {
class EquityModel;
class ParameterMapModel;
class PerformanceModel;
class RankingModel;
class ReportTreeModel;
class TradesModel;
struct ReportNode;
} // namespace sv::browse

namespace sv::exporting {

// "MA Crossover AAPL 3": the script, symbol and test of a report of the tree, as the window's
// caption names it; empty when the tree has no report of that Id.
[[nodiscard]] QString reportName(const browse::ReportTreeModel& tree, qint64 id);
// The title of one report's table: "MA Crossover AAPL 3 - Trades", or the table's name alone when
// no report is named.
[[nodiscard]] QString reportTableTitle(const QString& report, const QString& table);

// The export rows of the tables, read from their models in the order the views show them.
// The models must outlive the sources and stay unchanged while an export reads them.

// The reports tree: every node, group rows included with the values their records hold.
class ReportTreeRows : public RowSource {
public:
    explicit ReportTreeRows(const browse::ReportTreeModel& model, QString title = QStringLiteral("Reports"));

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString columnTitle(int column) const override;
    [[nodiscard]] bool rightAligned(int column) const override { return column > 0; }
    [[nodiscard]] qint64 rowCount() const override { return qint64(m_nodes.size()); }
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override;

private:
    const browse::ReportTreeModel& m_model;
    QString m_title;
    std::vector<const browse::ReportNode*> m_nodes;
};

// The performance table: its captions as texts, the figures it shows ("$1,000.00", "-0.73%") as
// numbers keeping their look.
class PerfRows : public RowSource {
public:
    explicit PerfRows(const browse::PerformanceModel& model, QString title = QStringLiteral("Performance"));

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString columnTitle(int column) const override;
    [[nodiscard]] bool rightAligned(int column) const override { return column > 0; }
    [[nodiscard]] qint64 rowCount() const override;
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override;

private:
    const browse::PerformanceModel& m_model;
    QString m_title;
};

// The trades table: counts as integers, dates as date-times, figures with the table's decimals.
class TradesRows : public RowSource {
public:
    explicit TradesRows(const browse::TradesModel& model, QString title = QStringLiteral("Trades"));

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString columnTitle(int column) const override;
    [[nodiscard]] bool rightAligned(int column) const override;
    [[nodiscard]] qint64 rowCount() const override;
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override;

private:
    const browse::TradesModel& m_model;
    QString m_title;
};

// The equity table: every column for every report kind, a field the table leaves empty as its
// value (0 when it was never set).
class EquityRows : public RowSource {
public:
    explicit EquityRows(const browse::EquityModel& model, QString title = QStringLiteral("Equity"));

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString columnTitle(int column) const override;
    [[nodiscard]] bool rightAligned(int column) const override { return column > 0; }
    [[nodiscard]] qint64 rowCount() const override;
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override;

private:
    const browse::EquityModel& m_model;
    QString m_title;
};

// The ranking: the shown reports in the shown order, every column in design order; counts,
// figures, dates and parameter values as numbers and dates, names as texts.
class RankingRows : public RowSource {
public:
    explicit RankingRows(const browse::RankingModel& model, QString title = QStringLiteral("Ranking"));

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString columnTitle(int column) const override;
    [[nodiscard]] bool rightAligned(int column) const override;
    [[nodiscard]] qint64 rowCount() const override;
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override;

private:
    const browse::RankingModel& m_model;
    QString m_title;
};

// The parameter map's grid: a first column with the values down (titled `cornerTitle`), then a
// column per value across; the figures as numbers keeping their look, a cell without one empty.
class ParameterMapRows : public RowSource {
public:
    ParameterMapRows(const browse::ParameterMapModel& model, QString cornerTitle,
                     QString title = QStringLiteral("Parameter Map"));

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString columnTitle(int column) const override;
    [[nodiscard]] bool rightAligned(int) const override { return true; }
    [[nodiscard]] qint64 rowCount() const override;
    void readRow(qint64 row, std::vector<ExportCell>& cells) const override;

private:
    const browse::ParameterMapModel& m_model;
    QString m_cornerTitle;
    QString m_title;
};

} // namespace sv::exporting
