#pragma once

#include "exporting/rowsource.h"

#include <QString>

#include <memory>

namespace sv::exporting {

// The tables an export can read from a database file without the main window.
enum class TableKind { Reports, Performance, Trades, Equity };

// "reports", "performance", "trades", "equity".
[[nodiscard]] bool tableKindFromName(const QString& name, TableKind& kind);

// Decimal places of the figures, as the main window's tables use them; the decimal point is '.'.
struct TableNumbers {
    int reportsFloat = 3;
    int reportsPercent = 2;
    int tradesFloat = 3;
    int tradesPercent = 2;
    int equityFloat = 3;
};

// One table read from a database file ("<folder>/<name>.sqlite") into the same models the main
// window shows, in their unsorted order. Throws store::DatabaseError for an unreadable file and
// ExportError for a report that is not there.
class StoredTable {
public:
    StoredTable(const QString& databaseFile, TableKind kind, qint64 reportId, const TableNumbers& numbers);
    ~StoredTable();
    StoredTable(const StoredTable&) = delete;
    StoredTable& operator=(const StoredTable&) = delete;

    [[nodiscard]] const RowSource& rows() const { return *m_rows; }

private:
    struct Models;
    std::unique_ptr<Models> m_models;
    std::unique_ptr<RowSource> m_rows;
};

} // namespace sv::exporting
