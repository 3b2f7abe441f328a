#include "programfolder.h"
#include "testapp.h"

#include "browse/profit/profitpage.h"
#include "common/statusbar.h"
#include "demodatabase.h"
#include "shell/floatingwindow.h"
#include "shell/formmain.h"
#include "shell/mainwindowlayout.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"

#include <QComboBox>
#include <QDir>
#include <QTabBar>

using namespace sv;

// Renders the main window with a loaded report into PNG files beside the tests, for people to look
// at; nothing is compared pixel by pixel.
namespace {

// Reports made by the stand-in's backtest engine, so the figures on the pictures agree.
void writeDemoReports(const TestProgramFolder& folder) {
    store::DatabaseFolder db(folder.path(QStringLiteral("db")));
    standin::writeDemoDatabase(db, QStringLiteral("Momentum"), folder.path(QStringLiteral("dictionary")), 40);
}

// Shows the window and opens the demo database with every group expanded.
void showWithDemoReports(shell::TFormMain& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QComboBox* chooser = form.databases()->chooser();
    chooser->setCurrentIndex(chooser->findText(QStringLiteral("Momentum")));
    form.browser()->expandAll();
}

} // namespace

class TestScreenshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainWindowWithAReport() {
        TestProgramFolder folder;
        writeDemoReports(folder);
        shell::TFormMain form;
        form.create();
        form.resize(1180, 720);
        showWithDemoReports(form);
        browse::ReportBrowser& browser = *form.browser();
        // The first ChartScript report, so that every page has something to show.
        const QModelIndex chartScript = browser.treeModel().index(0, 0);
        QCOMPARE(chartScript.data().toString(), QStringLiteral("ChartScript"));
        const QModelIndex report = browser.treeModel().index(
            0, 0, browser.treeModel().index(0, 0, browser.treeModel().index(0, 0, chartScript)));
        browser.treeScript()->setCurrentIndex(report);
        QVERIFY(browser.CurrentReportId > 0);

        const QString artifacts = QDir::currentPath() + QStringLiteral("/artifacts");
        QDir().mkpath(artifacts);
        auto* tabs = form.findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
        const QStringList pages{QStringLiteral("performance"), QStringLiteral("trades"),
                                QStringLiteral("profit"), QStringLiteral("script")};
        for (int i = 0; i < pages.size(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(50);
            const QString file = artifacts + QStringLiteral("/main-window-%1.png").arg(pages[i]);
            QVERIFY(form.grab().save(file));
        }

        // The filter line at work and the monthly returns in place of the equity table.
        tabs->setCurrentIndex(2);
        form.findChild<browse::ProfitPage*>()->showPeriods(true);
        browser.filterLine()->setText(QStringLiteral("Net Profit % > 0 and Trades >= 5"));
        QTest::qWait(50);
        QVERIFY(form.grab().save(artifacts + QStringLiteral("/main-window-filter-periods.png")));
        form.findChild<browse::ProfitPage*>()->showPeriods(false);
        browser.filterLine()->clear();

        // The comparison of this report's script with the next script's first report.
        form.actions()[options::Command::ACompare_First]->trigger();
        const QModelIndex nextScript = browser.treeModel().index(1, 0, chartScript);
        browser.treeScript()->setCurrentIndex(
            browser.treeModel().index(0, 0, browser.treeModel().index(0, 0, nextScript)));
        form.actions()[options::Command::ACompare_Second]->trigger();
        form.actions()[options::Command::ACompare_Compare]->trigger();
        QTest::qWait(100);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("  Comparison  "));
        QVERIFY(form.grab().save(artifacts + QStringLiteral("/main-window-comparison.png")));
    }

    // The whole window at its built-in size and on a large screen, a report loaded and every status
    // panel filled, to see that no text is cut.
    void mainWindowAtSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize();
        QTest::newRow("1280x1024") << QSize(1280, 1024);
    }
    void mainWindowAtSize() {
        QFETCH(QSize, size);
        TestProgramFolder folder;
        writeDemoReports(folder);
        shell::TFormMain form;
        form.create();
        form.move(0, 0);
        if (size.isValid())
            form.resize(size);
        else
            form.resize(form.windowLayout()->scale().px(696), form.windowLayout()->scale().px(564));
        showWithDemoReports(form);
        browse::ReportBrowser& browser = *form.browser();
        const QModelIndex chartScript = browser.treeModel().index(0, 0);
        browser.treeScript()->setCurrentIndex(browser.treeModel().index(
            0, 0, browser.treeModel().index(0, 0, browser.treeModel().index(0, 0, chartScript))));
        form.status()->setPanelText(StatusBar::SaveTime, QStringLiteral("1234 ms"));
        form.status()->updateMemoryPanel();
        QTest::qWait(100);
        const QString artifacts = QDir::currentPath() + QStringLiteral("/artifacts");
        QDir().mkpath(artifacts);
        QVERIFY(form.windowLayout()->floatingWindow()->grab().save(artifacts +
                                                                   QStringLiteral("/floating-window.png")));
        QVERIFY(form.grab().save(
            artifacts + QStringLiteral("/main-window-%1.png").arg(QLatin1String(QTest::currentDataTag()))));
    }
};

SV_TEST_APP_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
