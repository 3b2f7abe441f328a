#include "browse/profit/equitymodel.h"

#include <QHeaderView>

#include <array>

namespace sv::browse {

namespace {

using C = EquityColumn;

constexpr std::array<const char*, kEquityColumnCount> kTitles = {
    "Date", "Close", "Profit", "Cash", "Buy And Hold", "Long", "Short",
};

} // namespace

EquityModel::EquityModel(QObject* parent) : SortableTableModel(parent) {}

void EquityModel::setRows(std::vector<TEquityNode> rows, bool simulator) {
    beginResetModel();
    m_rows = std::move(rows);
    m_simulator = simulator;
    sortWithoutSignals();
    endResetModel();
}

void EquityModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

void EquityModel::setSimulator(bool simulator) {
    if (simulator == m_simulator)
        return;
    m_simulator = simulator;
    allCellsChanged();
}

void EquityModel::applySettings(const EquityViewSettings& settings) {
    m_settings = settings;
    allCellsChanged();
}

void EquityModel::setLocale(const QLocale& locale) {
    m_texts = DateTimeTexts(locale);
    allCellsChanged();
}

int EquityModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EquityModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kEquityColumnCount;
}

QString EquityModel::columnTitle(int column) {
    return column >= 0 && column < kEquityColumnCount ? QString::fromLatin1(kTitles[size_t(column)])
                                                      : QString();
}

QString EquityModel::cellText(int row, int column) const {
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    const TEquityNode& e = m_rows[size_t(row)];
    const auto money = [&](float v) {
        return formatFixed(v, m_settings.floatDecimals, m_texts.decimalPoint());
    };
    switch (C(column)) {
    case C::Date:
        return m_texts.dateTime(e.date);
    case C::Close:
        return m_simulator ? QString() : money(e.close);
    case C::Profit:
        return money(e.profit);
    case C::Cash:
        return money(e.cash);
    case C::BuyAndHold:
        return money(e.buyAndHold);
    case C::Long:
        return m_simulator ? money(e.longEquity) : QString();
    case C::Short:
        return m_simulator ? money(e.shortEquity) : QString();
    }
    return {};
}

QVariant EquityModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return headerData(index.column(), Qt::Horizontal, role);
    default:
        return {};
    }
}

QVariant EquityModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kEquityColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment side = section == int(C::Date) ? Qt::AlignLeft : Qt::AlignRight;
        return QVariant::fromValue(side | Qt::AlignVCenter);
    }
    return {};
}

int EquityModel::compareNodes(const TEquityNode& a, const TEquityNode& b, int column) {
    switch (C(column)) {
    case C::Date:
        return compareDates(a.date, b.date);
    case C::Close:
        return compareWithTolerance(a.close, b.close);
    case C::Profit:
        return compareWithTolerance(a.profit, b.profit);
    case C::Cash:
        return compareWithTolerance(a.cash, b.cash);
    case C::BuyAndHold:
        return compareWithTolerance(a.buyAndHold, b.buyAndHold);
    case C::Long:
    case C::Short:
        return 0; // no comparison: the rows keep their order
    }
    return 0;
}

int EquityModel::compareRows(int a, int b, int column) const {
    return compareNodes(m_rows[size_t(a)], m_rows[size_t(b)], column);
}

void EquityModel::permuteRows(const std::vector<int>& order) {
    std::vector<TEquityNode> sorted;
    sorted.reserve(order.size());
    for (const int old : order)
        sorted.push_back(m_rows[size_t(old)]);
    m_rows.swap(sorted);
}

EquityTableView::EquityTableView(QWidget* parent) : ReportTableView(parent), m_model(new EquityModel(this)) {
    setObjectName(QStringLiteral("TreeEquity"));
    setModel(m_model);
    constexpr int widths[kEquityColumnCount] = {130, 80, 90, 90, 90, 90, 90};
    for (int c = 0; c < kEquityColumnCount; ++c)
        header()->resizeSection(c, widths[c]);
    apply(m_model->settings());
}

void EquityTableView::apply(const EquityViewSettings& settings) {
    m_model->applySettings(settings);
    applyGrid(settings.grid);
}

} // namespace sv::browse
