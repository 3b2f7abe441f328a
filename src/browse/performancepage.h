/*
 * A report page that shows the loaded report's performance table. The page owns the
 * PerformanceModel and a guarded pointer to its table view. It loads only the Performance part and
 * clears the model on every clear except a chart-only one.
 */
#pragma once

#include "browse/perfmodel.h"
#include "browse/reportpage.h"
#include "browse/tables/reporttableview.h"

#include <QPointer>

namespace sv::browse {

// The Performance page: the host's performance table of the loaded report (object name "TreePerf").
class PerformancePage : public ReportPage {
public:
    PerformancePage();
    ~PerformancePage() override;

    PerformancePage(const PerformancePage&) = delete;
    PerformancePage& operator=(const PerformancePage&) = delete;

    [[nodiscard]] ReportTableView* treePerf() const { return m_treePerf; }
    [[nodiscard]] PerformanceModel& perfModel() { return m_perfModel; }

    [[nodiscard]] Page page() const override { return Page::Performance; }
    [[nodiscard]] QWidget* pageWidget() override { return m_treePerf; }
    [[nodiscard]] std::span<const ReportPart> parts() const override;
    void loadPart(ReportPart part, const LoadedReport& report) override;
    void clearPage(ClearKind kind) override;

private:
    PerformanceModel m_perfModel;
    // The QPointer turns null if a layout that took the view deletes it first, so the destructor's
    // delete then does nothing.
    QPointer<ReportTableView> m_treePerf;
};

} // namespace sv::browse
