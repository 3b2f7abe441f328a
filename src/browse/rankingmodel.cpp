/*
 * Holds one row per stored report for a ranking table. A Builder collects the rows and interns
 * script and symbol names into one shared name list, and reset moves both into the model. m_sorted
 * holds every row index in sort order and m_shown the subset that passes the filter; a view's row
 * numbers index m_shown. Sorting computes one numeric key per row, with names replaced by
 * case-folded ranks and undefined keys put last; filtering turns text terms into bit masks per
 * name and tests metric conditions per row. Each change other than sort resets the model; sort
 * moves persistent indexes with their reports.
 */
#include "browse/rankingmodel.h"

#include "browse/figures.h"
#include "common/numberformat.h"
#include "store/metricdefinitions.h"
#include "store/reporttable.h"
#include "store/sqlite.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sv::browse {

using store::kMetricCount;
using store::kMetrics;
using store::MetricType;

namespace {

constexpr qint64 kMsPerDay = 24 * 3600 * 1000;
// The Julian day of the Unix epoch, so a Julian day difference gives days since the epoch.
const qint64 kEpochDay = QDate(1970, 1, 1).toJulianDay();

// Titles of the fixed columns before the first metric; parameter columns take their titles from
// the parameters.
constexpr const char* kColumnTitles[RankingModel::FirstMetric] = {"Kind", "Script", "Symbol", "Test",
                                                                  "Created"};

// Digits at text[from, from + count) as a number; -1 when one is no digit.
int digitsAt(QByteArrayView text, qsizetype from, int count) {
    // Text too short for all the digits gives -1, like a non-digit.
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[from + i];
        if (c < '0' || c > '9')
            return -1;
        // E.g. "07" at from 0, count 2: 0, then 0 * 10 + 7 = 7.
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// ---- building ---------------------------------------------------------------------------------

void RankingModel::Builder::reserve(qint64 reports) {
    // A negative count reserves nothing.
    m_rows.reserve(size_t(std::max<qint64>(reports, 0)));
}

qint32 RankingModel::Builder::nameIndex(QByteArrayView utf8, int slot) {
    // Slot 0 serves scripts and slot 1 symbols; a name equal to the previous one in the same slot
    // skips the hash lookup.
    if (m_lastIndex[size_t(slot)] >= 0 && m_lastName[size_t(slot)] == utf8)
        return m_lastIndex[size_t(slot)];
    // Looked up without a copy; only a new name is copied.
    auto found = m_nameIndex.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (found == m_nameIndex.cend()) {
        // The new index is the list's size before the push, so m_names[i] is the text of index i.
        found = m_nameIndex.insert(utf8.toByteArray(), qint32(m_names.size()));
        m_names.push_back(QString::fromUtf8(utf8));
    }
    m_lastName[size_t(slot)] = found.key(); // shares the stored key, no copy
    m_lastIndex[size_t(slot)] = found.value();
    return found.value();
}

void RankingModel::Builder::add(bool simulator, QByteArrayView scriptUtf8, QByteArrayView symbolUtf8,
                                qint32 test, qint64 id, qint64 created,
                                const std::array<double, store::kMetricCount>& metrics) {
    RankingRow& row = m_rows.emplace_back();
    row.id = id;
    row.created = created;
    row.script = nameIndex(scriptUtf8, 0);
    row.symbol = nameIndex(symbolUtf8, 1);
    row.test = test;
    row.simulator = simulator;
    row.metrics = metrics;
}

void RankingModel::Builder::addTable(store::ReportTable& table, const std::function<void()>& afterReport) {
    QStringList fields{QStringLiteral("Id"),         QStringLiteral("Un1"),  QStringLiteral("Script"),
                       QStringLiteral("SymbolName"), QStringLiteral("Test"), QStringLiteral("Created")};
    // The metric values follow the six fixed fields, so metric m is read from column 6 + m.
    constexpr int kFirstMetric = 6;
    for (const store::Metric& metric : kMetrics)
        fields << store::metricText(metric.field);
    std::array<double, kMetricCount> metrics{};
    table.scan(fields, store::ReportTable::Order::Id, [&](const store::Statement& s) {
        for (int m = 0; m < kMetricCount; ++m)
            metrics[size_t(m)] = s.isNull(kFirstMetric + m) ? std::numeric_limits<double>::quiet_NaN()
                                                            : s.columnDouble(kFirstMetric + m);
        // Column positions follow the order of fields: 0 Id, 1 Un1 (1 means simulator), 2 Script,
        // 3 SymbolName, 4 Test, 5 Created.
        add(s.columnInt(1) == 1, s.columnUtf8(2), s.columnUtf8(3), qint32(s.columnInt(4)), s.columnInt(0),
            createdFromIso(s.columnUtf8(5)), metrics);
        if (afterReport)
            afterReport();
    });
}

qint64 RankingModel::createdFromIso(QByteArrayView text) {
    // Parsed by hand: QDateTime::fromString costs more than the rest of a row's fill.
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // text[4] and text[7] are read only after the day's digits were found at 8 and 9, which needs
    // at least 10 bytes, so both indexes are in range.
    if (year < 0 || month < 0 || day < 0 || text[4] != '-' || text[7] != '-')
        return kUnknownCreated;
    const QDate date(year, month, day);
    if (!date.isValid())
        return kUnknownCreated;
    // E.g. two days after the epoch: 2 * 86400000 = 172800000 ms.
    qint64 ms = (date.toJulianDay() - kEpochDay) * kMsPerDay;
    // The time part is optional and needs the full "HH:MM:SS" after a 'T' or a space; a shorter
    // tail keeps midnight.
    if (text.size() >= 19 && (text[10] == 'T' || text[10] == ' ')) {
        const int hour = digitsAt(text, 11, 2);
        const int minute = digitsAt(text, 14, 2);
        const int second = digitsAt(text, 17, 2);
        if (hour < 0 || minute < 0 || second < 0)
            return kUnknownCreated;
        // E.g. 01:02:03 adds (1 * 60 + 2) * 60 + 3 = 3723 seconds, 3723000 ms.
        ms += ((hour * 60 + minute) * 60 + second) * qint64(1000);
        if (text.size() >= 23 && text[19] == '.')
            ms += std::max(digitsAt(text, 20, 3), 0);
    }
    return ms;
}

RankingModel::RankingModel(QObject* parent) : QAbstractTableModel(parent) {}

void RankingModel::reset(Builder&& builder) {
    beginResetModel();
    m_rows = std::move(builder.m_rows);
    m_names = std::move(builder.m_names);
    // The Builder kept byte keys; the model's hash is rebuilt over the QString names, indexed as
    // in m_names.
    m_nameIndex.clear();
    for (size_t i = 0; i < m_names.size(); ++i)
        m_nameIndex.insert(m_names[i], qint32(i));
    // The sort order restarts as the identity over the new rows and is re-sorted only when a sort
    // column is set.
    m_sorted.resize(m_rows.size());
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    if (m_sortColumn >= 0)
        sortRows();
    selectShown();
    endResetModel();
}

void RankingModel::clear() {
    reset(Builder());
}

void RankingModel::addReport(const ReportRow& added, qint64 created) {
    RankingRow row;
    row.id = added.id;
    row.created = created;
    row.test = added.test;
    row.simulator = added.simulator;
    row.metrics = added.metrics;
    // Each name is interned into the shared list through a pointer to the row field it fills.
    for (auto [text, index] :
         {std::pair{&added.script, &row.script}, std::pair{&added.symbolName, &row.symbol}}) {
        auto found = m_nameIndex.constFind(*text);
        if (found == m_nameIndex.cend()) {
            found = m_nameIndex.insert(*text, qint32(m_names.size()));
            m_names.push_back(*text);
        }
        *index = found.value();
    }
    // One report among many: placing it by a full sort keeps ties as every other sort does.
    beginResetModel();
    m_rows.push_back(row);
    m_sorted.push_back(qint32(m_rows.size() - 1));
    if (m_sortColumn >= 0)
        sortRows();
    selectShown();
    endResetModel();
}

void RankingModel::removeReports(const QList<qint64>& ids) {
    if (ids.isEmpty())
        return;
    const QSet<qint64> gone(ids.begin(), ids.end());
    beginResetModel();
    // Rows keep their relative order; indexes into m_rows shift down past each removed row.
    std::vector<qint32> newIndex(m_rows.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (gone.contains(m_rows[i].id))
            continue;
        newIndex[i] = qint32(kept);
        m_rows[kept++] = m_rows[i];
    }
    m_rows.resize(kept);
    // Removed rows leave m_sorted first, then the remaining entries are renumbered, so the sort
    // order survives without a new sort.
    std::erase_if(m_sorted, [&](qint32 r) { return newIndex[size_t(r)] < 0; });
    for (qint32& r : m_sorted)
        r = newIndex[size_t(r)];
    selectShown();
    endResetModel();
}

// ---- filtering --------------------------------------------------------------------------------

std::vector<quint64> RankingModel::nameTerms() const {
    // At most kMaxTexts terms count; term t is bit t of a name's mask.
    const size_t terms = std::min(m_filter.texts.size(), ReportFilter::kMaxTexts);
    std::vector<quint64> bits(m_names.size(), 0);
    for (size_t n = 0; n < m_names.size(); ++n)
        for (size_t t = 0; t < terms; ++t)
            if (m_names[n].contains(m_filter.texts[t], Qt::CaseInsensitive))
                bits[n] |= quint64(1) << t;
    return bits;
}

bool RankingModel::matches(const RankingRow& row, const std::vector<quint64>& nameTerms) const {
    const size_t terms = std::min(m_filter.texts.size(), ReportFilter::kMaxTexts);
    // E.g. three terms give the mask 0b111: every term must be found in the script, the symbol or
    // the test number. Without terms the mask is 0 and any row passes the text test.
    const quint64 allTerms = terms == 0 ? 0 : (quint64(1) << terms) - 1;
    quint64 bits = nameTerms[size_t(row.script)] | nameTerms[size_t(row.symbol)];
    if (bits != allTerms) {
        // The test number is the report's own name, as in the tree.
        const QString test = QString::number(row.test);
        for (size_t t = 0; t < terms; ++t)
            if (!(bits & (quint64(1) << t)) && test.contains(m_filter.texts[t], Qt::CaseInsensitive))
                bits |= quint64(1) << t;
        if (bits != allTerms)
            return false;
    }
    for (const MetricCondition& condition : m_filter.conditions) {
        const double value = row.metrics[size_t(condition.metric)];
        // A row whose figure is undefined fails any condition on that metric.
        if (isUndefinedFigure(value) || !condition.holds(value))
            return false;
    }
    return true;
}

void RankingModel::selectShown() {
    if (m_filter.isEmpty()) {
        m_shown = m_sorted;
        return;
    }
    m_shown.clear();
    // A filter that is not valid shows no rows at all.
    if (!m_filter.isValid())
        return;
    const std::vector<quint64> terms = nameTerms();
    for (const qint32 r : m_sorted)
        if (matches(m_rows[size_t(r)], terms))
            m_shown.push_back(r);
}

void RankingModel::setFilter(const ReportFilter& filter) {
    beginResetModel();
    m_filter = filter;
    selectShown();
    endResetModel();
}

void RankingModel::setParameters(const QString& script, const ScriptParameters& parameters) {
    beginResetModel();
    // A sort by a parameter keeps its name where the new set has it.
    if (m_sortColumn >= kColumnCount) {
        const int kept =
            parameters.parameterIndex(m_parameters.parameters()[size_t(m_sortColumn - kColumnCount)].name);
        m_sortColumn = kept < 0 ? -1 : kColumnCount + kept;
    }
    m_parameterScript = script;
    m_parameters = parameters;
    // Only a parameter sort depends on the parameters, so other sort columns are not re-sorted.
    if (m_sortColumn >= kColumnCount)
        sortRows();
    selectShown();
    endResetModel();
}

void RankingModel::clearParameters() {
    // Nothing to clear: returning here spares a model reset.
    if (m_parameterScript.isEmpty() && m_parameters.parameterCount() == 0)
        return;
    setParameters({}, {});
}

QStringList RankingModel::scripts() const {
    // Names are shared with symbols, so only names used as a script are listed, each once.
    std::vector<bool> used(m_names.size(), false);
    for (const RankingRow& row : m_rows)
        used[size_t(row.script)] = true;
    QStringList scripts;
    for (size_t n = 0; n < m_names.size(); ++n)
        if (used[n])
            scripts << m_names[n];
    std::sort(scripts.begin(), scripts.end(),
              [](const QString& a, const QString& b) { return compareAsciiFolded(a, b) < 0; });
    return scripts;
}

QHash<qint64, double> RankingModel::figures(int metric) const {
    QHash<qint64, double> figures;
    figures.reserve(qsizetype(m_rows.size()));
    for (const RankingRow& row : m_rows)
        figures.insert(row.id, row.metrics[size_t(metric)]);
    return figures;
}

QString RankingModel::shownScript() const {
    if (m_shown.empty())
        return {};
    // An empty text when the shown rows come from more than one script.
    const qint32 script = m_rows[size_t(m_shown.front())].script;
    for (const qint32 r : m_shown)
        if (m_rows[size_t(r)].script != script)
            return {};
    return m_names[size_t(script)];
}

void RankingModel::applySettings(const ReportTreeSettings& settings) {
    m_settings = settings;
    // Every cell is reported changed, since texts and colours follow the settings; nothing is
    // emitted without rows.
    if (!m_shown.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- sorting ----------------------------------------------------------------------------------

double RankingModel::sortKey(const RankingRow& row, int column, const std::vector<qint32>& nameRanks) const {
    switch (column) {
    case Kind:
        // As the tree orders its kinds by name: ChartScript before Simulator.
        return row.simulator ? 1 : 0;
    case Script:
        return nameRanks[size_t(row.script)];
    case Symbol:
        return nameRanks[size_t(row.symbol)];
    case Test:
        return row.test;
    case Created:
        // An unknown creation time gives NaN, which sortRows puts last.
        return row.created == kUnknownCreated ? std::numeric_limits<double>::quiet_NaN()
                                              : double(row.created);
    default:
        break;
    }
    if (column >= kColumnCount) {
        // A report missing from the parameter set gives NaN and so sorts last.
        const int report = m_parameters.reportIndex(row.id);
        return report < 0 ? std::numeric_limits<double>::quiet_NaN()
                          : m_parameters.value(report, column - kColumnCount);
    }
    return row.metrics[size_t(column - FirstMetric)];
}

void RankingModel::sortRows() {
    // Names are ranked once, so the rows compare numbers only.
    std::vector<qint32> nameRanks;
    if (m_sortColumn == Script || m_sortColumn == Symbol) {
        std::vector<qint32> byName(m_names.size());
        std::iota(byName.begin(), byName.end(), 0);
        std::sort(byName.begin(), byName.end(), [&](qint32 a, qint32 b) {
            return compareAsciiFolded(m_names[size_t(a)], m_names[size_t(b)]) < 0;
        });
        // Names that differ in letter case only share a rank, so their reports tie.
        nameRanks.resize(m_names.size());
        qint32 rank = 0;
        for (size_t i = 0; i < byName.size(); ++i) {
            // E.g. "abc", "ABC", "abd" get ranks 0, 0, 1.
            if (i > 0 && compareAsciiFolded(m_names[size_t(byName[i - 1])], m_names[size_t(byName[i])]) != 0)
                ++rank;
            nameRanks[size_t(byName[i])] = rank;
        }
    }
    // Keys in one contiguous array: sorting touches 16 bytes a row, not the rows themselves.
    struct Keyed {
        double key;
        qint32 row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_sorted.size());
    std::vector<qint32> undefined;
    for (const qint32 r : m_sorted) {
        const double key = sortKey(m_rows[size_t(r)], m_sortColumn, nameRanks);
        // NaN cannot be ordered by < or >, so undefined keys are kept apart instead of reaching
        // the comparison.
        if (std::isnan(key))
            undefined.push_back(r);
        else
            keyed.push_back({key, r});
    }
    // The stable sort keeps rows with equal keys in their order in m_sorted.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    size_t i = 0;
    for (const Keyed& k : keyed)
        m_sorted[i++] = k.row;
    // Undefined figures last, whichever way the column is sorted.
    for (const qint32 r : undefined)
        m_sorted[i++] = r;
}

void RankingModel::sort(int column, Qt::SortOrder order) {
    // A column out of range leaves the sort unchanged and emits nothing.
    if (column < 0 || column >= columnCount())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<qint32> rowsBefore;
    rowsBefore.reserve(size_t(before.size()));
    // Each persistent index is tied to its underlying row before the shown order changes.
    for (const QModelIndex& index : before)
        rowsBefore.push_back(m_shown[size_t(index.row())]);
    sortRows();
    selectShown();
    QModelIndexList after;
    after.reserve(before.size());
    if (!before.isEmpty()) {
        // The filter is unchanged, so each row shown before is shown after and gets a place in
        // placeOf.
        std::vector<qint32> placeOf(m_rows.size(), -1);
        for (size_t p = 0; p < m_shown.size(); ++p)
            placeOf[size_t(m_shown[p])] = qint32(p);
        for (qsizetype i = 0; i < before.size(); ++i)
            after << index(placeOf[size_t(rowsBefore[size_t(i)])], before[i].column());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- model interface --------------------------------------------------------------------------

int RankingModel::rowOfId(qint64 id) const {
    // A linear scan over the shown rows; -1 when the report is filtered out or absent.
    for (size_t p = 0; p < m_shown.size(); ++p)
        if (m_rows[size_t(m_shown[p])].id == id)
            return int(p);
    return -1;
}

int RankingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int RankingModel::columnCount(const QModelIndex& parent) const {
    // The fixed and metric columns, then one column per parameter of the current set.
    return parent.isValid() ? 0 : kColumnCount + m_parameters.parameterCount();
}

QString RankingModel::cellText(const RankingRow& row, int column) const {
    switch (column) {
    case Kind:
        return row.simulator ? QStringLiteral("Simulator") : QStringLiteral("ChartScript");
    case Script:
        return m_names[size_t(row.script)];
    case Symbol:
        return m_names[size_t(row.symbol)];
    case Test:
        return QString::number(row.test);
    case Created:
        if (row.created == kUnknownCreated)
            return {};
        // Shown as UTC in the model locale's short format.
        return m_locale.toString(QDateTime::fromMSecsSinceEpoch(row.created, Qt::UTC), QLocale::ShortFormat);
    default:
        break;
    }
    if (column >= kColumnCount) {
        const int report = m_parameters.reportIndex(row.id);
        return report < 0 ? QString() : m_parameters.text(report, column - kColumnCount);
    }
    const int m = column - FirstMetric;
    return figureText(row.metrics[size_t(m)], kMetrics[size_t(m)].format, m_settings);
}

QVariant RankingModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const RankingRow& row = rowAt(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case kIdRole:
        return row.id;
    case Qt::TextAlignmentRole:
        // The columns before Test hold text and align left; Test and every later column align
        // right.
        return column < Test ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                             : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Only metric columns the signed check accepts are coloured by sign; the check takes the
        // metric's position counted from 1.
        if (column >= FirstMetric && column < kColumnCount && isSignedMetricColumn(column - FirstMetric + 1))
            return row.metrics[size_t(column - FirstMetric)] < 0 ? m_settings.fontNegative
                                                                 : m_settings.fontPositive;
        return {};
    default:
        return {};
    }
}

QVariant RankingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (section >= kColumnCount) {
        const ScriptParameter& parameter = m_parameters.parameters()[size_t(section - kColumnCount)];
        if (role == Qt::DisplayRole)
            return parameter.name;
        // The tooltip places the parameter by the line and column of its literal in the script
        // named by m_parameterScript.
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Parameter of %1: the literal at line %2, column %3 of its script")
                .arg(m_parameterScript)
                .arg(parameter.line)
                .arg(parameter.column);
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::DisplayRole)
        return section < FirstMetric ? QString::fromLatin1(kColumnTitles[section])
                                     : store::metricText(kMetrics[size_t(section - FirstMetric)].title);
    if (role == Qt::ToolTipRole && section >= FirstMetric)
        return store::metricText(store::kMetricDefinitions[size_t(section - FirstMetric)]);
    if (role == Qt::TextAlignmentRole)
        return section < Test ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace sv::browse
