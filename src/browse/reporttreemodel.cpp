/*
 * Keeps the reports tree as one flat vector of nodes on four levels: kind, script, symbol and
 * report, with each report named by its test number. Nodes point at each other by vector index. A
 * QModelIndex carries that index as its internal id, and each node stores its row among its
 * siblings, which sorting and removal renumber. The tree is filled either in bulk by a Builder,
 * which needs rows grouped in tree order and is handed over by reset, or one report at a time by
 * addReport. Metric figures are stored in a compact form, with values that form may not give back
 * kept exactly in a side vector; removed nodes stay in storage, flagged, and match works out which
 * nodes a filter shows.
 */
#include "browse/reporttreemodel.h"

#include "browse/figures.h"
#include "common/numberformat.h"
#include "store/metricdefinitions.h"
#include "store/reporttable.h"
#include "store/sqlite.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <bit>
#include <cmath>

namespace sv::browse {

using store::kMetricCount;
using store::kMetrics;
using store::MetricFormat;
using store::MetricType;

// What compare() gives when one figure is undefined: beyond -1..1, so that sorting keeps it last
// in both directions.
constexpr int kUndefinedLast = 2;

namespace {

// A small yellow page with a folded corner, drawn once: the mark of a report with a note.
const QPixmap& noteMarker() {
    // Built on the first call only; every later call returns the same pixmap.
    static const QPixmap marker = [] {
        constexpr int kSize = 12;
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Coordinates sit on half pixels so that the one-pixel antialiased pen covers whole pixels
        // instead of blurring over two.
        const QPolygonF page{{1.5, 0.5}, {7.5, 0.5}, {10.5, 3.5}, {10.5, 11.5}, {1.5, 11.5}};
        painter.setPen(QColor(120, 100, 20));
        painter.setBrush(QColor(255, 220, 90));
        painter.drawPolygon(page);
        painter.drawPolyline(QPolygonF{{7.5, 0.5}, {7.5, 3.5}, {10.5, 3.5}});
        painter.drawLine(QPointF(3.5, 6.5), QPointF(8.5, 6.5));
        painter.drawLine(QPointF(3.5, 8.5), QPointF(8.5, 8.5));
        return pixmap;
    }();
    return marker;
}

constexpr const char* kSimulatorName = "Simulator";
constexpr const char* kChartScriptName = "ChartScript";

// Appends a node and links it under parent, or among the roots when parent is -1. Groups (levels 0
// to 2) get an empty child list of their own; reports get none. The row is the number of siblings
// before the node, so rows match list positions. A parent is always appended before its children
// and so has a lower index, which match relies on.
qint32 appendTo(std::vector<ReportNode>& nodes, std::vector<qint32>& roots,
                std::vector<std::vector<qint32>>& childLists, qint32 parent, int level, QStringView name) {
    const auto index = qint32(nodes.size());
    ReportNode& node = nodes.emplace_back();
    node.setName(name);
    node.level = quint8(level);
    node.parent = parent;
    if (level < 3) {
        node.childList = qint32(childLists.size());
        childLists.emplace_back();
    }
    // Fetched only after childLists has grown, since that growth may move the lists and leave an
    // earlier reference dangling.
    std::vector<qint32>& siblings = parent < 0 ? roots : childLists[size_t(nodes[size_t(parent)].childList)];
    node.row = qint32(siblings.size());
    siblings.push_back(index);
    return index;
}

// A quick "no" before carriedByFloat, which formats and reads back: a float's shortest text has at
// most 9 significant digits, so a value that is no such decimal (most computed figures) is told
// apart with one product. Scaled to 10 or more digits before the point, a decimal of 9 is a whole
// number whichever way log10 rounds; the product's error stays below 1e-4.
bool surelyNotCarried(double value) {
    static constexpr std::array<double, 22> kPowersOfTen = [] {
        std::array<double, 22> powers{};
        double p = 1;
        for (double& power : powers) {
            power = p;
            p *= 10;
        }
        return powers;
    }();
    const double magnitude = std::abs(value);
    // Below, a power of ten would not be exact; above, a float is a whole number whose text may
    // spell out more digits. NaN fails too.
    if (!(magnitude >= 1e-12 && magnitude < 1e7))
        return false;
    // The shift puts the first significant digit nine places before the point. Example: 0.1234
    // gives floor(log10) = -1, shift 10 and scaled 1234000000, a whole number, so the answer is
    // false; 1/3 gives 3333333333.33, whose fraction is above 1e-3, so the answer is true.
    const int shift = 9 - int(std::floor(std::log10(magnitude)));
    const double scaled =
        shift >= 0 ? magnitude * kPowersOfTen[size_t(shift)] : magnitude / kPowersOfTen[size_t(-shift)];
    return std::abs(scaled - std::nearbyint(scaled)) > 1e-3;
}

void fillMetrics(ReportNode& node, ExactFigures& exact, qint64 id, qint32 test,
                 const std::array<double, kMetricCount>& metrics) {
    // Sets the report's Id and test, and exactFirst to where its exact values will start. Integer
    // metrics are stored as counts, with kUndefinedCount for an undefined figure. Other metrics
    // are stored compact; when that form may not give the value back, the metric's bit is set in
    // node.exact and the value is appended to exact in metric order, which figure() relies on to
    // find it again.
    node.id = id;
    node.test = test;
    node.exactFirst = qint32(exact.size());
    for (int m = 0; m < kMetricCount; ++m) {
        const double value = metrics[size_t(m)];
        if (kMetrics[size_t(m)].type == MetricType::Integer) {
            node.metrics[size_t(m)].count = isUndefinedFigure(value) ? kUndefinedCount : qint32(value);
            continue;
        }
        node.metrics[size_t(m)].value = compactFigure(value);
        if (surelyNotCarried(value) || !carriedByFloat(value)) {
            node.exact |= quint32(1) << m;
            exact.push_back(value);
        }
    }
}

// The Ids of the noted reports, asked for in tree order: one bit per Id while the Ids are dense, as
// the engine hands them out; a search in the sorted list otherwise.
class NotedIds {
public:
    // Switches to a bit table when the largest Id is at most 64 per Id plus 65536. Example: 1000
    // Ids up to 50000 give a table of 50001 bits, while Ids up to 200000 stay a list. The Ids are
    // taken as ascending: front and back are read as the smallest and largest, and binary_search
    // needs that order.
    explicit NotedIds(std::vector<qint64> ids) : m_ids(std::move(ids)) {
        if (m_ids.empty() || m_ids.front() < 0 || m_ids.back() > 64 * qint64(m_ids.size()) + 65536)
            return;
        m_bits.assign(size_t(m_ids.back()) + 1, false);
        for (const qint64 id : m_ids)
            m_bits[size_t(id)] = true;
        // An empty m_ids tells contains to use the bits. An empty input also leaves m_ids empty
        // with no bits, so then no Id is contained.
        m_ids = std::vector<qint64>();
    }
    [[nodiscard]] bool contains(qint64 id) const {
        if (m_ids.empty())
            return id >= 0 && size_t(id) < m_bits.size() && m_bits[size_t(id)];
        return std::binary_search(m_ids.begin(), m_ids.end(), id);
    }

private:
    std::vector<qint64> m_ids;
    std::vector<bool> m_bits;
};

QString kindName(bool simulator) {
    return QLatin1String(simulator ? kSimulatorName : kChartScriptName);
}

} // namespace

// Columns whose text data() colours by the sign of the figure; column c shows metric c - 1.
bool isSignedMetricColumn(int column) {
    switch (column) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        return true;
    default:
        return false;
    }
}

