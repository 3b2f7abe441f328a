/*
 * Tests that window layout state survives a trip through an INI document: read with fallbacks,
 * written back in a fixed key order, and merged into an existing file. readLayoutState takes an
 * IniDocument plus LayoutDefaults, and the tests check which values it accepts and which fall back
 * to defaults. writeLayoutState fills a document that is either reparsed or saved through
 * IniFile::update. The file also checks the screen-fitting helper fitOnScreens and
 * StatusBar::fitWidths, using fixed rectangles and widths in place of real screens.
 */
#include "common/statusbar.h"
#include "options/inifile.h"
#include "shell/layoutpersistence.h"
#include "shell/layoutstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::shell;
using sv::options::IniDocument;

namespace {

// Supplies the two values that come from LayoutDefaults rather than from built-in constants. The
// remembered pane and the Panels toolbar both differ from the built-in values, so a test can tell
// where each result came from.
LayoutDefaults someDefaults() {
    LayoutDefaults defaults;
    defaults.rememberedPane = QSize(201, 400);
    defaults.panelsToolbar = ToolbarPlace{true, 1, 580};
    return defaults;
}

// A state in which every item differs from the defaults.
LayoutState changedState() {
    // Because every field differs from what an empty file gives, the round-trip test fails if any
    // single item is not written or not read back.
    LayoutState s;
    s.bounds = QRect(33, 44, 777, 555);
    s.windowState = 2;
    s.panelAlign = 3;
    s.panelNoteHeight = 91;
    s.treeEquityHeight = 77;
    s.panelNoteVisible = false;
    s.rememberedPane = QSize(123, 45);
    s.panels = 1;
    s.paneSize = QSize(210, 160);
    s.mainMenu = ToolbarPlace{true, 1, 12};
    for (int i = 0; i < kLayoutToolbarCount; ++i)
        s.toolbars[std::size_t(i)] = ToolbarPlace{i % 2 == 0, i, 10 * i + 3};
    s.addOptions = {false, true, false, true};
    s.loadOptions = {true, false, true, false, true};
    s.pagesVisible = {true, true, true, false, true};
    s.pagesIndex = {1, 0, 2, 4, 3};
    s.exportMode = 1;
    s.chartSeries = {false, true, false, true, false};
    s.floatingVisible = false;
    s.floatingPos = QPoint(640, 12);
    s.rankingVisible = true;
    s.rankingArea = Qt::RightDockWidgetArea;
    s.rankingFloating = true;
    s.rankingBounds = QRect(20, 30, 400, 250);
    s.ranking.sortColumn = 5;
    s.ranking.sortOrder = Qt::DescendingOrder;
    s.ranking.columnWidths = {60, 70, 80, 90};
    s.ranking.overlayBounds = QRect(-5, 8, 900, 560);
    s.ranking.mapBounds = QRect(300, 40, 760, 520);
    s.ranking.mapScript = QStringLiteral("Moving Average, v2");
    s.ranking.mapAcross = QStringLiteral("Length");
    s.ranking.mapDown = QStringLiteral("Stop");
    s.ranking.mapFigure = QStringLiteral("Net Profit");
    return s;
}

} // namespace

