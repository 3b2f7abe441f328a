#pragma once

#include "browse/reportpage.h"
#include "browse/tables/reporttableview.h"
#include "browse/trades/tradesmodel.h"

namespace sv::browse {

// The trades page: a flat table of the loaded report's trades (object name "TradesPage").
class TradesPage : public ReportTableView, public ReportPage {
    Q_OBJECT

public:
    explicit TradesPage(QWidget* parent = nullptr);

    // Fills the table from a trades blob in one reset; the sort column and direction are kept.
    void setTrades(const QByteArray& tradesBlob);
    void clear();
    // Colours and decimals show on the next repaint; grid, row height and header font at once.
    void apply(const TradesViewSettings& settings);

    [[nodiscard]] TradesModel* tradesModel() const { return m_model; }

    [[nodiscard]] Page page() const override { return Page::Trades; }
    [[nodiscard]] QWidget* pageWidget() override { return this; }
    [[nodiscard]] std::span<const ReportPart> parts() const override;
    void loadPart(ReportPart part, const LoadedReport& report) override;
    void clearPage(ClearKind kind) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    TradesModel* m_model;
};

} // namespace sv::browse
