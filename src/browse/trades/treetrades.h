#pragma once

#include "browse/views/reporttableview.h"
#include "browse/trades/tradesmodel.h"

namespace sv::browse {

// The trades page: a flat table of the loaded report's trades (object name "TreeTrades").
class TreeTrades : public ReportTableView {
    Q_OBJECT

public:
    explicit TreeTrades(QWidget* parent = nullptr);

    // Fills the table from a trades blob in one reset; the sort column and direction are kept.
    void setTrades(const QByteArray& tradesBlob);
    void clear();
    // Colours and decimals show on the next repaint; grid, row height and header font at once.
    void apply(const TradesViewSettings& settings);

    [[nodiscard]] TTradesModel* tradesModel() const { return m_model; }

private:
    TTradesModel* m_model;
};

} // namespace sv::browse
