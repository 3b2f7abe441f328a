#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace sv::store {

class ReportTable;

// One stored report as the report pages show it. Blobs stay null when the row holds none.
struct StoredReport {
    qint64 id = -1;
    QString script;
    QString symbolName;
    QString test;
    QString created; // the field's own text form
    QString posSizing;
    QString barsToLoad;
    bool simulator = false;
    QVariant perfBlob;
    QVariant tradesBlob;
    QVariant scriptBlob;
    QVariant noteBlob;
    QVariant equityBlob;
};

// The report with this Id, read in one statement; nothing when the row is gone.
[[nodiscard]] std::optional<StoredReport> readStoredReport(ReportTable& table, qint64 id);

} // namespace sv::store
