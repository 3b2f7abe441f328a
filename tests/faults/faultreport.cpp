/*
 * Builds numbered reports whose every field and blob is derived from n, and checks a stored row
 * against that same derivation. faultReport produces the field values for one report.
 * checkFaultReport takes a row whose columns follow faultReportFields, rebuilds each expected
 * value from the number in column 1, and returns the first mismatch or an empty string.
 * settingsText and olderDictionarySql supply a settings text for each round and an older schema.
 */
#include "faultreport.h"

#include "store/blobs.h"

namespace sv::faults {

namespace {

// Both the builder and the checker use these counts, so changing one changes the expected size on
// both sides.
constexpr int kBars = 2000;
constexpr int kScriptLines = 150;

QStringList scriptLines(int n) {
    QStringList lines{QStringLiteral("{#Note: fault report %1}").arg(n)};
    for (int i = 1; i < kScriptLines; ++i)
        lines << QStringLiteral("Period%1 := %2; // line %1 of report %2").arg(i).arg(n);
    return lines;
}

int tradeCount(int n) {
    // This gives 20 to 49 trades, for example 27 for n = 7 and 31 for n = 100001.
    return 20 + n % 30;
}

} // namespace

store::FieldValues faultReport(int n) {
    QList<store::TTradeRecord> trades(tradeCount(n));
    for (store::TTradeRecord& trade : trades) {
        trade.position.set(u"Long");
        trade.symbol.set(u"MSFT");
        trade.shares = n;
        trade.entryDate = 45000;
        trade.netProfit = float(n);
    }
    QList<store::TChartScriptEquityRecord> bars(kBars);
    for (int b = 0; b < kBars; ++b)
        bars[b] = {45000.0 + b, float(n), float(b), 50.0F};
    return {
        {QStringLiteral("Script"), QStringLiteral("Fault %1").arg(n)},
        {QStringLiteral("SymbolName"), QStringLiteral("MSFT")},
        {QStringLiteral("Test"), n},
        {QStringLiteral("Trades"), tradeCount(n)},
        {QStringLiteral("NetProfit"), double(n)},
        {QStringLiteral("PerfBlob"),
         store::encodeTextBlob({QStringLiteral("\tAll Trades\tLong Trades\tShort Trades\tBuy & Hold"),
                                QStringLiteral("Net Profit\t$%1\t$%1\t$0\tN/A").arg(n)})},
        {QStringLiteral("TradesBlob"), store::encodeTrades(trades)},
        {QStringLiteral("EquityBlob"), store::encodeChartScriptEquity(bars)},
        {QStringLiteral("ScriptBlob"), store::encodeTextBlob(scriptLines(n))},
        {QStringLiteral("NoteBlob"), store::encodeTextBlob({QStringLiteral("note of report %1").arg(n)})}};
}

const QStringList& faultReportFields() {
    static const QStringList fields{QStringLiteral("Script"),     QStringLiteral("Test"),
                                    QStringLiteral("Trades"),     QStringLiteral("PerfBlob"),
                                    QStringLiteral("TradesBlob"), QStringLiteral("EquityBlob"),
                                    QStringLiteral("ScriptBlob"), QStringLiteral("NoteBlob")};
    return fields;
}

QString checkFaultReport(const store::Statement& row) {
    const int n = int(row.columnInt(1));
    if (row.columnText(0) != QStringLiteral("Fault %1").arg(n))
        return QStringLiteral("names do not match in report %1").arg(n);
    // Columns 3 to 7 are the five blobs, and a NULL in any of them is reported by its name from
    // faultReportFields.
    for (int column = 3; column < 8; ++column)
        if (row.isNull(column))
            return QStringLiteral("report %1 lacks %2").arg(n).arg(faultReportFields()[column]);
    if (row.columnInt(2) != tradeCount(n))
        return QStringLiteral("report %1 has a wrong trade count").arg(n);
    const QList<QStringList> perf = store::decodePerfRows(row.columnBlob(3));
    // The check expects decodePerfRows to yield exactly one row whose second value is "$n".
    if (perf.size() != 1 || perf[0].value(1) != QStringLiteral("$%1").arg(n))
        return QStringLiteral("report %1 has a torn performance table").arg(n);
    const QList<store::TTradeRecord> trades = store::decodeTrades(row.columnBlob(4));
    if (trades.size() != tradeCount(n) ||
        !std::all_of(trades.begin(), trades.end(), [n](const auto& t) { return t.shares == n; }))
        return QStringLiteral("report %1 has torn trades").arg(n);
    const QList<store::TChartScriptEquityRecord> bars = store::decodeChartScriptEquity(row.columnBlob(5));
    // The exact float comparison holds because both sides convert the same n with float().
    if (bars.size() != kBars ||
        !std::all_of(bars.begin(), bars.end(), [n](const auto& b) { return b.profit == float(n); }))
        return QStringLiteral("report %1 has a torn equity curve").arg(n);
    if (store::decodeTextBlob(row.columnBlob(6)) != scriptLines(n))
        return QStringLiteral("report %1 has a torn script").arg(n);
    if (store::decodeTextBlob(row.columnBlob(7)) != QStringList{QStringLiteral("note of report %1").arg(n)})
        return QStringLiteral("report %1 has a torn note").arg(n);
    return {};
}

QString settingsText(int round) {
    // For round 3, "round 3 " (8 characters) repeated 400 times and trimmed of its final space
    // gives 3199 characters.
    return QStringLiteral("round %1 ").arg(round).repeated(400).trimmed();
}

QString olderDictionarySql(const QString& currentSql) {
    QString sql = currentSql;
    // Only that exact line is removed, so SQL formatted any other way comes back unchanged.
    sql.remove(QStringLiteral("    Rating INTEGER,\n"));
    return sql;
}

} // namespace sv::faults
