/*
 * Table model and view for one report's equity rows. EquityModel holds the rows in a vector and
 * formats cells from its settings and locale texts. It gives SortableTableModel a comparison per
 * column and the step that reorders the rows; setRows re-sorts inside its own reset.
 * EquityTableView owns the model and starts its columns at fixed widths. After apply has run once,
 * it widens columns to leastColumnWidth on each model reset, font change or style change; columns
 * only grow there, so a column the user widened keeps its size.
 */
#include "browse/profit/equitymodel.h"

#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>

#include <array>

namespace sv::browse {

namespace {

using C = EquityColumn;

// The order must match EquityColumn, since columnTitle indexes this array by column number.
constexpr std::array<const char*, kEquityColumnCount> kTitles = {
    "Date", "Close", "Profit", "Cash", "Buy And Hold", "Long", "Short",
};

} // namespace

EquityModel::EquityModel(QObject* parent) : SortableTableModel(parent) {}

void EquityModel::setRows(std::vector<TEquityNode> rows, bool simulator) {
    beginResetModel();
    m_rows = std::move(rows);
    m_simulator = simulator;
    // Sorting happens between the begin and end of the reset, so attached views only ever see the
    // rows in sorted order.
    sortWithoutSignals();
    endResetModel();
}

void EquityModel::clear() {
    beginResetModel();
    m_rows.clear();
    // Releases the memory of a large equity instead of keeping its capacity.
    m_rows.shrink_to_fit();
    endResetModel();
}

void EquityModel::setSimulator(bool simulator) {
    // Only which columns show text changes, so an unchanged kind skips the refresh of every cell.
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

QString EquityModel::widestText(int column) const {
    switch (C(column)) {
    case C::Date: {
        // Two-digit day, a long month, a time to the second.
        const double day = double(QDate(1899, 12, 30).daysTo(QDate(2028, 12, 28)));
        return m_texts.dateTime(day + (23 * 3600 + 58 * 60 + 58) / 86400.0);
    }
    case C::Close:
    case C::Profit:
    case C::Cash:
    case C::BuyAndHold:
    case C::Long:
    case C::Short:
        // Every money column is sized by the same sample, and its width grows with the configured
        // decimals.
        return formatFixed(-8888888.0, m_settings.floatDecimals, m_texts.decimalPoint());
    }
    return {};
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
        // Close shows text only for ChartScript rows, and Long and Short only for Simulator rows,
        // matching which fields readEquity fills.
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
        // Cell alignment comes from the header, so cells and captions line up: Date left, numbers
        // right.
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

// order[k] is the old index of the row that moves to position k: with order {2, 0, 1}, the new
// rows are old 2, old 0, old 1.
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
    // Design widths in pixels, one per EquityColumn.
    constexpr int widths[kEquityColumnCount] = {130, 80, 90, 90, 90, 90, 90};
    for (int c = 0; c < kEquityColumnCount; ++c)
        header()->resizeSection(c, widths[c]);
    // The design's widths stand until settings are applied: the window scales them to its font first.
    m_model->applySettings(m_model->settings());
    applyGrid(m_model->settings().grid);
    // New rows can hold wider texts, so each reset checks the widths again; before apply this has
    // no effect.
    connect(m_model, &QAbstractItemModel::modelReset, this, &EquityTableView::widenToTexts);
}

void EquityTableView::apply(const EquityViewSettings& settings) {
    m_model->applySettings(settings);
    applyGrid(settings.grid);
    // The flag is set before widening, so the first apply already widens.
    m_settingsApplied = true;
    widenToTexts();
}

int EquityTableView::leastColumnWidth(int column) const {
    // The header's own measure holds the caption in bold and the sort mark; a cell has the margins the
    // item delegate draws its text within.
    const int caption = header()->sectionSizeHint(column);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The widest sample text plus the delegate's margin on both sides, plus one pixel.
    const int cell = fontMetrics().horizontalAdvance(m_model->widestText(column)) + 2 * margin + 1;
    return std::max(caption, cell);
}

void EquityTableView::widenToTexts() {
    if (!m_settingsApplied)
        return;
    QHeaderView* head = header();
    for (int c = 0; c < kEquityColumnCount; ++c) {
        // Hidden columns are left at their size.
        if (head->isSectionHidden(c))
            continue;
        const int least = leastColumnWidth(c);
        // Columns are only widened here, never narrowed.
        if (head->sectionSize(c) < least)
            head->resizeSection(c, least);
    }
}

void EquityTableView::changeEvent(QEvent* event) {
    ReportTableView::changeEvent(event);
    // A new font or style changes the text metrics that leastColumnWidth measures.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        widenToTexts();
}

} // namespace sv::browse