QString ReportPath::fullText() const {
    if (isEmpty())
        return {};
    return QStringLiteral("%1 \u203A %2 \u203A %3 \u203A test %4").arg(kind, script, symbol).arg(test);
}

QString ReportPath::shortText() const {
    if (isEmpty())
        return {};
    return QStringLiteral("%1 \u00B7 %2 \u00B7 test %3").arg(script, symbol).arg(test);
}

void ReportNode::setName(QStringView text) {
    // Cut to at most kNameCapacity UTF-16 units.
    qsizetype n = std::min<qsizetype>(text.size(), kNameCapacity);
    // Never keep half of a surrogate pair.
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate())
        --n;
    std::copy_n(text.utf16(), n, name.begin());
    nameLength = quint8(n);
}

// ---- building ---------------------------------------------------------------------------------

qint32 ReportTreeModel::Builder::addNode(qint32 parent, int level, QStringView name) {
    return appendTo(m_nodes, m_roots, m_childLists, parent, level, name);
}

// Negative counts reserve as zero. Example: 800 reports reserve 800 + 100 + 3 = 903 nodes.
void ReportTreeModel::Builder::reserve(qint64 reports) {
    // Groups are far fewer than reports; an eighth more covers the usual one to a few tests per symbol.
    m_nodes.reserve(size_t(std::max<qint64>(reports, 0) + reports / 8 + 3));
}

