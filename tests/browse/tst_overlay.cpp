// Equity curves side by side: each kind normalised as its axis says, twenty colours kept apart,
// every curve drawn and named in the legend; zoom by drag, mouse and keys, and a cursor naming
// each curve's value.
#include "browse/overlay/overlaychart.h"
#include "store/blobs.h"

#include <QLocale>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

using namespace sv;
using browse::OverlayChart;
using browse::OverlayCurve;

namespace {

// Three curves over different dates: a percent curve on every day, a money curve on even days
// starting later, and a percent curve that ends early.
constexpr double kFirst = 45000;
std::vector<OverlayCurve> threeCurves() {
    std::vector<OverlayCurve> curves(3);
    curves[0].label = QStringLiteral("Daily");
    curves[1].label = QStringLiteral("Even days");
    curves[2].label = QStringLiteral("Short");
    curves[0].percent = curves[2].percent = true;
    for (int day = 0; day < 100; ++day) {
        curves[0].dates.push_back(kFirst + day);
        curves[0].values.push_back(100 + day * 0.25);
        if (day >= 10 && day % 2 == 0) {
            curves[1].dates.push_back(kFirst + day);
            curves[1].values.push_back(-500 + day * 12.5);
        }
        if (day < 40) {
            curves[2].dates.push_back(kFirst + day);
            curves[2].values.push_back(100 - day * 0.5);
        }
    }
    return curves;
}

// What the cursor's line for a curve must say at a date: its last bar on or before, none outside.
QString expectedLine(const OverlayCurve& curve, double date) {
    QString value = QStringLiteral("no bar");
    if (date >= curve.dates.front() && date <= curve.dates.back()) {
        size_t bar = 0;
        while (bar + 1 < curve.dates.size() && curve.dates[bar + 1] <= date)
            ++bar;
        value = QLocale().toString(curve.values[bar], 'f', 2) +
                (curve.percent ? QStringLiteral(" %") : QString());
    }
    return curve.label + QStringLiteral(": ") + value;
}

// The mouse over a point without a button held, as the window system reports it.
void hover(QWidget& widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

} // namespace

class TestOverlay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void curvesAreNormalisedByKind() {
        QList<store::TSimulatorEquityRecord> simulator;
        for (const float equity : {80000.0f, 100000.0f, 120000.0f}) {
            store::TSimulatorEquityRecord bar;
            bar.date = 45000 + simulator.size();
            bar.profit = equity;
            simulator << bar;
        }
        const OverlayCurve percent = browse::overlayCurve(store::encodeSimulatorEquity(simulator), true, "s");
        QVERIFY(percent.percent);
        QCOMPARE(percent.values, (std::vector<double>{100.0, 125.0, 150.0}));
        QCOMPARE(percent.dates, (std::vector<double>{45000, 45001, 45002}));

        QList<store::TChartScriptEquityRecord> chartScript;
        for (const float profit : {0.0f, -250.5f, 1000.0f}) {
            store::TChartScriptEquityRecord bar;
            bar.date = 45000 + chartScript.size();
            bar.profit = profit;
            chartScript << bar;
        }
        const OverlayCurve money =
            browse::overlayCurve(store::encodeChartScriptEquity(chartScript), false, "c");
        QVERIFY(!money.percent);
        QCOMPARE(money.values, (std::vector<double>{0.0, -250.5, 1000.0}));
    }

