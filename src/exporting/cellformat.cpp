#include "exporting/cellformat.h"

#include "common/numberformat.h"
#include "store/blobs.h"

#include <cmath>

namespace sv::exporting {

QString exportDateText(double oleDate) {
    const QDateTime dt = store::fromOleDate(oleDate);
    if (oleDate == 0 || !dt.isValid())
        return {};
    if (dt.time() == QTime(0, 0))
        return dt.toString(QLatin1String(kExportDateFormat));
    return dt.toString(QLatin1String(kExportDateTimeFormat));
}

ExportCell textCell(const QString& text) {
    return {CellKind::Text, text, 0, 0};
}

ExportCell integerCell(qint64 value) {
    return {CellKind::Integer, QString::number(value), double(value), 0};
}

ExportCell numberCell(double value, int decimals, QChar decimalSeparator) {
    static constexpr double kScales[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const int places = qBound(0, decimals, 15);
    const double scale = kScales[places];
    double shown = std::round(value * scale) / scale;
    if (!std::isfinite(shown))
        shown = value;
    return {CellKind::Number, formatFixed(value, places, decimalSeparator), shown, places};
}

ExportCell dateTimeCell(double oleDate) {
    const QString text = exportDateText(oleDate);
    if (text.isEmpty())
        return textCell({});
    return {CellKind::DateTime, text, oleDate, 0};
}

} // namespace sv::exporting
