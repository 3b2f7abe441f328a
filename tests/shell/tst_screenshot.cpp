#include "programfolder.h"
#include "testapp.h"

#include "browse/codeeditor.h"
#include "browse/profit/profitpage.h"
#include "common/statusbar.h"
#include "demodatabase.h"
#include "highlight/attributes.h"
#include "shell/floatingwindow.h"
#include "shell/formmain.h"
#include "shell/mainwindowlayout.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabBar>

using namespace sv;

// Renders the main window with a loaded report into PNG files beside the tests (artifacts/), for people
// to look at; nothing is compared pixel by pixel. With SV_SCREENSHOT_DIR set they are written there as
// well: scripts/update-screenshots.sh makes the pictures of docs/ that way, once at the built-in scale
// and once with QT_SCALE_FACTOR=2 (those named "@2x").
namespace {

// Saves a picture under artifacts/ and, when asked for, in SV_SCREENSHOT_DIR; "@2x" marks a scaled run.
bool savePicture(const QPixmap& picture, const QString& name) {
    const QString file =
        name + (qApp->devicePixelRatio() > 1 ? QStringLiteral("@%1x.png").arg(qApp->devicePixelRatio())
                                             : QStringLiteral(".png"));
    const QString artifacts = QDir::currentPath() + QStringLiteral("/artifacts");
    QDir().mkpath(artifacts);
    if (!picture.save(artifacts + u'/' + file))
        return false;
    const QString docs = qEnvironmentVariable("SV_SCREENSHOT_DIR");
    return docs.isEmpty() || picture.save(QDir(docs).filePath(file));
}

// The first report of the first ChartScript script, so that every page has something to show.
void selectFirstReport(browse::ReportBrowser& browser) {
    const QModelIndex chartScript = browser.treeModel().index(0, 0);
    QCOMPARE(chartScript.data().toString(), QStringLiteral("ChartScript"));
    browser.treeScript()->setCurrentIndex(browser.treeModel().index(
        0, 0, browser.treeModel().index(0, 0, browser.treeModel().index(0, 0, chartScript))));
    QVERIFY(browser.session().CurrentReportId() > 0);
}

// A dark desktop palette, as a dark desktop theme gives it to Qt.
QPalette darkDesktopPalette() {
    QPalette p;
    const QColor window(53, 53, 56);
    const QColor text(225, 225, 225);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(35, 35, 38));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(45, 45, 48));
    p.setColor(QPalette::Dark, QColor(30, 30, 32));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(90, 160, 240));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return p;
}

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
        QVERIFY(browser.session().CurrentReportId() > 0);

        auto* tabs = form.findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
        const QStringList pages{QStringLiteral("performance"), QStringLiteral("trades"),
                                QStringLiteral("profit"), QStringLiteral("script")};
        for (int i = 0; i < pages.size(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(50);
            QVERIFY(savePicture(form.grab(), QStringLiteral("main-window-%1").arg(pages[i])));
        }

        // The filter line at work and the monthly returns in place of the equity table.
        tabs->setCurrentIndex(2);
        form.findChild<browse::ProfitPage*>()->showPeriods(true);
        browser.filterLine()->setText(QStringLiteral("Net Profit % > 0 and Trades >= 5"));
        QTest::qWait(50);
        QVERIFY(savePicture(form.grab(), QStringLiteral("main-window-filter-periods")));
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
        QVERIFY(savePicture(form.grab(), QStringLiteral("main-window-comparison")));
    }

    // The whole window at its built-in size and filling a 1280 x 1024 screen (in device pixels, so a
    // scaled run shows what a 2x desktop of that size gives), a report loaded and every status panel
    // filled, to see that no text is cut; and its Profit page, whose charts must stay readable.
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
        const qreal scale = qApp->devicePixelRatio();
        if (size.isValid())
            form.resize((QSizeF(size) / scale).toSize());
        else
            form.resize(form.windowLayout()->scale().px(696), form.windowLayout()->scale().px(564));
        showWithDemoReports(form);
        browse::ReportBrowser& browser = *form.browser();
        selectFirstReport(browser);
        form.status()->setPanelText(StatusBar::SaveTime, QStringLiteral("1234 ms"));
        form.status()->updateMemoryPanel();
        QTest::qWait(100);
        const QString tag = QLatin1String(QTest::currentDataTag());
        QVERIFY(
            savePicture(form.windowLayout()->floatingWindow()->grab(), QStringLiteral("floating-window")));
        QVERIFY(savePicture(form.grab(), QStringLiteral("main-window-%1").arg(tag)));

        auto* tabs = form.findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
        tabs->setCurrentIndex(2);
        QTest::qWait(50);
        QVERIFY(savePicture(form.grab(), QStringLiteral("main-window-profit-%1").arg(tag)));
        // The plot keeps room for a few value labels whatever the scale.
        const auto* profit = form.findChild<browse::ProfitPage*>();
        QVERIFY2(profit->chart()->plotRect().height() >= 4 * profit->chart()->fontMetrics().height(),
                 qPrintable(QString::number(profit->chart()->plotRect().height())));
        // The status bar lies inside the window.
        QVERIFY(form.rect().contains(form.status()->geometry()));
    }

    // Under a dark desktop palette the whole window is dark, charts and editors included.
    void mainWindowWithDarkPalette() {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkDesktopPalette());
        TestProgramFolder folder;
        writeDemoReports(folder);
        {
            shell::TFormMain form;
            form.create();
            form.resize(1180, 720);
            showWithDemoReports(form);
            selectFirstReport(*form.browser());
            auto* tabs = form.findChild<QTabBar*>(QStringLiteral("JvTabBar1"));
            const QStringList pages{QStringLiteral("performance"), QStringLiteral("trades"),
                                    QStringLiteral("profit"), QStringLiteral("script")};
            for (int i = 0; i < pages.size(); ++i) {
                tabs->setCurrentIndex(i);
                QTest::qWait(50);
                QVERIFY(savePicture(form.grab(), QStringLiteral("main-window-dark-%1").arg(pages[i])));
            }
            // The chart's background is the palette's base, not white.
            const auto* chart = form.findChild<browse::ProfitChart*>();
            QVERIFY(chart->toImage().pixelColor(2, 2).lightness() < 80);
            // The script's default colours read on the dark editor they are shown on.
            const auto* editor = form.findChild<browse::CodeEditor*>();
            const QColor base = editor->palette().color(QPalette::Base);
            const highlight::Rgb baseRgb{std::uint8_t(base.red()), std::uint8_t(base.green()),
                                         std::uint8_t(base.blue())};
            const auto* attributes = form.findChild<highlight::HighlightAttributes*>();
            for (int id = 0; id < highlight::kAttributeCount; ++id) {
                const highlight::Attribute& attribute = attributes->attribute(highlight::AttributeId(id));
                if (attribute.foreground)
                    QVERIFY2(highlight::contrastRatio(*attribute.foreground, baseRgb) >= 4.4,
                             qPrintable(attribute.name.toString()));
            }
        }
        QApplication::setPalette(before);
    }
};

SV_TEST_APP_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
