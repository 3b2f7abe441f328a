/*
 * Shows a PeriodReturns value as a table with one row per year and a column for each month plus a
 * total. setReturns replaces the rows and finds the largest month and total magnitudes, which
 * data() passes to returnShade so that month cells and total cells are each shaded on their own
 * scale. A cell's text joins the percent and the rounded profit, or shows the profit alone when
 * the returns are in money. PeriodsView owns the model, passes it the palette's base colour, and
 * sizes every column to its widest text after each reset or header change.
 */
#include "browse/profit/periodsmodel.h"

#include "common/numberformat.h"

#include <QEvent>
#include <QHeaderView>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

// Indexed by column: 0 is the year, 1 to 12 are months[0] to months[11], and 13 is the total,
// which is the mapping value() and cellText() use.
constexpr const char* kColumnTitles[PeriodsModel::kColumnCount] = {
    "Year", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Total"};
constexpr int kTotalColumn = PeriodsModel::kColumnCount - 1;

} // namespace

QColor returnShade(double value, double maxAbs) {
    return returnShade(value, maxAbs, Qt::white);
}

QColor returnShade(double value, double maxAbs, const QColor& base) {
    // The negated comparison also catches a NaN maxAbs; an empty scale, a non-finite value or an
    // exact 0 leaves the cell at the base colour.
    if (!(maxAbs > 0) || !std::isfinite(value) || value == 0)
        return base;
    // Example on white: value -5 with maxAbs 10 gives strength 0.5, and each channel moves halfway
    // toward (240, 110, 110), giving (248, 183, 183). A value beyond maxAbs is capped at full
    // colour.
    const double strength = std::min(1.0, std::abs(value) / maxAbs);
    // Full colours: a soft red (240, 110, 110) and a soft green (110, 200, 110) on a light base, a deep
    // red and green on a dark one.
    const bool dark = base.lightnessF() < 0.5;
    const QColor full = value < 0 ? (dark ? QColor(150, 40, 40) : QColor(240, 110, 110))
                                  : (dark ? QColor(40, 120, 40) : QColor(110, 200, 110));
    auto mix = [&](int from, int to) { return int(std::lround(from + (to - from) * strength)); };
    return {mix(base.red(), full.red()), mix(base.green(), full.green()), mix(base.blue(), full.blue())};
}

PeriodsModel::PeriodsModel(QObject* parent) : QAbstractTableModel(parent) {}

void PeriodsModel::setReturns(PeriodReturns returns) {
    // The reset brackets the swap so attached views drop and re-read every row, and PeriodsView
    // refits its columns on modelReset.
    beginResetModel();
    m_years = std::move(returns.years);
    m_inPercent = returns.inPercent;
    // The maxima are rebuilt from zero for each report, and non-finite values are skipped so they
    // cannot stretch the scale. When no month has a value, m_maxMonth stays 0 and every month cell
    // keeps the base colour.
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
    // A default PeriodReturns has no years and inPercent true.
    setReturns({});
}

int PeriodsModel::rowCount(const QModelIndex& parent) const {
    // A flat table, so valid parents have no children.
    return parent.isValid() ? 0 : int(m_years.size());
}

int PeriodsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Column 0 has no value; data() answers the year column before it calls this.
std::optional<double> PeriodsModel::value(int row, int column) const {
    const YearReturns& year = m_years[size_t(row)];
    return column == kTotalColumn ? year.total : year.months[size_t(column - 1)];
}

