/*
 * Builds one report row from the host's copied texts and writes it with a single insert, and finds
 * the test number a new report gets before its draft exists. Each setter parses or encodes its
 * text into a blob or into metric values, all held as optionals. fields() turns only the set ones
 * into field values, and write() inserts them and returns the summary the reports tree needs.
 */
#include "capture/capturedraft.h"

#include "capture/hosttext.h"
#include "store/blobs.h"

#include <limits>

namespace sv::capture {

qint32 nextTestNumber(store::ReportTable& table, bool simulator, const QString& script,
                      const QString& symbol) {
    // Simulator groups are keyed by 1 and chart-script groups by no value, which matches the Un1
    // field that fields() writes only for simulator reports.
    const store::GroupKey key{simulator ? std::optional<int>(1) : std::nullopt, script, symbol};
    // The group's most recently added report decides, not its largest number.
    const QList<qint64> ids = table.filter(key);
    if (ids.isEmpty())
        return 1;
    // Example: if the group's last id holds Test 4 and an earlier id holds Test 7, the result is
    // 5.
    return qint32(table.readField(ids.last(), QStringLiteral("Test")).toLongLong() + 1);
}

CaptureDraft::CaptureDraft(Names names) : m_names(std::move(names)) {}

void CaptureDraft::setPerformance(QStringView text, const HostTextRules& rules) {
    // Parsing runs before anything is assigned, so a parse that throws leaves both the blob and
    // the metrics as they were.
    const PerformanceMetrics parsed = parsePerformance(text, rules);
    m_perf = store::encodeTextBlob(store::splitLines(text));
    m_metrics = parsed.values;
}

void CaptureDraft::setScript(QStringView text) {
    const QStringList lines = store::splitLines(text);
    m_script = store::encodeTextBlob(lines);
    // The note is taken from the script's own lines, so it is set only together with the script.
    m_note = store::encodeNoteBlob(extractNote(lines));
}

void CaptureDraft::setTrades(QStringView text, const HostTextRules& rules) {
    m_trades = store::encodeTrades(parseTrades(text, rules));
}

void CaptureDraft::setChartScriptEquity(QStringView equityText, QStringView priceText,
                                        const HostTextRules& rules) {
    m_equity = store::encodeChartScriptEquity(parseChartScriptEquity(equityText, priceText, rules));
}

void CaptureDraft::setSimulatorEquity(QStringView text, const HostTextRules& rules) {
    m_equity = store::encodeSimulatorEquity(parseSimulatorEquity(text, rules));
}

store::FieldValues CaptureDraft::fields() const {
    store::FieldValues values{
        {QStringLiteral("Created"), m_names.created},       {QStringLiteral("Script"), m_names.script},
        {QStringLiteral("SymbolName"), m_names.symbol},     {QStringLiteral("PosSizing"), m_names.posSizing},
        {QStringLiteral("BarsToLoad"), m_names.barsToLoad}, {QStringLiteral("Test"), m_names.test},
    };
    if (m_names.simulator)
        values.append({QStringLiteral("Un1"), 1});
    for (int m = 0; m < store::kMetricCount; ++m) {
        // Metrics the parse left empty are not written, so their fields stay null in the row.
        if (!m_metrics[m])
            continue;
        const store::Metric& metric = store::kMetrics[m];
        const QString field = store::metricText(metric.field);
        if (metric.type == store::MetricType::Integer)
            values.append({field, qint64(*m_metrics[m])});
        else
            values.append({field, *m_metrics[m]});
    }
    const auto blob = [&values](const char* field, const std::optional<QByteArray>& data) {
        if (data)
            values.append({QString::fromLatin1(field), *data});
    };
    blob("PerfBlob", m_perf);
    blob("ScriptBlob", m_script);
    blob("NoteBlob", m_note);
    blob("TradesBlob", m_trades);
    blob("EquityBlob", m_equity);
    return values;
}

CapturedReport CaptureDraft::write(store::ReportTable& table) const {
    CapturedReport report;
    report.simulator = m_names.simulator;
    report.script = m_names.script;
    report.symbolName = m_names.symbol;
    report.test = m_names.test;
    // A note blob that is set but holds no bytes counts as no note, the same as an unset one.
    report.hasNote = m_note && !m_note->isEmpty();
    for (int m = 0; m < store::kMetricCount; ++m)
        report.metrics[m] = m_metrics[m].value_or(std::numeric_limits<double>::quiet_NaN());
    // The row is inserted only here, after the summary is filled; the Id the table returns is the
    // one value the summary takes from the insert.
    report.id = table.insert(fields());
    return report;
}

} // namespace sv::capture
