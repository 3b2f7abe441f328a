#include "browse/profit/periodsmodel.h"

#include "common/numberformat.h"

#include <QHeaderView>

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

constexpr const char* kColumnTitles[PeriodsModel::kColumnCount] = {
    "Year", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Total"};
constexpr int kTotalColumn = PeriodsModel::kColumnCount - 1;

} // namespace

QColor returnShade(double value, double maxAbs) {
    if (!(maxAbs > 0) || !std::isfinite(value) || value == 0)
        return Qt::white;
    const double strength = std::min(1.0, std::abs(value) / maxAbs);
    // Full colours: a soft red (240, 110, 110) and a soft green (110, 200, 110).
    const QColor full = value < 0 ? QColor(240, 110, 110) : QColor(110, 200, 110);
    auto mix = [&](int channel) { return int(std::lround(255 + (channel - 255) * strength)); };
    return {mix(full.red()), mix(full.green()), mix(full.blue())};
}

PeriodsModel::PeriodsModel(QObject* parent) : QAbstractTableModel(parent) {}

void PeriodsModel::setReturns(PeriodReturns returns) {
    beginResetModel();
    m_years = std::move(returns.years);
    m_inPercent = returns.inPercent;
    m_maxMonth = m_maxTotal = 0;
    for (const YearReturns& year : m_years) {
        for (const auto& month : year.months)
            if (month && std::isfinite(*month))
                m_maxMonth = std::max(m_maxMonth, std::abs(*month));
        if (year.total && std::isfinite(*year.total))
            m_maxTotal = std::max(m_maxTotal, std::abs(*year.total));
    }
    endResetModel();
}

void PeriodsModel::clear() {
    setReturns({});
}

int PeriodsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_years.size());
}

int PeriodsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

std::optional<double> PeriodsModel::value(int row, int column) const {
    const YearReturns& year = m_years[size_t(row)];
    return column == kTotalColumn ? year.total : year.months[size_t(column - 1)];
}

QVariant PeriodsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int column = index.column();
    if (column == 0)
        return role == Qt::DisplayRole ? QVariant(QString::number(m_years[size_t(index.row())].year))
                                       : QVariant();
    const std::optional<double> v = value(index.row(), column);
    switch (role) {
    case Qt::DisplayRole:
        return v ? formatFixed(*v, 2, QLatin1Char('.')) : QString();
    case Qt::BackgroundRole:
        return v ? returnShade(*v, column == kTotalColumn ? m_maxTotal : m_maxMonth) : QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PeriodsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::ToolTipRole && section > 0)
        return m_inPercent ? QStringLiteral("Return in percent of the equity before the period")
                           : QStringLiteral("Profit of the period");
    return role == Qt::DisplayRole ? QVariant(QString::fromLatin1(kColumnTitles[section])) : QVariant();
}

PeriodsView::PeriodsView(QWidget* parent) : ReportTableView(parent), m_model(new PeriodsModel(this)) {
    setObjectName(QStringLiteral("TreePeriods"));
    setModel(m_model);
    header()->resizeSection(0, 60);
    for (int c = 1; c < PeriodsModel::kColumnCount; ++c)
        header()->resizeSection(c, 62);
}

} // namespace sv::browse
