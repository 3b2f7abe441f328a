#pragma once

#include "capture/hosttextrules.h"
#include "store/metrics.h"
#include "store/reportsummary.h"
#include "store/reporttable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace sv::capture {

// A report that a capture stored, as the reports tree needs it.
using CapturedReport = store::ReportSummary;

// Width of the Script and SymbolName fields; names are compared in these first characters.
inline constexpr qsizetype kNameWidth = 50;

// The test number of a new report of this kind, script and symbol (names already cut): 1 for a new
// group, else the Test of the group's most recently added report (highest Id) plus 1.
[[nodiscard]] qint32 nextTestNumber(store::ReportTable& table, bool simulator, const QString& script,
                                    const QString& symbol);

// The row of one capture, filled part by part as the host's copies arrive and written at once, so a
// capture that stops half way stores nothing. Parts that are never set stay null in the row.
class CaptureDraft {
public:
    struct Names {
        bool simulator = false;
        QString script; // both names as stored: already cut to kNameWidth, as the test number
        QString symbol; // was looked up with them
        QString posSizing;
        QString barsToLoad;
        qint32 test = 1;
        QDateTime created;
    };

    explicit CaptureDraft(Names names);

    [[nodiscard]] const Names& names() const { return m_names; }

    // PerfBlob and the 30 metric fields.
    void setPerformance(QStringView text, const HostTextRules& rules);
    // ScriptBlob and NoteBlob (the note is written even when it has no lines).
    void setScript(QStringView text);
    void setTrades(QStringView text, const HostTextRules& rules);
    void setChartScriptEquity(QStringView equityText, QStringView priceText, const HostTextRules& rules);
    void setSimulatorEquity(QStringView text, const HostTextRules& rules);

    [[nodiscard]] const std::optional<QByteArray>& perfBlob() const { return m_perf; }
    [[nodiscard]] const std::optional<QByteArray>& scriptBlob() const { return m_script; }
    [[nodiscard]] const std::optional<QByteArray>& noteBlob() const { return m_note; }
    [[nodiscard]] const std::optional<QByteArray>& tradesBlob() const { return m_trades; }
    [[nodiscard]] const std::optional<QByteArray>& equityBlob() const { return m_equity; }
    [[nodiscard]] const std::array<std::optional<double>, store::kMetricCount>& metrics() const {
        return m_metrics;
    }

    // The fields the row is inserted with.
    [[nodiscard]] store::FieldValues fields() const;
    // Inserts the row in one transaction and returns the stored report with its Id.
    CapturedReport write(store::ReportTable& table) const;

private:
    Names m_names;
    std::array<std::optional<double>, store::kMetricCount> m_metrics{};
    std::optional<QByteArray> m_perf, m_script, m_note, m_trades, m_equity;
};

} // namespace sv::capture
