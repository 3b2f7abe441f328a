#include "demodatabase.h"

#include "backtest.h"
#include "hosttexts.h"
#include "qtstandin.h"

#include "capture/capturedraft.h"
#include "capture/hosttextrules.h"
#include "common/formatsnapshot.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reporttable.h"

#include <QLocale>

namespace sv::standin {

namespace {

// A named script and its base parameters; each round of the loop shifts the periods from these.
struct Strategy {
    const char* name;
    StrategyParameters parameters;
};

constexpr Strategy kStrategies[] = {
    {"MA Crossover", {10, 30, true}},          {"MA Crossover Long", {10, 30, false}},
    {"Channel Trend", {20, 55, true}},         {"Momentum Swing", {5, 21, true}},
    {"Slow Trend Follower", {50, 200, false}},
};
const char* const kSymbols[] = {"MSFT", "IBM", "ORCL", "CSCO", "INTC", "QQQ", "GE", "XOM"};
// Each price series has this many bars, for ChartScript and Simulator tests alike.
constexpr int kBars = 750;

QString sizingText(int variant) {
    // Even rounds size by dollars, odd rounds by shares; the text is parsed back into a Sizing for
    // the run.
    return variant % 2 == 0 ? QStringLiteral("$10000 Dollar") : QStringLiteral("100 Shares");
}

} // namespace

void writeDemoDatabase(const store::DatabaseFolder& folder, const QString& name,
                       const QString& dictionaryPath, int count) {
    folder.createTable(name, store::Dictionary::fromFile(dictionaryPath));
    store::ReportTable table(folder, name);
    const QLocale hostLocale(QLocale::English, QLocale::UnitedStates);
    const HostFormat format = hostFormatFromLocale(hostLocale);
    FormatSnapshot snapshot = FormatSnapshot::fromLocale(hostLocale);
    // The host always shows "$", whatever the locale's own currency, so the parsing rules must
    // expect it.
    snapshot.wldCurrencySymbol = QStringLiteral("$");
    const capture::HostTextRules rules(snapshot, hostLocale);
    const QDateTime created(QDate(2026, 12, 1), QTime(9, 30));

    for (int i = 0; i < count; ++i) {
        // Example: i = 13 picks strategy 3 ("Momentum Swing"), round 2, so the fast period is 5 +
        // 2 = 7 and the slow period is 21 + 4 = 25.
        const Strategy& strategy = kStrategies[i % std::size(kStrategies)];
        // Parameter sets vary per round, so the tests of one script and symbol differ.
        const int round = i / int(std::size(kStrategies));
        StrategyParameters parameters = strategy.parameters;
        parameters.fastPeriod += round % 4;
        parameters.slowPeriod += 2 * (round % 5);
        // Every seventh report (i = 6, 13, 20, …) is a Simulator test; i = 13 is one.
        const bool simulator = i % 7 == 6;
        capture::CaptureDraft::Names names;
        names.simulator = simulator;
        names.script = QString::fromLatin1(strategy.name);
        // Creation times step ten minutes per report, so they rise with `i`.
        names.created = created.addSecs(qint64(i) * 600);
        names.barsToLoad = QStringLiteral("All Data");
        BacktestResult result;
        if (simulator) {
            std::vector<std::string> symbols;
            std::vector<std::vector<Bar>> series;
            for (int s = 0; s < 3; ++s) {
                // Three consecutive symbols starting at the round, wrapping; round 2 gives ORCL,
                // CSCO and INTC.
                symbols.emplace_back(kSymbols[(round + s) % std::size(kSymbols)]);
                series.push_back(makePriceSeries(symbols.back(), kBars, false));
            }
            names.symbol = QStringLiteral("Portfolio %1").arg(round % 3 + 1);
            names.posSizing = QStringLiteral("Fixed Dollar");
            result = runSimulator(symbols, series, parameters, {Sizing::Mode::Dollars, 10000});
        } else {
            // Dividing by 2 makes two consecutive reports share a symbol; i = 4 gives ORCL.
            names.symbol = QString::fromLatin1(kSymbols[(i / 2) % std::size(kSymbols)]);
            names.posSizing = sizingText(round);
            const std::string symbol = plainText(names.symbol);
            result = runChartScript(symbol, makePriceSeries(symbol, kBars, false), parameters,
                                    Sizing::fromPositionSizeText(plainText(names.posSizing)));
        }
        // The next number is read from the table itself, so each draft must be written before the
        // following pass asks for its number.
        names.test = capture::nextTestNumber(table, simulator, names.script, names.symbol);

        capture::CaptureDraft draft(names);
        draft.setPerformance(qtText(performanceText(result, format)), rules);
        draft.setScript(qtText(strategyScript(plainText(names.script), parameters)));
        draft.setTrades(qtText(tradesText(result, format)), rules);
        if (simulator)
            draft.setSimulatorEquity(qtText(simulatorEquityText(result, format, false)), rules);
        else
            draft.setChartScriptEquity(qtText(chartScriptEquityText(result, format)),
                                       qtText(priceDataText(result, format)), rules);
        draft.write(table);
    }
}

} // namespace sv::standin
