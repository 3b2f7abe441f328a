/*
 * Fills a new database with generated reports. The table is created from a dictionary file, and
 * every report is inserted in one transaction that is committed at the end. One seeded generator
 * drives every choice, and the Created times derive from the loop index, so the same seed and
 * count give the same rows. About one report in five is of the simulator kind, which has a
 * watch-list symbol, six-value equity records and no script or note. The other reports are
 * chart-script reports with one symbol, four-value equity records, a script source and a note.
 */
#include "store/fixture.h"

#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/metrics.h"
#include "store/reporttable.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace sv::store {

namespace {

const char* const kScripts[] = {"Bollinger Breakout", "RSI Swing",          "MA Crossover", "Channel Trend",
                                "Gap Fader",          "Volatility Squeeze", "Turtle 20/55", "MACD Momentum"};
const char* const kSymbols[] = {"MSFT", "IBM", "AAPL", "INTC", "CSCO", "ORCL", "QQQ", "SPY", "XOM", "GE"};

// Negative amounts go in parentheses: -12.5 gives "($12.50)", and 3 gives "$3.00".
QString money(double v) {
    return (v < 0 ? QStringLiteral("($%1)") : QStringLiteral("$%1")).arg(QString::number(qAbs(v), 'f', 2));
}

// Lays out one tab-separated text table: a header row, then one row per metric with a blank line
// and a "Trade Summary" heading before the trade count.
QByteArray perfBlob(const std::array<double, kMetricCount>& values) {
    QStringList lines{QStringLiteral("\tAll Trades\tLong Trades\tShort Trades\tBuy & Hold")};
    for (int m = 0; m < kMetricCount; ++m) {
        const Metric& metric = kMetrics[size_t(m)];
        if (m == 4)
            lines << QString() << QStringLiteral("Trade Summary");
        // Counts are truncated, percents get two decimals and a sign, and floats whose field
        // starts with Net or Gross are shown as money.
        auto text = [&](double v) {
            switch (metric.format) {
            case MetricFormat::Count:
                return QString::number(qint64(v));
            case MetricFormat::Percent:
                return QString::number(v, 'f', 2) + QLatin1Char('%');
            case MetricFormat::Float:
                break;
            }
            return metric.field.starts_with("Net") || metric.field.starts_with("Gross")
                       ? money(v)
                       : QString::number(v, 'f', 2);
        };
        const QString caption = metricText(metric.caption);
        // The long, short and buy-and-hold columns are 0.6, 0.4 and 0.3 of the total. For 11
        // trades they show 6, 4 and 3. Net Profit % shows N/A in the buy-and-hold column.
        lines << QStringList{caption, text(values[size_t(m)]), text(values[size_t(m)] * 0.6),
                             text(values[size_t(m)] * 0.4),
                             m == 1 ? QStringLiteral("N/A") : text(values[size_t(m)] * 0.3)}
                     .join(QLatin1Char('\t'));
    }
    return encodeTextBlob(lines);
}

} // namespace

