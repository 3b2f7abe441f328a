#pragma once

#include "browse/profit/equitydata.h"
#include "browse/tables/reporttableview.h"
#include "browse/tables/sortabletablemodel.h"
#include "browse/tables/tablecells.h"
#include "browse/tables/tablegrid.h"

#include <vector>

namespace sv::browse {

enum class EquityColumn : int { Date, Close, Profit, Cash, BuyAndHold, Long, Short };
inline constexpr int kEquityColumnCount = 7;

// Display settings of the equity table, mapped from the "EquityTableView" options by the main window.
struct EquityViewSettings {
    int floatDecimals = 3;
    TableGridSettings grid;
};

// The bars of one report's equity, one row per bar, in one contiguous vector. Which columns show
// text depends on the report kind: "Close" for ChartScript reports, "Long" and "Short" for
// Simulator reports.
class EquityModel : public SortableTableModel {
    Q_OBJECT

public:
    explicit EquityModel(QObject* parent = nullptr);

    // Replaces all rows in one reset and sorts them by the kept sort column, if one was chosen.
    void setRows(std::vector<TEquityNode> rows, bool simulator);
    void clear();
    void setSimulator(bool simulator);

    void applySettings(const EquityViewSettings& settings);
    [[nodiscard]] const EquityViewSettings& settings() const { return m_settings; }
    void setLocale(const QLocale& locale);
    [[nodiscard]] QChar decimalPoint() const { return m_texts.decimalPoint(); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    [[nodiscard]] const TEquityNode& node(int row) const { return m_rows[size_t(row)]; }
    [[nodiscard]] QString cellText(int row, int column) const;
    [[nodiscard]] static QString columnTitle(int column);
    // A long text of the column at the current settings, to size it by: a date with its time, a loss
    // of seven figures.
    [[nodiscard]] QString widestText(int column) const;

    [[nodiscard]] static int compareNodes(const TEquityNode& a, const TEquityNode& b, int column);
    [[nodiscard]] int compareRows(int a, int b, int column) const override;

protected:
    void permuteRows(const std::vector<int>& order) override;

private:
    std::vector<TEquityNode> m_rows;
    bool m_simulator = false;
    EquityViewSettings m_settings;
    DateTimeTexts m_texts;
};

// The equity table under the profit chart (object name "EquityTableView"). Its columns start at the
// design's widths; once settings are applied, and whenever the font or the rows change, a column
// narrower than its caption (with the sort mark) or than a long text of its kind is widened to it.
class EquityTableView : public ReportTableView {
    Q_OBJECT

public:
    explicit EquityTableView(QWidget* parent = nullptr);

    void apply(const EquityViewSettings& settings);
    [[nodiscard]] EquityModel* equityModel() const { return m_model; }
    // The least width of a column at the view's fonts.
    [[nodiscard]] int leastColumnWidth(int column) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void widenToTexts();

    EquityModel* m_model;
    bool m_settingsApplied = false;
};

} // namespace sv::browse
