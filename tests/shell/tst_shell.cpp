/*
 * Runs the desktop shell under QtTest against a throwaway program folder and checks what the user
 * and the log see. Each case builds a TFormMain inside a TestProgramFolder and drives it through
 * create, close or the event loop. The log is read only after the window has ended. Error cases
 * replace the application-wide ErrorHandler presenter with a lambda that records messages, and put
 * the default back before the lambda's captures go out of scope. The last case starts the real
 * program binary as a second process to check the single-instance hand-off.
 */
#include "programfolder.h"
#include "testapp.h"

#include "common/statusbar.h"
#include "common/tracelog.h"
#include "shell/errorhandler.h"
#include "shell/formmain.h"
#include "shell/singleinstance.h"
#include "store/reportsession.h"
#include "store/sqlite.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace sv::shell;
using sv::StatusBar;

using ProgramFolder = TestProgramFolder;

class TestShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startupAndShutdownLogInOrder() {
        ProgramFolder folder;
        {
            // The window lives in an inner block so its destructor, which writes the shutdown
            // lines, runs before the log is read.
            TFormMain form;
            form.create();
            // With an empty folder no report is selected, which the session reports as -1.
            QCOMPARE(form.session()->CurrentReportId(), -1);
            QVERIFY(form.CurrentTableName().isEmpty());
            // The bold caption list is read from the program folder at startup; a later case
            // deletes that file to show that startup goes on without it.
            QCOMPARE(form.stlBold.isEmpty(), false);
            form.close();
        }
        const QStringList log = folder.logMessages();
        const QStringList prefixes = {"Stratovault version ",
                                      "Path " + folder.dir.path() + "/",
                                      "OS ",
                                      "Free Mem ",
                                      "Create allocation memory thread",
                                      "Read local format settings",
                                      "ThousandSeparator ",
                                      "DecimalSeparator ",
                                      "DateSeparator ",
                                      "TimeSeparator ",
                                      "ListSeparator ",
                                      "CurrencyString ",
                                      "ShortDateFormat ",
                                      "LongDateFormat ",
                                      "TimeAMString ",
                                      "TimePMString ",
                                      "ShortTimeFormat ",
                                      "LongTimeFormat ",
                                      "WLDCurrencySymbol ",
                                      "Open database",
                                      "Refresh table list",
                                      "Load syntax highlighting",
                                      "Load columns",
                                      "Load settings",
                                      "Initialization of the application is completed",
                                      "Terminate allocation memory thread",
                                      "Save columns",
                                      "Save settings",
                                      "Close application"};
        // Equal counts plus the prefix loop fix both the set and the order of the startup and
        // shutdown lines, so any extra or reordered line fails here.
        QCOMPARE(log.size(), prefixes.size());
        for (qsizetype i = 0; i < prefixes.size(); ++i)
            QVERIFY2(log[i].startsWith(prefixes[i]), qPrintable(log[i] + " / " + prefixes[i]));
        // The free memory line, fourth in the log, must end with the fixed unit suffix.
        QVERIFY(log[3].endsWith(QStringLiteral(" \u041Cb")));
        // The OS line carries exactly three dot-separated numbers, for example "OS 6.5.0".
        QVERIFY(QRegularExpression(QStringLiteral(R"(^OS \d+\.\d+\.\d+$)")).match(log[2]).hasMatch());
    }

    void switchedOffLogStopsAfterTheOptionsAreRead() {
        ProgramFolder folder;
        QFile ini(folder.dir.filePath(QStringLiteral("sb.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // BLMAINLOG=0 in the [main] section switches the log off; the file is written before
        // create() so the option is read at startup.
        ini.write("[main]\r\nBLMAINLOG=0\r\n");
        ini.close();
        {
            TFormMain form;
            form.create();
            // The throw happens on the next event loop turn, so it travels the same path as an
            // error raised in a command.
            QTimer::singleShot(0, &form, [] { throw std::runtime_error("not logged"); });
            auto& handler = static_cast<Application*>(qApp)->errorHandler();
            bool shown = false;
            handler.setPresenter([&](const QString&) { shown = true; });
            // Waits until the presenter has run, which proves the error was handled even though
            // nothing of it reaches the log.
            QTRY_VERIFY(shown);
            // The handler belongs to the application and outlives this block, so the presenter
            // that captures the local flag is cleared here.
            handler.setPresenter({});
        }
        const QStringList log = folder.logMessages();
        // Lines written before the options are read still appear, while every later line, error
        // lines included, is absent.
        QVERIFY(log.contains(QStringLiteral("Open database")));
        QVERIFY(!log.contains(QStringLiteral("Initialization of the application is completed")));
        QVERIFY(log.filter(QStringLiteral("Error")).isEmpty());
        QVERIFY(!log.contains(QStringLiteral("Close application")));
    }

    void missingCaptionListsDoNotStopStartup() {
        ProgramFolder folder;
        // Only the bold list is removed; the color list stays in place.
        QFile::remove(folder.dir.filePath(QStringLiteral("stlbold")));
        TFormMain form;
        form.create();
        QVERIFY(form.stlBold.isEmpty());
        QVERIFY(!form.stlColor.isEmpty());
        // Startup still reaches its final log line without the bold list.
        QVERIFY(
            folder.logMessages().contains(QStringLiteral("Initialization of the application is completed")));
    }

    // Only a message ending in a letter or a digit gains a full stop; one ending in ".", "!" or
    // ")" is shown as it is.
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("Disk is full") << QStringLiteral("Disk is full.");
        QTest::newRow("digit") << QStringLiteral("Error 5") << QStringLiteral("Error 5.");
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("exclamation") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
        QTest::newRow("parenthesis") << QStringLiteral("(code 3)") << QStringLiteral("(code 3)");
        // A null message stays null and gains no full stop.
        QTest::newRow("empty") << QString() << QString();
    }
    void fullStopRule() {
        QFETCH(QString, message);
        QTEST(ErrorHandler::withFullStop(message), "shown");
    }

    void errorInCommandIsReportedAndProgramGoesOn() {
        ProgramFolder folder;
        TFormMain form;
        form.create();
        auto& handler = static_cast<Application*>(qApp)->errorHandler();
        QStringList shown;
        handler.setPresenter([&](const QString& message) { shown << message; });
        // Giving the handler the session lets it reset the session's capture and loading states
        // after an error.
        handler.setSession(form.session());
        // Held by a command that the error ends before its scopes do.
        std::optional capturing{form.session()->beginCapture()};
        std::optional loading{form.session()->beginLoading()};
        // The wait cursor, like the two flags, is left set by the failing command and must be gone
        // after the error is handled.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);

        // A command throws while it runs inside the event loop.
        QTimer::singleShot(0, &form,
                           [] { throw sv::store::DatabaseError(QStringLiteral("Table is locked")); });
        QTRY_COMPARE(shown.size(), 1);
        // The shown text gains a full stop by the same rule that fullStopRule checks.
        QCOMPARE(shown[0], QStringLiteral("Table is locked."));
        QVERIFY(!form.session()->CapturingReport());
        QVERIFY(!form.session()->LoadingReport());
        QVERIFY(!QGuiApplication::overrideCursor());
        const QStringList log = folder.logMessages();
        QVERIFY(log.contains(QStringLiteral("Error Table is locked")));
        // Each error writes two log lines: the message and the exception's class name.
        QVERIFY(log.contains(QStringLiteral("Error Class sv::store::DatabaseError")));

        // The event loop still runs.
        bool ranLater = false;
        QTimer::singleShot(0, &form, [&] { ranLater = true; });
        QTRY_VERIFY(ranLater);
        // Restores the default presenter before the captured list leaves scope.
        handler.setPresenter({});
    }

    void statusPanels() {
        // At the design's font size the design's widths hold exactly.
        StatusBar bar(nullptr, sv::UiScale(1.0));
        // 1000 gives the wide 240 panel, while 700 and 761 give 120, so the switch to the wide
        // width lies above 761.
        QCOMPARE(StatusBar::rangePanelWidth(1000), 240);
        QCOMPARE(StatusBar::rangePanelWidth(700), 120);
        QCOMPARE(StatusBar::rangePanelWidth(761), 120);
        // Following a 1000-pixel window sets both the bars-to-load panel and the position panel to
        // the wide width.
        bar.followWindowWidth(1000);
        QCOMPARE(bar.panelWidth(StatusBar::BarsToLoad), 240);
        QCOMPARE(bar.panelWidth(StatusBar::PositionSizing), 240);
        bar.updateMemoryPanel();
        QVERIFY(bar.panelText(StatusBar::AllocationMemory).endsWith(QStringLiteral(" KB")));
        QVERIFY(StatusBar::residentKilobytes() > 0);
    }

    void secondStartRestoresFirstAndEndsSilently() {
        QTemporaryDir runtime;
        // qputenv changes this process's environment, and the second process copies it through
        // systemEnvironment, so both processes use the same fresh runtime directory.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        ProgramFolder first;
        InstanceMessenger messenger;
        // In the fresh runtime directory start() returns false and leaves this process listening.
        QVERIFY(!messenger.start());
        QVERIFY(messenger.isListening());
        // The named instance check must also report this process as the first.
        QVERIFY(IsFirstInstance(QStringLiteral("StratovaultMutex")));
        TFormMain form;
        // A query from a later start restores this window, which is minimized first so the restore
        // can be seen.
        connect(&messenger, &InstanceMessenger::queryReceived, &form, &TFormMain::restoreFromMinimized);
        form.showMinimized();
        QVERIFY(form.isMinimized());

        QTemporaryDir secondHome;
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A separate home keeps the second process's files apart, so its log can be checked for
        // absence below.
        env.insert(QStringLiteral("STRATOVAULT_HOME"), secondHome.path());
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(SV_BIN_DIR "/stratovault"), {});
        // Allows twenty seconds before giving up on the second process.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("already running"));
        // The second start's query reaches the messenger, which un-minimizes the form.
        QTRY_VERIFY(!form.isMinimized());
        // No window was created: the second process wrote no log.
        QVERIFY(!QFile::exists(secondHome.filePath(QStringLiteral("log.txt"))));
    }
};

SV_TEST_APP_MAIN(TestShell)
#include "tst_shell.moc"
