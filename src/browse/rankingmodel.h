#pragma once

#include "browse/params/parameterextractor.h"
#include "browse/reportfilter.h"
#include "browse/reporttreemodel.h"
#include "store/metrics.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>

#include <array>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

namespace sv::store {
class ReportTable;
}

namespace sv::browse {

// One report of the ranking. Names are indexes into the model's name list, so a row has a fixed
// size and sorting never compares texts.
struct RankingRow {
    qint64 id = 0;
    // The stored local time as milliseconds from 1970 read as UTC; kUnknownCreated when the row has
    // none that can be read.
    qint64 created = 0;
    qint32 script = 0;
    qint32 symbol = 0;
    qint32 test = 0;
    bool simulator = false;
    std::array<double, store::kMetricCount> metrics{}; // NaN for an undefined figure
};
static_assert(std::is_trivially_copyable_v<RankingRow>);

// Every report of a table in one flat list: kind, script, symbol, test, created and the figures.
// Sorting reorders the whole list by one column (undefined figures last in both directions, ties
// keep their previous order); the filter line's terms choose the rows shown.
class RankingModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Kind, Script, Symbol, Test, Created, FirstMetric };
    static constexpr int kColumnCount = FirstMetric + store::kMetricCount;
    static constexpr qint64 kUnknownCreated = std::numeric_limits<qint64>::min();
    // The report's Id in the rows' data.
    static constexpr int kIdRole = Qt::UserRole;

    explicit RankingModel(QObject* parent = nullptr);

    // Collects rows away from the model; reset() takes them in one update.
    class Builder {
    public:
        void reserve(qint64 reports);
        void add(bool simulator, QByteArrayView scriptUtf8, QByteArrayView symbolUtf8, qint32 test, qint64 id,
                 qint64 created, const std::array<double, store::kMetricCount>& metrics);
        // Every report of a table; `afterReport` runs after each (for progress). Errors of the table
        // are thrown; what was read before stays added.
        void addTable(store::ReportTable& table, const std::function<void()>& afterReport = {});
        [[nodiscard]] qint64 reportCount() const { return qint64(m_rows.size()); }

    private:
        friend class RankingModel;
        // `slot` keeps the last name of one column: one script's reports usually follow each other.
        qint32 nameIndex(QByteArrayView utf8, int slot);

        std::vector<RankingRow> m_rows;
        std::vector<QString> m_names;
        QHash<QByteArray, qint32> m_nameIndex;
        std::array<QByteArray, 2> m_lastName;
        std::array<qint32, 2> m_lastIndex{-1, -1};
    };
    void reset(Builder&& builder);
    void clear();

    // A report added after the fill: shown where the current sort and filter put it.
    void addReport(const ReportRow& row, qint64 created);
    void removeReports(const QList<qint64>& ids);

    void setFilter(const ReportFilter& filter);

    // Columns after the figures, one per parameter of one script: filled for that script's
    // reports and blank for a report that lacks a parameter (or is of another script).
    void setParameters(const QString& script, const ScriptParameters& parameters);
    void clearParameters();
    [[nodiscard]] const QString& parameterScript() const { return m_parameterScript; }
    [[nodiscard]] int parameterCount() const { return m_parameters.parameterCount(); }
    [[nodiscard]] const ScriptParameters& parameters() const { return m_parameters; }
    // The scripts of all reports, shown or not, sorted.
    [[nodiscard]] QStringList scripts() const;
    // One figure of every report by Id (NaN where undefined).
    [[nodiscard]] QHash<qint64, double> figures(int metric) const;
    // The script of every shown row when they share one; empty otherwise.
    [[nodiscard]] QString shownScript() const;
    void applySettings(const ReportTreeSettings& settings);
    [[nodiscard]] const ReportTreeSettings& settings() const { return m_settings; }

    void sort(int column, Qt::SortOrder order) override;
    [[nodiscard]] int sortColumn() const { return m_sortColumn; }
    [[nodiscard]] Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Reports in the table, shown or not.
    [[nodiscard]] qint64 reportCount() const { return qint64(m_rows.size()); }
    [[nodiscard]] const RankingRow& rowAt(int row) const { return m_rows[size_t(m_shown[size_t(row)])]; }
    [[nodiscard]] qint64 idAt(int row) const { return rowAt(row).id; }
    // The shown row of a report; -1 when it is filtered out or unknown.
    [[nodiscard]] int rowOfId(qint64 id) const;
    [[nodiscard]] QString name(qint32 index) const { return m_names[size_t(index)]; }
    [[nodiscard]] QString cellText(const RankingRow& row, int column) const;

    // "yyyy-MM-ddTHH:mm:ss[.zzz]" as RankingRow::created holds it; kUnknownCreated for other texts.
    [[nodiscard]] static qint64 createdFromIso(QByteArrayView text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The sort key of a row for a column; NaN for an undefined figure.
    [[nodiscard]] double sortKey(const RankingRow& row, int column,
                                 const std::vector<qint32>& nameRanks) const;
    // Reorders m_sorted by the current column; m_shown follows.
    void sortRows();
    // The shown rows: those of m_sorted that the filter lets through.
    void selectShown();
    [[nodiscard]] bool matches(const RankingRow& row, const std::vector<quint64>& nameTerms) const;
    [[nodiscard]] std::vector<quint64> nameTerms() const;

    std::vector<RankingRow> m_rows;
    std::vector<QString> m_names;
    QHash<QString, qint32> m_nameIndex;
    std::vector<qint32> m_sorted; // every row, in sort order
    std::vector<qint32> m_shown;  // the filtered rows, in sort order
    QString m_parameterScript;
    ScriptParameters m_parameters;
    ReportFilter m_filter;
    ReportTreeSettings m_settings;
    QLocale m_locale = QLocale::system();
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace sv::browse
