/*
 * Holds the performance table decoded from a report blob as five-column text rows and shows it
 * read-only. setRows, clear and setCaptionLists reset the model, while applySettings only repaints
 * the cells already there. Both caption lists are case-folded once. data folds each row's first
 * cell the same way before matching, so styling ignores case. Value colours come from
 * PerfSettings, chosen by whether the text holds a minus sign.
 */
#include "browse/perfmodel.h"

#include "store/blobs.h"

#include <QFont>

namespace sv::browse {

namespace {

// One title per column; the array's size is tied to kColumns.
const std::array<const char*, TPerfNode::kColumns> kTitles{"Parameter", "Long + Short", "Long", "Short",
                                                           "Buy And Hold"};

QSet<QString> foldedSet(const QStringList& captions) {
    QSet<QString> set;
    for (const QString& caption : captions)
        set.insert(caption.toCaseFolded());
    return set;
}

} // namespace

PerformanceModel::PerformanceModel(QObject* parent) : QAbstractTableModel(parent) {}

void PerformanceModel::setRows(const QByteArray& perfBlob) {
    const QList<QStringList> rows = store::decodePerfRows(perfBlob);
    beginResetModel();
    m_rows.clear();
    // Rows keep their blob positions; a decoded row with no cells stays as a row of empty texts.
    m_rows.resize(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        if (cells.isEmpty())
            continue;
        for (int c = 0; c < TPerfNode::kColumns; ++c)
            m_rows[size_t(r)].cells[size_t(c)] = cells[c].left(c == 0 ? kParameterWidth : kValueWidth);
    }
    endResetModel();
}

void PerformanceModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void PerformanceModel::setCaptionLists(const QStringList& bold, const QStringList& colored) {
    beginResetModel();
    m_bold = foldedSet(bold);
    m_colored = foldedSet(colored);
    endResetModel();
}

void PerformanceModel::applySettings(const PerfSettings& settings) {
    m_settings = settings;
    // Only colours change, so one dataChanged over the whole table replaces a reset; an empty
    // table is skipped, since index(-1, ...) would be invalid.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, TPerfNode::kColumns - 1));
}

int PerformanceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PerformanceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TPerfNode::kColumns;
}

QVariant PerformanceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const TPerfNode& node = m_rows[size_t(index.row())];
    const QString& text = node.cells[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text;
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        // Bold applies only to the caption cell of a listed row.
        if (index.column() == 0 && m_bold.contains(node.cells[0].toCaseFolded())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (index.column() == 0)
            return {};
        // These texts are grey whether or not their row is in the colour list.
        if (text == QLatin1String("N/A") || text == QLatin1String("INF"))
            return QColor(128, 128, 128);
        // Any '-' in the text counts as negative, so "-4.5" takes fontNegative; an invalid colour
        // falls through to the default text colour.
        if (m_colored.contains(node.cells[0].toCaseFolded()))
            if (const QColor& color =
                    text.contains(QLatin1Char('-')) ? m_settings.fontNegative : m_settings.fontPositive;
                color.isValid())
                return color;
        return {};
    default:
        return {};
    }
}

QVariant PerformanceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the columns have headers; rows have none.
    if (orientation != Qt::Horizontal || section < 0 || section >= TPerfNode::kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kTitles[size_t(section)]);
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace sv::browse
