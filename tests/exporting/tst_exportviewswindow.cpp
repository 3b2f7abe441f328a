// The ranking's, its chart's and its map's exports inside the window: the Export submenus of their
// popups, and the main Export menu exporting the ranking while it has the focus.
#include "shell/programfolder.h"
#include "shell/testapp.h"

#include "browse/overlay/overlaywindow.h"
#include "browse/params/parameterlinechart.h"
#include "browse/params/parametermapwindow.h"
#include "browse/rankingview.h"
#include "browse/reportbrowser.h"
#include "exporting/exportactions.h"
#include "exporting/tablesources.h"
#include "exporting/tablewriter.h"
#include "shell/exportbindings.h"
#include "shell/formmain.h"
#include "shell/mainwindowlayout.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

using namespace sv;
using exporting::ExportFormat;
using options::Command;

namespace {

QByteArray written(ExportFormat format, const exporting::RowSource& rows) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    exporting::writeTable(format, rows, buffer);
    return buffer.data();
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens `view`'s popup as the Menu key does (the desktop turns the key into a context menu event for
// the focused widget) and, once it shows, triggers its Export submenu's entry for `command`; the
// captions of the submenu's entries come back, none when no popup showed.
QStringList pickExport(QWidget* view, Command command, const shell::ActionList& actions) {
    QStringList captions;
    // A timer of this frame: when no popup shows, it goes with the frame instead of firing later.
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, view, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction* action : popup->actions()) {
            if (!action->menu() || action->text() != QLatin1String("Export"))
                continue;
            for (QAction* entry : action->menu()->actions()) {
                captions << entry->text();
                if (entry->text() == actions[command]->text())
                    entry->trigger();
            }
        }
        popup->close();
    });
    showing.start(0);
    if (view->focusPolicy() == Qt::NoFocus)
        return captions; // the key never reaches it
    const QPoint centre = view->rect().center();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, centre, view->mapToGlobal(centre));
    QApplication::sendEvent(view, &key);
    return captions;
}

QStringList captionsOf(exporting::ExportMenu menu, const shell::ActionList& actions) {
    QStringList captions;
    for (const Command command : exporting::exportMenuCommands(menu))
        captions << actions[command]->text();
    return captions;
}

} // namespace

class TestExportViewsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rankingMapAndChartExport() {
        TestProgramFolder folder;
        {
            store::DatabaseFolder db(folder.path(QStringLiteral("db")));
            db.createTable(QStringLiteral("t"),
                           store::Dictionary::fromFile(folder.path(QStringLiteral("dictionary"))));
            store::ReportTable table(db, QStringLiteral("t"));
            const char* texts[] = {"Fast := 5;\r\nSlow := 20;\r\n", "Fast := 7;\r\nSlow := 20;\r\n",
                                   "Fast := 7;\r\nSlow := 25;\r\n"};
            int test = 0;
            for (const char* text : texts)
                table.insert({{QStringLiteral("Script"), QStringLiteral("Alpha")},
                              {QStringLiteral("SymbolName"), QStringLiteral("MSFT")},
                              {QStringLiteral("Test"), ++test},
                              {QStringLiteral("NetProfit"), 100.0 * test},
                              {QStringLiteral("PerfBlob"), QByteArray("Net Profit\t$1.00\r\n")},
                              {QStringLiteral("ScriptBlob"), QByteArray(text)}});
        }
        shell::TFormMain form;
        form.create();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
        auto* dock = form.findChild<browse::RankingDock*>(QStringLiteral("DockRanking"));
        dock->toggleViewAction()->trigger();
        QTRY_VERIFY(dock->isVisible());
        QCOMPARE(dock->model().rowCount(), 3);

        const shell::ActionList& actions = form.actions();
        QTemporaryDir target;
        QString proposed;
        int asked = 0;
        form.exportBindings()->commands().askFileName = [&](const QString&, const QString& folder,
                                                            const QString&) {
            proposed = QFileInfo(folder).fileName();
            return target.filePath(QStringLiteral("out%1").arg(++asked));
        };
        const QByteArray rankingCsv =
            written(ExportFormat::Csv, exporting::RankingRows(dock->model(), QStringLiteral("Ranking - t")));

        // The main menu's table commands export the ranking while it has the focus, on any page.
        form.browser()->treeScript()->setFocus();
        // The Script page has no table to export as a workbook.
        form.windowLayout()->pageTabs()->setCurrentIndex(
            form.windowLayout()->tabIndexOf(browse::Page::Script));
        QCOMPARE(form.windowLayout()->currentPage(), browse::Page::Script);
        QVERIFY(!actions[Command::AExport_XLS]->isEnabled());
        dock->view()->setFocus();
        QTRY_VERIFY(actions[Command::AExport_XLS]->isEnabled());
        actions[Command::AExport_CSV]->trigger();
        QCOMPARE(proposed, QStringLiteral("Ranking - t.CSV"));
        QCOMPARE(contentOf(target.filePath(QStringLiteral("out1.CSV"))), rankingCsv);

        // The ranking's popup lists every format and exports the ranking.
        QCOMPARE(pickExport(dock->view(), Command::AExport_CSV, actions),
                 captionsOf(exporting::ExportMenu::Table, actions));
        QCOMPARE(contentOf(target.filePath(QStringLiteral("out2.CSV"))), rankingCsv);

        // The map's grid exports its cells, its line chart a bitmap of the chart.
        dock->showParameterMap();
        browse::ParameterMapWindow* map = dock->parameterMapWindow();
        QVERIFY(map);
        map->choose(QStringLiteral("Alpha"), 0, 1, 0);
        QCOMPARE(pickExport(map->grid(), Command::AExport_CSV, actions),
                 captionsOf(exporting::ExportMenu::Table, actions));
        QVERIFY(proposed.startsWith(QLatin1String("Parameter Map - Alpha")));
        QCOMPARE(contentOf(target.filePath(QStringLiteral("out3.CSV"))),
                 written(ExportFormat::Csv,
                         exporting::ParameterMapRows(map->model(), QStringLiteral("Slow \\ Fast"),
                                                     QStringLiteral("Parameter Map"))));
        map->choose(QStringLiteral("Alpha"), 0, -1, 0);
        QTRY_VERIFY(map->lineChart()->isVisible());
        QCOMPARE(pickExport(map->lineChart(), Command::AExport_Bmp, actions),
                 captionsOf(exporting::ExportMenu::Chart, actions));
        QCOMPARE(QImage(target.filePath(QStringLiteral("out4.bmp"))).width(), map->lineChart()->width());

        // The equity chart of the picked reports exports a bitmap of the chart.
        dock->view()->selectAll();
        dock->showEquitySideBySide();
        browse::OverlayWindow* overlay = dock->overlayWindow();
        QVERIFY(overlay);
        QCOMPARE(pickExport(overlay->chart(), Command::AExport_Bmp, actions),
                 captionsOf(exporting::ExportMenu::Chart, actions));
        QVERIFY(proposed.startsWith(QLatin1String("Equity Side by Side")));
        QCOMPARE(QImage(target.filePath(QStringLiteral("out5.bmp"))).width(), overlay->chart()->width());
    }
};

SV_TEST_APP_MAIN(TestExportViewsWindow)
#include "tst_exportviewswindow.moc"
