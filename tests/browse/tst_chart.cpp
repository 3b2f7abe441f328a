#include "browse/profit/profitpage.h"
#include "store/blobs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <cmath>
#include <limits>

using namespace sv::browse;
using sv::store::TChartScriptEquityRecord;
using sv::store::TSimulatorEquityRecord;

namespace {

double day(int n) {
    return sv::store::toOleDate(QDateTime(QDate(2015, 1, 2).addDays(n), QTime(0, 0), Qt::UTC));
}

// A year-long swing: profit above 0 in the first half, below in the second.
float profitAt(int i, int bars) {
    return float(4000 * std::sin(2 * M_PI * i / bars) + 300 * std::sin(i / 7.0));
}

QByteArray chartScriptReport(int bars) {
    QList<TChartScriptEquityRecord> records;
    for (int i = 0; i < bars; ++i)
        records.append({day(i), profitAt(i, bars), float(2500 + 1500 * std::cos(2 * M_PI * i / bars)),
                        float(50 + 10 * std::sin(i / 150.0) + i * 0.01)});
    return sv::store::encodeChartScriptEquity(records);
}

QByteArray simulatorReport(int bars) {
    QList<TSimulatorEquityRecord> records;
    for (int i = 0; i < bars; ++i) {
        const float profit = profitAt(i, bars);
        // Intraday bars, 40 a day.
        const double date = day(i / 40) + (i % 40) / 48.0;
        records.append(
            {date, profit * 0.7f + 500, profit * 0.3f - 500, 1800, float(i) * 3000 / bars, profit});
    }
    return sv::store::encodeSimulatorEquity(records);
}

ChartSettings solidColours() {
    ChartSettings s;
    s.equityPos = QColor(0, 170, 0);
    s.equityNeg = QColor(230, 0, 0);
    s.cash = QColor(0, 90, 255);
    s.buyHold = QColor(255, 140, 0);
    s.longColor = QColor(128, 0, 128);
    s.shortColor = QColor(0, 128, 128);
    s.transparency = 0;
    return s;
}

// The pixel whose square holds the point.
QColor pixel(const QImage& image, QPointF at) {
    return image.pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
}

} // namespace

class TestChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A picture of the whole page for a person to look at, kept beside the test program.
    void pagePicture_data() {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("loadMode");
        QTest::newRow("chartscript") << false << 3000 << 1;
        QTest::newRow("simulator") << true << 100000 << 0;
    }
    void pagePicture() {
        QFETCH(bool, simulator);
        QFETCH(int, bars);
        QFETCH(int, loadMode);
        ProfitPage page;
        ChartSettings settings = solidColours();
        settings.transparency = 50;
        settings.loadMode = loadMode;
        page.applyChartSettings(settings);
        EquityViewSettings table;
        table.grid.rowLines = true;
        table.grid.colLines = true;
        page.applyTableSettings(table);
        page.resize(1000, 640);
        page.splitter()->setSizes({480, 160});
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.load(simulator ? simulatorReport(bars) : chartScriptReport(bars), simulator,
                  QStringLiteral("$10K Dollar"), true, true);
        QCOMPARE(page.treeEquity()->model()->rowCount(), bars);
        QCoreApplication::processEvents();

        const QImage image = page.grab().toImage();
        const QString path =
            QDir(QCoreApplication::applicationDirPath())
                .filePath(
                    QStringLiteral("profit_page_%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(image.save(path));
        qInfo("picture: %s", qPrintable(path));
        // The same page with the monthly returns in place of the equity table.
        page.showPeriods(true);
        QCoreApplication::processEvents();
        const QString periodsPath = QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QStringLiteral("profit_periods_%1.png")
                                                      .arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(page.grab().toImage().save(periodsPath));
        qInfo("picture: %s", qPrintable(periodsPath));
        page.showPeriods(false);

        // Both sign colours of the equity area made it onto the page.
        const ProfitChart* chart = page.chart();
        const QImage chartImage = chart->toImage();
        const double quarter = chart->points().x[size_t(chart->pointCount() / 4)];
        const double threeQuarters = chart->points().x[size_t(chart->pointCount() * 3 / 4)];
        const QColor above = pixel(chartImage, chart->toPixel(quarter, 0) - QPointF(0, 3));
        const QColor below = pixel(chartImage, chart->toPixel(threeQuarters, 0) + QPointF(0, 3));
        QVERIFY2(above.green() > above.red(), qPrintable(above.name()));
        QVERIFY2(below.red() > below.green(), qPrintable(below.name()));
    }

    // The underwater chart takes each report's equity, marks its deepest point on the profit
    // chart's time axis, and its check box hides the area.
    void underwaterFollowsTheReport() {
        auto blob = [](const QList<float>& equity) {
            QList<TChartScriptEquityRecord> records;
            for (qsizetype i = 0; i < equity.size(); ++i)
                records.append({day(int(i)), equity[i], 0, 10});
            return sv::store::encodeChartScriptEquity(records);
        };
        ProfitPage page;
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        UnderwaterChart* underwater = page.underwater();
        QVERIFY(underwater->isVisible());
        QCOMPARE(underwater->maxDrawdownText(), QString());

        page.load(blob({100, 120, 90, 130, 125, 110, 140, 100}), false, QStringLiteral("$10K Dollar"), true,
                  true);
        QCOMPARE(underwater->maxDrawdownText(), QStringLiteral("Max Drawdown -28.57%"));
        QCOMPARE(underwater->recoveryText(), QStringLiteral("Longest Recovery 3 days"));
        QCOMPARE(underwater->drawdown().maxBar, 7);

        // The deepest bar's column, measured on the profit chart, is red just under the zero line;
        // the bar of a new peak is not.
        const QPoint offset = underwater->mapTo(&page, QPoint(0, 0));
        auto columnColour = [&](int bar) {
            const QImage image = page.grab().toImage();
            const double x = page.chart()->toPixel(bar, 0).x();
            return image.pixelColor(int(std::lround(x)) - (bar == 7 ? 2 : 0), offset.y() + 12);
        };
        const QColor deepest = columnColour(7);
        QVERIFY2(deepest.red() > deepest.green() + 40, qPrintable(deepest.name()));
        const QColor peak = columnColour(6);
        QVERIFY2(peak.red() - peak.green() < 40, qPrintable(peak.name()));

        QSignalSpy switched(underwater, &UnderwaterChart::drawdownActiveChanged);
        QTest::mouseClick(underwater, Qt::LeftButton, {}, underwater->checkBoxRect().center());
        QCOMPARE(switched.count(), 1);
        QVERIFY(!underwater->isDrawdownActive());
        const QColor hidden = columnColour(7);
        QVERIFY2(hidden.red() - hidden.green() < 40, qPrintable(hidden.name()));
        underwater->setDrawdownActive(true);

        // The next report replaces the figures; one that only rises has nothing to mark.
        page.load(blob({50, 40, 60}), false, QStringLiteral("$10K Dollar"), true, true);
        QCOMPARE(underwater->maxDrawdownText(), QStringLiteral("Max Drawdown -20.00%"));
        QCOMPARE(underwater->recoveryText(), QStringLiteral("Longest Recovery 2 days"));
        page.load(blob({1, 2, 3}), false, QStringLiteral("$10K Dollar"), true, true);
        QCOMPARE(underwater->maxDrawdownText(), QString());
        QCOMPARE(underwater->recoveryText(), QString());
        // A profit curve from 0 is measured in money.
        page.load(blob({0, -40, 10}), false, QStringLiteral("$10K Dollar"), true, true);
        QCOMPARE(underwater->maxDrawdownText(), QStringLiteral("Max Drawdown -40.00"));
        page.load(blob({100, 80}), false, QStringLiteral("$10K Dollar"), true, true);
        QCOMPARE(underwater->recoveryText(), QStringLiteral("Longest Recovery 1 days (not recovered)"));
        page.clearPage(ClearKind::ClearChart);
        QVERIFY(underwater->drawdown().depth.empty());
    }

    // Dragging across the plot zooms both charts to the dragged bars, the cursor shows the bar's date,
    // equity and drawdown, and a double-click shows every bar again.
    void zoomAndCursor() {
        QList<TChartScriptEquityRecord> records;
        for (int i = 0; i < 100; ++i)
            records.append({day(i), float(1000 - i), 0, 10}); // losing 1 a day from 1000
        ProfitPage page;
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.load(sv::store::encodeChartScriptEquity(records), false, QString(), true, true);
        ProfitChart* chart = page.chart();
        QSignalSpy axis(chart, &ProfitChart::timeAxisChanged);
        const int y = chart->plotRect().center().y();
        const QPoint from(int(std::lround(chart->toPixel(20, 0).x())), y);
        const QPoint to(int(std::lround(chart->toPixel(60, 0).x())), y);
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, to);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        QVERIFY(chart->isZoomed());
        QVERIFY(axis.count() > 0);
        QVERIFY(std::abs(chart->xAt(chart->plotRect().left()) - 20) < 0.5);
        QVERIFY(std::abs(chart->xAt(chart->plotRect().right()) - 60) < 0.5);

        QTest::mouseMove(chart, QPoint(int(std::lround(chart->toPixel(30, 0).x())), y));
        QCOMPARE(chart->cursorPoint(), 30);
        QVERIFY2(chart->cursorText().contains(QStringLiteral("970.00")), qPrintable(chart->cursorText()));
        QCOMPARE(page.underwater()->cursorText(), QStringLiteral("Drawdown -3.00%"));

        // A click without a drag is no zoom; a double-click resets.
        QTest::mouseClick(chart, Qt::LeftButton, {}, from);
        QVERIFY(chart->isZoomed());
        QTest::mouseDClick(chart, Qt::LeftButton, {}, from);
        QVERIFY(!chart->isZoomed());
        QVERIFY(std::abs(chart->xAt(chart->plotRect().left())) < 0.5);

        // A new report is shown whole, with no cursor.
        chart->zoomTo(10, 20);
        QVERIFY(chart->isZoomed());
        page.load(sv::store::encodeChartScriptEquity(records), false, QString(), true, true);
        QVERIFY(!chart->isZoomed());
        QCOMPARE(page.underwater()->cursorText(), QString());
    }

    void signColours() {
        ProfitChart chart;
        chart.applySettings(solidColours());
        chart.resize(600, 400);
        EquityPoints points;
        for (int i = 0; i < 200; ++i) {
            points.x.push_back(i);
            points.date.push_back(day(i));
            points.profit.push_back(i < 100 ? 1000.0f : -1000.0f);
            points.cash.push_back(500);
            points.buyAndHold.push_back(0);
        }
        chart.setPoints(points);
        chart.setSeriesActive(ChartSeries::Cash, false);
        const QImage image = chart.toImage();
        QCOMPARE(pixel(image, chart.toPixel(50, 0) - QPointF(0, 3)), QColor(0, 170, 0));
        QCOMPARE(pixel(image, chart.toPixel(150, 0) + QPointF(0, 3)), QColor(230, 0, 0));
        // Nothing below 0 on the positive side, nothing above on the negative side.
        QCOMPARE(pixel(image, chart.toPixel(50, -500)), QColor(Qt::white));
        QCOMPARE(pixel(image, chart.toPixel(150, 500)), QColor(Qt::white));

        // Colours applied later change the legend, not the points already charted.
        ChartSettings other = solidColours();
        other.equityPos = QColor(0, 0, 0);
        chart.applySettings(other);
        QCOMPARE(pixel(chart.toImage(), chart.toPixel(50, 0) - QPointF(0, 3)), QColor(0, 170, 0));
    }

    // One bar in 100,000 reaching far above the rest must still show at full height.
    void spikeSurvivesReduction() {
        ProfitChart chart;
        chart.applySettings(solidColours());
        chart.resize(500, 300);
        EquityPoints points;
        const int bars = 100000;
        const int spike = 54321;
        for (int i = 0; i < bars; ++i) {
            points.x.push_back(i);
            points.date.push_back(day(i / 10));
            points.profit.push_back(i == spike ? 1000.0f : 10.0f);
            points.cash.push_back(0);
            points.buyAndHold.push_back(0);
        }
        chart.setPoints(std::move(points));
        const QImage image = chart.toImage();
        QCOMPARE(pixel(image, chart.toPixel(spike, 900)), QColor(0, 170, 0));
        QCOMPARE(pixel(image, chart.toPixel(spike - 2000, 900)), QColor(Qt::white));
    }

    // NaN and infinite values of a damaged blob are charted at 0 and leave the axis usable.
    void damagedValuesDraw() {
        ProfitChart chart;
        chart.applySettings(solidColours());
        chart.resize(400, 300);
        EquityPoints points;
        const float damaged[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 500.0f};
        for (int i = 0; i < 4; ++i) {
            points.x.push_back(i);
            points.date.push_back(std::numeric_limits<double>::quiet_NaN());
            points.profit.push_back(damaged[i]);
            points.cash.push_back(damaged[i]);
            points.buyAndHold.push_back(damaged[i]);
        }
        chart.setPoints(points);
        chart.setSeriesActive(ChartSeries::Cash, false);
        chart.setSeriesActive(ChartSeries::BuyAndHold, false);
        const QImage image = chart.toImage();
        // The value axis spans 0 to 500, so the last bar's area reaches near the top.
        QCOMPARE(pixel(image, chart.toPixel(2.9, 450)), QColor(0, 170, 0));
        QVERIFY(chart.toPixel(3, 500).y() > chart.plotRect().top());
    }

    void legendSwitchesSeries() {
        ProfitChart chart;
        chart.applySettings(solidColours());
        chart.resize(600, 400);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        EquityPoints points;
        for (int i = 0; i < 50; ++i) {
            points.x.push_back(i);
            points.date.push_back(day(i));
            points.profit.push_back(100);
            points.cash.push_back(20);
            points.buyAndHold.push_back(150); // keeps the value axis when Equity is off
        }
        chart.setPoints(points);
        const QPointF inArea = chart.toPixel(25, 60);
        QCOMPARE(pixel(chart.toImage(), inArea), QColor(0, 170, 0));
        QSignalSpy spy(&chart, &ProfitChart::seriesActiveChanged);

        QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.legendItemRect(ChartSeries::Equity).center());
        QVERIFY(!chart.isSeriesActive(ChartSeries::Equity));
        QVERIFY(!chart.isSeriesActive(ChartSeries::Edge));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<ChartSeries>(), ChartSeries::Equity);
        QCOMPARE(spy[0][1].toBool(), false);
        QVERIFY(pixel(chart.toImage(), inArea) != QColor(0, 170, 0));

        QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.legendItemRect(ChartSeries::Equity).center());
        QVERIFY(chart.isSeriesActive(ChartSeries::Equity));
        QVERIFY(chart.isSeriesActive(ChartSeries::Edge));
        QCOMPARE(pixel(chart.toImage(), inArea), QColor(0, 170, 0));

        QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.legendItemRect(ChartSeries::Cash).center());
        QVERIFY(!chart.isSeriesActive(ChartSeries::Cash));
        QVERIFY(chart.isSeriesActive(ChartSeries::Edge));

        // The right button does not switch anything.
        QTest::mouseClick(&chart, Qt::RightButton, {},
                          chart.legendItemRect(ChartSeries::BuyAndHold).center());
        QVERIFY(chart.isSeriesActive(ChartSeries::BuyAndHold));
        QCOMPARE(spy.size(), 3);
    }

    // A series at 0 throughout is neither drawn nor listed: the buy-and-hold line would lie on the
    // date line, the cash area would be a line too.
    void seriesWithoutDataAreNotDrawn() {
        ProfitChart chart;
        chart.applySettings(solidColours());
        chart.resize(600, 400);
        EquityPoints points;
        for (int i = 0; i < 50; ++i) {
            points.x.push_back(i);
            points.date.push_back(day(i));
            points.profit.push_back(float(10 * i));
            points.cash.push_back(0);
            points.buyAndHold.push_back(i == 0 ? 0.0f : 30.0f);
        }
        chart.setPoints(points);
        QVERIFY(!chart.carriesData(ChartSeries::Cash));
        QVERIFY(!chart.isSeriesDrawn(ChartSeries::Cash));
        QVERIFY(chart.isSeriesActive(ChartSeries::Cash)); // the user's choice stays
        QVERIFY(!chart.legendItemRect(ChartSeries::Cash).isValid());
        QVERIFY(chart.legendItemRect(ChartSeries::BuyAndHold).isValid());
        QCOMPARE(pixel(chart.toImage(), chart.toPixel(25, 30)), QColor(255, 140, 0));

        // Now buy and hold is 0 throughout: no orange on its line, and no legend entry.
        std::fill(points.buyAndHold.begin(), points.buyAndHold.end(), 0.0f);
        chart.setPoints(points);
        QVERIFY(!chart.legendItemRect(ChartSeries::BuyAndHold).isValid());
        QVERIFY(chart.legendItemRect(ChartSeries::Equity).isValid());
        const QImage image = chart.toImage();
        for (int bar = 5; bar < 50; bar += 5) {
            const QColor onZero = pixel(image, chart.toPixel(bar, 0));
            QVERIFY2(onZero != QColor(255, 140, 0), qPrintable(onZero.name()));
        }
    }

    // Screen readers get the charts' figures in words: the period, each drawn series' last, lowest and
    // highest value, and the drawdown's legend.
    void chartsDescribeThemselves() {
        ProfitPage page;
        page.resize(800, 600);
        page.chart()->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        EquityPoints points;
        for (int i = 0; i < 50; ++i) {
            points.x.push_back(i);
            points.date.push_back(day(i));
            points.profit.push_back(i < 10 ? float(-100 * i) : float(1000 + 10 * i));
            points.cash.push_back(0);
        }
        ProfitChart* chart = page.chart();
        chart->setPoints(points);
        const QString text = chart->accessibleDescription();
        QVERIFY2(text.startsWith(QStringLiteral("50 bars from ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Equity: last 1,490.00, lowest -900.00, highest 1,490.00.")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Cash")), qPrintable(text)); // 0 throughout: not drawn
        chart->setSeriesActive(ChartSeries::Equity, false);
        QVERIFY(!chart->accessibleDescription().contains(QStringLiteral("Equity")));
        chart->clear();
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("No profit to chart."));

        page.underwater()->setPoints(points);
        QVERIFY2(page.underwater()->accessibleDescription().startsWith(page.underwater()->maxDrawdownText()),
                 qPrintable(page.underwater()->accessibleDescription()));
        QVERIFY(!page.underwater()->maxDrawdownText().isEmpty());
    }

    // Unticking Drawdown leaves the underwater chart its legend row and gives the plot's room to
    // the profit chart; ticking it again gives the room back.
    void hiddenDrawdownGivesRoom() {
        ProfitPage page;
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.load(chartScriptReport(300), false, QStringLiteral("$10K Dollar"), true, true);
        QCoreApplication::processEvents();
        UnderwaterChart* underwater = page.underwater();
        const int chartBefore = page.chart()->height();
        const int underwaterBefore = underwater->height();
        QVERIFY(underwaterBefore > 3 * underwater->fontMetrics().height());

        QTest::mouseClick(underwater, Qt::LeftButton, {}, underwater->checkBoxRect().center());
        QVERIFY(!underwater->isDrawdownActive());
        QTRY_VERIFY(page.chart()->height() > chartBefore);
        QVERIFY(underwater->height() < 2 * underwater->fontMetrics().height() + 12);
        QCOMPARE(page.chart()->height() + underwater->height(), chartBefore + underwaterBefore);
        // The check box is still there to bring the plot back.
        QVERIFY(underwater->rect().contains(underwater->checkBoxRect()));
        QTest::mouseClick(underwater, Qt::LeftButton, {}, underwater->checkBoxRect().center());
        QVERIFY(underwater->isDrawdownActive());
        QTRY_COMPARE(underwater->height(), underwaterBefore);
    }

    // The charts' plots stay readable on a small page at any font: never shorter than a few lines.
    void chartsKeepReadableHeight_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("built-in font") << 0;
        QTest::newRow("twice as large") << 2 * QFontInfo(QApplication::font()).pixelSize();
    }
    void chartsKeepReadableHeight() {
        QFETCH(int, pixelSize);
        ProfitPage page;
        if (pixelSize > 0) {
            QFont font = page.font();
            font.setPixelSize(pixelSize);
            page.setFont(font);
        }
        page.resize(640, 300);
        page.splitter()->setSizes({1, 299});
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.load(chartScriptReport(300), false, QStringLiteral("$10K Dollar"), true, true);
        QCoreApplication::processEvents();
        const int line = page.chart()->fontMetrics().height();
        QVERIFY2(page.chart()->plotRect().height() >= 4 * line,
                 qPrintable(QStringLiteral("%1 < 4 x %2").arg(page.chart()->plotRect().height()).arg(line)));
        // The underwater plot gives way first; what it shows has room for its two labels.
        QVERIFY(!page.underwater()->isPlotShown() || page.underwater()->height() >= 2 * line);
    }

    // The drawdown legend's entries are whole at the UI font and at twice it, on a wide and on a narrow
    // page: each text has its width inside the chart, beside the check box, apart from the others.
    void underwaterLegendFits_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("width");
        QTest::newRow("1x, 800") << 1.0 << 800;
        QTest::newRow("1x, 400") << 1.0 << 400;
        QTest::newRow("2x, 1280") << 2.0 << 1280;
        QTest::newRow("2x, 640") << 2.0 << 640;
    }
    void underwaterLegendFits() {
        QFETCH(double, factor);
        QFETCH(int, width);
        ProfitPage page;
        QFont font = page.font();
        font.setPointSizeF(font.pointSizeF() * factor);
        page.setFont(font);
        page.resize(width, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.load(chartScriptReport(300), false, QStringLiteral("$10K Dollar"), true, true);
        QCoreApplication::processEvents();
        const UnderwaterChart* underwater = page.underwater();
        const std::vector<UnderwaterChart::LegendEntry> entries = underwater->legendEntries();
        QCOMPARE(entries.size(), std::size_t(3));
        QList<QRect> placed{underwater->checkBoxRect()};
        for (const UnderwaterChart::LegendEntry& entry : entries) {
            const int textWidth = underwater->fontMetrics().horizontalAdvance(entry.text);
            QVERIFY2(entry.textRect.width() >= textWidth, qPrintable(entry.text));
            QVERIFY2(entry.textRect.height() >= underwater->fontMetrics().height(), qPrintable(entry.text));
            const QRect whole = entry.textRect.united(entry.swatch);
            QVERIFY2(underwater->rect().contains(whole), qPrintable(entry.text));
            for (const QRect& other : placed)
                QVERIFY2(!other.intersects(whole), qPrintable(entry.text));
            placed << whole;
        }
        // The profit chart's legend above it wraps as well.
        for (const ChartSeries series : {ChartSeries::Equity, ChartSeries::Cash, ChartSeries::BuyAndHold})
            QVERIFY(page.chart()->rect().contains(page.chart()->legendItemRect(series)));
    }

    // Under a dark palette the charts and the monthly returns are dark with light text; chosen
    // series colours stay as chosen.
    void darkPalette() {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 48));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
        dark.setColor(QPalette::Text, QColor(220, 220, 220));
        dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
        dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
        dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
        ProfitPage page;
        page.setPalette(dark);
        page.applyChartSettings(solidColours());
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.load(chartScriptReport(300), false, QStringLiteral("$10K Dollar"), true, true);
        QCoreApplication::processEvents();

        const ProfitChart* chart = page.chart();
        const QImage image = chart->toImage();
        QCOMPARE(image.pixelColor(2, 2), QColor(30, 30, 30));
        QCOMPARE(pixel(image, chart->toPixel(75, 3500)), QColor(0, 170, 0)); // above the cash
        // The value labels are drawn in the light text colour.
        bool lightText = false;
        for (int x = 0; x < chart->plotRect().left() - 4 && !lightText; ++x)
            for (int y = chart->plotRect().top(); y < chart->plotRect().bottom() && !lightText; ++y)
                lightText = image.pixelColor(x, y).lightness() > 150;
        QVERIFY(lightText);

        const QImage underwater = page.underwater()->grab().toImage();
        QVERIFY2(underwater.pixelColor(underwater.width() - 2, 1).lightness() < 80,
                 qPrintable(underwater.pixelColor(underwater.width() - 2, 1).name()));

        page.showPeriods(true);
        const QAbstractItemModel* periods = page.periodsView()->model();
        QVERIFY(periods->rowCount() > 0);
        for (int c = 1; c < periods->columnCount(); ++c) {
            const QColor shade = periods->index(0, c).data(Qt::BackgroundRole).value<QColor>();
            QVERIFY2(shade.lightness() < 128, qPrintable(shade.name()));
        }
    }

    void copyPutsBitmapOnClipboard() {
        ProfitChart chart;
        chart.resize(320, 200);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.copyToClipboard();
        QTRY_VERIFY(!QGuiApplication::clipboard()->image().isNull());
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(320, 200));
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), chart.toImage());
    }
};

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
