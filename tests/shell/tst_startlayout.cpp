/*
 * Checks the main window's first layout and the opening of the demo database, each case in a fresh
 * TestProgramFolder. startWindow creates and shows the window and waits for it to be exposed.
 * writeDemo and writeSettings prepare the folder, so they must run before startWindow. Column fit
 * is measured with CellWidths, which reaches the view's protected size hint for a column.
 */
#include "programfolder.h"
#include "testapp.h"

#include "browse/reportbrowser.h"
#include "browse/tables/reporttableview.h"
#include "shell/firstrun.h"
#include "shell/formmain.h"
#include "shell/mainwindowlayout.h"
#include "store/databasefolder.h"
#include "store/fixture.h"
#include "store/metrictable.h"

#include <QHeaderView>
#include <QScreen>

#include <memory>

using namespace sv;
using namespace sv::shell;

namespace {

void writeDemo(const TestProgramFolder& folder) {
    // The database goes to the folder's db subfolder under the demo name, built from the
    // dictionary in the resources directory.
    store::writeFixtureDatabase(store::DatabaseFolder(folder.path(QStringLiteral("db"))),
                                QLatin1String(kDemoDatabase), QStringLiteral(SV_RESOURCES_DIR "/dictionary"),
                                12, 7);
}

void writeSettings(const TestProgramFolder& folder, const QByteArray& text) {
    // Overwrites sb.ini with the given text before the window reads it.
    QFile file(folder.path(QStringLiteral("sb.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The width the view's own delegate asks for to show a column's shown cells whole.
class CellWidths : public QTreeView {
public:
    // sizeHintForColumn is protected; naming it through this subclass forms a member pointer that
    // can then be applied to any QTreeView.
    static int of(QTreeView& view, int column) { return (view.*(&CellWidths::sizeHintForColumn))(column); }
};

std::unique_ptr<TFormMain> startWindow() {
    auto form = std::make_unique<TFormMain>();
    form->create();
    form->show();
    // A window that is not reported as exposed only causes a warning, and the case's own checks
    // decide the result.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("window not exposed");
    return form;
}

} // namespace

class TestStartLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCoversMostOfTheScreen() {
        TestProgramFolder folder;
        auto form = startWindow();
        const QRect screen = form->screen()->availableGeometry();
        const QRect frame(form->pos(), form->size());
        // The frame is 80 percent of the available screen in each direction, within one pixel of
        // rounding.
        QVERIFY2(std::abs(frame.width() - screen.width() * 0.8) <= 1,
                 qPrintable(QString::number(frame.width())));
        QVERIFY2(std::abs(frame.height() - screen.height() * 0.8) <= 1,
                 qPrintable(QString::number(frame.height())));
        // The frame is centered on the available area within one pixel.
        QVERIFY(std::abs(frame.center().x() - screen.center().x()) <= 1);
        QVERIFY(std::abs(frame.center().y() - screen.center().y()) <= 1);

        // The tree shows its names and its first figure columns whole: three of them, or as many as
        // fit while the pages keep more than half of the window.
        browse::ReportTableView* tree = form->browser()->treeScript();
        QHeaderView* header = tree->header();
        const auto whole = [&](int visual) {
            const int logical = header->logicalIndex(visual);
            // A section counts as whole when its right edge lies inside the viewport.
            return header->sectionViewportPosition(logical) + header->sectionSize(logical) <=
                   tree->viewport()->width();
        };
        // Waits for the layout to settle, then requires at least the names and the first figure
        // column to be whole.
        QTRY_VERIFY(whole(1));
        const int pane = form->windowLayout()->panelLeft()->width();
        // Either three figure columns fit, or the left pane has reached its cap; for a 1000-pixel
        // window the cap test is pane >= 449.
        QVERIFY2(whole(3) || pane >= form->width() * 45 / 100 - 1, qPrintable(QString::number(pane)));
        QVERIFY(form->windowLayout()->panelInfo()->width() > form->width() / 2);
    }

    void demoDatabaseOpensOnlyOnTheFirstStart_data() {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("opened");
        QTest::newRow("first start with demo") << true << false << QString::fromLatin1(kDemoDatabase);
        QTest::newRow("first start without demo") << false << false << QString();
        // Settings in sb.ini mark a later start, and then the demo stays closed even though it
        // exists.
        QTest::newRow("later start with demo") << true << true << QString();
    }
    void demoDatabaseOpensOnlyOnTheFirstStart() {
        QFETCH(bool, demo);
        QFETCH(bool, settings);
        QFETCH(QString, opened);
        TestProgramFolder folder;
        if (demo)
            writeDemo(folder);
        if (settings)
            writeSettings(folder, "[Form]\r\nWidth=640\r\nHeight=480\r\n");
        auto form = startWindow();
        QCOMPARE(form->CurrentTableName(), opened);
        // The tree has rows exactly when a database was opened.
        QCOMPARE(form->browser()->treeScript()->model()->rowCount() > 0, !opened.isEmpty());
        if (settings)
            QCOMPARE(form->size(), QSize(640, 480));
    }

    // Widths saved with a small font, shown with a large one: no figure is cut.
    void figureColumnsFitTheirFiguresInAnyFont_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("14 pt") << 14;
        QTest::newRow("24 pt") << 24;
    }
    void figureColumnsFitTheirFiguresInAnyFont() {
        QFETCH(int, points);
        TestProgramFolder folder;
        writeDemo(folder);
        auto form = startWindow();
        browse::ReportTableView* tree = form->browser()->treeScript();
        QVERIFY(tree->model()->rowCount() > 0);
        QFont font = tree->font();
        font.setPointSize(points);
        tree->setFont(font);
        for (const store::Metric& metric : store::kMetrics)
            tree->header()->resizeSection(metric.column, 20);
        form->ApplyOptions();
        tree->expandAll();
        // A huge view keeps the view's own size from limiting the columns.
        tree->resize(4000, 2000);
        QCoreApplication::processEvents();
        for (const store::Metric& metric : store::kMetrics) {
            // Hidden columns show no figures and are not checked.
            if (tree->header()->isSectionHidden(metric.column))
                continue;
            // The delegate's width for the shown cells must fit inside the section; a failure
            // names the metric.
            QVERIFY2(CellWidths::of(*tree, metric.column) <= tree->header()->sectionSize(metric.column),
                     std::string(metric.title).c_str());
        }
    }
};

SV_TEST_APP_MAIN(TestStartLayout)
#include "tst_startlayout.moc"