class TestLayoutState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyFileGivesDefaults() {
        // An empty document means every key is missing, so each field takes its fallback.
        const LayoutState s = readLayoutState(IniDocument(), someDefaults());
        QCOMPARE(s.bounds, QRect(100, 500, 500, 300));
        QCOMPARE(s.windowState, 0);
        QCOMPARE(s.panelAlign, 0);
        QCOMPARE(s.panels, 2);
        QCOMPARE(s.paneSize, QSize(150, 150));
        QCOMPARE(s.panelNoteHeight, 100);
        QCOMPARE(s.treeEquityHeight, 50);
        QVERIFY(s.panelNoteVisible);
        QCOMPARE(s.rememberedPane, QSize(201, 400));
        // Stops one short because the Panels toolbar, checked next, gets its place from the
        // defaults instead.
        for (int i = 0; i < kLayoutToolbarCount - 1; ++i)
            QCOMPARE(s.toolbars[std::size_t(i)], (ToolbarPlace{true, 0, 0}));
        QCOMPARE(s.toolbars[std::size_t(LayoutToolbar::Panels)], (ToolbarPlace{true, 1, 580}));
        QCOMPARE(s.pagesIndex, (std::array<int, 5>{0, 1, 2, 3, 4}));
        QCOMPARE(s.exportMode, 0);
        QVERIFY(s.floatingVisible);
        QCOMPARE(s.floatingPos, QPoint(200, 200));
        // Nothing else differs from the built-in state.
        const LayoutState builtIn{
            .bounds = s.bounds, .rememberedPane = s.rememberedPane, .toolbars = s.toolbars};
        QVERIFY(s == builtIn);
    }

    void defaultSizesFollowTheFont() {
        LayoutDefaults defaults = someDefaults();
        // With a 1.5 scale, the unscaled fallbacks from the empty-file test (150, 100, 50) become
        // 225, 150 and 75.
        defaults.scale = sv::UiScale(1.5);
        const LayoutState s = readLayoutState(IniDocument(), defaults);
        QCOMPARE(s.paneSize, QSize(225, 225));
        QCOMPARE(s.panelNoteHeight, 150);
        QCOMPARE(s.treeEquityHeight, 75);
    }

    // Only a whole decimal integer is accepted, and blanks around it are allowed. Empty text,
    // words, fractions and values too large for an int all leave the default width of 500.
    void malformedValueGivesDefault_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::newRow("number") << "640" << 640;
        QTest::newRow("blanks around") << " 640 " << 640;
        QTest::newRow("empty") << "" << 500;
        QTest::newRow("text") << "wide" << 500;
        QTest::newRow("fraction") << "640.5" << 500;
        QTest::newRow("too large") << "99999999999" << 500;
    }
    void malformedValueGivesDefault() {
        QFETCH(QString, value);
        const IniDocument ini = IniDocument::fromUtf8(("[Form]\nWidth=" + value + "\n").toUtf8());
        QTEST(readLayoutState(ini, someDefaults()).bounds.width(), "width");
    }

    // "-2" counts as true because any non-zero value is accepted. A non-number such as "no" also
    // ends up true here.
    void booleansAreAnyNonZeroInteger_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("visible");
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("minus two") << QByteArray("-2") << true;
        QTest::newRow("text") << QByteArray("no") << true;
    }
    void booleansAreAnyNonZeroInteger() {
        QFETCH(QByteArray, value);
        const IniDocument ini = IniDocument::fromUtf8("[pages]\nscript=" + value + "\n");
        // Index 3 of pagesVisible is read from the "script" key in the pages section.
        QTEST(readLayoutState(ini, someDefaults()).pagesVisible[3], "visible");
    }

    void exportModeOneIsViewOnly_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode");
        QTest::newRow("view") << QByteArray("[Export]\nMode=1\n") << 1;
        // Values other than 1 are kept as they are rather than being clamped. A missing key gives
        // 0.
        QTest::newRow("seven") << QByteArray("[Export]\nMode=7\n") << 7;
        QTest::newRow("missing") << QByteArray() << 0;
    }
    void exportModeOneIsViewOnly() {
        QFETCH(QByteArray, text);
        QTEST(readLayoutState(IniDocument::fromUtf8(text), someDefaults()).exportMode, "mode");
    }

    void damagedRankingValueGivesDefault_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("area");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("widthCount");
        QTest::addColumn<QRect>("mapBounds");
        // A default-constructed QRect is the expected value whenever the map bounds are rejected.
        const QRect none;
        const QByteArray map = "[ParameterMap]\nLeft=5\nTop=6\nWidth=700\nHeight=500\n";
        QTest::newRow("sound") << "[Ranking]\nArea=1\nSortColumn=3\nWidths=5,6\n" + map << 1 << false << 3
                               << 2 << QRect(5, 6, 700, 500);
        // 3 combines the left and right areas, so it names no single side and falls back to 8, the
        // value of Qt::BottomDockWidgetArea.
        QTest::newRow("area no side") << QByteArray("[Ranking]\nArea=3\n") << 8 << false << -1 << 0 << none;
        QTest::newRow("area text") << QByteArray("[Ranking]\nArea=left\n") << 8 << false << -1 << 0 << none;
        // Floating without any stored bounds is rejected and read as false.
        QTest::newRow("floating nowhere")
            << QByteArray("[Ranking]\nFloating=1\n") << 8 << false << -1 << 0 << none;
        QTest::newRow("sort below none")
            << QByteArray("[Ranking]\nSortColumn=-7\n") << 8 << false << -1 << 0 << none;
        // One bad entry discards the whole width list instead of just that entry. The same happens
        // with a zero width.
        QTest::newRow("width text") << QByteArray("[Ranking]\nWidths=80,wide,90\n") << 8 << false << -1 << 0
                                    << none;
        QTest::newRow("width zero") << QByteArray("[Ranking]\nWidths=80,0\n") << 8 << false << -1 << 0
                                    << none;
        // The map bounds need all four keys and a positive width, or none of them are used.
        QTest::newRow("map without height")
            << QByteArray("[ParameterMap]\nLeft=5\nTop=6\nWidth=700\n") << 8 << false << -1 << 0 << none;
        QTest::newRow("map negative width")
            << QByteArray("[ParameterMap]\nLeft=5\nTop=6\nWidth=-700\nHeight=500\n") << 8 << false << -1 << 0
            << none;
    }
    void damagedRankingValueGivesDefault() {
        QFETCH(QByteArray, text);
        const LayoutState s = readLayoutState(IniDocument::fromUtf8(text), someDefaults());
        QTEST(s.rankingArea, "area");
        QTEST(s.rankingFloating, "floating");
        QTEST(s.ranking.sortColumn, "sortColumn");
        QTEST(int(s.ranking.columnWidths.size()), "widthCount");
        QTEST(s.ranking.mapBounds, "mapBounds");
    }

    void everyItemSurvivesWriteAndRead() {
        const LayoutState changed = changedState();
        IniDocument ini;
        writeLayoutState(ini, changed);
        // Serializing to UTF-8 and reparsing checks the text form, not just the in-memory
        // document.
        QVERIFY(readLayoutState(IniDocument::fromUtf8(ini.toUtf8()), someDefaults()) == changed);
    }

    void keysAreWrittenInTheirOrder() {
        IniDocument ini;
        writeLayoutState(ini, changedState());
        // Order matters here. The expected lists are in the exact order writeLayoutState must
        // emit.
        QCOMPARE(ini.keys(QStringLiteral("Form")),
                 QStringList({"Top", "Left", "Width", "Height", "State", "PanelAlign", "PanelWidth",
                              "PanelHeight", "PanelNoteHeight", "TreeEquityHeight", "PanelNoteVisible",
                              "Panels", "PlWidth", "PlHeight"}));
        QCOMPARE(ini.keys(QStringLiteral("Toolbars")).mid(0, 5),
                 QStringList({"tbMainMenuTop", "tbMainMenuLeft", "tbDatabaseVisible", "tbDatabaseTop",
                              "tbDatabaseLeft"}));
        // Only the first five toolbar keys are checked by name. The total of 20 catches any extra
        // or missing key.
        QCOMPARE(ini.keys(QStringLiteral("Toolbars")).size(), 20);
        // The tabs in their order: Trades, Performance, Profit, Comparison, Script.
        QCOMPARE(ini.keys(QStringLiteral("PagesIndex")),
                 QStringList({"Trades", "Performance", "Profit", "Comparison", "Script"}));
        QCOMPARE(ini.keys(QStringLiteral("ChartSeries")),
                 QStringList({"Equity", "Cash", "BHSeries", "Long", "Short"}));
        QCOMPARE(ini.keys(QStringLiteral("FloatingWindow")), QStringList({"Visible", "Left", "Top"}));
        // The Script page is hidden in changedState (pagesVisible[3] is false), and it is written
        // as the text "0".
        QCOMPARE(ini.readString(QStringLiteral("Pages"), QStringLiteral("Script")), QStringLiteral("0"));
    }

    void otherLinesStayByteForByte() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sb.ini"));
        // The file mixes CRLF endings, a comment, blanks around a value, bytes that are not valid
        // UTF-8, a line with no '=' and a key the layout code does not own. All of these must come
        // back unchanged.
        const QByteArray mine = "; kept as typed\r\n[Main]\r\nblMainLog = 1 \r\nstrX=\xff\xfe broken\r\n"
                                "not a line at all\r\n[Form]\r\nTop=1\r\nOwnKey=x\r\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(mine);
        }
        sv::options::IniFile ini(path);
        ini.update([](IniDocument& document) { writeLayoutState(document, changedState()); });
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // Only the value of Top changes, to 44 from changedState's bounds. OwnKey stays in place
        // and the layout keys follow after it.
        QVERIFY(written.startsWith("; kept as typed\r\n[Main]\r\nblMainLog = 1 \r\nstrX=\xff\xfe broken\r\n"
                                   "not a line at all\r\n[Form]\r\nTop=44\r\nOwnKey=x\r\n"));
        // Reading the saved file must still give back the full state, so the merge lost nothing.
        QVERIFY(readLayoutState(ini.read(), someDefaults()) == changedState());
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sb.ini")});
    }

    void windowLandsOnAScreen_data() {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("on the screen") << QRect(100, 500, 500, 300) << QRect(100, 500, 500, 300);
        QTest::newRow("partly off") << QRect(1200, 900, 500, 300) << QRect(1200, 900, 500, 300);
        QTest::newRow("caption above") << QRect(200, -50, 500, 300) << QRect(200, 0, 500, 300);
        // The second screen ends at x = 1280 + 1024 = 2304, so the window is pulled left until its
        // right edge meets that point: 2304 - 500 = 1804.
        QTest::newRow("right of all")
            << QRect(3000, 100, 500, 300) << QRect(1280 + 1024 - 500, 100, 500, 300);
        QTest::newRow("above all") << QRect(200, -900, 500, 300) << QRect(200, 0, 500, 300);
        // The nearest screen is the first one. x is clamped to 0, and y to 1024 - 200 = 824, so
        // the bottom edge touches the screen.
        QTest::newRow("far left and below") << QRect(-4000, 5000, 400, 200) << QRect(0, 1024 - 200, 400, 200);
        // A window bigger than its screen is shrunk to that screen's full size.
        QTest::newRow("larger than its screen") << QRect(0, 0, 2500, 1500) << QRect(0, 0, 1280, 1024);
        QTest::newRow("on the second screen") << QRect(1400, 10, 300, 200) << QRect(1400, 10, 300, 200);
        // 900 is taller than the second screen's 768, so only the height is cut, and the position
        // stays the same.
        QTest::newRow("too tall for the second") << QRect(1400, 10, 300, 900) << QRect(1400, 10, 300, 768);
    }
    void windowLandsOnAScreen() {
        QFETCH(QRect, bounds);
        const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
        QTEST(fitOnScreens(bounds, screens), "fitted");
    }

    void statusPanelsGiveWayToTheirTexts_data() {
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("widths");
        // Preferred 100, 50, 200; texts 80, 10, 40.
        QTest::newRow("room for all") << 400 << QList<int>{100, 50, 200};
        QTest::newRow("exactly all") << 350 << QList<int>{100, 50, 200};
        // The preferred total is 350 and the text total is 130. Here 90 pixels remain above the
        // texts, shared in proportion to each panel's gap (20, 40, 160) and rounded down: 8, 16
        // and 65 are added to 80, 10 and 40.
        QTest::newRow("spare shared") << 220 << QList<int>{88, 26, 105};
        QTest::newRow("texts only") << 130 << QList<int>{80, 10, 40};
        // With less room than the texts need, each width is scaled down from its text width: half
        // of 80, 10 and 40.
        QTest::newRow("texts cut") << 65 << QList<int>{40, 5, 20};
        // Negative room gives zero widths rather than negative ones.
        QTest::newRow("no room") << -5 << QList<int>{0, 0, 0};
    }
    void statusPanelsGiveWayToTheirTexts() {
        QFETCH(int, room);
        QFETCH(QList<int>, widths);
        const std::array<int, 3> preferred{100, 50, 200};
        const std::array<int, 3> needed{80, 10, 40};
        const std::vector<int> fitted = sv::StatusBar::fitWidths(preferred, needed, room);
        QCOMPARE(QList<int>(fitted.begin(), fitted.end()), widths);
    }
};

// QTEST_APPLESS_MAIN creates no application object. The screen test therefore passes its screens
// in explicitly.
QTEST_APPLESS_MAIN(TestLayoutState)
#include "tst_layoutstate.moc"
