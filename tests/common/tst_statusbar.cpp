#include "common/statusbar.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

using sv::StatusBar;
using sv::UiScale;

namespace {

// Texts as long as a loaded report and a busy program give them.
const QStringList kTexts{"",
                         "Reading Database 100%",
                         "ChartScript",
                         "All Data",
                         "$10000 Dollar",
                         "31.12.2024 23:59:59 ",
                         "1234 ms",
                         "1234 ms",
                         "1234567 KB"};

QFont scaledFont(double factor) {
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace

class TestStatusBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelRows_data() {
        QTest::addColumn<QList<int>>("needed");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("rows");
        // Gaps of 2.
        QTest::newRow("all in one") << QList<int>{50, 50, 50} << 154 << QList<int>{0, 0, 0};
        // Of two equally even splits, the first row takes more.
        QTest::newRow("two even rows, not first-fit")
            << QList<int>{40, 40, 40, 40, 40} << 170 << QList<int>{0, 0, 0, 1, 1};
        QTest::newRow("widest text alone") << QList<int>{30, 200, 30} << 100 << QList<int>{0, 1, 2};
        QTest::newRow("the long one gets the short one")
            << QList<int>{90, 10, 50, 50} << 104 << QList<int>{0, 0, 1, 1};
        QTest::newRow("empty panels take only their gap")
            << QList<int>{0, 50, 0, 50} << 106 << QList<int>{0, 0, 0, 0};
    }
    void panelRows() {
        QFETCH(QList<int>, needed);
        QFETCH(int, room);
        const std::vector<int> rows = StatusBar::panelRows(needed, 2, room);
        QTEST(QList<int>(rows.begin(), rows.end()), "rows");
    }

    // In a main window of a 1280 x 1024 screen at the UI font and at twice it (as a 2x desktop gives
    // it), and in a narrow window, every panel shows its whole text inside the bar, the panels never
    // overlap, and the bar lies inside the window.
    void textsWholeAtAnyScale_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("width");
        QTest::newRow("1x, 1280") << 1.0 << 1280;
        QTest::newRow("1x, 640 (2x desktop in its own pixels)") << 1.0 << 640;
        QTest::newRow("2x, 1280") << 2.0 << 1280;
        QTest::newRow("2x, 900") << 2.0 << 900;
    }
    void textsWholeAtAnyScale() {
        QFETCH(double, factor);
        QFETCH(int, width);
        QMainWindow window;
        window.setFont(scaledFont(factor));
        window.setCentralWidget(new QWidget);
        auto* bar = new StatusBar(&window, UiScale::ofFont(window.font()));
        window.setStatusBar(bar);
        for (int i = 1; i < StatusBar::PanelCount; ++i)
            bar->setPanelText(StatusBar::Panel(i), kTexts[i]);
        bar->followWindowWidth(width);
        window.resize(width, 1024 * width / 1280);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(bar->width(), width);
        QTest::qWait(20);

        QList<QRect> placed;
        for (int i = 1; i < StatusBar::PanelCount; ++i) {
            const auto* label = bar->findChildren<QLabel*>()[i];
            QCOMPARE(label->text(), kTexts[i]);
            const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->contentsRect().width() - label->indent() >= textWidth,
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(label->text())
                                    .arg(label->contentsRect().width() - label->indent())
                                    .arg(textWidth)));
            QVERIFY2(label->contentsRect().height() >= label->fontMetrics().height(),
                     qPrintable(label->text()));
            const QRect inBar(label->mapTo(bar, QPoint(0, 0)), label->size());
            QVERIFY2(bar->rect().contains(inBar), qPrintable(label->text()));
            for (const QRect& other : placed)
                QVERIFY2(!other.intersects(inBar), qPrintable(label->text()));
            placed << inBar;
        }
        QVERIFY(window.rect().contains(bar->geometry()));
        // A wide window keeps the one row of the design.
        if (factor == 1.0 && width == 1280)
            QCOMPARE(bar->rowCount(), 1);
    }

    // A shorter text lets the panels back into fewer rows, and the bar gives the height back.
    void rowsFollowTheTexts() {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        auto* bar = new StatusBar(&window, UiScale::ofFont(window.font()));
        window.setStatusBar(bar);
        for (int i = 1; i < StatusBar::PanelCount; ++i)
            bar->setPanelText(StatusBar::Panel(i), kTexts[i]);
        window.resize(560, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(bar->rowCount() > 1);
        const int tall = bar->height();
        for (int i = 1; i < StatusBar::PanelCount; ++i)
            bar->setPanelText(StatusBar::Panel(i), QStringLiteral("1"));
        QTRY_COMPARE(bar->rowCount(), 1);
        QTRY_VERIFY(bar->height() < tall);
    }
};

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
