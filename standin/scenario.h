#pragma once

#include "backtest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sv::standin {

// A copy the host makes from one of its context menus: the generated table, an exact text from the
// scenario, or nothing at all (the entry does not reach the clipboard).
struct CopySource {
    enum class Kind { Generated, Exact, Nothing };
    Kind kind = Kind::Generated;
    QString text; // for Exact
};

enum class ChildKind { ChartScript, Simulator };

// Ways a window's host can misbehave, for testing how the capture copes. Copies are named
// "Performance", "Trades", "Equity", "PriceData".
struct Misbehaviour {
    int copyDelayMs = 0; // every table copy reaches the clipboard this late
    int hangTab = -1;    // focusing this results tab freezes the host...
    int hangMs = 0;      // ...for this long
    QString foreignCopy; // this copy's request makes another program write the clipboard first
    QString silentOwner; // this copy takes the clipboard, then the host freezes...
    int silentMs = 0;    // ...for this long, answering no one
    bool negativeMoneyInParentheses = false;
    bool emptyLastLine = false; // every table copy ends with one empty line
};

// One MDI child of the host with everything the host shows in it.
struct ChildSetup {
    ChildKind kind = ChildKind::ChartScript;
    QString caption; // empty: built from the kind, the script name and the symbol
    QString scriptName = QStringLiteral("MA Crossover");
    StrategyParameters parameters;
    int bars = 500;
    bool intraday = false;
    // ChartScript
    QString symbol = QStringLiteral("MSFT");
    QString positionSize = QStringLiteral("$10K Dollar");
    std::optional<QString> scriptText; // exact editor text; else generated from the parameters
    // Simulator
    QStringList symbols{QStringLiteral("AAPL"), QStringLiteral("IBM"), QStringLiteral("MSFT")};
    QString dataSource = QStringLiteral("Dow 30"); // empty: the tree has no selected item
    QString positionSizingMode = QStringLiteral("Percent of Equity");
    QString fixedShares = QStringLiteral("100");
    QString simuScript = QStringLiteral("Basic Sizer");
    QString maximumRiskPct = QStringLiteral("2");
    QString percentOfEquity = QStringLiteral("10");
    QString fixedDollar = QStringLiteral("10000");
    QString scale = QStringLiteral("Daily (or IntraDay)"); // empty: no scale checked
    std::optional<QString> barRange;                       // text of the bar range edit; else the bar count
    QStringList lazyTabs{QStringLiteral("Period"), QStringLiteral("Scale")};
    // Copies
    CopySource performance, trades, equity, priceData;
    Misbehaviour misbehaviour;

    [[nodiscard]] QString effectiveCaption() const;
};

struct HostSetup {
    QString caption = QStringLiteral("Wealth-Lab Developer 3.0");
    QList<ChildSetup> children; // MDI order
    int active = 0;             // index of the active child

    // Two ChartScript windows and one Simulator.
    [[nodiscard]] static HostSetup defaults();
    // Reads <folder>/scenario.ini and the text files it names; throws std::runtime_error on a folder
    // that cannot be read.
    [[nodiscard]] static HostSetup fromFolder(const QString& folder);
};

} // namespace sv::standin
