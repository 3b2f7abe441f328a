#include "store/storedreport.h"

#include "store/blobs.h"
#include "store/reporttable.h"

namespace sv::store {

namespace {

// The fields in the order readStoredReport takes them apart.
enum Field {
    Script,
    SymbolName,
    Test,
    Created,
    PosSizing,
    BarsToLoad,
    Un1,
    Perf,
    Trades,
    ScriptText,
    Note,
    Equity
};

const QStringList& fieldNames() {
    static const QStringList names{
        QStringLiteral("Script"),     QStringLiteral("SymbolName"), QStringLiteral("Test"),
        QStringLiteral("Created"),    QStringLiteral("PosSizing"),  QStringLiteral("BarsToLoad"),
        QStringLiteral("Un1"),        QStringLiteral("PerfBlob"),   QStringLiteral("TradesBlob"),
        QStringLiteral("ScriptBlob"), QStringLiteral("NoteBlob"),   QStringLiteral("EquityBlob")};
    return names;
}

} // namespace

std::optional<StoredReport> readStoredReport(ReportTable& table, qint64 id) {
    const auto fields = table.read(id, fieldNames());
    if (!fields)
        return std::nullopt;
    auto value = [&](Field f) { return fields->at(f).second; };
    StoredReport report;
    report.id = id;
    report.script = value(Script).toString();
    report.symbolName = value(SymbolName).toString();
    report.test = value(Test).toString();
    report.created = value(Created).toString();
    report.posSizing = value(PosSizing).toString();
    report.barsToLoad = value(BarsToLoad).toString();
    report.simulator = isSimulatorKind(value(Un1));
    report.perfBlob = value(Perf);
    report.tradesBlob = value(Trades);
    report.scriptBlob = value(ScriptText);
    report.noteBlob = value(Note);
    report.equityBlob = value(Equity);
    return report;
}

} // namespace sv::store