    // The first twenty colours differ from each other and from white by a visible distance.
    void twentyColoursStayApart() {
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
        };
        for (int i = 0; i < 20; ++i) {
            QVERIFY2(distance(OverlayChart::curveColour(i), Qt::white) > 100, qPrintable(QString::number(i)));
            for (int j = 0; j < i; ++j)
                QVERIFY2(distance(OverlayChart::curveColour(i), OverlayChart::curveColour(j)) > 60,
                         qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
    }

    // Twenty curves of both kinds: both axes titled, and each curve's colour in the picture.
    void everyCurveIsDrawn() {
        std::vector<OverlayCurve> curves;
        for (int c = 0; c < 20; ++c) {
            OverlayCurve curve;
            curve.label = QStringLiteral("Script %1 / MSFT / test 1").arg(c);
            curve.percent = c % 2 == 0;
            for (int i = 0; i < 50; ++i) {
                curve.dates.push_back(45000 + i);
                curve.values.push_back(curve.percent ? 100 + c * i * 0.1 : c * i * 10.0);
            }
            curves.push_back(curve);
        }
        OverlayChart chart;
        chart.resize(900, 500);
        chart.setCurves(curves);
        QVERIFY(chart.hasAxis(true) && chart.hasAxis(false));
        QVERIFY(OverlayChart::axisTitle(true).contains(QLatin1String("%")));
        const QImage image = chart.toImage();
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(image.pixel(x, y) & 0xffffff);
        for (int c = 0; c < 20; ++c)
            QVERIFY2(seen.contains(OverlayChart::curveColour(c).rgb() & 0xffffff),
                     qPrintable(QString::number(c)));
    }

    void dragZooms_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("zooms");
        QTest::newRow("left to right") << kFirst + 20 << kFirst + 60 << true;
        QTest::newRow("right to left") << kFirst + 80 << kFirst + 30 << true;
        QTest::newRow("to the end") << kFirst + 50 << kFirst + 99 << true;
        QTest::newRow("a click") << kFirst + 50 << kFirst + 50 << false;
    }
    // Dragging across the plot shows the dragged dates (within a pixel's worth of days); a
    // double-click shows all again.
    void dragZooms() {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, zooms);
        OverlayChart chart;
        chart.resize(900, 500);
        chart.setCurves(threeCurves());
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const int y = chart.plotRect().center().y();
        const QPoint start(qRound(chart.dateToPixel(from)), y);
        const QPoint end(qRound(chart.dateToPixel(to)), y);
        const double dayPerPixel = 99.0 / chart.plotRect().width();
        QTest::mousePress(&chart, Qt::LeftButton, {}, start);
        QTest::mouseMove(&chart, end);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, end);
        QCOMPARE(chart.zoom().isZoomed(), zooms);
        if (zooms) {
            QVERIFY(std::abs(chart.zoom().shown().min - std::min(from, to)) <= dayPerPixel);
            QVERIFY(std::abs(chart.zoom().shown().max - std::max(from, to)) <= dayPerPixel);
            QVERIFY(chart.accessibleDescription().contains(QLatin1String("zoomed")));
            // The chosen dates now spread across the whole plot.
            QVERIFY(std::abs(chart.dateToPixel(std::min(from, to)) - chart.plotRect().left()) <= 1.5);
        }
        QTest::mouseDClick(&chart, Qt::LeftButton, {}, chart.plotRect().center());
        QVERIFY(!chart.zoom().isZoomed());
        QCOMPARE(chart.zoom().shown().min, kFirst);
        QCOMPARE(chart.zoom().shown().max, kFirst + 99);
    }

    void cursorNamesEachValue_data() {
        QTest::addColumn<double>("date");
        QTest::newRow("first day, two curves start later or not") << kFirst;
        QTest::newRow("odd day between money bars") << kFirst + 25;
        QTest::newRow("last day of the short curve") << kFirst + 39;
        QTest::newRow("after the short curve") << kFirst + 70;
        QTest::newRow("last day") << kFirst + 99;
    }
    // The mouse over a date puts the cursor there; its text names the date and each curve's value,
    // and the accessible description carries the same.
    void cursorNamesEachValue() {
        QFETCH(double, date);
        const std::vector<OverlayCurve> curves = threeCurves();
        OverlayChart chart;
        chart.resize(900, 500);
        chart.setCurves(curves);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        hover(chart, QPoint(qRound(chart.dateToPixel(date)), chart.plotRect().center().y()));
        QVERIFY(chart.cursorIndex() >= 0);
        QCOMPARE(chart.dates()[size_t(chart.cursorIndex())], date);
        const QStringList lines = chart.cursorLines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], store::fromOleDate(date).date().toString(QStringLiteral("yyyy-MM-dd")));
        for (size_t c = 0; c < curves.size(); ++c)
            QCOMPARE(lines[int(c) + 1], expectedLine(curves[c], date));
        for (const QString& line : lines)
            QVERIFY2(chart.accessibleDescription().contains(line), qPrintable(line));
        // Off the plot the cursor goes.
        hover(chart, QPoint(2, 2));
        QCOMPARE(chart.cursorIndex(), qsizetype(-1));
        QVERIFY(chart.cursorLines().isEmpty());
    }

    // Keys alone: Right/Left/Home/End walk the dates, + and - zoom around the cursor, 0 and Escape
    // show every date again.
    void keysZoomAndMoveCursor() {
        OverlayChart chart;
        chart.resize(900, 500);
        chart.setCurves(threeCurves());
        const auto cursorDate = [&] { return chart.dates()[size_t(chart.cursorIndex())]; };
        QTest::keyClick(&chart, Qt::Key_Right);
        QCOMPARE(cursorDate(), kFirst);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&chart, Qt::Key_Right);
        QTest::keyClick(&chart, Qt::Key_Left);
        QCOMPARE(cursorDate(), kFirst + 2);
        QTest::keyClick(&chart, Qt::Key_End);
        QCOMPARE(cursorDate(), kFirst + 99);
        QTest::keyClick(&chart, Qt::Key_Home);
        QCOMPARE(cursorDate(), kFirst);

        for (int i = 0; i < 50; ++i)
            QTest::keyClick(&chart, Qt::Key_Right);
        QTest::keyClick(&chart, Qt::Key_Plus);
        QVERIFY(chart.zoom().isZoomed());
        QCOMPARE(chart.zoom().shown().max - chart.zoom().shown().min, 49.5);
        QVERIFY(cursorDate() > chart.zoom().shown().min && cursorDate() < chart.zoom().shown().max);
        QVERIFY(chart.accessibleDescription().contains(chart.cursorLines().join(QStringLiteral("; "))));
        // Walking past the shown dates stops at their edge.
        QTest::keyClick(&chart, Qt::Key_End);
        QVERIFY(cursorDate() <= chart.zoom().shown().max && cursorDate() < kFirst + 99);
        QTest::keyClick(&chart, Qt::Key_Minus);
        QVERIFY(!chart.zoom().isZoomed());
        QTest::keyClick(&chart, Qt::Key_Plus);
        QTest::keyClick(&chart, Qt::Key_Plus);
        QCOMPARE(chart.zoom().shown().max - chart.zoom().shown().min, 99 / 4.0);
        QTest::keyClick(&chart, Qt::Key_0);
        QVERIFY(!chart.zoom().isZoomed());
        QTest::keyClick(&chart, Qt::Key_Plus);
        QTest::keyClick(&chart, Qt::Key_Escape);
        QVERIFY(!chart.zoom().isZoomed());
    }
};

QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
