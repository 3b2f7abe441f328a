#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QStringList>

#include <array>
#include <vector>

namespace sv::browse {

// One line of the performance view, cut to the widths the view shows.
struct TPerfNode {
    static constexpr int kColumns = 5;
    std::array<QString, kColumns> cells;
};

// An invalid colour is not chosen: those figures keep the palette's text colour.
struct PerfSettings {
    QColor fontPositive = Qt::black;
    QColor fontNegative = Qt::black;
};

// The host's performance table as captured: rows in blob order, never sorted, never parsed.
class PerformanceModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kParameterWidth = 30;
    static constexpr int kValueWidth = 15;

    explicit PerformanceModel(QObject* parent = nullptr);

    void setRows(const QByteArray& perfBlob);
    void clear();

    // Captions painted bold and captions whose values are coloured by sign; matched ignoring case.
    void setCaptionLists(const QStringList& bold, const QStringList& colored);
    void applySettings(const PerfSettings& settings);

    [[nodiscard]] const TPerfNode& row(int index) const { return m_rows[size_t(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TPerfNode> m_rows;
    QSet<QString> m_bold;
    QSet<QString> m_colored;
    PerfSettings m_settings;
};

} // namespace sv::browse
