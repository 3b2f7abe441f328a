#include "browse/codeeditor.h"
#include "browse/tables/tablecolors.h"
#include "browse/trades/tradespage.h"
#include "store/blobs.h"

#include <QApplication>
#include <QTest>

using namespace sv::browse;

namespace {

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    return dark;
}

// Whether some pixel differs from the background in lightness by at least `by`: text that reads.
bool standsOut(const QImage& image, const QColor& background, int by) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(image.pixelColor(x, y).lightness() - background.lightness()) >= by)
                return true;
    return false;
}

} // namespace

// Editors and tables under a dark desktop palette: what the user did not choose follows the palette,
// what the user chose stays.
class TestPalette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editorBackground_data() {
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("not chosen: the palette's") << QColor() << QColor(30, 30, 30) << QColor(220, 220, 220);
        QTest::newRow("chosen white: black text")
            << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("chosen navy: white text")
            << QColor(0, 0, 128) << QColor(0, 0, 128) << QColor(Qt::white);
    }
    void editorBackground() {
        QFETCH(QColor, chosen);
        QWidget window;
        window.setPalette(darkPalette());
        auto* editor = new CodeEditor(&window);
        editor->resize(300, 200);
        editor->setEditorBackground(QColor(255, 255, 0)); // a choice taken back below
        editor->setEditorBackground(chosen);
        editor->setLines({QStringLiteral("Buy(1); { plain text }"), QStringLiteral("Sell(2);")});
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTEST(editor->palette().color(QPalette::Base), "base");
        QTEST(editor->palette().color(QPalette::Text), "text");
        // What is painted: the base behind the text, and text that stands out from it.
        const QImage shown = editor->viewport()->grab().toImage();
        QTEST(shown.pixelColor(shown.width() - 2, shown.height() - 2), "base");
        const QImage firstRow = shown.copy(0, 0, shown.width(), editor->fontMetrics().height());
        QFETCH(QColor, base);
        QVERIFY(standsOut(firstRow, base, 120));
        // The gutter follows the palette too.
        const QImage whole = editor->grab().toImage();
        QVERIFY2(whole.pixelColor(1, shown.height() - 2).lightness() < 90,
                 qPrintable(whole.pixelColor(1, shown.height() - 2).name()));
    }

    void rowTintsReadOnTheBase_data() {
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("light base keeps it")
            << QColor(204, 255, 204) << QColor(Qt::white) << QColor(204, 255, 204);
        QTest::newRow("dark base mixes a quarter")
            << QColor(204, 255, 204) << QColor(30, 30, 30) << QColor(73, 86, 73);
        QTest::newRow("dark tint stays") << QColor(0, 80, 0) << QColor(30, 30, 30) << QColor(0, 80, 0);
    }
    void rowTintsReadOnTheBase() {
        QFETCH(QColor, tint);
        QFETCH(QColor, base);
        QTEST(tintOnBase(tint, base), "shown");
    }

    // Trades rows: the built-in tints are made for the table's base; a chosen one is kept.
    void tradeRowTints() {
        QList<sv::store::TTradeRecord> trades(2);
        trades[0].netProfit = 50;
        trades[1].netProfit = -20;
        TradesPage page;
        page.setPalette(darkPalette());
        TradesViewSettings settings;
        settings.backPos = QColor();
        settings.backNeg = QColor();
        settings.fontPos = QColor();
        page.apply(settings);
        page.setTrades(sv::store::encodeTrades(trades));
        const QAbstractItemModel* model = page.model();
        const QColor win = model->index(0, 0).data(Qt::BackgroundRole).value<QColor>();
        const QColor loss = model->index(1, 0).data(Qt::BackgroundRole).value<QColor>();
        QVERIFY2(win.lightness() < 100 && win.green() > win.red(), qPrintable(win.name()));
        QVERIFY2(loss.lightness() < 100 && loss.red() > loss.green(), qPrintable(loss.name()));
        // An unchosen text colour leaves the cell to the palette's.
        for (int c = 0; c < model->columnCount(); ++c)
            QVERIFY(!model->index(0, c).data(Qt::ForegroundRole).isValid());

        settings.backPos = QColor(255, 255, 0);
        page.apply(settings);
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
