/*
 * Tests the profit-curve statistics: drawdown depth and longest recovery stretch, monthly and
 * yearly returns in percent or money, parsing of money texts, and value-axis ticks with their
 * labels. Dates are built as OLE day numbers at noon UTC, counted from 2020-01-01 or taken from
 * given dates. They are passed with parallel equity vectors to computeDrawdown and monthlyReturns.
 * returnsText flattens a returns table into one string so a whole table compares in a single
 * QTEST. Each data-driven slot reads the rows from its matching _data function.
 */
#include "browse/profit/axisticks.h"
#include "browse/profit/drawdown.h"
#include "browse/profit/periodreturns.h"
#include "store/blobs.h"

#include <QTest>

using namespace sv::browse;

namespace {

double oleDay(QDate date) {
    return sv::store::toOleDate(QDateTime(date, QTime(12, 0), Qt::UTC));
}

// Turns day offsets into OLE dates; for example {0, 20} gives 2020-01-01 and 2020-01-21.
std::vector<double> days(const QList<int>& offsets) {
    std::vector<double> out;
    for (const int d : offsets)
        out.push_back(oleDay(QDate(2020, 1, 1).addDays(d)));
    return out;
}

// Two decimals, so 10.0 prints as "10.00"; an empty optional prints as ".", marking a month or
// year without a value.
QString percentText(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 2) : QStringLiteral(".");
}

// "2020: 10.00 -10.00 . ... | 8.90; 2021: ..." so a whole table compares in one line.
// A profit curve's table starts with "money ".
QString returnsText(const PeriodReturns& returns) {
    QStringList rows;
    for (const YearReturns& year : returns.years) {
        QStringList cells;
        for (const auto& month : year.months)
            cells << percentText(month);
        rows << QStringLiteral("%1: %2 | %3").arg(year.year).arg(cells.join(u' '), percentText(year.total));
    }
    return (returns.inPercent ? QString() : QStringLiteral("money ")) + rows.join(QStringLiteral("; "));
}

} // namespace