QVariant PeriodsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int column = index.column();
    // The year column has display text only, with no shade or alignment.
    if (column == 0)
        return role == Qt::DisplayRole ? QVariant(QString::number(m_years[size_t(index.row())].year))
                                       : QVariant();
    const std::optional<double> v = value(index.row(), column);
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), column);
    case Qt::BackgroundRole:
        // An empty month still returns the base colour, so it looks the same as a zero return.
        return v ? returnShade(*v, column == kTotalColumn ? m_maxTotal : m_maxMonth, m_base) : m_base;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString PeriodsModel::cellText(int row, int column) const {
    const YearReturns& year = m_years[size_t(row)];
    // The profit decides whether a cell has text. A month with a profit but no percent, because
    // its starting value was 0 or less, shows "-" in place of the percent.
    const std::optional<double> profit =
        column == kTotalColumn ? year.totalProfit : year.profits[size_t(column - 1)];
    if (!profit)
        return {};
    // Whole money with thousands grouped, so the cell stays narrow beside the percent.
    QLocale grouped = QLocale::c();
    // The C locale leaves out group separators by default; turning the default options back on
    // gives "1,250" rather than "1250".
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    // A profit that rounds to zero, such as -0.4, is printed as 0.0 so the cell reads "0" and not
    // "-0".
    const QString money = grouped.toString(std::round(*profit) == 0 ? 0.0 : *profit, 'f', 0);
    if (!m_inPercent)
        return money;
    const std::optional<double> percent = value(row, column);
    return (percent ? formatFixed(*percent, 2, QLatin1Char('.')) : QStringLiteral("-")) +
           QStringLiteral(" · ") + money;
}

void PeriodsModel::setMoneySymbol(const QString& symbol) {
    m_moneySymbol = symbol;
    // Only columns 1 to 13 name the money sign, so the year header is left out of the signal.
    Q_EMIT headerDataChanged(Qt::Horizontal, 1, kColumnCount - 1);
}

void PeriodsModel::setBaseColor(const QColor& base) {
    if (base == m_base)
        return;
    m_base = base;
    // Only the background role changes, and no signal is sent for an empty table, where index(-1,
    // ...) would be invalid.
    if (!m_years.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::BackgroundRole});
}

QVariant PeriodsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::ToolTipRole && section > 0)
        return m_inPercent
                   ? QStringLiteral("Return in percent of the equity at the start of the period, and the "
                                    "profit of the period")
                   : QStringLiteral("Profit of the period");
    if (role != Qt::DisplayRole)
        return {};
    const QString title = QString::fromLatin1(kColumnTitles[section]);
    if (section == 0)
        return title;
    const QString money = m_moneySymbol.isEmpty() ? QStringLiteral("money") : m_moneySymbol;
    return m_inPercent ? QStringLiteral("%1 (% · %2)").arg(title, money)
                       : QStringLiteral("%1 (%2)").arg(title, money);
}

PeriodsView::PeriodsView(QWidget* parent) : ReportTableView(parent), m_model(new PeriodsModel(this)) {
    setObjectName(QStringLiteral("TreePeriods"));
    setModel(m_model);
    m_model->setBaseColor(palette().color(QPalette::Base));
    connect(m_model, &QAbstractItemModel::modelReset, this, &PeriodsView::fitColumns);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &PeriodsView::fitColumns);
    fitColumns();
}

void PeriodsView::fitColumns() {
    // Every column as wide as its widest text or title, which a report's figures change.
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics titles = header()->fontMetrics();
    for (int c = 0; c < PeriodsModel::kColumnCount; ++c) {
        // Headers get 16 pixels of padding and cells 12. The cell text is read through the model,
        // so it is the same text that data() returns.
        int width = titles.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 16;
        for (int r = 0; r < m_model->rowCount(); ++r)
            width = std::max(width, cells.horizontalAdvance(m_model->index(r, c).data().toString()) + 12);
        header()->resizeSection(c, width);
    }
}

void PeriodsView::changeEvent(QEvent* event) {
    // A palette change moves the shade origin, and setBaseColor repaints the cells. A font change
    // alters text widths. The base class still handles every event afterwards.
    if (event->type() == QEvent::PaletteChange)
        m_model->setBaseColor(palette().color(QPalette::Base));
    else if (event->type() == QEvent::FontChange)
        fitColumns();
    ReportTableView::changeEvent(event);
}

} // namespace sv::browse
