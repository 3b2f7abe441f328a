/*
 * Tests the trades table. TradesModel decodes a trade blob into rows, formats each of its 16
 * columns by locale and decimal settings, colours cells by sign, and sorts with case-folded,
 * tolerant comparisons. TradesPage adds header-click sorting, a current index that follows its
 * row, grid settings, hints for cut texts and a saved column layout. Every row comes from trade(),
 * a fixed long trade in which only the symbol, net profit and entry signal vary, so each expected
 * text follows from its fields.
 */
#include "browse/tables/tablecells.h"
#include "browse/trades/tradespage.h"
#include "store/blobs.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

using namespace sv::browse;
using sv::store::TTradeRecord;

namespace {

// Builds record strings from UTF-8 literals.
QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Returns the OLE date of a UTC moment, down to milliseconds.
double ole(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
    return sv::store::toOleDate(QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC));
}

// The entry at 14:05:07 keeps a time part while the exit falls at midnight, which is why only the
// entry date prints a time. Profit per bar and cumulative profit always share net profit's sign.
TTradeRecord trade(const char* symbol, float netProfit, const char* entrySignal = "buy") {
    TTradeRecord t;
    t.position.set(text("Long"));
    t.symbol.set(text(symbol));
    t.shares = 100;
    t.entryDate = ole(2024, 3, 5, 14, 5, 7);
    t.entryPrice = 12.5f;
    t.exitDate = ole(2024, 3, 8);
    t.exitPrice = 13.75f;
    t.changePct = 4.25f;
    t.netProfit = netProfit;
    t.barsHeld = 3;
    t.profitPerBar = netProfit / 3;
    t.entrySignal.set(text(entrySignal));
    t.exitSignal.set(text("Sell at stop"));
    t.cumProfit = netProfit * 2;
    t.maePct = -1.5f;
    t.mfePct = 6.0f;
    return t;
}

QByteArray blobOf(const QList<TTradeRecord>& trades) {
    return sv::store::encodeTrades(trades);
}

// The colours differ per sign so the colour checks can tell them apart. Prices and profits get
// three decimals, and percentages get two.
TradesViewSettings testSettings() {
    TradesViewSettings s;
    s.fontPos = QColor(0, 0, 200);
    s.fontNeg = QColor(200, 0, 0);
    s.backPos = QColor(230, 255, 230);
    s.backNeg = QColor(255, 230, 230);
    s.floatDecimals = 3;
    s.pctDecimals = 2;
    return s;
}

// Reads a whole column through cellText, in the model's current row order.
QStringList columnTexts(const TradesModel& model, int column) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.cellText(r, column);
    return out;
}

// TradeColumn values serve directly as column indices.
constexpr int col(TradeColumn c) {
    return int(c);
}

} // namespace

