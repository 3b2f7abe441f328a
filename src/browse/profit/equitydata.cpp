/*
 * Turns a stored equity blob into chart series and table rows. readEquity picks the record size by
 * report kind and counts whole records. For ChartScript reports that carry a position sizing text,
 * it parses that text with parsePositionSizing and takes the first record's close as the base for
 * buyAndHoldValue. In loadMode 1, thinStep decides which bars are charted, while the table, when
 * requested, still gets every bar. Both outputs are reserved up front and filled in one pass over
 * the records.
 */
#include "browse/profit/equitydata.h"

#include "store/blobs.h"

#include <cmath>

namespace sv::browse {

PositionSizing parsePositionSizing(const QString& posSizing) {
    PositionSizing result;
    if (posSizing.isEmpty())
        return result;
    const QStringList words = posSizing.split(QLatin1Char(' '));
    QString amount = words.value(0);
    amount.remove(QLatin1Char('$'));
    qint64 factor = 1;
    // The test is case-sensitive, so "10k" keeps factor 1 and its k, toInt then fails and the size
    // is 0; "$10K" becomes "10" times 1000, giving 10000.
    if (amount.contains(QLatin1Char('K'))) {
        amount.remove(QLatin1Char('K'), Qt::CaseInsensitive);
        factor = 1000;
    }
    bool ok = false;
    const int value = amount.toInt(&ok, 10);
    // The product is taken in 64 bits, so "3000000K" gives 3000000000 instead of wrapping an int;
    // a value too large for an int fails toInt and gives 0.
    result.size = ok ? qint64(value) * factor : 0;

    const QString kind = words.value(1);
    if (kind == QLatin1String("Dollar"))
        result.kind = PositionKind::Dollar;
    else if (kind == QLatin1String("Shares"))
        result.kind = PositionKind::Shares;
    return result;
}

double buyAndHoldValue(const PositionSizing& sizing, double close, double baseClose) {
    if (sizing.size == 0)
        return 0;
    const double size = double(sizing.size);
    // Worked with base 100, close 110 and size 10000: Shares gives 10 * 10000 = 100000, Dollar
    // gives 1.1 * 10000 - 10000 = 1000, Other gives the whole position value 11000.
    switch (sizing.kind) {
    case PositionKind::Shares:
        return (close - baseClose) * size;
    case PositionKind::Dollar:
        return baseClose == 0 ? 0 : close / baseClose * size - size;
    case PositionKind::Other:
        return baseClose == 0 ? 0 : close / baseClose * size;
    }
    return 0;
}

qint64 thinStep(qint64 barCount, int chartWidth) {
    const double width = chartWidth < 1 ? 1.0 : double(chartWidth);
    // For example, 10000 bars on 800 pixels give floor(13.75) + 1 = 14; 100 bars on 800 pixels
    // give 0 + 1, so every bar is kept.
    return qint64(std::floor(double(barCount) / width * 1.1)) + 1;
}

EquityLoad readEquity(const QByteArray& equityBlob, const EquityLoadRequest& request) {
    EquityLoad out;
    const qsizetype recordSize =
        request.simulator ? store::kSimulatorEquityRecordSize : store::kChartScriptEquityRecordSize;
    const qint64 n = store::recordCount(equityBlob.size(), recordSize);
    // An empty or too short blob, or a request for neither output, returns the default empty load.
    if (n <= 0 || (!request.fillChart && !request.fillTable))
        return out;
    const char* base = equityBlob.constData();

    PositionSizing sizing;
    double baseClose = 0;
    if (!request.simulator && !request.posSizing.isEmpty()) {
        sizing = parsePositionSizing(request.posSizing);
        // The base is the first record's close, whatever its date.
        baseClose = store::readChartScriptEquityRecord(base).close;
    }

    const qint64 step = thinStep(n, request.chartWidth);
    const bool thinning = request.loadMode == 1;
    if (request.fillTable)
        out.rows.reserve(size_t(n));
    if (request.fillChart) {
        // One point per multiple of step plus the last bar: 10000 bars at step 14 chart 0, 14, …,
        // 9996 (715 points) and 9999, which is 10000 / 14 + 2 = 716.
        const size_t points = size_t(thinning ? n / step + 2 : n);
        EquityPoints& p = out.points;
        for (auto* v : {&p.profit, &p.cash, &p.buyAndHold})
            v->reserve(points);
        p.x.reserve(points);
        p.date.reserve(points);
        if (request.simulator) {
            p.longEquity.reserve(points);
            p.shortEquity.reserve(points);
        }
    }

    for (qint64 i = 0; i < n; ++i) {
        // The last bar is never thinned, so the chart always reaches the end of the curve.
        const bool thinned = thinning && i != n - 1 && i % step != 0;
        if (thinned && !request.fillTable)
            continue; // skipped unread

        const char* r = base + i * recordSize;
        TEquityNode row;
        if (request.simulator) {
            const store::TSimulatorEquityRecord bar = store::readSimulatorEquityRecord(r);
            row.date = bar.date;
            row.longEquity = bar.longEquity;
            row.shortEquity = bar.shortEquity;
            row.cash = bar.cash;
            row.buyAndHold = bar.buyAndHold;
            row.profit = bar.profit;
        } else {
            const store::TChartScriptEquityRecord bar = store::readChartScriptEquityRecord(r);
            row.date = bar.date;
            row.profit = bar.profit;
            row.cash = bar.cash;
            row.close = bar.close;
            row.buyAndHold = float(buyAndHoldValue(sizing, row.close, baseClose));
        }

        if (!thinned && request.fillChart) {
            EquityPoints& p = out.points;
            // x stores the bar index, not the point count, so thinned series keep their true
            // positions on the axis.
            p.x.push_back(i);
            p.date.push_back(row.date);
            p.profit.push_back(row.profit);
            p.cash.push_back(row.cash);
            p.buyAndHold.push_back(row.buyAndHold);
            if (request.simulator) {
                p.longEquity.push_back(row.longEquity);
                p.shortEquity.push_back(row.shortEquity);
            }
        }
        if (request.fillTable)
            out.rows.push_back(row);
    }
    return out;
}

} // namespace sv::browse
