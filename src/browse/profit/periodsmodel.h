#pragma once

#include "browse/profit/periodreturns.h"
#include "browse/tables/reporttableview.h"

#include <QAbstractTableModel>
#include <QColor>

namespace sv::browse {

// White at 0, deepening to red for losses and to green for gains; full colour at maxAbs and beyond.
[[nodiscard]] QColor returnShade(double value, double maxAbs);
// The same from another background: the table's base colour at 0, and on a dark base deeper full
// colours, so the palette's light text stays readable.
[[nodiscard]] QColor returnShade(double value, double maxAbs, const QColor& base);

// Monthly returns: one row per year, columns "Year", "Jan" to "Dec" and "Total". With an account value
// a cell reads "percent · profit" ("2.50 · 1,250") under a header naming both units ("Jan (% · $)"),
// else the profit alone ("Jan ($)"). Each month cell is shaded by its return against the largest month
// return, each total against the largest total; a month without bars is empty.
class PeriodsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumnCount = 14;

    explicit PeriodsModel(QObject* parent = nullptr);

    void setReturns(PeriodReturns returns);
    void clear();
    // The currency sign of the profit figures in the headers; "money" while none is known.
    void setMoneySymbol(const QString& symbol);
    // The background that the shades start from.
    void setBaseColor(const QColor& base);
    [[nodiscard]] const std::vector<YearReturns>& years() const { return m_years; }
    [[nodiscard]] bool inPercent() const { return m_inPercent; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

private:
    [[nodiscard]] std::optional<double> value(int row, int column) const;

    [[nodiscard]] QString cellText(int row, int column) const;

    std::vector<YearReturns> m_years;
    QString m_moneySymbol;
    QColor m_base = Qt::white;
    bool m_inPercent = true;
    double m_maxMonth = 0;
    double m_maxTotal = 0;
};

// The monthly returns table beside the equity table (object name "TreePeriods").
class PeriodsView : public ReportTableView {
    Q_OBJECT

public:
    explicit PeriodsView(QWidget* parent = nullptr);
    [[nodiscard]] PeriodsModel* periodsModel() const { return m_model; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitColumns();

    PeriodsModel* m_model;
};

} // namespace sv::browse
