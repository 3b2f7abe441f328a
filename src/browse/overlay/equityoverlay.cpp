#include "browse/overlay/equityoverlay.h"

#include "browse/profit/reportstatistics.h"

namespace sv::browse {

OverlayCurve overlayCurve(const QByteArray& equityBlob, bool simulator, const QString& label) {
    EquitySeries series = readEquitySeries(equityBlob, simulator);
    OverlayCurve curve;
    curve.label = label;
    curve.percent = simulator;
    curve.dates = std::move(series.dates);
    curve.values.reserve(series.equity.size());
    // A Simulator's account starts at its capital; without one (0) the per cents are undefined.
    const double start = simulator && !series.equity.empty() ? double(series.equity.front()) : 0;
    for (const float value : series.equity)
        curve.values.push_back(!simulator ? double(value) : start != 0 ? 100.0 * double(value) / start : 0.0);
    return curve;
}

} // namespace sv::browse
