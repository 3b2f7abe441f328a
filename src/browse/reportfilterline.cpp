#include "browse/reportfilterline.h"

#include <QPalette>

namespace sv::browse {

ReportFilterLine::ReportFilterLine(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("FilterReports"));
    setClearButtonEnabled(true);
    setPlaceholderText(QStringLiteral("Filter: name, or Net Profit % > 10 and Trades >= 30"));
    connect(this, &QLineEdit::textChanged, this, &ReportFilterLine::read);
}

void ReportFilterLine::read(const QString& text) {
    m_filter = parseReportFilter(text);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, m_filter.isValid() ? QPalette().color(QPalette::Text) : QColor(Qt::red));
    setPalette(colours);
    setToolTip(m_filter.error);
    // A line being typed is often unreadable for a moment: the tree keeps the last readable filter.
    if (m_filter.isValid())
        Q_EMIT filterChanged(m_filter);
}

} // namespace sv::browse