void ReportTreeModel::Builder::add(const ReportRow& row) {
    add(row.simulator, row.script.toUtf8(), row.symbolName.toUtf8(), row.test, row.id, row.metrics,
        row.hasNote);
}

void ReportTreeModel::Builder::add(bool simulator, QByteArrayView scriptUtf8, QByteArrayView symbolUtf8,
                                   qint32 test, qint64 id,
                                   const std::array<double, store::kMetricCount>& metrics, bool hasNote) {
    // Only a change from the previous row opens a new group, so rows must arrive sorted by kind,
    // script and symbol, as addTable's Order::Tree scan gives them; an out-of-order row opens a
    // second group of the same name. A new kind resets script and symbol, and a new script resets
    // symbol.
    if (m_kind < 0 || simulator != m_kindIsSimulator) {
        m_kind = addNode(-1, 0, kindName(simulator));
        m_kindIsSimulator = simulator;
        m_script = m_symbol = -1;
    }
    if (m_script < 0 || scriptUtf8 != m_scriptUtf8) {
        // Kept as a copy, since the view passed in need not outlive this call.
        m_scriptUtf8 = scriptUtf8.toByteArray();
        m_script = addNode(m_kind, 1, QString::fromUtf8(scriptUtf8));
        m_symbol = -1;
    }
    if (m_symbol < 0 || symbolUtf8 != m_symbolUtf8) {
        m_symbolUtf8 = symbolUtf8.toByteArray();
        m_symbol = addNode(m_script, 2, QString::fromUtf8(symbolUtf8));
    }
    // The test number is the report node's name.
    char16_t digits[12];
    // Twelve units hold the longest qint32 text, "-2147483648", which has eleven.
    char16_t* end = digits + std::size(digits);
    char16_t* p = end;
    // Negated as qint64 so that the smallest qint32 does not overflow.
    qint64 value = test < 0 ? -qint64(test) : test;
    do {
        *--p = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (test < 0)
        *--p = u'-';
    const qint32 report = addNode(m_symbol, 3, QStringView(p, end));
    fillMetrics(m_nodes[size_t(report)], m_exact, id, test, metrics);
    m_nodes[size_t(report)].hasNote = hasNote;
    ++m_reports;
}

void ReportTreeModel::Builder::addTable(store::ReportTable& table, const std::function<void()>& afterReport) {
    QStringList fields{QStringLiteral("Id"), QStringLiteral("Un1"), QStringLiteral("Script"),
                       QStringLiteral("SymbolName"), QStringLiteral("Test")};
    // Columns 0 to 4 are the fixed fields above; metric m is read from column 5 + m, in kMetrics
    // order.
    constexpr int kFirstMetric = 5;
    for (const store::Metric& metric : kMetrics)
        fields << store::metricText(metric.field);
    // The marks come from the small index of noted reports: reading each row's note would visit
    // every row of the table, blobs and all, where the tree's columns come from ind_tree alone.
    const NotedIds noted(table.notedIds());
    std::array<double, kMetricCount> metrics{};
    table.scan(fields, store::ReportTable::Order::Tree, [&](const store::Statement& s) {
        // A NULL metric becomes NaN, the same value figure() gives for an undefined count.
        for (int m = 0; m < kMetricCount; ++m)
            metrics[size_t(m)] = s.isNull(kFirstMetric + m) ? std::numeric_limits<double>::quiet_NaN()
                                                            : s.columnDouble(kFirstMetric + m);
        const qint64 id = s.columnInt(0);
        // A value of 1 in the Un1 column marks a Simulator report.
        add(s.columnInt(1) == 1, s.columnUtf8(2), s.columnUtf8(3), qint32(s.columnInt(4)), id, metrics,
            noted.contains(id));
        // Called once after each row has been added.
        if (afterReport)
            afterReport();
    });
}

ReportTreeModel::ReportTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Takes over the builder's storage inside a model reset, leaving the builder's vectors moved from;
// if a sort column is set, the new tree is sorted the same way before views see it.
void ReportTreeModel::reset(Builder&& builder) {
    beginResetModel();
    m_nodes = std::move(builder.m_nodes);
    m_roots = std::move(builder.m_roots);
    m_childLists = std::move(builder.m_childLists);
    m_exact = std::move(builder.m_exact);
    if (m_sortColumn >= 0) {
        sortChildren(m_roots);
        for (std::vector<qint32>& children : m_childLists)
            if (children.size() > 1)
                sortChildren(children);
    }
    endResetModel();
}

void ReportTreeModel::clear() {
    beginResetModel();
    // The storage goes too, not only the nodes: a large tree's room is not kept for the next one.
    // (Assigning {} would keep the room: it picks the initializer-list assignment.)
    m_nodes = std::vector<ReportNode>();
    m_roots = std::vector<qint32>();
    m_childLists = std::vector<std::vector<qint32>>();
    m_exact.clear();
    endResetModel();
}

// Linear search among parent's children by stored name, with exact case; -1 when none matches.
qint32 ReportTreeModel::findChild(qint32 parent, QStringView name) const {
    for (const qint32 child : childrenOf(parent))
        if (m_nodes[size_t(child)].nameView() == name)
            return child;
    return -1;
}

// The new node goes at the end of parent's children, so its row is the current child count, which
// is announced to views around the append.
qint32 ReportTreeModel::appendNode(qint32 parent, int level, QStringView name) {
    const QModelIndex parentIndex =
        parent < 0 ? QModelIndex() : createIndex(m_nodes[size_t(parent)].row, 0, quintptr(parent));
    const int row = int(childrenOf(parent).size());
    beginInsertRows(parentIndex, row, row);
    const qint32 node = appendTo(m_nodes, m_roots, m_childLists, parent, level, name);
    endInsertRows();
    return node;
}

QModelIndex ReportTreeModel::addReport(const ReportRow& row) {
    const QString kind = kindName(row.simulator);
    // Cut the same way setName cuts a stored name, so that a long name finds its existing group
    // instead of making a second one.
    const QStringView script = QStringView(row.script).left(ReportNode::kNameCapacity);
    const QStringView symbol = QStringView(row.symbolName).left(ReportNode::kNameCapacity);

    qint32 kindNode = findChild(-1, kind);
    if (kindNode < 0)
        kindNode = appendNode(-1, 0, kind);
    qint32 scriptNode = findChild(kindNode, script);
    if (scriptNode < 0)
        scriptNode = appendNode(kindNode, 1, script);
    qint32 symbolNode = findChild(scriptNode, symbol);
    if (symbolNode < 0)
        symbolNode = appendNode(scriptNode, 2, symbol);
    const qint32 report = appendNode(symbolNode, 3, QString::number(row.test));
    fillMetrics(m_nodes[size_t(report)], m_exact, row.id, row.test, row.metrics);
    m_nodes[size_t(report)].hasNote = row.hasNote;
    // With a sort in force, the whole tree is sorted again so that the new report takes its sorted
    // place; its row is read only after that.
    if (m_sortColumn >= 0)
        sort(m_sortColumn, m_sortOrder);
    const ReportNode& added = m_nodes[size_t(report)];
    return createIndex(added.row, 0, quintptr(report));
}

// Takes the node out of its parent's list and renumbers the siblings after it. Example: removing
// row 1 of rows 0 to 3 makes the old rows 2 and 3 into rows 1 and 2. The whole subtree is then
// flagged removed and its child lists are freed.
void ReportTreeModel::removeNode(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const auto target = qint32(index.internalId());
    const qint32 parent = m_nodes[size_t(target)].parent;
    std::vector<qint32>& siblings = childrenOf(parent);
    const int row = m_nodes[size_t(target)].row;
    beginRemoveRows(index.parent(), row, row);
    siblings.erase(siblings.begin() + row);
    renumber(siblings);
    // Storage stays where it is; the nodes are only marked, so indexes of other nodes stay valid.
    std::vector<qint32> pending{target};
    while (!pending.empty()) {
        ReportNode& node = m_nodes[size_t(pending.back())];
        pending.pop_back();
        node.removed = true;
        if (node.level < 3) {
            std::vector<qint32>& children = m_childLists[size_t(node.childList)];
            pending.insert(pending.end(), children.begin(), children.end());
            children.clear();
            children.shrink_to_fit();
        }
    }
    endRemoveRows();
}

QList<qint64> ReportTreeModel::reportIds(const QModelIndex& index) const {
    QList<qint64> ids;
    if (!index.isValid())
        return ids;
    // Walks the subtree with a stack, so the Ids come out in no tree order; only nodes with a
    // nonzero id are collected.
    std::vector<qint32> pending{qint32(index.internalId())};
    while (!pending.empty()) {
        const ReportNode& node = m_nodes[size_t(pending.back())];
        pending.pop_back();
        if (node.id != 0)
            ids << node.id;
        if (node.level < 3) {
            const std::vector<qint32>& children = m_childLists[size_t(node.childList)];
            pending.insert(pending.end(), children.begin(), children.end());
        }
    }
    return ids;
}

const ReportNode* ReportTreeModel::node(const QModelIndex& index) const {
    return index.isValid() ? &m_nodes[size_t(index.internalId())] : nullptr;
}

// Linear scan over every node; removed nodes are skipped, so the Id of a removed report gives an
// invalid index.
QModelIndex ReportTreeModel::indexOfId(qint64 id) const {
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].id == id && !m_nodes[i].removed)
            return createIndex(m_nodes[i].row, 0, quintptr(i));
    return {};
}

