#pragma once

#include "browse/reportfilter.h"
#include "store/metrics.h"
#include "store/reportsummary.h"

#include <QAbstractItemModel>
#include <QColor>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace sv::store {
class ReportTable;
}

namespace sv::browse {

// One node of the reports tree. Levels: 0 kind, 1 script, 2 symbol, 3 report. Only the values the
// tree shows and sorts by are held, so painting and sorting never read the table.
struct ReportNode {
    static constexpr int kNameCapacity = 50;
    union Metric {
        float value;
        qint32 count;
    };

    std::array<char16_t, kNameCapacity> name{};
    quint8 nameLength = 0;
    quint8 level = 0;
    bool removed = false;
    bool hasNote = false; // report nodes: the report carries a note
    qint32 parent = -1;   // index of the parent node, -1 on level 0
    qint32 row = 0;       // place among its siblings
    qint32 test = 0;      // report nodes: the test number the name shows
    union {
        qint32 childList = -1; // groups: their list in the tree's child lists
        // Reports: where the values of the `exact` metrics start in the tree's exact figures.
        qint32 exactFirst;
    };
    // Report nodes: one bit per metric whose float does not give back the stored value; those values
    // are kept beside the tree, in metric order.
    quint32 exact = 0;
    qint64 id = 0; // report nodes: the report's Id; 0 on other levels
    // Counts, and figures as floats (see figures.h); sorting and filtering compare these.
    std::array<Metric, store::kMetricCount> metrics{};

    void setName(QStringView text);
    [[nodiscard]] QStringView nameView() const { return {name.data(), nameLength}; }
};
// A tree of 100,000 reports stays near 25 MB.
static_assert(sizeof(ReportNode) <= 256);

// The stored values of figures that their floats do not give back, appended in blocks that never
// move: a large tree grows without copying what it holds or reserving twice its size.
class ExactFigures {
public:
    void push_back(double value) {
        if ((m_size & kMask) == 0)
            m_blocks.push_back(std::make_unique_for_overwrite<double[]>(kBlockSize));
        m_blocks.back()[m_size & kMask] = value;
        ++m_size;
    }
    [[nodiscard]] double operator[](size_t i) const { return m_blocks[i >> kBlockBits][i & kMask]; }
    [[nodiscard]] size_t size() const { return m_size; }
    void clear() {
        m_blocks.clear();
        m_size = 0;
    }

private:
    static constexpr int kBlockBits = 16;
    static constexpr size_t kBlockSize = size_t(1) << kBlockBits;
    static constexpr size_t kMask = kBlockSize - 1;
    std::vector<std::unique_ptr<double[]>> m_blocks;
    size_t m_size = 0;
};

// The values of one report row as the tree needs them.
using ReportRow = store::ReportSummary;

// Where a report sits in the tree: kind, script, symbol and test. Empty for no report.
struct ReportPath {
    QString kind;
    QString script;
    QString symbol;
    qint32 test = 0;

    [[nodiscard]] bool isEmpty() const { return kind.isEmpty(); }
    // "ChartScript › MA Crossover › MSFT › test 3"
    [[nodiscard]] QString fullText() const;
    // "MA Crossover · MSFT · test 3": the path without the kind.
    [[nodiscard]] QString shortText() const;
};

struct ReportTreeSettings {
    int floatDecimals = 3;
    int percentDecimals = 2;
    QColor fontPositive = Qt::black;
    QColor fontNegative = Qt::black;
    bool boldRootNames = true;
    QChar decimalSeparator = QLatin1Char('.');
};

// The nodes a filter leaves in the tree: matching reports and the groups above them.
struct FilterMatch {
    std::vector<bool> shown; // by node index
    qint64 reports = 0;      // matching reports
};

class ReportTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr int kColumnCount = 1 + store::kMetricCount;

    explicit ReportTreeModel(QObject* parent = nullptr);

