#pragma once

#include "store/reporttable.h"

#include <QString>
#include <QStringList>

namespace sv::faults {

// The name of the database every fault scenario works on.
inline constexpr const char* kDatabaseName = "faults";

// A whole report as a capture stores it, numbered `n`: every blob carries n, so that a check can
// tell a whole report from one torn by a crash or a full disk.
[[nodiscard]] store::FieldValues faultReport(int n);

// The fields the check reads.
[[nodiscard]] const QStringList& faultReportFields();

// Empty when the stored values (in the order of faultReportFields()) form a whole report;
// otherwise what is wrong with them.
[[nodiscard]] QString checkFaultReport(const store::Statement& row);

// The settings a settings-writing round `round` leaves; the text is long enough to take several
// writes of the file.
[[nodiscard]] QString settingsText(int round);

// The dictionary of an older program: the current one without its Rating field, so that
// restructuring between the two moves every row.
[[nodiscard]] QString olderDictionarySql(const QString& currentSql);

} // namespace sv::faults
