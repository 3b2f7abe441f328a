#pragma once

#include "exporting/rowsource.h"

#include <QChar>
#include <QString>

namespace sv::exporting {

// Date and time forms of exported date-time values.
inline constexpr const char* kExportDateFormat = "dd/MM/yyyy";
inline constexpr const char* kExportDateTimeFormat = "h:mm dd/MM/yyyy";

// A date-time value (days since 1899-12-30) as "h:mm dd/MM/yyyy", or "dd/MM/yyyy" when the time is
// exactly midnight; empty for 0 and for values outside the calendar.
[[nodiscard]] QString exportDateText(double oleDate);

// Cells of the kinds the tables export.
[[nodiscard]] ExportCell textCell(const QString& text);
[[nodiscard]] ExportCell integerCell(qint64 value);
// A figure shown with `decimals` places and the given decimal separator. The value a workbook gets
// is the shown one, so a spreadsheet computes with what the table displays.
[[nodiscard]] ExportCell numberCell(double value, int decimals, QChar decimalSeparator);
[[nodiscard]] ExportCell dateTimeCell(double oleDate);
// A text as it was captured: a figure such as "$100,000.00", "-0.73%", "(1,234.5)" or "$-12" becomes
// a number with a workbook format that shows it the same way (a percent as its fraction); any other
// text stays a text.
[[nodiscard]] ExportCell shownCell(const QString& text);

} // namespace sv::exporting
