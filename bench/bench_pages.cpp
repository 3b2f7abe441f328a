// Trades and profit page figures: filling the trades table with 20,000 trades and the profit
// chart and equity table with 100,000 bars while both pages are on screen, sorting, and repainting
// the chart at changing sizes.
#include "benchtiming.h"
#include "browse/profit/profitpage.h"
#include "browse/trades/tradespage.h"
#include "store/blobs.h"

#include <QApplication>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace sv::browse;

namespace {

constexpr int kTrades = 20000;
constexpr int kBars = 100000;

QByteArray makeTrades() {
    QList<sv::store::TTradeRecord> trades;
    trades.reserve(kTrades);
    for (int i = 0; i < kTrades; ++i) {
        sv::store::TTradeRecord t;
        // A nonzero i % 3 gives Long, so two trades in three are Long and Short falls at i = 0, 3,
        // 6 and so on.
        t.position.set(i % 3 ? u"Long" : u"Short");
        t.symbol.set(QStringLiteral("SYM%1").arg(i % 97));
        t.shares = 100 + i % 900;
        t.entryDate = 40000 + i * 0.5;
        t.entryPrice = float(20 + (i % 113) * 0.37);
        // Every 50th trade (i % 50 == 0) gets an exit date of 0; the others exit three days after
        // entry.
        t.exitDate = i % 50 ? 40000 + i * 0.5 + 3 : 0;
        t.exitPrice = t.entryPrice * 1.01f;
        // The sines keep changePct within ±5 and net profit within ±300.
        t.changePct = float(std::sin(i) * 5);
        t.netProfit = float(std::sin(i * 0.7) * 300);
        t.barsHeld = 1 + i % 40;
        // barsHeld runs from 1 to 40, so the division never meets zero.
        t.profitPerBar = t.netProfit / float(t.barsHeld);
        t.entrySignal.set(i % 2 ? u"buy" : u"Breakout");
        t.exitSignal.set(u"Trailing stop");
        t.cumProfit = float(i);
        t.maePct = -float(i % 7);
        t.mfePct = float(i % 11);
        trades.append(t);
    }
    return sv::store::encodeTrades(trades);
}

QByteArray makeEquity() {
    QList<sv::store::TChartScriptEquityRecord> bars;
    bars.reserve(kBars);
    // Bars lie 1/24 of a day apart (i = 48 falls on 40,002). The first figure mixes a slow and a
    // fast sine, the second swings around 3,000, and the third drifts up by i × 1e-4, which
    // reaches about +10 at the last bar.
    for (int i = 0; i < kBars; ++i)
        bars.append({40000 + i / 24.0, float(5000 * std::sin(i / 9000.0) + 200 * std::sin(i / 13.0)),
                     float(3000 + 1000 * std::cos(i / 7000.0)),
                     float(50 + 5 * std::sin(i / 500.0) + i * 1e-4)});
    return sv::store::encodeChartScriptEquity(bars);
}

// The synchronous repaint followed by pending events puts the painting inside each timing.
void settle(QWidget& window) {
    window.repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen is chosen only when there is neither a display nor a chosen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray trades = makeTrades();
    const QByteArray equity = makeEquity();

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* tree = new TradesPage;
    auto* page = new ProfitPage;
    layout->addWidget(tree);
    layout->addWidget(page);
    window.resize(1800, 900);
    window.show();
    // Events are processed so that the layout has sized the chart before its size is printed.
    QCoreApplication::processEvents();

    std::printf("trades: %d rows, equity: %d bars, chart %dx%d\n", kTrades, kBars, page->chart()->width(),
                page->chart()->height());

    const double fillTrades = bestMs(5, [&] {
        // Clearing first makes every run fill from empty.
        tree->clear();
        tree->setTrades(trades);
        settle(window);
    });
    std::printf("fill trades table and paint:          %8.2f ms\n", fillTrades);

    const double sortTrades = bestMs(5, [&] {
        tree->sortByHeaderClick(int(TradeColumn::Symbol));
        settle(window);
    });
    std::printf("sort 20,000 trades by symbol:         %8.2f ms\n", sortTrades);

    // Mode 0 prints as all bars and mode 1 as thinned, and pointCount shows how many points each
    // mode keeps.
    for (const int mode : {0, 1}) {
        ChartSettings settings;
        settings.loadMode = mode;
        page->applyChartSettings(settings);
        const double fill = bestMs(5, [&] {
            page->clearTable();
            page->load(equity, false, QStringLiteral("$10K Dollar"), true, true);
            settle(window);
        });
        std::printf("fill chart (%s) + table, paint: %8.2f ms  (%lld points)\n",
                    mode == 0 ? "all bars" : "thinned ", fill,
                    static_cast<long long>(page->chart()->pointCount()));
    }

    ChartSettings all;
    page->applyChartSettings(all);
    // The chart and table are loaded once with default settings so that only sorting is timed
    // below.
    page->load(equity, false, QStringLiteral("$10K Dollar"), true, true);
    settle(window);
    const double sortEquity = bestMs(5, [&] {
        page->treeEquity()->sortByHeaderClick(int(EquityColumn::Profit));
        settle(window);
    });
    std::printf("sort 100,000 equity rows by profit:   %8.2f ms\n", sortEquity);

    const double loadBoth = bestMs(5, [&] {
        tree->clear();
        page->clearTable();
        tree->setTrades(trades);
        page->load(equity, false, QStringLiteral("$10K Dollar"), true, true);
        settle(window);
    });
    std::printf("both pages, load and paint:           %8.2f ms\n", loadBoth);

    // Repaints of the chart alone, and repaints at a new size (the reduction is redone).
    ProfitChart* chart = page->chart();
    // The chart is repainted without a reload, so only the drawing of data already loaded is
    // timed.
    const double paint = bestMs(20, [&] { chart->repaint(); });
    std::printf("chart repaint, 100,000 bars:          %8.2f ms\n", paint);
    const double image = bestMs(20, [&] { (void)chart->toImage(); });
    std::printf("chart drawn into a bitmap:            %8.2f ms\n", image);
    int width = 600;
    const double resize = bestMs(20, [&] {
        // Widths alternate between 600 and 900, so every run is a real size change; the first run
        // goes to 900.
        width = width == 600 ? 900 : 600;
        chart->resize(width, 400);
        chart->repaint();
    });
    std::printf("chart resize + repaint:               %8.2f ms\n", resize);
    return 0;
}