ReportPath ReportTreeModel::path(const QModelIndex& index) const {
    const ReportNode* report = node(index);
    // Only a report has a path; it climbs three parents to reach its symbol, script and kind.
    if (!report || report->level != 3)
        return {};
    const ReportNode& symbol = m_nodes[size_t(report->parent)];
    const ReportNode& script = m_nodes[size_t(symbol.parent)];
    const ReportNode& kind = m_nodes[size_t(script.parent)];
    return {kind.nameView().toString(), script.nameView().toString(), symbol.nameView().toString(),
            report->test};
}

qint64 ReportTreeModel::reportCount() const {
    return std::count_if(m_nodes.begin(), m_nodes.end(),
                         [](const ReportNode& n) { return n.level == 3 && !n.removed; });
}

FilterMatch ReportTreeModel::match(const ReportFilter& filter) const {
    FilterMatch result;
    const size_t n = m_nodes.size();
    // shown holds one flag per stored node, indexed like m_nodes; an invalid filter shows nothing.
    result.shown.assign(n, false);
    if (!filter.isValid())
        return result;
    // Which text terms a node's name or an ancestor's name holds, one bit per term. Parents are
    // always stored before their children, so one pass in storage order sees every parent first.
    const size_t terms = std::min(filter.texts.size(), ReportFilter::kMaxTexts);
    // With no text terms allTerms is 0, so every report passes the text test. Example: two terms
    // give allTerms 0b11.
    const quint64 allTerms = terms == 0 ? 0 : (quint64(1) << terms) - 1;
    std::vector<quint64> found(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const ReportNode& node = m_nodes[i];
        if (node.removed)
            continue;
        quint64 bits = node.parent >= 0 ? found[size_t(node.parent)] : 0;
        // Kind names (level 0) are not searched, so a text term cannot match "Simulator" or
        // "ChartScript" through the root. Example: for "ES and Net Profit % > 10", a symbol named
        // "ES" sets bit 0, and each of its reports inherits that bit.
        if (node.level > 0)
            for (size_t t = 0; t < terms; ++t)
                if (!(bits & (quint64(1) << t)) &&
                    node.nameView().contains(filter.texts[t], Qt::CaseInsensitive))
                    bits |= quint64(1) << t;
        found[i] = bits;
        if (node.level != 3 || bits != allTerms)
            continue;
        bool holds = true;
        for (const MetricCondition& condition : filter.conditions) {
            const double value = figure(node, condition.metric);
            // An undefined figure fails every condition, even "!=".
            if (isUndefinedFigure(value) || !condition.holds(value)) {
                holds = false;
                break;
            }
        }
        if (!holds)
            continue;
        ++result.reports;
        // Marks the report and its ancestors, stopping at the first one already shown, so that
        // shared groups are walked only once.
        for (qint32 k = qint32(i); k >= 0 && !result.shown[size_t(k)]; k = m_nodes[size_t(k)].parent)
            result.shown[size_t(k)] = true;
    }
    return result;
}