void writeFixtureDatabase(const DatabaseFolder& database, const QString& name, const QString& dictionaryPath,
                          int count, quint32 seed) {
    // createTable throws when the name is taken, so an existing database is never overwritten.
    database.createTable(name, Dictionary::fromFile(dictionaryPath));
    ReportTable table(database, name);
    QRandomGenerator random(seed);
    auto uniform = [&](double low, double high) { return low + (high - low) * random.generateDouble(); };

    Transaction transaction(table.connection());
    QHash<QString, int> tests;
    for (int i = 0; i < count; ++i) {
        const bool simulator = random.bounded(5) == 0;
        const QString script = QString::fromLatin1(kScripts[random.bounded(int(std::size(kScripts)))]);
        const QString symbol = simulator
                                   ? QStringLiteral("WatchList (Daily)")
                                   : QString::fromLatin1(kSymbols[random.bounded(int(std::size(kSymbols)))]);
        // Test numbers count from 1 separately for each kind, script and symbol. The third chart
        // report of RSI Swing on IBM gets 3.
        const int test = ++tests[QString::number(simulator) + script + symbol];

        std::array<double, kMetricCount> metrics{};
        const int trades = 5 + int(random.bounded(120));
        const int winning = int(random.bounded(trades + 1));
        // Every metric starts random in -5000..15000, and percent metrics are divided by 100 to
        // give -50..150. The trade, winning and losing counts are then overwritten so that they
        // agree: trades run 5..124, and winning plus losing equals trades.
        for (int m = 0; m < kMetricCount; ++m)
            metrics[size_t(m)] =
                uniform(-5000, 15000) / (kMetrics[size_t(m)].format == MetricFormat::Percent ? 100 : 1);
        metrics[4] = trades;
        metrics[7] = winning;
        metrics[12] = trades - winning;

        FieldValues values{{QStringLiteral("Script"), script},
                           {QStringLiteral("SymbolName"), symbol},
                           {QStringLiteral("Test"), test},
                           {QStringLiteral("Created"),
                            QDateTime(QDate(2024, 1, 1).addDays(i % 700), QTime(9, 30).addSecs(i % 3600))},
                           {QStringLiteral("PosSizing"),
                            simulator ? QStringLiteral("5 % Equity") : QStringLiteral("$10000 Dollar")},
                           {QStringLiteral("BarsToLoad"), QStringLiteral("All Data")},
                           {QStringLiteral("PerfBlob"), perfBlob(metrics)}};
        // Only simulator reports set Un1.
        if (simulator)
            values.append({QStringLiteral("Un1"), 1});
        // Each metric also goes to its own column, and integer metrics are truncated to qint64.
        for (int m = 0; m < kMetricCount; ++m)
            values.append(
                {metricText(kMetrics[size_t(m)].field), kMetrics[size_t(m)].type == MetricType::Integer
                                                            ? QVariant(qint64(metrics[size_t(m)]))
                                                            : QVariant(metrics[size_t(m)])});

        QList<TTradeRecord> tradeRecords(trades);
        double cum = 0;
        for (int t = 0; t < trades; ++t) {
            TTradeRecord& r = tradeRecords[t];
            r.position.set(random.bounded(2) ? u"Long" : u"Short");
            // Simulator trades cycle through the symbol pool by trade index; chart trades all use
            // the report's symbol.
            r.symbol.set(simulator ? QString::fromLatin1(kSymbols[t % std::size(kSymbols)]) : symbol);
            r.shares = 100 * (1 + int(random.bounded(10)));
            r.entryDate = 45000 + t * 3;
            // The last trade has no exit: its exit date, exit price and change are 0, and its exit
            // signal is empty.
            r.exitDate = t == trades - 1 ? 0 : 45002 + t * 3;
            r.entryPrice = float(uniform(10, 200));
            r.exitPrice = r.exitDate == 0 ? 0 : float(r.entryPrice * uniform(0.9, 1.12));
            r.changePct = r.exitDate == 0 ? 0 : float((r.exitPrice / r.entryPrice - 1) * 100);
            r.netProfit = float(r.shares * (r.exitPrice - r.entryPrice));
            cum += r.netProfit;
            r.barsHeld = 2;
            r.profitPerBar = r.netProfit / 2;
            r.entrySignal.set(u"Breakout");
            r.exitSignal.set(r.exitDate == 0 ? u"" : u"Stop");
            // cumProfit is the running sum of netProfit up to and including this trade.
            r.cumProfit = float(cum);
            r.maePct = float(-uniform(0, 5));
            r.mfePct = float(uniform(0, 8));
        }
        values.append({QStringLiteral("TradesBlob"), encodeTrades(tradeRecords)});

        // Each report has 250..749 equity records. Equity starts at 10000 and moves by a random
        // step in -150..160 per record.
        const int bars = 250 + int(random.bounded(500));
        double equity = 10000;
        if (simulator) {
            QList<TSimulatorEquityRecord> equityRecords(bars);
            for (int b = 0; b < bars; ++b) {
                equity += uniform(-150, 160);
                equityRecords[b] = {
                    45000.0 + b,         float(equity * 0.6 - 6000), float(equity * 0.4 - 4000),
                    float(equity * 0.2), float(10000 + b * 3),       float(equity - 10000)};
            }
            values.append({QStringLiteral("EquityBlob"), encodeSimulatorEquity(equityRecords)});
        } else {
            QList<TChartScriptEquityRecord> equityRecords(bars);
            double close = 50;
            for (int b = 0; b < bars; ++b) {
                equity += uniform(-150, 160);
                // The close price starts at 50 and moves by a random factor in 0.98..1.021 per
                // record.
                close *= uniform(0.98, 1.021);
                equityRecords[b] = {45000.0 + b, float(equity - 10000), float(equity * 0.3), float(close)};
            }
            values.append({QStringLiteral("EquityBlob"), encodeChartScriptEquity(equityRecords)});
            // The first line holds the note tag with script, symbol and test. The script's period
            // is 10 plus the test number.
            const QStringList source{
                QStringLiteral("{#Note: %1 on %2, test %3}").arg(script, symbol).arg(test),
                QStringLiteral("var Bar, Period: integer;"),
                QStringLiteral("Period := %1;").arg(10 + test),
                QStringLiteral("for Bar := Period to BarCount - 1 do"),
                QStringLiteral("begin"),
                QStringLiteral("  if not LastPositionActive then"),
                QStringLiteral(
                    "    if PriceClose(Bar) > SMA(Bar, #Close, Period) then BuyAtMarket(Bar + 1, '');"),
                QStringLiteral("end;")};
            values.append({QStringLiteral("ScriptBlob"), encodeTextBlob(source)});
            values.append(
                {QStringLiteral("NoteBlob"),
                 encodeTextBlob({QStringLiteral("%1 on %2, test %3").arg(script, symbol).arg(test)})});
        }
        table.insert(values);
    }
    transaction.commit();
}

} // namespace sv::store
