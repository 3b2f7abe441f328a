/*
 * Checks the main window's arrangement as a user or a settings file shapes it: where the reports
 * pane docks and what size it keeps, which panes and tabs show, menu and toolbar captions, status
 * bar panels, the floating window, the ranking dock, and the tray and help commands. Each test
 * makes a TestProgramFolder first and then a window through startWindow, so the folder outlives
 * the window that reads and writes it. The restart tests depend on the layout being saved when a
 * window is destroyed. They write sb.ini before the window starts, then read the file or start a
 * second window after the first one is gone. Mouse drags are events sent straight to the widget.
 * QTRY checks and short waits let the window system's asynchronous changes land before anything is
 * compared.
 */
#include "programfolder.h"
#include "testapp.h"

#include "browse/profit/profitpage.h"
#include "browse/rankingview.h"
#include "browse/trades/tradespage.h"
#include "common/statusbar.h"
#include "shell/floatingwindow.h"
#include "shell/formmain.h"
#include "shell/layoutpersistence.h"
#include "shell/mainwindowlayout.h"
#include "shell/trayicon.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <memory>
#include <set>

using namespace sv;
using namespace sv::shell;
using options::Command;

namespace {

// Writes exactly the given bytes, so an empty array leaves an empty but existing sb.ini. The QFile
// closes at the end of this scope, before any window is started. A failed open only leaves this
// helper, with the test recorded as failed.
void writeSettings(const TestProgramFolder& folder, const QByteArray& text) {
    QFile file(folder.path(QStringLiteral("sb.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one read the
// same.
QByteArray readSettings(const TestProgramFolder& folder) {
    QFile file(folder.path(QStringLiteral("sb.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tests that only look at actions, menus or tabs pass false and never show the window. A window
// that is never exposed only logs a warning here and does not fail the test.
std::unique_ptr<TFormMain> startWindow(bool show = true) {
    auto form = std::make_unique<TFormMain>();
    form->create();
    if (show) {
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
    }
    return form;
}

// The splitter handle that lies between the reports pane and the data pane.
QWidget* paneHandle(const MainWindowLayout& layout) {
    QSplitter* splitter = layout.paneSplitter();
    return splitter->handle(1);
}

// Drags the pane splitter so that the reports pane would get `extent` pixels.
void dragPaneTo(const MainWindowLayout& layout, int extent) {
    QSplitter* splitter = layout.paneSplitter();
    QWidget* handle = paneHandle(layout);
    // The grip is the handle's left edge at half its height.
    const QPoint grip(0, handle->height() / 2);
    const QPoint from = handle->mapToGlobal(grip);
    const QPoint to = splitter->mapToGlobal(QPoint(extent, splitter->mapFromGlobal(from).y()));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFromGlobal(to)), QPointF(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(handle->mapFromGlobal(to)), QPointF(to),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

// Every checkable command's check state.
QList<bool> checks(const TFormMain& form) {
    QList<bool> result;
    for (QAction* action : form.actions().all())
        result << action->isChecked();
    return result;
}

// Takes the addresses the program hands to the desktop instead of opening them.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dockedPaneKeepsTheSplitterInside_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("right then left") << int(Command::AView_Right) << int(Command::AView_Left);
        QTest::newRow("left then right") << int(Command::AView_Left) << int(Command::AView_Right);
        QTest::newRow("bottom then top") << int(Command::AView_Bottom) << int(Command::AView_Top);
        QTest::newRow("right then bottom") << int(Command::AView_Right) << int(Command::AView_Bottom);
    }
    // Triggers two docking commands in a row: only the second may stay checked, and the pane, the
    // handle and the data panel must then lie in that order along the docking axis with no
    // overlap. The 20 ms wait lets the splitter lay itself out again after the move.
    void dockedPaneKeepsTheSplitterInside() {
        QFETCH(int, first);
        QFETCH(int, second);
        TestProgramFolder folder;
        auto form = startWindow();
        MainWindowLayout& layout = *form->windowLayout();
        form->actions()[Command(first)]->trigger();
        form->actions()[Command(second)]->trigger();
        QVERIFY(form->actions()[Command(second)]->isChecked());
        QVERIFY(!form->actions()[Command(first)]->isChecked());
        QTest::qWait(20);

        const QRect pane = layout.panelLeft()->geometry();
        const QRect data = layout.panelInfo()->geometry();
        const QRect handle = paneHandle(layout)->geometry();
        QVERIFY(paneHandle(layout)->isVisible());
        // With the pane on the right, for example, the data panel ends before the handle starts
        // and the handle ends before the pane starts.
        switch (layout.paneEdge()) {
        case PaneEdge::Left:
            QVERIFY(pane.right() < handle.left() && handle.right() < data.left());
            break;
        case PaneEdge::Right:
            QVERIFY(data.right() < handle.left() && handle.right() < pane.left());
            break;
        case PaneEdge::Top:
            QVERIFY(pane.bottom() < handle.top() && handle.bottom() < data.top());
            break;
        case PaneEdge::Bottom:
            QVERIFY(data.bottom() < handle.top() && handle.bottom() < pane.top());
            break;
        }
        // The pane keeps its size across the window's edges.
        const bool horizontal = layout.paneEdge() == PaneEdge::Left || layout.paneEdge() == PaneEdge::Right;
        // The pane's extent along the docking axis matches paneSize: its width when docked left or
        // right, its height when docked top or bottom.
        QCOMPARE(horizontal ? pane.width() : pane.height(),
                 horizontal ? layout.paneSize().width() : layout.paneSize().height());
    }

    void paneSplitterRefusesBelowThreePixels_data() {
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("width");
        // A drag to 2 or 0 ends with the pane 3 pixels wide rather than collapsed. Drags to 3 and
        // to 120 are kept as they are.
        QTest::newRow("2 refused") << 2 << 3;
        QTest::newRow("0 refused") << 0 << 3;
        QTest::newRow("3 allowed") << 3 << 3;
        QTest::newRow("120 allowed") << 120 << 120;
    }
    void paneSplitterRefusesBelowThreePixels() {
        QFETCH(int, extent);
        TestProgramFolder folder;
        auto form = startWindow();
        dragPaneTo(*form->windowLayout(), extent);
        // The widget's width and the recorded paneSize must agree, and the pane must stay visible
        // even in the rows that drag below the minimum.
        QTEST(form->windowLayout()->panelLeft()->width(), "width");
        QTEST(form->windowLayout()->paneSize().width(), "width");
        QVERIFY(form->windowLayout()->panelLeft()->isVisible());
    }

    void bothPanesBringThePaneBackAtItsSize() {
        TestProgramFolder folder;
        auto form = startWindow();
        MainWindowLayout& layout = *form->windowLayout();
        // Docked at the bottom, so the pane's height is the size that must survive.
        form->actions()[Command::AView_Bottom]->trigger();
        form->resize(900, 700);
        layout.setPaneSize(QSize(180, 140));
        QTest::qWait(20);
        form->actions()[Command::AView_ReportsPanel]->trigger();
        QTest::qWait(20);
        QVERIFY(!layout.panelInfo()->isVisible());
        // With the reports pane alone, the data panel hides and the pane takes the splitter's
        // whole height.
        QCOMPARE(layout.panelLeft()->height(), layout.paneSplitter()->height());
        form->actions()[Command::AView_ReportsAndDataPanel]->trigger();
        QTest::qWait(20);
        // Back with both panes, the pane returns to its 140 pixels and paneSize still holds 180 by
        // 140.
        QCOMPARE(layout.panelLeft()->height(), 140);
        QCOMPARE(layout.paneSize(), QSize(180, 140));
        QVERIFY(layout.panelInfo()->isVisible());
    }

    void tinyPaneComesBackFiftyPixels_data() {
        QTest::addColumn<QSize>("remembered");
        QTest::addColumn<QSize>("restored");
        // A remembered side under 5 pixels comes back as 50, and each side is judged alone: 1 by
        // 300 becomes 50 by 300, 4 by 4 becomes 50 by 50, and 5 by 60 is kept.
        QTest::newRow("1 wide") << QSize(1, 300) << QSize(50, 300);
        QTest::newRow("4 by 4") << QSize(4, 4) << QSize(50, 50);
        QTest::newRow("5 kept") << QSize(5, 60) << QSize(5, 60);
    }
    void tinyPaneComesBackFiftyPixels() {
        QFETCH(QSize, remembered);
        TestProgramFolder folder;
        auto form = startWindow();
        MainWindowLayout& layout = *form->windowLayout();
        // Starts from the data pane alone, so switching to both panes has to bring the reports
        // pane back from its remembered size.
        form->actions()[Command::AView_DataPanel]->trigger();
        layout.setRememberedPaneSize(remembered);
        form->actions()[Command::AView_ReportsAndDataPanel]->trigger();
        QTest::qWait(20);
        QTEST(layout.paneSize(), "restored");
        QFETCH(QSize, restored);
        // The widget is never narrower than 3 pixels; for these rows that gives widths 50, 50 and
        // 5.
        QCOMPARE(layout.panelLeft()->width(), std::max(3, restored.width()));
    }

    void paneSubmenuOnlyWithBothPanes_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("reports pane") << int(Command::AView_ReportsPanel) << false;
        QTest::newRow("data pane") << int(Command::AView_DataPanel) << false;
        QTest::newRow("both") << int(Command::AView_ReportsAndDataPanel) << true;
    }
    void paneSubmenuOnlyWithBothPanes() {
        QFETCH(int, command);
        TestProgramFolder folder;
        auto form = startWindow(false);
        QMenu* submenu = form->windowLayout()->reportsPaneMenu();
        QVERIFY(submenu);
        QCOMPARE(submenu->title(), QStringLiteral("Reports Pane"));
        form->actions()[Command::AView_DataPanel]->trigger();
        form->actions()[Command(command)]->trigger();
        // Each row first goes to the data pane alone, then to the row's mode; the submenu must be
        // enabled only when both panes show.
        QTEST(submenu->menuAction()->isEnabled(), "enabled");
    }

    void fullScreenComesBackToTheSameBounds() {
        TestProgramFolder folder;
        auto form = startWindow();
        form->move(130, 140);
        form->resize(640, 480);
        // The bounds are read after a short wait, as the window system reports them, rather than
        // taken from the values asked for.
        QTest::qWait(50);
        const QPoint pos = form->pos();
        const QSize size = form->size();
        form->actions()[Command::AView_FullScreen]->trigger();
        // Full screen changes arrive asynchronously, so each state is awaited before the next
        // toggle.
        QTRY_VERIFY(form->isFullScreen());
        form->actions()[Command::AView_FullScreen]->trigger();
        QTRY_VERIFY(!form->isFullScreen());
        QTRY_COMPARE(form->size(), size);
        QTRY_COMPARE(form->pos(), pos);
        QVERIFY(!form->actions()[Command::AView_FullScreen]->isChecked());
    }

    void draggedTabStillShowsItsPage() {
        TestProgramFolder folder;
        auto form = startWindow();
        QTabBar* tabs = form->windowLayout()->pageTabs();
        // The user drags the Trades tab before the Performance tab.
        const QPoint trades = tabs->tabRect(1).center();
        // The target is 2 pixels inside tab 0's left edge, at the same height as the Trades tab's
        // centre.
        const QPoint target = tabs->tabRect(0).topLeft() + QPoint(2, trades.y() - tabs->tabRect(0).top());
        QTest::mousePress(tabs, Qt::LeftButton, {}, trades);
        // Moves in 5-pixel steps, 5 ms apart, so the tab bar sees a drag rather than a jump.
        for (int x = trades.x(); x >= target.x(); x -= 5)
            QTest::mouseMove(tabs, QPoint(x, trades.y()), 5);
        QTest::mouseRelease(tabs, Qt::LeftButton, {}, target);
        QTRY_COMPARE(tabs->tabText(0), QStringLiteral("  Trades  "));
        QCOMPARE(tabs->tabText(0), QStringLiteral("  Trades  "));
        // The stacked pages must follow the tab order, not only the captions.
        QCOMPARE(form->windowLayout()->pages()->widget(0)->objectName(), QStringLiteral("PageTrades"));
        QCOMPARE(form->windowLayout()->pages()->widget(1)->objectName(), QStringLiteral("PagePerf"));
        form->actions()[Command::AViewTabs_Profit]->trigger();
        // Selecting another page and then Trades shows that the command finds the page by what it
        // is, now at index 0, not by its old index 1.
        form->actions()[Command::AViewTabs_Trades]->trigger();
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(form->windowLayout()->pages()->currentWidget()->objectName(), QStringLiteral("PageTrades"));
        QCOMPARE(form->windowLayout()->currentPage(), browse::Page::Trades);
    }

    void tabCommandsFlipTheirTab() {
        TestProgramFolder folder;
        auto form = startWindow(false);
        QTabBar* tabs = form->windowLayout()->pageTabs();
        QAction* profit = form->actions()[Command::APages_Profit];
        profit->trigger();
        // APages_Profit toggles whether the Profit tab, at index 2 here, is shown, and its check
        // follows.
        QVERIFY(!tabs->isTabVisible(2));
        QVERIFY(!profit->isChecked());
        // A hidden tab is not selected by its key.
        form->actions()[Command::AViewTabs_Profit]->trigger();
        QVERIFY(tabs->currentIndex() != 2);
        profit->trigger();
        QVERIFY(tabs->isTabVisible(2));
        QVERIFY(profit->isChecked());
    }

    void menusShowTheirCaptions_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("export") << "E&xport" << QStringList{"*.xls", "*.csv",  "*.txt", "*.tab", "*.doc",
                                                            "*.rtf", "*.html", "*.bmp", "",      "Mode"};
        QTest::newRow("tabs") << "Tabs"
                              << QStringList{"Performance", "Trades", "Profit", "Script", "Comparison"};
    }
    void menusShowTheirCaptions() {
        QFETCH(QString, menu);
        TestProgramFolder folder;
        auto form = startWindow(false);
        auto* bar = form->findChild<QMenuBar*>(QStringLiteral("MainMenu"));
        QVERIFY(bar);
        QStringList captions;
        // Collects the actions of every menu under the main menu bar with that title, so two menus
        // sharing a title would both add to the list.
        for (const QMenu* found : bar->findChildren<QMenu*>())
            if (found->title() == menu)
                for (const QAction* action : found->actions())
                    captions << action->text();
        QTEST(captions, "captions");
    }

    void reportsTreeExportsShowTheirCaptions() {
        TestProgramFolder folder;
        auto form = startWindow(false);
        const std::pair<Command, const char*> commands[] = {
            {Command::AExportPopup_xls, "*.xls"},   {Command::AExportPopup_csv, "*.csv"},
            {Command::AExportPopup_txt, "*.txt"},   {Command::AExportPopup_tab, "*.tab"},
            {Command::AExportPopup_html, "*.html"}, {Command::AExportPopup_rtf, "*.rtf"},
            {Command::AExportPopup_doc, "*.doc"}};
        // Each of the seven tree export commands must carry its file pattern as caption and be
        // enabled.
        for (const auto& [command, caption] : commands) {
            QCOMPARE(form->actions()[command]->text(), QLatin1String(caption));
            QVERIFY(form->actions()[command]->isEnabled());
        }
    }

    void toolbarCommandsFlipTheirToolbar() {
        TestProgramFolder folder;
        auto form = startWindow(false);
        QToolBar* comparison = form->windowLayout()->toolbars().bar(QStringLiteral("tbComparison"));
        form->actions()[Command::AToolbar_Comparison]->trigger();
        QVERIFY(comparison->isHidden());
        QVERIFY(!form->actions()[Command::AToolbar_Comparison]->isChecked());
        form->actions()[Command::AToolbar_Comparison]->trigger();
        QVERIFY(!comparison->isHidden());
        // Shown again, the comparison toolbar must still not be floatable.
        QVERIFY(!comparison->isFloatable());
    }

    void statusRangePanelsFollowTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("designWidth");
        // In design pixels, a 1000-pixel window gives 240-pixel range panels and a 700-pixel
        // window gives 120.
        QTest::newRow("1000") << 1000 << 240;
        QTest::newRow("700") << 700 << 120;
    }
    void statusRangePanelsFollowTheWindow() {
        QFETCH(int, width);
        QFETCH(int, designWidth);
        // The one-argument form is checked first, before any window exists.
        QCOMPARE(StatusBar::rangePanelWidth(width), designWidth);
        TestProgramFolder folder;
        auto form = startWindow();
        form->resize(width, 600);
        // The resize may land asynchronously, so the width is awaited before the panels are
        // measured.
        QTRY_COMPARE(form->width(), width);
        const UiScale scale = form->status()->scale();
        const int expected = StatusBar::rangePanelWidth(width, scale);
        QCOMPARE(form->status()->panelWidth(StatusBar::BarsToLoad), expected);
        QCOMPARE(form->status()->panelWidth(StatusBar::PositionSizing), expected);
        // The window does not ask for more than it has, once its layout follows the new width.
        QTRY_VERIFY(form->status()->shownWidth(StatusBar::BarsToLoad) <= expected);
        // A larger font moves the rule with it: the same window in design pixels gives the same panels.
        QCOMPARE(StatusBar::rangePanelWidth(scale.px(width), scale), scale.px(designWidth));
    }

    void everyStatusTextReadableAtTheBuiltInSize() {
        TestProgramFolder folder;
        auto form = startWindow();
        form->resize(form->windowLayout()->scale().px(696), form->windowLayout()->scale().px(564));
        StatusBar* status = form->status();
        // Nine texts, indexed by panel from 0; index 0 is never used, so this holds up to nine
        // panels.
        const QStringList texts{"",
                                "Reading Database 100%",
                                "ChartScript",
                                "All Data",
                                "$10000 Dollar",
                                "31.12.2024 23:59:59",
                                "1234 ms",
                                "1234 ms",
                                "123456 KB"};
        for (int i = 1; i < StatusBar::PanelCount; ++i)
            status->setPanelText(StatusBar::Panel(i), texts[i]);
        QTest::qWait(50);
        for (QLabel* label : status->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            QVERIFY2(label->isVisible(), qPrintable(label->text()));
            // A label must fit its whole text after its indent, and its right edge must not pass
            // the status bar's.
            QVERIFY2(label->contentsRect().width() - label->indent() >=
                         label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            QVERIFY2(label->mapTo(status, QPoint(label->width(), 0)).x() <= status->width(),
                     qPrintable(label->text()));
        }
    }

    void databaseChooserVisibleAtTheBuiltInSize() {
        TestProgramFolder folder;
        auto form = std::make_unique<TFormMain>();
        // The built-in size grows with the font; the chooser shows even at the design's 696 pixels.
        QCOMPARE(form->width(), form->windowLayout()->scale().px(696));
        QCOMPARE(form->height(), form->windowLayout()->scale().px(564));
        // Then set to the unscaled design size, the smallest this test checks.
        form->resize(696, 564);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->width(), 696);
        QComboBox* chooser = form->windowLayout()->comboTable();
        QTRY_VERIFY(chooser->isVisible());
        // The chooser's rectangle in window coordinates must lie wholly inside the window.
        const QRect onWindow(chooser->mapTo(form.get(), QPoint(0, 0)), chooser->size());
        QVERIFY(form->rect().contains(onWindow));
        QCOMPARE(chooser->width(), form->windowLayout()->scale().px(150));
    }

    void pageTabsShowWholeCaptions_data() {
        QTest::addColumn<double>("fontFactor");
        QTest::addColumn<int>("width");
        for (const double factor : {1.0, 2.0})
            for (const int width : {1180, 640, 430, 240})
                QTest::addRow("%gx font, %d px", factor, width) << factor << width;
    }

    // Each tab holds its whole caption: with room around it when the bar is wide, with the style's
    // margins only when narrower, and a bar too narrow for that scrolls.
    void pageTabsShowWholeCaptions() {
        QFETCH(double, fontFactor);
        QFETCH(int, width);
        TestProgramFolder folder;
        auto form = startWindow(false);
        QTabBar* tabs = form->windowLayout()->pageTabs();
        QFont font = tabs->font();
        font.setPointSizeF(font.pointSizeF() * fontFactor);
        tabs->setFont(font);
        // The bar gets a fixed width while the window stays 800 pixels wider, so the bar's own
        // width decides how the tabs fit.
        tabs->setFixedWidth(width);
        form->resize(width + 800, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_COMPARE(tabs->width(), width);

        // Each caption's width between the style's own margins, from a plain bar with room to spare.
        QTabBar plain;
        plain.setFont(font);
        plain.setElideMode(Qt::ElideNone);
        plain.setExpanding(false);
        for (int i = 0; i < tabs->count(); ++i)
            plain.addTab(tabs->tabText(i).trimmed());
        // A 10000-pixel bar that neither elides nor expands gives each caption its natural tab
        // width: the text plus the style's margins.
        plain.resize(10000, plain.sizeHint().height());
        // room is four space widths; with a 4-pixel space that is 16 pixels per tab.
        const int room = 4 * QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
        int natural = 0;
        for (int i = 0; i < plain.count(); ++i)
            natural += plain.tabRect(i).width();

        const QFontMetrics metrics(font);
        bool scrolls = false;
        QRect shown = tabs->rect();
        // Every visible tool button on the bar is taken for a scroll button, and the area left for
        // tabs is trimmed to exclude it.
        for (const QToolButton* button : tabs->findChildren<QToolButton*>()) {
            if (!button->isVisible())
                continue;
            scrolls = true;
            const QRect place = button->geometry();
            // A button in the left half cuts the shown area's left edge to just after it; one in
            // the right half cuts the right edge to just before it.
            if (place.center().x() < width / 2)
                shown.setLeft(std::max(shown.left(), place.right() + 1));
            else
                shown.setRight(std::min(shown.right(), place.left() - 1));
        }
        // The bar must scroll exactly when the captions' natural widths add up to more than the
        // bar.
        QCOMPARE(scrolls, natural > width);
        // A tab reaching under a scroll button shows nothing of its caption.
        const QImage image = tabs->grab().toImage();
        const QColor background = tabs->palette().window().color();
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect cut = tabs->tabRect(i).intersected(shown);
            // Only partly covered tabs are checked. Tabs wholly in view or wholly out are skipped,
            // and for the rest every pixel in view must be plain background.
            if (cut.isEmpty() || cut == tabs->tabRect(i))
                continue;
            for (int x = cut.left(); x <= cut.right(); ++x)
                for (int y = cut.top(); y <= cut.bottom(); ++y)
                    QVERIFY2(image.pixelColor(x, y) == background, qPrintable(tabs->tabText(i)));
        }
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect rect = tabs->tabRect(i);
            const QString text = tabs->tabText(i).trimmed();
            QVERIFY2(rect.width() >= metrics.horizontalAdvance(text), qPrintable(text));
            QVERIFY2(rect.width() >= plain.tabRect(i).width(), qPrintable(text));
            // Without scrolling, every tab must lie wholly inside the bar.
            if (!scrolls)
                QVERIFY2(tabs->rect().contains(rect), qPrintable(text));
            // When each tab can have its room, each is exactly its natural width plus room. For
            // example, five tabs with natural widths adding up to 400 and a room of 16 need 480,
            // which fits a 640-pixel bar.
            if (natural + tabs->count() * room <= width)
                QCOMPARE(rect.width(), plain.tabRect(i).width() + room);
        }
    }

    void wrappedToolbarRowsJoinWhenTheWindowGrows() {
        TestProgramFolder folder;
        auto form = startWindow();
        const ToolbarDock& dock = form->windowLayout()->toolbars();
        // Counts the distinct top edges of the dock's toolbars, which is how many rows they
        // currently fill.
        auto lines = [&] {
            std::set<int> tops;
            for (int i = 0; i < dock.count(); ++i)
                tops.insert(dock.bar(i)->y());
            return tops.size();
        };
        form->resize(600, 500);
        QTest::qWait(50);
        // The rows the dock records at the narrow size, kept so the wide size can be compared
        // against them.
        const std::vector<ToolbarPlace> narrowPlaces = dock.places();
        const std::size_t narrowLines = lines();
        form->resize(1280, 700);
        QTest::qWait(50);
        QVERIFY(lines() < narrowLines);
        // Wrapping is the window's doing: the rows the layout keeps stay the same.
        const std::vector<ToolbarPlace> widePlaces = dock.places();
        // Wrapping changes only where the toolbars appear; the recorded rows stay the same.
        for (std::size_t i = 0; i < widePlaces.size(); ++i)
            QCOMPARE(widePlaces[i].row, narrowPlaces[i].row);
        form->resize(600, 500);
        QTest::qWait(50);
        // Narrowing again must wrap into as many lines as before.
        QCOMPARE(lines(), narrowLines);
    }

    void floatingWindowHidesAndComesBackInPlace() {
        TestProgramFolder folder;
        auto form = startWindow();
        TFormFloating* floating = form->windowLayout()->floatingWindow();
        QVERIFY(floating);
        QVERIFY(floating->isVisible());
        // A frameless, parentless tool window kept on top, so it stands apart from the main
        // window.
        QVERIFY(floating->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(floating->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(floating->windowType(), Qt::Tool);
        QVERIFY(!floating->parent());
        floating->move(300, 310);
        QTest::qWait(20);
        QAction* command = form->actions()[Command::AView_FloatingWindow];
        QList<bool> before = checks(*form);
        command->trigger();
        QVERIFY(!floating->isVisible());
        QList<bool> after = checks(*form);
        // The checks before and after must differ only in this command's own entry, so hiding the
        // window flips no other command.
        const int index = form->actions().all().indexOf(command);
        before[index] = !before[index];
        QCOMPARE(after, before);
        command->trigger();
        QVERIFY(floating->isVisible());
        // Shown again, it comes back where it was moved to.
        QTRY_COMPARE(floating->pos(), QPoint(300, 310));
    }

    void floatingWindowDragsFromItsStrip() {
        TestProgramFolder folder;
        auto form = startWindow();
        TFormFloating* floating = form->windowLayout()->floatingWindow();
        // 200, 200 is where it starts without settings.
        QTRY_COMPARE(floating->pos(), QPoint(200, 200));
        // The press is at 5, 3 inside the window, on its strip.
        const QPoint start = floating->mapToGlobal(QPoint(5, 3));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 3), QPointF(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(floating, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(45, 23), QPointF(start + QPoint(40, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(floating, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(45, 23), QPointF(start + QPoint(40, 20)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(floating, &release);
        // The window moves by the same 40, 20 the pointer did.
        QTRY_COMPARE(floating->pos(), QPoint(240, 220));
    }

    // Settings files and what they bring back.

    void emptySettingsFileGivesTheBuiltInLayout() {
        TestProgramFolder folder;
        // An empty file, not a missing one, must still give every built-in value.
        writeSettings(folder, "");
        auto form = startWindow();
        MainWindowLayout& layout = *form->windowLayout();
        const UiScale scale = layout.scale();
        // The built-in bounds are 100, 500 and 500 by 300, not scaled.
        QCOMPARE(form->pos(), QPoint(100, 500));
        QCOMPARE(form->size(), QSize(500, 300));
        QVERIFY(form->actions()[Command::AView_Left]->isChecked());
        QCOMPARE(layout.paneEdge(), PaneEdge::Left);
        QVERIFY(form->actions()[Command::AView_ReportsAndDataPanel]->isChecked());
        // Pane width and note height are design pixels, scaled with the font.
        QTRY_COMPARE(layout.panelLeft()->width(), scale.px(150));
        QVERIFY(layout.panelNote()->isVisible());
        QCOMPARE(layout.noteHeight(), scale.px(100));
        for (Command command : {Command::AToolbar_Report,      Command::AToolbar_Database,
                                Command::AToolbar_SelectDB,    Command::AToolbar_LoadSaveOptions,
                                Command::AToolbar_Comparison,  Command::AToolbar_Panels,
                                Command::APages_Performance,   Command::APages_Trades,
                                Command::APages_Profit,        Command::APages_Script,
                                Command::APages_Comparison,    Command::ASaveOpt_Perf,
                                Command::ASaveOpt_Trades,      Command::ASaveOpt_Equity,
                                Command::ASaveOpt_Script,      Command::ALoadOpt_Perf,
                                Command::ALoadOpt_Trades,      Command::ALoadOpt_Equity,
                                Command::ALoadOpt_EquityTable, Command::ALoadOpt_Script,
                                Command::AView_Note,           Command::AView_FloatingWindow,
                                Command::AExport_ModeFile})
            QVERIFY2(form->actions()[command]->isChecked(), qPrintable(options::commandSpec(command).name));
        // Every toolbar shows, except those named Floating.
        for (QToolBar* toolbar : form->findChildren<QToolBar*>())
            QVERIFY2(toolbar->isVisible() || toolbar->objectName().startsWith(QLatin1String("Floating")),
                     qPrintable(toolbar->objectName()));
        // Row 0, position 0 for all but the panes toolbar, which keeps its place after them; a row
        // too wide for the window wraps, so no toolbar is cut.
        const ToolbarDock& dock = layout.toolbars();
        QTest::qWait(20);
        for (int i = 0; i < dock.count(); ++i) {
            const QToolBar* toolbar = dock.bar(i);
            // Only a toolbar wider than the whole window on its own may need its overflow button.
            if (toolbar->sizeHint().width() < form->width())
                QVERIFY2(toolbar->width() >= toolbar->sizeHint().width(), qPrintable(toolbar->objectName()));
            QVERIFY2(toolbar->geometry().right() < form->width(), qPrintable(toolbar->objectName()));
            // Every bar before the last in dock order sits no lower than tbPanels.
            if (i < dock.count() - 1)
                QVERIFY(dock.bar(i)->y() <= dock.bar(QStringLiteral("tbPanels"))->y());
        }
        const browse::ProfitChart* chart = form->findChild<browse::ProfitChart*>();
        // All six profit chart series start switched on.
        for (browse::ChartSeries series :
             {browse::ChartSeries::Equity, browse::ChartSeries::Edge, browse::ChartSeries::Cash,
              browse::ChartSeries::BuyAndHold, browse::ChartSeries::Long, browse::ChartSeries::Short})
            QVERIFY(chart->isSeriesActive(series));
        QTRY_COMPARE(layout.floatingWindow()->pos(), QPoint(200, 200));
        QVERIFY(layout.floatingWindow()->isVisible());
    }

    void panelAlignDocksThePane_data() {
        QTest::addColumn<QByteArray>("align");
        QTest::addColumn<int>("command");
        QTest::newRow("0 left") << QByteArray("0") << int(Command::AView_Left);
        QTest::newRow("1 top") << QByteArray("1") << int(Command::AView_Top);
        QTest::newRow("2 right") << QByteArray("2") << int(Command::AView_Right);
        QTest::newRow("3 bottom") << QByteArray("3") << int(Command::AView_Bottom);
        // PanelAlign 0 to 3 pick left, top, right and bottom; an out-of-range 9 keeps the pane on
        // the left.
        QTest::newRow("9 stays left") << QByteArray("9") << int(Command::AView_Left);
    }
    void panelAlignDocksThePane() {
        QFETCH(QByteArray, align);
        QFETCH(int, command);
        TestProgramFolder folder;
        writeSettings(folder, "[Form]\r\nPanelAlign=" + align + "\r\n");
        auto form = startWindow();
        QVERIFY(form->actions()[Command(command)]->isChecked());
        // This requires PaneEdge's values to follow the docking commands' order from AView_Left:
        // left, top, right, bottom.
        QCOMPARE(int(form->windowLayout()->paneEdge()), command - int(Command::AView_Left));
        if (command == int(Command::AView_Right))
            QVERIFY(form->windowLayout()->panelLeft()->x() > form->windowLayout()->panelInfo()->x());
    }

    void dataPaneOnlyKeepsTheRememberedSize() {
        TestProgramFolder folder;
        // Panels=1 starts with the data pane alone. PanelWidth does not set the pane here; PlWidth
        // and PlHeight are the remembered size it comes back with.
        writeSettings(folder, "[Form]\r\nPanels=1\r\nPanelWidth=222\r\nPlWidth=77\r\nPlHeight=88\r\n");
        auto form = startWindow();
        MainWindowLayout& layout = *form->windowLayout();
        QVERIFY(form->actions()[Command::AView_DataPanel]->isChecked());
        QVERIFY(!layout.panelLeft()->isVisible());
        QVERIFY(layout.panelInfo()->isVisible());
        QVERIFY(!layout.reportsPaneMenu()->menuAction()->isEnabled());
        QVERIFY(layout.paneSize().width() != 222);
        form->actions()[Command::AView_ReportsAndDataPanel]->trigger();
        // Once both panes show, the pane takes the remembered 77 by 88.
        QTRY_COMPARE(layout.panelLeft()->width(), 77);
        QCOMPARE(layout.paneSize(), QSize(77, 88));
    }

    void reportsPaneOnlyFillsTheWindow() {
        TestProgramFolder folder;
        // Panels=0 starts with the reports pane alone.
        writeSettings(folder, "[Form]\r\nPanels=0\r\n");
        auto form = startWindow();
        MainWindowLayout& layout = *form->windowLayout();
        QVERIFY(form->actions()[Command::AView_ReportsPanel]->isChecked());
        QVERIFY(!layout.panelInfo()->isVisible());
        // Alone, the pane takes the splitter's whole width.
        QTRY_COMPARE(layout.panelLeft()->width(), layout.paneSplitter()->width());
        QVERIFY(!layout.reportsPaneMenu()->menuAction()->isEnabled());
    }

    void tabsComeBackInTheirOrder() {
        TestProgramFolder folder;
        // PagesIndex gives each page its tab position; here Trades and Performance swap.
        writeSettings(folder, "[PagesIndex]\r\nTrades=0\r\nPerformance=1\r\nProfit=2\r\nScript=3\r\n"
                              "Comparison=4\r\n");
        auto form = startWindow(false);
        QTabBar* tabs = form->windowLayout()->pageTabs();
        const QStringList order{"  Trades  ", "  Performance  ", "  Profit  ", "  Script  ",
                                "  Comparison  "};
        const QStringList pages{"PageTrades", "PagePerf", "PageProfit", "PageScript", "PageComparison"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(tabs->tabText(i), order[i]);
            // Tab captions and stacked pages must follow the same order.
            QCOMPARE(form->windowLayout()->pages()->widget(i)->objectName(), pages[i]);
        }
        // The first tab is the selected one after start-up.
        QCOMPARE(form->windowLayout()->currentPage(), browse::Page::Trades);
    }

    void hiddenScriptTabComesBackHidden() {
        TestProgramFolder folder;
        // Script=0 in the Pages section starts with that tab hidden.
        writeSettings(folder, "[Pages]\r\nScript=0\r\n");
        auto form = startWindow(false);
        QTabBar* tabs = form->windowLayout()->pageTabs();
        // tabIndexOf finds the tab wherever it sits, so the check does not depend on tab order.
        QVERIFY(!tabs->isTabVisible(form->windowLayout()->tabIndexOf(browse::Page::Script)));
        QVERIFY(!form->actions()[Command::APages_Script]->isChecked());
        QVERIFY(tabs->isTabVisible(form->windowLayout()->tabIndexOf(browse::Page::Comparison)));
    }

    void exportModeSevenIsFile_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("view");
        // Mode 1 gives view mode; 7 and 0 both give file mode.
        QTest::newRow("7") << QByteArray("7") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
    }
    void exportModeSevenIsFile() {
        QFETCH(QByteArray, mode);
        QFETCH(bool, view);
        TestProgramFolder folder;
        writeSettings(folder, "[Export]\r\nMode=" + mode + "\r\n");
        auto form = startWindow(false);
        QCOMPARE(form->actions()[Command::AExport_ModeView]->isChecked(), view);
        QCOMPARE(form->actions()[Command::AExport_ModeFile]->isChecked(), !view);
    }

    void tradesColumnsSurviveARestart() {
        TestProgramFolder folder;
        int widthOfSecond = 0;
        {
            auto form = startWindow();
            QHeaderView* header = form->findChild<browse::TradesPage*>()->header();
            header->moveSection(0, 3);
            header->resizeSection(2, 123);
            header->setSectionHidden(5, true);
            // Section 1 is left alone; its width is kept to show that untouched columns keep their
            // size too.
            widthOfSecond = header->sectionSize(1);
        }
        auto form = startWindow();
        QHeaderView* header = form->findChild<browse::TradesPage*>()->header();
        QCOMPARE(header->visualIndex(0), 3);
        QCOMPARE(header->sectionSize(2), 123);
        QCOMPARE(header->sectionSize(1), widthOfSecond);
        QVERIFY(header->isSectionHidden(5));
    }

    void damagedColumnFileKeepsTheBuiltInColumns() {
        TestProgramFolder folder;
        {
            QFile file(folder.path(QStringLiteral("ttrades")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Bytes that are no column layout, in the trades column file.
            file.write("not a column layout at all");
        }
        auto form = startWindow(false);
        QHeaderView* header = form->findChild<browse::TradesPage*>()->header();
        // The damaged file is ignored: every column stays at its logical position.
        for (int c = 0; c < header->count(); ++c)
            QCOMPARE(header->visualIndex(c), c);
        // Start-up still finishes, as its last log line shows.
        QVERIFY(
            folder.logMessages().contains(QStringLiteral("Initialization of the application is completed")));
    }

    void everyLayoutItemSurvivesARestart() {
        TestProgramFolder folder;
        // Lines the window does not manage: a comment, a flag and a value padded with spaces. They
        // must come back unchanged at the top of the saved file.
        writeSettings(folder, "; my own notes\r\n[Main]\r\nblMainLog=1\r\nstrSomething= kept as is \r\n");
        LayoutState before;
        {
            auto form = startWindow();
            MainWindowLayout& layout = *form->windowLayout();
            const ActionList& actions = form->actions();
            form->move(60, 70);
            form->resize(900, 700);
            QTest::qWait(50);
            actions[Command::AView_Top]->trigger();
            // Docked at the top, so the pane's height is the size that counts.
            layout.setPaneSize(QSize(layout.paneSize().width(), 170));
            layout.setNoteHeight(90);
            actions[Command::AView_Note]->trigger();
            form->findChild<browse::ProfitPage*>()->splitter()->setSizes({1, 80});
            // setSizes does not emit splitterMoved, so the signal is emitted by hand for the page
            // to take the 80-pixel tree equity height as a user's drag.
            Q_EMIT form->findChild<browse::ProfitPage*>()->splitter()->splitterMoved(0, 1);
            actions[Command::AView_ReportsPanel]->trigger();
            // Reports alone and then both panes again, so the remembered pane size passes through
            // that round trip.
            actions[Command::AView_ReportsAndDataPanel]->trigger();
            actions[Command::AToolbar_Comparison]->trigger();
            std::vector<ToolbarPlace> places = layout.toolbars().places();
            places[6] = ToolbarPlace{true, 2, 0}; // the panes toolbar on a row of its own
            places[3].row = places[1].row;        // the chooser beside the report toolbar
            layout.toolbars().arrange(places);
            actions[Command::ASaveOpt_Trades]->trigger();
            actions[Command::ALoadOpt_Script]->trigger();
            // Moves the Comparison tab from the end to the front, which makes pagesIndex[4] read
            // 0.
            layout.pageTabs()->moveTab(4, 0);
            actions[Command::APages_Profit]->trigger();
            actions[Command::AExport_ModeView]->trigger();
            form->findChild<browse::ProfitChart*>()->setSeriesActive(browse::ChartSeries::Cash, false);
            form->findChild<browse::ProfitPage*>()->underwater()->setDrawdownActive(false);
            form->findChild<browse::ProfitPage*>()->showPeriods(true);
            layout.floatingWindow()->move(400, 40);
            actions[Command::AView_FloatingWindow]->trigger();
            QTest::qWait(50);
            // Read after a short wait, so the toolbar rearrangement and moves above have settled.
            before = form->layoutPersistence()->currentState();
            // panelAlign 1 is the top edge, as in the PanelAlign rows above.
            QCOMPARE(before.panelAlign, 1);
            QVERIFY(!before.panelNoteVisible);
            QCOMPARE(before.treeEquityHeight, 80);
            QVERIFY(!before.toolbars[std::size_t(LayoutToolbar::Comparison)].visible);
            QCOMPARE(before.pagesIndex[4], 0);
            QVERIFY(!before.pagesVisible[2]);
            QCOMPARE(before.exportMode, 1);
            QVERIFY(!before.chartSeries[1]);
            QVERIFY(!before.drawdownVisible);
            QVERIFY(before.periodsShown);
            QVERIFY(!before.floatingVisible);
            QCOMPARE(before.floatingPos, QPoint(400, 40));
            QCOMPARE(before.bounds, QRect(60, 70, 900, 700));
        }
        const QByteArray firstSave = readSettings(folder);
        QVERIFY(
            firstSave.startsWith("; my own notes\r\n[Main]\r\nblMainLog=1\r\nstrSomething= kept as is \r\n"));
        {
            auto form = startWindow();
            QTest::qWait(50);
            const LayoutState after = form->layoutPersistence()->currentState();
            QCOMPARE(after.bounds, before.bounds);
            QCOMPARE(after.panelAlign, before.panelAlign);
            QCOMPARE(after.paneSize, before.paneSize);
            QCOMPARE(after.panelNoteHeight, before.panelNoteHeight);
            QCOMPARE(after.treeEquityHeight, before.treeEquityHeight);
            QCOMPARE(after.panelNoteVisible, before.panelNoteVisible);
            QCOMPARE(after.rememberedPane, before.rememberedPane);
            QCOMPARE(after.panels, before.panels);
            QCOMPARE(after.mainMenu, before.mainMenu);
            for (int i = 0; i < kLayoutToolbarCount; ++i)
                QVERIFY2(after.toolbars[std::size_t(i)] == before.toolbars[std::size_t(i)],
                         qPrintable(toolbarName(LayoutToolbar(i))));
            QCOMPARE(after.addOptions, before.addOptions);
            QCOMPARE(after.loadOptions, before.loadOptions);
            QCOMPARE(after.pagesVisible, before.pagesVisible);
            QCOMPARE(after.pagesIndex, before.pagesIndex);
            QCOMPARE(after.exportMode, before.exportMode);
            QCOMPARE(after.chartSeries, before.chartSeries);
            QCOMPARE(after.drawdownVisible, before.drawdownVisible);
            QCOMPARE(after.periodsShown, before.periodsShown);
            QCOMPARE(after.floatingVisible, before.floatingVisible);
            QCOMPARE(after.floatingPos, before.floatingPos);
            // Field-by-field checks come first so a failure names the item that differs; the
            // whole-state comparison then covers any field not listed.
            QVERIFY(after == before);
            QVERIFY(!form->windowLayout()->floatingWindow()->isVisible());
        }
        // Nothing changed in the second run, so nothing changes in the file.
        QCOMPARE(readSettings(folder), firstSave);
    }

    void rankingSurvivesARestart_data() {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("area");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<bool>("descending");
        // Unsorted is written as column -1, which the test uses to skip sorting.
        QTest::newRow("hidden below, unsorted")
            << false << int(Qt::BottomDockWidgetArea) << false << -1 << false;
        QTest::newRow("right, by a figure down") << true << int(Qt::RightDockWidgetArea) << false
                                                 << int(browse::RankingModel::FirstMetric) + 2 << true;
        QTest::newRow("floating, by script up")
            << true << int(Qt::LeftDockWidgetArea) << true << int(browse::RankingModel::Script) << false;
    }

    // The dock's place, sort and columns come back; the windows it opens, not opened in between,
    // keep their saved bounds and choice.
    void rankingSurvivesARestart() {
        QFETCH(bool, visible);
        QFETCH(int, area);
        QFETCH(bool, floating);
        QFETCH(int, sortColumn);
        QFETCH(bool, descending);
        // The expected order, both for setting the sort up and for checking it later.
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        TestProgramFolder folder;
        browse::RankingLayout windows;
        windows.overlayBounds = QRect(30, 40, 610, 420);
        windows.mapBounds = QRect(90, 20, 500, 380);
        windows.mapScript = QStringLiteral("Breakout");
        windows.mapAcross = QStringLiteral("Length");
        windows.mapFigure = QStringLiteral("Net Profit");
        const QRect floatingBounds(150, 160, 420, 260);
        QList<int> widths;
        {
            auto form = startWindow();
            auto* dock = form->findChild<browse::RankingDock*>();
            QVERIFY(dock);
            // The windows' layout is given to the dock in the first run; none of those windows is
            // opened, so the second run must read back exactly these values.
            dock->restoreLayout(windows);
            form->addDockWidget(Qt::DockWidgetArea(area), dock);
            dock->setVisible(visible);
            if (floating) {
                dock->setFloating(true);
                dock->move(floatingBounds.topLeft());
                dock->resize(floatingBounds.size());
            }
            if (sortColumn >= 0) {
                // When the first click leaves the other sort order, a second click is made.
                dock->view()->sortByHeaderClick(sortColumn);
                if (dock->view()->header()->sortIndicatorOrder() != order)
                    dock->view()->sortByHeaderClick(sortColumn);
            }
            for (int column = 0; column < browse::RankingModel::kColumnCount; ++column) {
                // Widths 40, 43, 46 and so on, all different, so a shifted column would show.
                widths << 40 + 3 * column;
                dock->view()->header()->resizeSection(column, widths.back());
            }
            QTest::qWait(50);
        }
        {
            auto form = startWindow();
            QTest::qWait(50);
            auto* dock = form->findChild<browse::RankingDock*>();
            // isHidden reads the dock's own hidden state, not whether it happens to be on screen.
            QCOMPARE(!dock->isHidden(), visible);
            QCOMPARE(dock->isFloating(), floating);
            if (floating)
                QCOMPARE(QRect(dock->pos(), dock->size()), floatingBounds);
            else
                QCOMPARE(int(form->dockWidgetArea(dock)), area);
            const QHeaderView* header = dock->view()->header();
            if (sortColumn >= 0) {
                QCOMPARE(header->sortIndicatorSection(), sortColumn);
                QCOMPARE(header->sortIndicatorOrder(), order);
            }
            for (int column = 0; column < browse::RankingModel::kColumnCount; ++column)
                QCOMPARE(header->sectionSize(column), widths[column]);
            const browse::RankingLayout after = dock->layoutState();
            QCOMPARE(after.overlayBounds, windows.overlayBounds);
            QCOMPARE(after.mapBounds, windows.mapBounds);
            QCOMPARE(after.mapScript, windows.mapScript);
            QCOMPARE(after.mapAcross, windows.mapAcross);
            // mapDown was never set, so it comes back empty.
            QCOMPARE(after.mapDown, QString());
            QCOMPARE(after.mapFigure, windows.mapFigure);
        }
    }

    void damagedRankingValuesGiveTheBuiltInDock() {
        TestProgramFolder folder;
        // Values that do not parse or fall out of range: a word for a flag, area 5, sort column
        // 999, and a width list with an empty entry.
        writeSettings(folder, "[Ranking]\r\nVisible=yes\r\nArea=5\r\nFloating=1\r\nSortColumn=999\r\n"
                              "Widths=80,,90\r\n");
        auto form = startWindow();
        auto* dock = form->findChild<browse::RankingDock*>();
        // With these values the dock starts hidden, docked at the bottom, not floating and
        // unsorted.
        QVERIFY(dock->isHidden());
        QVERIFY(!dock->isFloating());
        QCOMPARE(form->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
        QCOMPARE(dock->view()->header()->sortIndicatorSection(), -1);
        // The figure columns keep their built-in width.
        QCOMPARE(dock->view()->header()->sectionSize(browse::RankingModel::FirstMetric), 80);
    }

    void windowOptionsReachTheWindow_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("toTray");
        // An empty settings array leaves an empty file, so both options take their built-in value:
        // on.
        QTest::newRow("built-in") << QByteArray() << true << true;
        QTest::newRow("both off") << QByteArray("[Main]\r\nblMainStayOnTop=0\r\nblMainMinimizeToTray=0\r\n")
                                  << false << false;
    }
    void windowOptionsReachTheWindow() {
        QFETCH(QByteArray, settings);
        TestProgramFolder folder;
        writeSettings(folder, settings);
        auto form = startWindow();
        QTEST(bool(form->windowFlags() & Qt::WindowStaysOnTopHint), "onTop");
        QTEST(form->findChild<TrayIcon*>()->minimizeToTray(), "toTray");
        // Switching the style keeps the window on screen.
        QVERIFY(form->isVisible());
    }

    void trayClickMinimisesAndRestores() {
        TestProgramFolder folder;
        auto form = startWindow();
        TrayIcon* tray = form->findChild<TrayIcon*>();
        // One toggle minimises, the next restores; the change arrives asynchronously, so each is
        // awaited.
        tray->toggleWindow();
        QTRY_VERIFY(form->isMinimized());
        // Without a notification area the minimised window keeps its taskbar button.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            QTest::qWait(20);
            QVERIFY(form->isVisible());
        }
        tray->toggleWindow();
        QTRY_VERIFY(!form->isMinimized());
        QVERIFY(form->isVisible());
    }

    void helpOpensTheHelpPageOrSaysItIsMissing() {
        TestProgramFolder folder;
        auto form = startWindow();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        // The guard removes both handlers when the test leaves, even through a failed check.
        const auto restore = qScopeGuard([] {
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
            QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        });

        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // A modal message box blocks the trigger call below until it closes. The zero timer,
        // queued first, fires inside the box's own event loop, records the box and accepts it.
        // Without a modal box it records nothing and the comparisons fail.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        form->actions()[Command::AHelp_SVHelp]->trigger();
        QCOMPARE(title, QStringLiteral("Stratovault"));
        QCOMPARE(text, QStringLiteral("Stratovault Help not found."));
        QCOMPARE(icon, QMessageBox::Information);
        // With no help file in the program folder, only the message shows and nothing is opened.
        QVERIFY(catcher.opened.isEmpty());

        QVERIFY(QFile::copy(QStringLiteral(SV_RESOURCES_DIR "/Stratovault Help.html"),
                            folder.path(QStringLiteral("Stratovault Help.html"))));
        form->actions()[Command::AHelp_SVHelp]->trigger();
        // With the help file copied into the program folder, the command opens it as a local file
        // address.
        QCOMPARE(catcher.opened,
                 QList<QUrl>{QUrl::fromLocalFile(folder.path(QStringLiteral("Stratovault Help.html")))});

        // The home page's address is a setting.
        catcher.opened.clear();
        QVERIFY(form->actions()[Command::AHelp_HomePage]->isEnabled());
        form->actions()[Command::AHelp_HomePage]->trigger();
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened[0].scheme(), QStringLiteral("https"));
        // The value written here is read on the next trigger.
        form->settings().writeString(QStringLiteral("Help"), QStringLiteral("HomePage"),
                                     QStringLiteral("https://example.org/sv"));
        form->actions()[Command::AHelp_HomePage]->trigger();
        QCOMPARE(catcher.opened.last(), QUrl(QStringLiteral("https://example.org/sv")));
    }

    void startupLogsColumnsThenSettings() {
        TestProgramFolder folder;
        // The window is created and destroyed without being shown, which runs both start-up and
        // shutdown.
        startWindow(false).reset();
        const QStringList log = folder.logMessages();
        const auto at = [&](const char* line) { return log.indexOf(QLatin1String(line)); };
        // At start-up syntax highlighting loads before the columns, settings load right after the
        // columns, and both come before the completion line.
        QVERIFY(at("Load syntax highlighting") < at("Load columns"));
        QCOMPARE(at("Load settings"), at("Load columns") + 1);
        QVERIFY(at("Load settings") < at("Initialization of the application is completed"));
        // At close, settings are saved right after the columns, and closing is the last message.
        QCOMPARE(at("Save settings"), at("Save columns") + 1);
        QCOMPARE(at("Close application"), log.size() - 1);
        // Each column file exists after the window has closed.
        for (const char* file : LayoutPersistence::kColumnFiles)
            QVERIFY2(QFile::exists(folder.path(QLatin1String(file))), file);
    }
};

SV_TEST_APP_MAIN(TestLayout)
#include "tst_layout.moc"
