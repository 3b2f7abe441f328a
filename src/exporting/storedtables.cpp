/*
 * Loads one table of a database file into the same browse models the main window uses and exposes
 * it through a RowSource. StoredTable owns all four models in one heap-allocated Models and builds
 * m_rows over one of them; members are destroyed in reverse order, so m_rows goes before the model
 * it reads. The reports table comes from the whole database table, the other three from one
 * report's stored values.
 */
#include "exporting/storedtables.h"

#include "browse/perfmodel.h"
#include "browse/profit/equitydata.h"
#include "browse/profit/equitymodel.h"
#include "browse/reporttreemodel.h"
#include "browse/trades/tradesmodel.h"
#include "exporting/exportfile.h"
#include "exporting/tablesources.h"
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"
#include "store/sqlite.h"

#include <QFileInfo>

namespace sv::exporting {

// Defined here, so the header needs only a forward declaration.
struct StoredTable::Models {
    browse::ReportTreeModel tree;
    browse::PerformanceModel perf;
    browse::TradesModel trades;
    browse::EquityModel equity;
};

namespace {

void readTree(store::ReportTable& table, browse::ReportTreeModel& tree) {
    browse::ReportTreeModel::Builder builder;
    builder.addTable(table);
    tree.reset(std::move(builder));
}

} // namespace

// Exact, case-sensitive match; on false `kind` is left untouched.
bool tableKindFromName(const QString& name, TableKind& kind) {
    static const std::pair<const char*, TableKind> kNames[] = {{"reports", TableKind::Reports},
                                                               {"performance", TableKind::Performance},
                                                               {"trades", TableKind::Trades},
                                                               {"equity", TableKind::Equity}};
    for (const auto& [text, value] : kNames) {
        if (name == QLatin1String(text)) {
            kind = value;
            return true;
        }
    }
    return false;
}

StoredTable::StoredTable(const QString& databaseFile, TableKind kind, qint64 reportId,
                         const TableNumbers& numbers)
    : m_models(std::make_unique<Models>()) {
    const QFileInfo file(databaseFile);
    // The suffix test is case-sensitive, so "a.SQLITE" is refused.
    if (!file.isFile() || file.suffix() != QLatin1String("sqlite"))
        throw ExportError(QStringLiteral("No database file \"%1\".").arg(databaseFile));
    // For example "/data/runs.v2.sqlite" gives the folder "/data" and the table name "runs.v2".
    const store::DatabaseFolder folder(file.absolutePath());
    store::ReportTable table(folder, file.completeBaseName());

    // The reports table ignores reportId and takes the file's base name as its title.
    if (kind == TableKind::Reports) {
        browse::ReportTreeSettings settings;
        settings.floatDecimals = numbers.reportsFloat;
        settings.percentDecimals = numbers.reportsPercent;
        settings.decimalSeparator = QLatin1Char('.');
        m_models->tree.applySettings(settings);
        readTree(table, m_models->tree);
        m_rows = std::make_unique<ReportTreeRows>(m_models->tree, file.completeBaseName());
        return;
    }

    // The order of these names fixes the indexes below: 0 Un1, 1 PosSizing, 2 PerfBlob, 3
    // TradesBlob, 4 EquityBlob, 5 Script, 6 SymbolName, 7 Test.
    const auto values = table.read(reportId, {QStringLiteral("Un1"), QStringLiteral("PosSizing"),
                                              QStringLiteral("PerfBlob"), QStringLiteral("TradesBlob"),
                                              QStringLiteral("EquityBlob"), QStringLiteral("Script"),
                                              QStringLiteral("SymbolName"), QStringLiteral("Test")});
    if (!values)
        throw ExportError(QStringLiteral("No report with Id %1 in \"%2\".").arg(reportId).arg(databaseFile));
    const bool simulator = store::isSimulatorKind(values->at(0).second);
    // The C locale keeps the trades and equity texts independent of the system locale.
    const QLocale locale = QLocale::c();
    // Named as the window's caption names the report.
    const QString report = QStringList{values->at(5).second.toString(), values->at(6).second.toString(),
                                       values->at(7).second.toString()}
                               .join(QLatin1Char(' '))
                               .simplified();
    // The report name joins Script, SymbolName and Test with simplified spacing: "ma", "", "t1"
    // gives "ma t1".
    switch (kind) {
    case TableKind::Performance:
        // The performance model takes the blob with no settings applied.
        m_models->perf.setRows(values->at(2).second.toByteArray());
        m_rows = std::make_unique<PerfRows>(m_models->perf,
                                            reportTableTitle(report, QStringLiteral("Performance")));
        return;
    case TableKind::Trades: {
        browse::TradesViewSettings settings;
        settings.floatDecimals = numbers.tradesFloat;
        settings.pctDecimals = numbers.tradesPercent;
        m_models->trades.applySettings(settings);
        m_models->trades.setLocale(locale);
        m_models->trades.setTrades(values->at(3).second.toByteArray());
        m_rows = std::make_unique<TradesRows>(m_models->trades,
                                              reportTableTitle(report, QStringLiteral("Trades")));
        return;
    }
    case TableKind::Equity: {
        browse::EquityLoadRequest request;
        request.simulator = simulator;
        request.posSizing = values->at(1).second.toString();
        // Only the table rows are decoded; chart data is not filled.
        request.fillChart = false;
        request.fillTable = true;
        browse::EquityViewSettings settings;
        settings.floatDecimals = numbers.equityFloat;
        m_models->equity.applySettings(settings);
        m_models->equity.setLocale(locale);
        m_models->equity.setRows(browse::readEquity(values->at(4).second.toByteArray(), request).rows,
                                 simulator);
        m_rows = std::make_unique<EquityRows>(m_models->equity,
                                              reportTableTitle(report, QStringLiteral("Equity")));
        return;
    }
    // Handled before the switch; listed so the switch names every kind.
    case TableKind::Reports:
        break;
    }
}

// Defaulted here, where Models is complete, so the unique_ptr can destroy it.
StoredTable::~StoredTable() = default;

} // namespace sv::exporting
