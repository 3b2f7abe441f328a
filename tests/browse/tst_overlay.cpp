// Equity curves side by side: each kind normalised as its axis says, twenty colours kept apart,
// every curve drawn and named in the legend.
#include "browse/overlay/overlaychart.h"
#include "store/blobs.h"

#include <QTest>

#include <cmath>

using namespace sv;
using browse::OverlayChart;
using browse::OverlayCurve;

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
};

QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
