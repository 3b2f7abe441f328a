// Times loading one big report into every page of the main window: 20,000 trades, 100,000 bars
// and a 50,000-line script. Run by hand under a display: build/<dir>/bench/bench_window
#include "browse/codeeditor.h"
#include "shell/application.h"
#include "shell/formmain.h"
#include "store/blobs.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace sv;

int main(int argc, char** argv) {
    // A temporary home with a copy of the dictionary is named in STRATOVAULT_HOME before the
    // application object is made.
    QTemporaryDir home;
    QFile::copy(QStringLiteral(SV_DICTIONARY), home.filePath(QStringLiteral("dictionary")));
    qputenv("STRATOVAULT_HOME", home.path().toUtf8());
    shell::Application app(argc, argv);

    {
        // The folder and table live in this block only, so they are closed before the main window
        // opens the database.
        store::DatabaseFolder db(home.filePath(QStringLiteral("db")));
        db.createTable(QStringLiteral("big"), store::Dictionary::fromFile(QStringLiteral(SV_DICTIONARY)));
        QList<store::TTradeRecord> trades(20000);
        for (int i = 0; i < trades.size(); ++i) {
            trades[i].position.set(i % 2 ? u"Long" : u"Short");
            trades[i].symbol.set(u"MSFT");
            trades[i].entryDate = 40000 + i;
            trades[i].exitDate = 40001 + i;
            // Net profits cycle from -150 to 149; the dates step by one from 40000.
            trades[i].netProfit = float(i % 300) - 150;
        }
        QList<store::TChartScriptEquityRecord> bars(100000);
        for (int i = 0; i < bars.size(); ++i)
            bars[i] = {30000.0 + i, float((i % 5000) - 2500), 10000.0f, 20.0f + float(i % 97)};
        QStringList script;
        // Each line carries its own index in a comment, so no two of the 50,000 lines are alike.
        for (int i = 0; i < 50000; ++i)
            script << QStringLiteral(
                          "  if PriceClose(Bar) > SMA(Bar, #Close, %1) then BuyAtMarket(Bar + 1, ''); { %2 }")
                          .arg(i % 50)
                          .arg(i);
        store::ReportTable table(db, QStringLiteral("big"));
        // The only report in the fresh table; it is later loaded by Id 1.
        table.insert({{QStringLiteral("Script"), QStringLiteral("Big")},
                      {QStringLiteral("SymbolName"), QStringLiteral("MSFT")},
                      {QStringLiteral("Test"), 1},
                      {QStringLiteral("PosSizing"), QStringLiteral("$10000 Dollar")},
                      {QStringLiteral("PerfBlob"), QByteArray("h\r\nNet Profit\t1\t2\t3\t4\r\n")},
                      {QStringLiteral("TradesBlob"), store::encodeTrades(trades)},
                      {QStringLiteral("EquityBlob"), store::encodeChartScriptEquity(bars)},
                      {QStringLiteral("ScriptBlob"), store::encodeTextBlob(script)},
                      {QStringLiteral("NoteBlob"), QByteArray("note\r\n")}});
    }

    shell::TFormMain form;
    form.create();
    form.resize(1200, 800);
    form.show();
    QComboBox* chooser = form.databases()->chooser();
    // The database is chosen by its name in the chooser, and processEvents lets the choice take
    // effect before any timing starts.
    chooser->setCurrentIndex(chooser->findText(QStringLiteral("big")));
    QCoreApplication::processEvents();

    browse::ReportBrowser& browser = *form.browser();
    QElapsedTimer timer;
    // Two passes, the first with the Script load option off and the second with it on.
    for (const bool withScript : {false, true}) {
        form.actions()[sv::options::Command::ALoadOpt_Script]->setChecked(withScript);
        // The session is set with NoReport before each load and forgotten after it, so both passes
        // start from the same state.
        browser.session().showReport(1, QString(), store::ReportMode::NoReport);
        timer.start();
        browser.LoadReport(1);
        // The first printed figure is LoadReport alone; the second also covers processEvents,
        // which brings the first paint.
        const qint64 load = timer.elapsed();
        QCoreApplication::processEvents();
        std::printf("load report, 20,000 trades + 100,000 bars%s: %lld ms (%lld ms with the first paint)\n",
                    withScript ? " + 50,000-line script" : "", static_cast<long long>(load),
                    static_cast<long long>(timer.elapsed()));
        browser.session().forgetReport();
    }

    // The Script page of that report: shown, then jumped to its end and scrolled, each painted.
    auto* editor = form.findChild<browse::CodeEditor*>(QStringLiteral("EditScript"));
    // Walks up from the editor until the parent is a QStackedWidget; that child is the Script
    // page. If no such parent exists, the block below is skipped.
    QWidget* page = editor;
    while (page && page->parentWidget() && !qobject_cast<QStackedWidget*>(page->parentWidget()))
        page = page->parentWidget();
    if (auto* pages = page ? qobject_cast<QStackedWidget*>(page->parentWidget()) : nullptr) {
        timer.start();
        pages->setCurrentWidget(page);
        // repaint paints at once, so the figure includes the painting.
        editor->viewport()->repaint();
        std::printf("show the Script page of the 50,000-line script: %lld ms\n",
                    static_cast<long long>(timer.elapsed()));
        timer.start();
        // The scroll bar's maximum as the top row jumps to the end of the script.
        editor->setTopRow(editor->verticalScrollBar()->maximum());
        editor->viewport()->repaint();
        std::printf("jump to its end and paint: %lld ms\n", static_cast<long long>(timer.elapsed()));
        timer.start();
        for (int i = 0; i < 100; ++i) {
            // 100 steps of 3 rows move 300 rows up, with a paint after each step.
            editor->setTopRow(editor->topRow() - 3);
            editor->viewport()->repaint();
        }
        std::printf("scroll up by 3 rows and paint, 100 times: %lld ms\n",
                    static_cast<long long>(timer.elapsed()));

        // With the Script page in front the script is built at once.
        browser.session().showReport(1, QString(), store::ReportMode::NoReport);
        // The figure covers the load and the processing of events after it, with the Script page
        // already current.
        timer.start();
        browser.LoadReport(1);
        QCoreApplication::processEvents();
        std::printf("load the report again with the Script page in front: %lld ms\n",
                    static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