void ReportTreeModel::applySettings(const ReportTreeSettings& settings) {
    m_settings = settings;
    // Emits dataChanged for the top-level rows across every column, and headerDataChanged for all
    // columns, since the settings feed colours, figure text and fonts.
    if (!m_roots.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

// ---- sorting ----------------------------------------------------------------------------------

int ReportTreeModel::compare(const ReportNode& a, const ReportNode& b, int column) const {
    // Column 0 orders reports numerically by test, so 9 comes before 10, and orders groups by name
    // through compareAsciiFolded.
    if (column == 0) {
        if (a.level == 3 && b.level == 3)
            return a.test == b.test ? 0 : (a.test < b.test ? -1 : 1);
        return compareAsciiFolded(a.nameView(), b.nameView());
    }
    // Metrics order only the reports of one symbol; groups keep their places.
    if (a.level != 3 || b.level != 3 || a.parent != b.parent || column > kMetricCount)
        return 0;
    const size_t m = size_t(column - 1);
    const bool undefinedA = kMetrics[m].type == MetricType::Integer ? a.metrics[m].count == kUndefinedCount
                                                                    : isUndefinedFigure(a.metrics[m].value);
    const bool undefinedB = kMetrics[m].type == MetricType::Integer ? b.metrics[m].count == kUndefinedCount
                                                                    : isUndefinedFigure(b.metrics[m].value);
    // The ±2 result flags an undefined figure; two undefined figures compare equal.
    if (undefinedA || undefinedB)
        return undefinedA == undefinedB ? 0 : (undefinedA ? kUndefinedLast : -kUndefinedLast);
    if (kMetrics[m].type == MetricType::Integer) {
        const qint32 x = a.metrics[m].count;
        const qint32 y = b.metrics[m].count;
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    return compareWithTolerance(a.metrics[m].value, b.metrics[m].value);
}

void ReportTreeModel::renumber(std::vector<qint32>& children) {
    // row is each child's position in its list, which index(), parent() and sort() read back.
    for (size_t i = 0; i < children.size(); ++i)
        m_nodes[size_t(children[i])].row = qint32(i);
}

void ReportTreeModel::sortChildren(std::vector<qint32>& children) {
    const int column = m_sortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // stable_sort keeps pairs that compare as 0 in their previous order, so groups stay put under
    // a metric column and ties keep their order.
    std::stable_sort(children.begin(), children.end(), [&](qint32 x, qint32 y) {
        // Example: sorting descending, with a undefined and b defined, compare gives 2, so a is
        // not put before b; compare(b, a) gives -2, so b goes first.
        const int c = compare(m_nodes[size_t(x)], m_nodes[size_t(y)], column);
        // Undefined figures stay last whichever way the column is sorted.
        if (c == kUndefinedLast || c == -kUndefinedLast)
            return c < 0;
        return descending ? c > 0 : c < 0;
    });
    renumber(children);
}

void ReportTreeModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    Q_EMIT layoutAboutToBeChanged();
    // Persistent indexes keep their node, the internal id, which sorting does not change; only the
    // node's row is taken anew.
    const QModelIndexList before = persistentIndexList();
    sortChildren(m_roots);
    for (std::vector<qint32>& children : m_childLists)
        if (children.size() > 1)
            sortChildren(children);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << createIndex(m_nodes[size_t(index.internalId())].row, index.column(), index.internalId());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

// ---- model interface --------------------------------------------------------------------------

const std::vector<qint32>& ReportTreeModel::childrenOf(qint32 parent) const {
    if (parent < 0)
        return m_roots;
    const ReportNode& node = m_nodes[size_t(parent)];
    // Every report returns the same shared empty m_noChildren list.
    return node.level == 3 ? m_noChildren : m_childLists[size_t(node.childList)];
}

std::vector<qint32>& ReportTreeModel::childrenOf(qint32 parent) {
    // Children are only ever added to groups, never to a report.
    return parent < 0 ? m_roots : m_childLists[size_t(m_nodes[size_t(parent)].childList)];
}

QModelIndex ReportTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const std::vector<qint32>& children = childrenOf(parent.isValid() ? qint32(parent.internalId()) : -1);
    if (row < 0 || size_t(row) >= children.size() || column < 0 || column >= kColumnCount)
        return {};
    // The internal id is the child's node index, which parent(), data() and node() read back.
    return createIndex(row, column, quintptr(children[size_t(row)]));
}

QModelIndex ReportTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const qint32 parent = m_nodes[size_t(child.internalId())].parent;
    if (parent < 0)
        return {};
    return createIndex(m_nodes[size_t(parent)].row, 0, quintptr(parent));
}

int ReportTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, so cells in other columns report none.
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(parent.isValid() ? qint32(parent.internalId()) : -1).size());
}

