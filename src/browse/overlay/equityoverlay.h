#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace sv::browse {

// One report's equity made comparable with others: a Simulator report's equity as per cent of
// its starting capital (100 at the first bar), a ChartScript report's profit in money from 0.
struct OverlayCurve {
    QString label;
    bool percent = false;
    std::vector<double> dates; // stored bar dates (days), ascending
    std::vector<double> values;
};

[[nodiscard]] OverlayCurve overlayCurve(const QByteArray& equityBlob, bool simulator, const QString& label);

} // namespace sv::browse
