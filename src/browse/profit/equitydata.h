#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace sv::browse {

// One row of the equity table. Close is set for ChartScript reports only, long and short for
// Simulator reports only; the table never shows a field that is not set.
struct TEquityNode {
    double date = 0;
    float close = 0;
    float profit = 0;
    float cash = 0;
    float buyAndHold = 0;
    float longEquity = 0;
    float shortEquity = 0;
};

// How a ChartScript report's buy-and-hold line is computed from its position sizing.
enum class PositionKind { Dollar, Shares, Other };

struct PositionSizing {
    qint64 size = 0; // 0: the buy-and-hold line stays at 0
    PositionKind kind = PositionKind::Other;
};

// "$10K Dollar" gives 10000 Dollar, "100 Shares" 100 Shares, "5000 Equity" 5000 Other. The first
// word loses every "$"; a word holding an upper-case K loses every K and k and counts thousands.
// A first word that is not an integer gives size 0; a missing second word counts as any other text.
[[nodiscard]] PositionSizing parsePositionSizing(const QString& posSizing);

// Buy-and-hold value of a bar. Kinds that divide by the base close give 0 when it is 0.
[[nodiscard]] double buyAndHoldValue(const PositionSizing& sizing, double close, double baseClose);

// Every step-th bar is charted: floor(n / width * 1.1) + 1. A width below 1 counts as 1.
[[nodiscard]] qint64 thinStep(qint64 barCount, int chartWidth);

// Chart points of one load. All series share the x values (bar indexes); long and short are empty
// for ChartScript reports.
struct EquityPoints {
    std::vector<qint64> x;
    std::vector<double> date;
    std::vector<float> profit;
    std::vector<float> cash;
    std::vector<float> buyAndHold;
    std::vector<float> longEquity;
    std::vector<float> shortEquity;

    [[nodiscard]] qsizetype size() const { return qsizetype(x.size()); }
};

struct EquityLoadRequest {
    bool simulator = false;
    QString posSizing;     // ChartScript reports only
    bool fillChart = true; // "Profit" load option
    bool fillTable = true; // "Profit Table" load option
    int chartWidth = 1;    // client width of the chart in pixels
    int loadMode = 0;      // 0 every bar is charted, 1 about one point per 1.1 pixels
};

struct EquityLoad {
    EquityPoints points;
    std::vector<TEquityNode> rows;
};

// Reads an equity blob: 24-byte ChartScript or 32-byte Simulator records, a trailing partial record
// ignored. Thinned bars give no chart point and are not read at all unless the table needs them.
[[nodiscard]] EquityLoad readEquity(const QByteArray& equityBlob, const EquityLoadRequest& request);

} // namespace sv::browse
