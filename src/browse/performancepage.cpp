#include "browse/performancepage.h"

#include <QHeaderView>

namespace sv::browse {

PerformancePage::PerformancePage() : m_treePerf(new ReportTableView) {
    m_treePerf->setObjectName(QStringLiteral("TreePerf"));
    m_treePerf->setModel(&m_perfModel);
    // The performance rows keep the host's order.
    m_treePerf->setSortable(false);
    m_treePerf->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treePerf->header()->resizeSection(0, 180);
}

// The view outlives the page only when a layout took it; the model must not outlive the view.
PerformancePage::~PerformancePage() {
    delete m_treePerf;
}

std::span<const ReportPart> PerformancePage::parts() const {
    static constexpr ReportPart shown[] = {ReportPart::Performance};
    return shown;
}

void PerformancePage::loadPart(ReportPart part, const LoadedReport& report) {
    if (part == ReportPart::Performance)
        m_perfModel.setRows(report.perfBlob.toByteArray());
}

void PerformancePage::clearPage(ClearKind kind) {
    if (kind != ClearKind::ClearChart)
        m_perfModel.clear();
}

} // namespace sv::browse