class TestTrades : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 272 bytes are exactly two records and 135 bytes are one byte short of one, so the data imply
    // 136 bytes per record. A trailing partial record yields no row.
    void rowsFromBlobSize_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte short of a record") << 135 << 0;
        QTest::newRow("two records") << 272 << 2;
        QTest::newRow("two records and a partial one") << 300 << 2;
    }
    void rowsFromBlobSize() {
        QFETCH(int, bytes);
        QFETCH(int, rows);
        // Three records are encoded, then the blob is cut to the row's byte count.
        QByteArray blob = blobOf({trade("AAA", 1), trade("BBB", 2), trade("CCC", 3)});
        blob.truncate(bytes);
        TradesModel model;
        model.setTrades(blob);
        QCOMPARE(model.rowCount(), rows);
        if (rows == 2)
            QCOMPARE(columnTexts(model, col(TradeColumn::Symbol)), QStringList({"AAA", "BBB"}));
    }

    void cellTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("floatDecimals");
        QTest::addColumn<int>("pctDecimals");
        QTest::addColumn<QStringList>("texts");
        // Net profit -7.25 on every row; halves round away from zero.
        QTest::newRow("C 3/2") << "C" << 3 << 2
                               << QStringList{"Long",         "MSFT",       "100",    "5 Mar 2024 14:05:07",
                                              "12.500",       "8 Mar 2024", "13.750", "4.25",
                                              "-7.250",       "3",          "-2.417", "buy",
                                              "Sell at stop", "-14.500",    "-1.50",  "6.00"};
        // Few decimals show the rounding: 13.75 becomes 13,8, -7.25 becomes -7,3, 4.25 becomes 4,
        // and -1.5 becomes -2. Profit per bar, -7.25 / 3 = -2.4167, prints as -2,4. Dates take the
        // locale's short form.
        QTest::newRow("German 1/0") << "de_DE" << 1 << 0
                                    << QStringList{"Long",         "MSFT",     "100",  "05.03.24 14:05:07",
                                                   "12,5",         "08.03.24", "13,8", "4",
                                                   "-7,3",         "3",        "-2,4", "buy",
                                                   "Sell at stop", "-14,5",    "-2",   "6"};
        // With no float decimals, 12.5 rounds to 13 and cumulative profit -14.5 rounds to -15,
        // while three percent decimals show 4.250.
        QTest::newRow("US 0/3") << "en_US" << 0 << 3
                                << QStringList{"Long",         "MSFT",   "100",    "3/5/24 2:05:07 PM",
                                               "13",           "3/8/24", "14",     "4.250",
                                               "-7",           "3",      "-2",     "buy",
                                               "Sell at stop", "-15",    "-1.500", "6.000"};
    }
    void cellTexts() {
        QFETCH(QString, locale);
        QFETCH(int, floatDecimals);
        QFETCH(int, pctDecimals);
        QFETCH(QStringList, texts);
        TradesModel model;
        // Number and date texts follow this locale.
        model.setLocale(QLocale(locale));
        TradesViewSettings settings = testSettings();
        settings.floatDecimals = floatDecimals;
        settings.pctDecimals = pctDecimals;
        model.applySettings(settings);
        model.setTrades(blobOf({trade("MSFT", -7.25f)}));
        // There are sixteen columns, matching the expected texts in order.
        QCOMPARE(model.columnCount(), 16);
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(model.cellText(0, c), texts[c]);
            // The hint is the cell text.
            QCOMPARE(model.data(model.index(0, c), Qt::ToolTipRole).toString(), texts[c]);
        }
    }

    void columnTitlesAndAlignment() {
        TradesModel model;
        const QStringList titles{"Position",    "Symbol",     "Shares",     "Entry Date",
                                 "Entry Price", "Exit Date",  "Exit Price", "Change %",
                                 "Net Profit",  "Bars Held",  "Profit/Bar", "Entry Signal",
                                 "Exit Signal", "Cum Profit", "MAE %",      "MFE %"};
        // The text columns (position, symbol, entry signal and exit signal) align left, and every
        // numeric and date column aligns right.
        const QList<int> leftAligned{0, 1, 11, 12};
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), titles[c]);
            const auto align =
                Qt::Alignment(model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
            QCOMPARE(bool(align & Qt::AlignLeft), leftAligned.contains(c));
            QCOMPARE(bool(align & Qt::AlignRight), !leftAligned.contains(c));
        }
    }

    void openTrade() {
        TTradeRecord t = trade("IBM", 55.5f);
        // Exit date 0 marks an open trade. Exit date and exit price then print empty even though a
        // price is set, while the other cells still print.
        t.exitDate = 0;
        t.exitPrice = 99;
        TradesModel model;
        model.setLocale(QLocale::c());
        model.applySettings(testSettings());
        model.setTrades(blobOf({t}));
        QCOMPARE(model.cellText(0, col(TradeColumn::ExitDate)), QString());
        QCOMPARE(model.cellText(0, col(TradeColumn::ExitPrice)), QString());
        QCOMPARE(model.cellText(0, col(TradeColumn::ChangePct)), QString("4.25"));
        QCOMPARE(model.cellText(0, col(TradeColumn::NetProfit)), QString("55.500"));
        QCOMPARE(model.cellText(0, col(TradeColumn::EntryDate)), QString("5 Mar 2024 14:05:07"));
    }

    void signColours_data() {
        QTest::addColumn<float>("netProfit");
        QTest::addColumn<bool>("positive");
        QTest::newRow("winner") << 10.0f << true;
        // A zero profit takes the positive colours.
        QTest::newRow("zero counts as positive") << 0.0f << true;
        QTest::newRow("loser") << -0.01f << false;
    }
    void signColours() {
        QFETCH(float, netProfit);
        QFETCH(bool, positive);
        TTradeRecord t = trade("X", netProfit);
        // Change percent, profit per bar and cumulative profit all take net profit's sign here, so
        // one expected colour covers the four sign columns.
        t.changePct = netProfit;
        t.maePct = -3; // always negative
        t.mfePct = 0;  // always positive
        TradesModel model;
        const TradesViewSettings s = testSettings();
        model.applySettings(s);
        model.setTrades(blobOf({t}));
        const QColor font = positive ? s.fontPos : s.fontNeg;
        for (const TradeColumn c : {TradeColumn::ChangePct, TradeColumn::NetProfit, TradeColumn::ProfitPerBar,
                                    TradeColumn::CumProfit})
            QCOMPARE(model.data(model.index(0, col(c)), Qt::ForegroundRole).value<QColor>(), font);
        QCOMPARE(model.data(model.index(0, col(TradeColumn::MaePct)), Qt::ForegroundRole).value<QColor>(),
                 s.fontNeg);
        QCOMPARE(model.data(model.index(0, col(TradeColumn::MfePct)), Qt::ForegroundRole).value<QColor>(),
                 s.fontPos);
        // Columns outside the sign rules carry no foreground, which leaves the view's default.
        for (const TradeColumn c : {TradeColumn::Position, TradeColumn::Shares, TradeColumn::EntryPrice,
                                    TradeColumn::ExitPrice, TradeColumn::BarsHeld, TradeColumn::EntryDate})
            QVERIFY(!model.data(model.index(0, col(c)), Qt::ForegroundRole).isValid());
        // Every cell's background follows the trade's sign, including the text columns.
        const QColor back = positive ? s.backPos : s.backNeg;
        for (int c = 0; c < 16; ++c)
            QCOMPARE(model.data(model.index(0, c), Qt::BackgroundRole).value<QColor>(), back);
    }

    void comparisons_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("expected");
        QTest::newRow("buy = BUY") << compareFoldedText("buy", "BUY") << 0;
        QTest::newRow("ordinal after folding") << compareFoldedText("apple", "Banana") << -1;
        // After upper-case folding 'a' becomes 'A' (0x41), which sorts before '_' (0x5F). Folding
        // to lower case would have put it after.
        QTest::newRow("folded to upper case") << compareFoldedText("a", "_") << -1;
        // A prefix compares less than the longer text.
        QTest::newRow("prefix first") << compareFoldedText("Sell", "sell at stop") << -1;
        // The allowed difference grows with size: 0.005 apart is equal at 100, while 0.0002 apart
        // at 1 is not.
        QTest::newRow("100.0 = 100.005") << sv::compareWithTolerance(100.0f, 100.005f) << 0;
        QTest::newRow("1.0 < 1.0002") << sv::compareWithTolerance(1.0f, 1.0002f) << -1;
        QTest::newRow("1.0002 > 1.0") << sv::compareWithTolerance(1.0002f, 1.0f) << 1;
        // The two values are 0.00008 apart, within 0.0001, so they compare equal.
        QTest::newRow("small numbers use 0.0001") << sv::compareWithTolerance(0.00001f, 0.00009f) << 0;
        QTest::newRow("-5 < 5") << sv::compareWithTolerance(-5, 5) << -1;
        // 0.5 / 86400000 is half a millisecond expressed in days.
        QTest::newRow("dates within 1 ms")
            << compareDates(ole(2024, 1, 1, 9, 0, 0, 0), ole(2024, 1, 1, 9, 0, 0, 0) + 0.5 / 86400000.0) << 0;
        QTest::newRow("dates 2 ms apart")
            << compareDates(ole(2024, 1, 1, 9, 0, 0, 0), ole(2024, 1, 1, 9, 0, 0, 2)) << -1;
        QTest::newRow("integers") << compareIntegers(7, 3) << 1;
    }
    void comparisons() {
        QFETCH(int, result);
        QFETCH(int, expected);
        QCOMPARE(result, expected);
    }

    // A left click flips the direction on every click, also when the column changes; the first
    // click after start sorts descending.
    void headerClicksSort() {
        TradesPage view;
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setTrades(
            blobOf({trade("BBB", 5), trade("aaa", -2), trade("BBB", 9), trade("ccc", 1), trade("AAA", 7)}));
        TradesModel* model = view.tradesModel();
        // Before the first click there is no sort, and rows keep their blob order.
        QCOMPARE(model->sortColumn(), -1);
        QCOMPARE(columnTexts(*model, col(TradeColumn::Symbol)),
                 QStringList({"BBB", "aaa", "BBB", "ccc", "AAA"}));

        QHeaderView* header = view.header();
        // Clicks the middle of a column's header section, in viewport coordinates, so a horizontal
        // scroll does not shift the point.
        const auto click = [&](TradeColumn c, Qt::MouseButton button = Qt::LeftButton) {
            const int logical = col(c);
            const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), button, {}, at);
        };

        // The first left click sorts descending.
        click(TradeColumn::NetProfit);
        QCOMPARE(model->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(columnTexts(*model, col(TradeColumn::NetProfit)),
                 QStringList({"9.000", "7.000", "5.000", "1.000", "-2.000"}));
        QCOMPARE(header->sortIndicatorSection(), col(TradeColumn::NetProfit));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Symbol ascending, letter case folded; equal symbols keep the net-profit order.
        click(TradeColumn::Symbol);
        // The second click flips to ascending even though it hits a new column. AAA (7) stays
        // ahead of aaa (-2), and BBB 9 ahead of BBB 5, because the previous order holds among
        // equal keys.
        QCOMPARE(model->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(columnTexts(*model, col(TradeColumn::Symbol)),
                 QStringList({"AAA", "aaa", "BBB", "BBB", "ccc"}));
        QCOMPARE(columnTexts(*model, col(TradeColumn::NetProfit)),
                 QStringList({"7.000", "-2.000", "9.000", "5.000", "1.000"}));

        // Other buttons do nothing.
        click(TradeColumn::NetProfit, Qt::RightButton);
        QCOMPARE(model->sortColumn(), col(TradeColumn::Symbol));
        QCOMPARE(model->sortOrder(), Qt::AscendingOrder);

        // The sort survives the next report: its rows arrive sorted.
        view.setTrades(blobOf({trade("zzz", 1), trade("Mmm", 2), trade("AAA", 3)}));
        // The rows of the new blob come in already sorted by the kept column and order.
        QCOMPARE(columnTexts(*model, col(TradeColumn::Symbol)), QStringList({"AAA", "Mmm", "zzz"}));
        // The next click on the same column flips the order to descending.
        click(TradeColumn::Symbol);
        QCOMPARE(columnTexts(*model, col(TradeColumn::Symbol)), QStringList({"zzz", "Mmm", "AAA"}));
    }

    void selectionFollowsSort() {
        TradesPage view;
        view.setTrades(blobOf({trade("A", 1), trade("B", 2), trade("C", 3)}));
        view.setCurrentIndex(view.model()->index(0, 0));     // "A"
        // This call acts as a left header click would; as the first click it sorts descending.
        view.sortByHeaderClick(col(TradeColumn::NetProfit)); // descending: C, B, A
        // The current index moves with its trade, from row 0 to row 2.
        QCOMPARE(view.currentIndex().row(), 2);
        QCOMPARE(view.tradesModel()->cellText(view.currentIndex().row(), col(TradeColumn::Symbol)),
                 QString("A"));
    }

    void signalsCompareCaseBlind() {
        TradesModel model;
        model.setTrades(blobOf({trade("S1", 1, "buy"), trade("S2", 2, "BUY"), trade("S3", 3, "Break")}));
        model.sort(col(TradeColumn::EntrySignal), Qt::AscendingOrder);
        // "Break" first; "buy" and "BUY" are equal and keep their order.
        QCOMPARE(columnTexts(model, col(TradeColumn::Symbol)), QStringList({"S3", "S1", "S2"}));
        // Descending also keeps buy before BUY, because equal keys stay in their original order
        // rather than reversing, which gives S1, S2, S3.
        model.sort(col(TradeColumn::EntrySignal), Qt::DescendingOrder);
        QCOMPARE(columnTexts(model, col(TradeColumn::Symbol)), QStringList({"S1", "S2", "S3"}));
    }

    void gridSettingsApply() {
        TradesPage view;
        view.setTrades(blobOf({trade("A", 1), trade("B", 2)}));
        TradesViewSettings s = testSettings();
        // Row height and header boldness come from the grid part of the settings.
        s.grid.rowHeight = 23;
        s.grid.boldHeader = true;
        view.apply(s);
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.visualRect(view.model()->index(1, 0)).height(), 23);
        QVERIFY(view.header()->font().bold());
        // The page passes the same settings on to its model.
        QCOMPARE(view.tradesModel()->settings().floatDecimals, 3);
    }

    // A hint shows only for a text cut by its column.
    void hintsForCutTexts() {
        TradesPage view;
        view.setTrades(blobOf({trade("A_VERY_LONG_SYMBOL", 1)}));
        // 30 pixels cut the long symbol, while 80 pixels leave room for "100".
        view.header()->resizeSection(col(TradeColumn::Symbol), 30);
        view.header()->resizeSection(col(TradeColumn::Shares), 80);
        view.resize(900, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Sends a tooltip help event at a cell's centre, the same event a hover produces.
        const auto hover = [&](TradeColumn c) {
            const QPoint at = view.visualRect(view.model()->index(0, col(c))).center();
            QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(view.viewport(), &event);
        };
        hover(TradeColumn::Shares);
        // The shares text fits its column, so no hint appears.
        QVERIFY(!QToolTip::isVisible());
        hover(TradeColumn::Symbol);
        // The tooltip may appear only after the event returns, so this check waits for it.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("A_VERY_LONG_SYMBOL"));
        // Hides the tooltip so it does not carry over into later tests.
        QToolTip::hideText();
    }

    // The saved column layout restores order and widths but not a sort indicator.
    void columnStateKeepsSortOfItsOwn() {
        TradesPage view;
        view.setTrades(blobOf({trade("A", 1), trade("B", 2)}));
        // Moves logical section 8, Net Profit, to the front, and widens Symbol to 123, before
        // sorting.
        view.header()->moveSection(8, 0);
        view.header()->resizeSection(1, 123);
        view.sortByHeaderClick(col(TradeColumn::NetProfit));
        const QByteArray state = view.columnState();

        TradesPage other;
        // A fresh page, with no trades loaded, accepts the state.
        QVERIFY(other.restoreColumnState(state));
        QCOMPARE(other.header()->logicalIndex(0), 8);
        QCOMPARE(other.header()->sectionSize(1), 123);
        // Although the source page was sorted, the restored layout shows no sort indicator and
        // leaves the model unsorted.
        QCOMPARE(other.header()->sortIndicatorSection(), -1);
        QCOMPARE(other.tradesModel()->sortColumn(), -1);
    }
};

// The pages are widgets, so this main creates a full application.
QTEST_MAIN(TestTrades)
#include "tst_trades.moc"