class TestEquityStats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives every bar's depth as text with two decimals. maxBar is the deepest bar and
    // maxPeakBar the peak before it. recoveryStart and recoveryEnd bound the longest stretch below
    // a peak, and recovered says whether that stretch closed back at its peak; indices without a
    // drawdown are -1.
    void drawdown_data() {
        QTest::addColumn<QList<int>>("dayOffsets");
        QTest::addColumn<QList<float>>("equity");
        QTest::addColumn<bool>("inPercent");
        QTest::addColumn<QString>("depths");
        QTest::addColumn<double>("maxDepth");
        QTest::addColumn<int>("maxBar");
        QTest::addColumn<int>("maxPeakBar");
        QTest::addColumn<int>("recoveryStart");
        QTest::addColumn<int>("recoveryEnd");
        QTest::addColumn<bool>("recovered");

        QTest::newRow("empty") << QList<int>{} << QList<float>{} << true << "" << 0.0 << -1 << -1 << -1 << -1
                               << false;
        QTest::newRow("one bar") << QList<int>{0} << QList<float>{100} << true << "0.00" << 0.0 << -1 << -1
                                 << -1 << -1 << false;
        // From the peak 100, depths are -10, -20 and -40%. The stretch runs 0 to 3 and never
        // recovers.
        QTest::newRow("all losing") << QList<int>{0, 1, 2, 3} << QList<float>{100, 90, 80, 60} << true
                                    << "0.00 -10.00 -20.00 -40.00" << -40.0 << 3 << 0 << 0 << 3 << false;
        // The deepest drop is the last, unrecovered one; the longest stretch is 3 to 6.
        QTest::newRow("mixed") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7}
                               << QList<float>{100, 120, 90, 130, 125, 110, 140, 100} << true
                               << "0.00 0.00 -25.00 0.00 -3.85 -15.38 0.00 -28.57" << -28.57 << 7 << 6 << 3
                               << 6 << true;
        // By bars the second stretch is longer, by days the first.
        QTest::newRow("days decide") << QList<int>{0, 20, 30, 31, 32, 33, 34}
                                     << QList<float>{100, 90, 100, 95, 94, 93, 100} << true
                                     << "0.00 -10.00 0.00 -5.00 -6.00 -7.00 0.00" << -10.0 << 1 << 0 << 0 << 2
                                     << true;
        // A profit curve starting at 0 is measured in money.
        QTest::newRow("profit from zero") << QList<int>{0, 1, 2} << QList<float>{0, -5, -10} << false
                                          << "0.00 -5.00 -10.00" << -10.0 << 2 << 0 << 0 << 2 << false;
        // In money the peak 50 at bar 1 drops to 20, giving -30. The curve reaches 80 at bar 3,
        // which closes the stretch.
        QTest::newRow("profit curve") << QList<int>{0, 1, 2, 3} << QList<float>{0, 50, 20, 80} << false
                                      << "0.00 0.00 -30.00 0.00" << -30.0 << 2 << 1 << 1 << 3 << true;
        // Bars equal to the peak have depth 0, so a flat curve reports no deepest bar and no
        // stretch.
        QTest::newRow("flat is no drawdown") << QList<int>{0, 1, 2} << QList<float>{50, 50, 50} << true
                                             << "0.00 0.00 0.00" << 0.0 << -1 << -1 << -1 << -1 << false;
    }
    void drawdown() {
        QFETCH(QList<int>, dayOffsets);
        QFETCH(QList<float>, equity);
        const std::vector<double> dates = days(dayOffsets);
        const std::vector<float> values(equity.begin(), equity.end());
        const Drawdown d = computeDrawdown(dates, values);
        QStringList texts;
        for (const double p : d.depth)
            texts << QString::number(p, 'f', 2);
        QTEST(d.inPercent, "inPercent");
        QTEST(texts.join(u' '), "depths");
        QFETCH(double, maxDepth);
        QCOMPARE(QString::number(d.maxDepth, 'f', 2), QString::number(maxDepth, 'f', 2));
        QTEST(int(d.maxBar), "maxBar");
        QTEST(int(d.maxPeakBar), "maxPeakBar");
        QTEST(int(d.recoveryStart), "recoveryStart");
        QTEST(int(d.recoveryEnd), "recoveryEnd");
        QTEST(d.recovered, "recovered");
    }

    // The same values as "days decide", but with every date 0. The longer stretch by bars, 2 to 6,
    // is now chosen.
    void drawdownWithoutDatesCountsBars() {
        const std::vector<double> dates(7, 0.0);
        const std::vector<float> values{100, 90, 100, 95, 94, 93, 100};
        const Drawdown d = computeDrawdown(dates, values);
        QCOMPARE(d.recoveryStart, 2);
        QCOMPARE(d.recoveryEnd, 6);
    }

    void monthly_data() {
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<QList<float>>("equity");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QList<QDate>{} << QList<float>{} << "";
        QTest::newRow("one bar") << QList<QDate>{QDate(2020, 1, 15)} << QList<float>{100}
                                 << "2020: 0.00 . . . . . . . . . . . | 0.00";
        // March has no bars: no cell, and April compares with February's last equity.
        QTest::newRow("month without bars")
            << QList<QDate>{QDate(2020, 1, 2), QDate(2020, 1, 31), QDate(2020, 2, 15), QDate(2020, 4, 10),
                            QDate(2021, 1, 5)}
            << QList<float>{100, 110, 99, 108.9f, 217.8f}
            << "2020: 10.00 -10.00 . 10.00 . . . . . . . . | 8.90; 2021: 100.00 . . . . . . . . . . . | "
               "100.00";
        // Each month compares with the previous month's last equity: 100→50 and 50→25 are each
        // -50%. The year runs 100→25 = -75%.
        QTest::newRow("all losing") << QList<QDate>{QDate(2020, 1, 10), QDate(2020, 2, 10),
                                                    QDate(2020, 3, 10)}
                                    << QList<float>{100, 50, 25}
                                    << "2020: 0.00 -50.00 -50.00 . . . . . . . . . | -75.00";
        // 2020 has no months and a total of "."; January 2021 compares with December 2019's 100,
        // giving -50%.
        QTest::newRow("year without bars")
            << QList<QDate>{QDate(2019, 12, 31), QDate(2021, 1, 1)} << QList<float>{100, 50}
            << "2019: . . . . . . . . . . . 0.00 | 0.00; 2020: . . . . . . . . . . . . | .; "
               "2021: -50.00 . . . . . . . . . . . | -50.00";
        // A profit curve starting at 0 gives each month's profit.
        QTest::newRow("profit curve")
            << QList<QDate>{QDate(2020, 1, 1), QDate(2020, 2, 1), QDate(2020, 2, 20), QDate(2020, 4, 1)}
            << QList<float>{0, 10, -5, 20} << "money 2020: 0.00 -5.00 . 25.00 . . . . . . . . | 20.00";
        // An account value that falls to 0 leaves nothing to compare with.
        QTest::newRow("base of zero")
            << QList<QDate>{QDate(2020, 1, 1), QDate(2020, 2, 1), QDate(2020, 3, 1)} << QList<float>{10, 0, 5}
            << "2020: 0.00 -100.00 . . . . . . . . . . | -50.00";
        // An undated bar is left out; a bar out of time order would reopen January.
        QTest::newRow("undated and late bars")
            << QList<QDate>{QDate(), QDate(2020, 1, 5), QDate(2020, 2, 5), QDate(2020, 1, 20)}
            << QList<float>{1, 100, 120, 999} << "2020: 0.00 20.00 . . . . . . . . . . | 20.00";
    }
    void monthly() {
        QFETCH(QList<QDate>, dates);
        QFETCH(QList<float>, equity);
        std::vector<double> ole;
        for (const QDate& date : dates)
            ole.push_back(date.isValid() ? oleDay(date) : 0.0);
        const std::vector<float> values(equity.begin(), equity.end());
        QTEST(returnsText(monthlyReturns(ole, values)), "expected");
    }

    // A profit curve on top of a starting capital: each month's percent is of the account value at the
    // month's start, beside its profit in money.
    void monthlyPercentOfStartingEquity_data() {
        QTest::addColumn<double>("capital");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("money");
        // Jan 0 -> 1000, Feb -> 500, Apr -> 2000: bases 10,000, 11,000 and 10,500.
        QTest::newRow("capital 10,000") << 10000.0 << "2020: 10.00 -4.55 . 14.29 . . . . . . . . | 20.00"
                                        << "2020: 1000.00 -500.00 . 1500.00 . . . . . . . . | 2000.00";
        // With capital 0 the table falls back to money, with the "money " prefix, and the money
        // figures are unchanged.
        QTest::newRow("no capital") << 0.0
                                    << "money 2020: 1000.00 -500.00 . 1500.00 . . . . . . . . | 2000.00"
                                    << "2020: 1000.00 -500.00 . 1500.00 . . . . . . . . | 2000.00";
    }
    void monthlyPercentOfStartingEquity() {
        QFETCH(double, capital);
        const std::vector<double> ole{oleDay(QDate(2020, 1, 1)), oleDay(QDate(2020, 1, 31)),
                                      oleDay(QDate(2020, 2, 15)), oleDay(QDate(2020, 4, 2))};
        // The profit curve starts at 0, so without capital there is no account value to take a
        // percent of.
        const std::vector<float> profit{0, 1000, 500, 2000};
        const PeriodReturns returns = monthlyReturns(ole, profit, capital);
        QTEST(returnsText(returns), "percent");
        QStringList cells;
        // The profits and totalProfit fields hold the money figures beside the percents. front()
        // needs a year, and every date here falls in 2020.
        for (const auto& month : returns.years.front().profits)
            cells << percentText(month);
        QTEST(QStringLiteral("2020: %1 | %2")
                  .arg(cells.join(u' '), percentText(returns.years.front().totalProfit)),
              "money");
    }

    // Grouping separators, comma decimals, a trailing currency name, a leading minus and
    // parentheses for a loss are all read. Text with no digits, or with two numbers, yields no
    // value.
    void moneyTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("dollars") << "$100,000.00" << true << 100000.0 << "$";
        QTest::newRow("grouping only") << "$100,000" << true << 100000.0 << "$";
        QTest::newRow("comma decimals") << "1.234,50 EUR" << true << 1234.5 << "EUR";
        QTest::newRow("loss") << "-$6,228.00" << true << -6228.0 << "$";
        QTest::newRow("bracketed loss") << "($5.5)" << true << -5.5 << "$";
        QTest::newRow("no digits") << "N/A" << false << 0.0 << "";
        QTest::newRow("two numbers") << "$1 to $2" << false << 0.0 << "";
    }
    void moneyTexts() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        const std::optional<MoneyText> money = parseMoneyText(text);
        QCOMPARE(money.has_value(), readable);
        if (!money)
            return;
        QTEST(money->amount, "amount");
        QTEST(money->symbol, "symbol");
    }

    // Value axes tick at 1, 2 or 5 times a power of ten, within the range, never more intervals than
    // asked for, labelled with grouped thousands.
    void axisTicks_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("labels");
        QTest::newRow("drawdown in money") << -8815.0 << 0.0 << 4 << 5000.0 << "-5,000 0";
        QTest::newRow("profit both sides")
            << -7100.0 << 2300.0 << 5 << 2000.0 << "-6,000 -4,000 -2,000 0 2,000";
        QTest::newRow("ten per decade") << 0.0 << 100.0 << 10 << 10.0 << "0 10 20 30 40 50 60 70 80 90 100";
        // 101 over at most 10 intervals needs a step above 10.1, so the step grows to 20. Ticks
        // stay within the range, ending at 100.
        QTest::newRow("just over a step") << 0.0 << 101.0 << 10 << 20.0 << "0 20 40 60 80 100";
        // Label decimals follow the step: a step of 0.5 gives one decimal.
        QTest::newRow("small percent") << -1.05 << 0.0 << 3 << 0.5 << "-1.0 -0.5 0.0";
        QTest::newRow("thousandths") << 0.0 << 0.003 << 3 << 0.001 << "0.000 0.001 0.002 0.003";
        QTest::newRow("millions") << 0.0 << 2.6e6 << 3 << 1e6 << "0 1,000,000 2,000,000";
        // A zero-width range at 5 is widened here to 4 to 6 with step 0.5.
        QTest::newRow("flat line") << 5.0 << 5.0 << 4 << 0.5 << "4.0 4.5 5.0 5.5 6.0";
        // A single interval over 3 to 7 gives step 5, and only the tick 5 lies inside the range.
        QTest::newRow("one interval") << 3.0 << 7.0 << 1 << 5.0 << "5";
        // A NaN minimum still yields usable ticks from 0 to 1.
        QTest::newRow("broken range") << qQNaN() << 1.0 << 2 << 0.5 << "0.0 0.5 1.0";
    }
    void axisTicks() {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, maxCount);
        const AxisTicks ticks = sv::browse::axisTicks(min, max, maxCount);
        QTEST(ticks.step, "step");
        QStringList labels;
        for (const double v : ticks.values)
            labels << tickLabel(v, ticks.decimals, QLocale::c());
        QTEST(labels.join(u' '), "labels");
        // A maxCount below 1 is taken as 1, so at most max(1, maxCount) intervals, one fewer than
        // the number of tick values.
        QVERIFY(int(ticks.values.size()) - 1 <= std::max(1, maxCount));
    }

    // Grouping and decimal marks come from the locale passed in, not from the system locale:
    // German groups thousands with ".".
    void tickLabelsFollowTheLocale() {
        QCOMPARE(tickLabel(-4000, 0, QLocale(QLocale::German)), QStringLiteral("-4.000"));
        QCOMPARE(tickLabel(1234.5, 1, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("1,234.5"));
    }
};

QTEST_GUILESS_MAIN(TestEquityStats)
#include "tst_equitystats.moc"