int ReportTreeModel::columnCount(const QModelIndex&) const {
    return kColumnCount;
}

double ReportTreeModel::figure(const ReportNode& node, int metric) const {
    const auto m = size_t(metric);
    if (kMetrics[m].type == MetricType::Integer)
        return node.metrics[m].count == kUndefinedCount ? std::numeric_limits<double>::quiet_NaN()
                                                        : double(node.metrics[m].count);
    const quint32 bit = quint32(1) << metric;
    if (!(node.exact & bit))
        return decimalOf(node.metrics[m].value);
    // A node's exact values are stored in metric order from exactFirst, so the position is the
    // count of exact bits below this one. Example: exact 0b1011 and metric 3 give popcount(0b0011)
    // = 2, so the value is m_exact[exactFirst + 2].
    return m_exact[size_t(node.exactFirst + std::popcount(node.exact & (bit - 1)))];
}

QString ReportTreeModel::cellText(const ReportNode& node, int column) const {
    if (column == 0)
        return node.nameView().toString();
    // Groups show only their name; their metric cells and any column past the metrics are blank.
    if (node.level != 3 || column > kMetricCount)
        return {};
    return figureText(figure(node, column - 1), kMetrics[size_t(column - 1)].format, m_settings);
}

void ReportTreeModel::setHasNote(qint64 id, bool hasNote) {
    // Lookup by Id through a linear scan; an unknown or removed Id does nothing, and an unchanged
    // flag emits nothing.
    const QModelIndex at = indexOfId(id);
    if (!at.isValid())
        return;
    ReportNode& node = m_nodes[size_t(at.internalId())];
    if (node.hasNote == hasNote)
        return;
    node.hasNote = hasNote;
    // Only the note marker and the tooltip depend on the flag.
    Q_EMIT dataChanged(at, at, {Qt::DecorationRole, Qt::ToolTipRole});
}

QVariant ReportTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const ReportNode& node = m_nodes[size_t(index.internalId())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(node, column);
    case Qt::TextAlignmentRole:
        return column == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                           : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The colour is picked by the sign of the stored figure, for the signed columns only.
        if (node.level == 3 && isSignedMetricColumn(column))
            return node.metrics[size_t(column - 1)].value < 0 ? m_settings.fontNegative
                                                              : m_settings.fontPositive;
        return {};
    case Qt::DecorationRole:
        if (column == 0 && node.hasNote)
            return noteMarker();
        return {};
    case Qt::ToolTipRole:
        if (column == 0 && node.hasNote && m_noteHeadline)
            return m_noteHeadline(node.id);
        return {};
    case Qt::FontRole:
        if (column == 0 && node.level == 0 && m_settings.boldRootNames) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant ReportTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == 0)
            return QStringLiteral("Script");
        // Section s shows metric s - 1, and its tooltip comes from kMetricDefinitions at the same
        // index.
        return store::metricText(kMetrics[size_t(section - 1)].title);
    }
    if (role == Qt::ToolTipRole && section > 0)
        return store::metricText(store::kMetricDefinitions[size_t(section - 1)]);
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace sv::browse
