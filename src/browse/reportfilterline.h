#pragma once

#include "browse/reportfilter.h"

#include <QLineEdit>

namespace sv::browse {

// The filter line above the reports tree: reads the filter as the user types and shows a line that
// cannot be read in red, with the reason as its tooltip.
class ReportFilterLine : public QLineEdit {
    Q_OBJECT

public:
    explicit ReportFilterLine(QWidget* parent = nullptr);

    [[nodiscard]] const ReportFilter& filter() const { return m_filter; }

Q_SIGNALS:
    // A readable filter, empty when the line is cleared.
    void filterChanged(const sv::browse::ReportFilter& filter);

private:
    void read(const QString& text);

    ReportFilter m_filter;
};

} // namespace sv::browse