    // Builds a whole tree from rows in kind, script, symbol order, in one reset. A change in one
    // level starts new groups in every level below it.
    class Builder {
    public:
        void add(const ReportRow& row);
        // The same from a table row's raw values, creating texts only where a group starts.
        void add(bool simulator, QByteArrayView scriptUtf8, QByteArrayView symbolUtf8, qint32 test, qint64 id,
                 const std::array<double, store::kMetricCount>& metrics, bool hasNote);
        // Adds every report of a table, in tree order; `afterReport` runs after each (for progress).
        // Errors of the table are thrown; what was read before stays added.
        void addTable(store::ReportTable& table, const std::function<void()>& afterReport = {});
        [[nodiscard]] qint64 reportCount() const { return m_reports; }
        // Room for this many reports and their groups, so the node storage is not grown step by step.
        void reserve(qint64 reports);

    private:
        friend class ReportTreeModel;
        qint32 addNode(qint32 parent, int level, QStringView name);

        std::vector<ReportNode> m_nodes;
        std::vector<qint32> m_roots;
        std::vector<std::vector<qint32>> m_childLists;
        ExactFigures m_exact;
        QByteArray m_scriptUtf8;
        QByteArray m_symbolUtf8;
        qint32 m_kind = -1;
        qint32 m_script = -1;
        qint32 m_symbol = -1;
        bool m_kindIsSimulator = false;
        qint64 m_reports = 0;
    };
    void reset(Builder&& builder);
    void clear();

    // Adds a report under its kind, script and symbol, creating the missing group nodes.
    QModelIndex addReport(const ReportRow& row);
    // Removes a node with its descendants.
    void removeNode(const QModelIndex& index);

    // Ids of every report node at or below the index.
    [[nodiscard]] QList<qint64> reportIds(const QModelIndex& index) const;
    [[nodiscard]] const ReportNode* node(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex indexOfId(qint64 id) const;
    // The path of a report node; empty for groups and invalid indexes.
    [[nodiscard]] ReportPath path(const QModelIndex& index) const;
    [[nodiscard]] qint64 reportCount() const;

    // Text terms must each be in the report's script, symbol or test name; every condition must hold.
    [[nodiscard]] FilterMatch match(const ReportFilter& filter) const;
    // The node index that match() uses for the node at a model index.
    [[nodiscard]] static qint32 nodeIndex(const QModelIndex& index) { return qint32(index.internalId()); }

    // Marks whether a report carries a note; the marker and tooltip follow.
    void setHasNote(qint64 id, bool hasNote);
    // Where the tooltip of a report with a note gets the note's first line. Notes are not held in the
    // tree: a tooltip is rare, a copy of every note is not.
    using NoteHeadline = std::function<QString(qint64 id)>;
    void setNoteHeadline(NoteHeadline headline) { m_noteHeadline = std::move(headline); }

    void applySettings(const ReportTreeSettings& settings);
    [[nodiscard]] const ReportTreeSettings& settings() const { return m_settings; }

    // Sorts every level; kept while nodes are added until the next call.
    void sort(int column, Qt::SortOrder order) override;
    [[nodiscard]] int sortColumn() const { return m_sortColumn; }
    [[nodiscard]] Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The ordering of two siblings for a column (before a descending sort reverses it); ±2 when one
    // figure is undefined, which no sort reverses.
    [[nodiscard]] int compare(const ReportNode& a, const ReportNode& b, int column) const;
    // The stored value of a report's metric (0-based, in the Metric table's order).
    [[nodiscard]] double figure(const ReportNode& node, int metric) const;
    [[nodiscard]] QString cellText(const ReportNode& node, int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    [[nodiscard]] const std::vector<qint32>& childrenOf(qint32 parent) const;
    std::vector<qint32>& childrenOf(qint32 parent);
    qint32 appendNode(qint32 parent, int level, QStringView name);
    void sortChildren(std::vector<qint32>& children);
    void renumber(std::vector<qint32>& children);
    [[nodiscard]] qint32 findChild(qint32 parent, QStringView name) const;

    std::vector<ReportNode> m_nodes;
    std::vector<qint32> m_roots;
    // Only groups have children: their lists live here, so a report node carries no list of its own.
    std::vector<std::vector<qint32>> m_childLists;
    std::vector<qint32> m_noChildren;
    // The stored values of figures that their floats do not give back, by report in node order.
    ExactFigures m_exact;
    ReportTreeSettings m_settings;
    NoteHeadline m_noteHeadline;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Whether a metric column is coloured by its sign (columns 1-3, 6, 7, 10-12, 15-20).
[[nodiscard]] bool isSignedMetricColumn(int column);

} // namespace sv::browse
