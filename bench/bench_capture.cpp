// Capture figures without the host: parsing the copied texts of a long ChartScript test (20,000
// trades, 100,000 bars of equity and price data) into the report row and writing it, and the raw
// speed of the host number rule.
#include "benchtiming.h"
#include "capture/capturedraft.h"
#include "capture/hosttextrules.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reporttable.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace sv;
using namespace sv::capture;

namespace {

// Number of trade rows and of bars in the generated texts. kBars also sets the size of the
// number-rule test: two money cells per bar, so 200,000 cells.
constexpr int kTrades = 20000;
constexpr int kBars = 100000;

// One fixed locale shapes every generated cell. main builds the FormatSnapshot and HostTextRules
// from this same locale, so the rules read the texts in the format they were written in.
const QLocale kLocale(QLocale::English, QLocale::UnitedStates);

// Formats the absolute value with group separators and two decimals, then puts the sign before the
// dollar sign: -1234.5 gives "-$1,234.50".
QString money(double value) {
    const QString digits = kLocale.toString(std::abs(value), 'f', 2);
    return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

// Day offset from a fixed start day, in the locale's short date format, as the host's date cells
// appear.
QString date(int day) {
    return kLocale.toString(QDate(2000, 1, 3).addDays(day), kLocale.dateFormat(QLocale::ShortFormat));
}

// One header row, then one row per metric: its caption and the same money cell in each of the four
// columns. Cells are separated by tabs and rows end in CRLF.
QString performanceText() {
    QString text = QStringLiteral("Performance\tAll Trades\tLong Trades\tShort Trades\tBuy & Hold\r\n");
    for (const store::Metric& metric : store::kMetrics)
        text += store::metricText(metric.caption) + QStringLiteral("\t%1\t%1\t%1\t%1\r\n").arg(money(1234.5));
    return text;
}

// Rows of 16 cells, one row per trade. Four trades share each entry date and exit three days
// later. Every third trade, from i = 0, is Short.
QString tradesText() {
    QString text =
        QStringLiteral("Position\tSymbol\tShares\tEntry Date\tEntry Price\tExit Date\tExit Price\t% Change\t"
                       "Net Profit\tBars Held\tProfit/Bar\tEntry Signal\tExit Signal\tCum Profit\tMAE %\t"
                       "MFE %\r\n");
    // Running sum of the Net Profit cells, written as the Cum Profit column. sin(i * 0.7) * 3000
    // gives a mix of winners and losers.
    double cum = 0;
    for (int i = 0; i < kTrades; ++i) {
        const double profit = std::sin(i * 0.7) * 3000;
        cum += profit;
        text += QStringList{i % 3 ? QStringLiteral("Long") : QStringLiteral("Short"),
                            QStringLiteral("MSFT"),
                            kLocale.toString(100 + i % 9000),
                            date(i / 4),
                            money(20 + (i % 113) * 0.37),
                            date(i / 4 + 3),
                            money(21 + (i % 113) * 0.37),
                            kLocale.toString(std::sin(i) * 5, 'f', 2) + QLatin1Char('%'),
                            money(profit),
                            QString::number(1 + i % 40),
                            money(profit / 7),
                            QStringLiteral("Breakout"),
                            QStringLiteral("Trailing stop"),
                            money(cum),
                            kLocale.toString(-(i % 7) * 0.5, 'f', 2) + QLatin1Char('%'),
                            kLocale.toString((i % 11) * 0.5, 'f', 2) + QLatin1Char('%')}
                    .join(QLatin1Char('\t')) +
                QStringLiteral("\r\n");
    }
    return text;
}

// One row per bar. Equity swings up to ±5000 and cash stays near 100000.
QString equityText() {
    QString text = QStringLiteral("Date\tEquity\tCash\r\n");
    for (int i = 0; i < kBars; ++i)
        text += date(i) + QLatin1Char('\t') + money(5000 * std::sin(i / 9000.0)) + QLatin1Char('\t') +
                money(100000 + 1000 * std::cos(i / 7000.0)) + QStringLiteral("\r\n");
    return text;
}

// The Time cell is left empty ("\t\t"). High and low sit one above and one below close, and volume
// grows by one per bar.
QString priceText() {
    QString text = QStringLiteral("Date\tTime\tHigh\tLow\tClose\tVolume\r\n");
    for (int i = 0; i < kBars; ++i) {
        const double close = 50 + 5 * std::sin(i / 500.0);
        text += date(i) + QStringLiteral("\t\t") + money(close + 1) + QLatin1Char('\t') + money(close - 1) +
                QLatin1Char('\t') + money(close) + QLatin1Char('\t') + kLocale.toString(1000000 + i) +
                QStringLiteral("\r\n");
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const FormatSnapshot format = FormatSnapshot::fromLocale(kLocale);
    const HostTextRules rules(format, kLocale);

    // All four texts are built before any timing, so the figures below cover parsing alone.
    const QString perf = performanceText();
    const QString trades = tradesText();
    const QString equity = equityText();
    const QString prices = priceText();
    std::printf("host texts: performance %lld, trades %lld, equity %lld, price data %lld characters\n",
                qint64(perf.size()), qint64(trades.size()), qint64(equity.size()), qint64(prices.size()));

    // The number rule alone, over the money cells of the price text.
    QList<QString> cells;
    qint64 cellBytes = 0;
    for (int i = 0; i < kBars; ++i) {
        cells << money(50 + 5 * std::sin(i / 500.0)) << money(-1234567.89 + i);
        // The two cells just appended. For these ASCII cells the character count equals the byte
        // count used for MB/s.
        cellBytes += cells[cells.size() - 2].size() + cells.last().size();
    }
    // Each parsed value is added here and the sum is printed, so the results of the conversions
    // are consumed.
    double sink = 0;
    const double numberMs = bestMs(5, [&] {
        for (const QString& cell : cells)
            sink += rules.numbers.toFloat(cell);
    });
    // Throughput is characters / 1e6 divided by the elapsed seconds (numberMs / 1e3).
    std::printf("number rule: %lld cells in %.1f ms, %.0f MB/s of text (sink %.0f)\n", qint64(cells.size()),
                numberMs, double(cellBytes) / 1e6 / (numberMs / 1e3), sink);

    CaptureDraft::Names names;
    names.script = QStringLiteral("Channel Breakout");
    names.symbol = QStringLiteral("MSFT");
    names.created = QDateTime::currentDateTime();
    // A fresh draft in each run, so one run's parsed rows never carry into the next. Each of the
    // three texts is timed on its own.
    const double perfMs = bestMs(5, [&] { CaptureDraft(names).setPerformance(perf, rules); });
    const double tradesMs = bestMs(5, [&] { CaptureDraft(names).setTrades(trades, rules); });
    const double equityMs =
        bestMs(5, [&] { CaptureDraft(names).setChartScriptEquity(equity, prices, rules); });
    std::printf("parse: performance %.2f ms, %d trades %.1f ms, %d bars equity + price data %.1f ms\n",
                perfMs, kTrades, tradesMs, kBars, equityMs);

    QTemporaryDir dir;
    store::DatabaseFolder db(dir.path());
    // The table is created from the dictionary first; ReportTable then opens it by name.
    db.createTable(QStringLiteral("bench"), store::Dictionary::fromFile(QStringLiteral(SV_DICTIONARY)));
    store::ReportTable table(db, QStringLiteral("bench"));
    // The whole capture in one run: performance, script, trades, then equity with price data, and
    // a single write to the table.
    const double wholeMs = bestMs(5, [&] {
        CaptureDraft draft(names);
        draft.setPerformance(perf, rules);
        draft.setScript(QStringLiteral("{Note} short\r\nBuy;\r\n"));
        draft.setTrades(trades, rules);
        draft.setChartScriptEquity(equity, prices, rules);
        draft.write(table);
    });
    std::printf("parse and store a whole capture (one row, one transaction): %.1f ms (goal < 200 ms)\n",
                wholeMs);
    return 0;
}
