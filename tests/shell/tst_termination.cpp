/*
 * Sends SIGTERM or SIGHUP to the running program while a box, dialog or menu is open, and checks
 * that the program ends as a close would end it. Each case opens a fixture database, selects its
 * first report, types into the note and then installs TerminationSignals on the window. A
 * zero-delay timer opens the chosen box inside the main loop. A 10 ms watch timer sends the signal
 * once openBox finds the box, and a 10 s timer ends a run that hangs. After the loop the test
 * checks the exit code, that the box is gone and the window hidden, the log, that the typed note
 * was stored and that no report was deleted.
 */
#include "programfolder.h"
#include "testapp.h"

#include "common/messagebox.h"
#include "shell/formmain.h"
#include "shell/terminationsignals.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/fixture.h"
#include "store/reporttable.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <unistd.h>

using namespace sv;
using options::Command;

namespace {

// The box, dialog or menu a user may have open when the session ends.
enum class Open { ErrorBox, AboutBox, GroupDeleteQuestion, OptionsDialog, TreeMenu };

// A top-level window other than the main one that is on screen, or the open popup menu.
QWidget* openBox(const QWidget& main) {
    // Menus are popups rather than dialogs, so they are looked for first.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != &main && widget->isVisible() && (qobject_cast<QDialog*>(widget) || widget->isModal()))
            return widget;
    return nullptr;
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalWithABoxOpenEndsInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("open");
        QTest::newRow("SIGTERM, error box") << SIGTERM << int(Open::ErrorBox);
        QTest::newRow("SIGHUP, error box") << SIGHUP << int(Open::ErrorBox);
        QTest::newRow("SIGTERM, about box") << SIGTERM << int(Open::AboutBox);
        QTest::newRow("SIGTERM, group delete question") << SIGTERM << int(Open::GroupDeleteQuestion);
        QTest::newRow("SIGHUP, options dialog") << SIGHUP << int(Open::OptionsDialog);
        QTest::newRow("SIGTERM, reports tree menu") << SIGTERM << int(Open::TreeMenu);
    }
    void signalWithABoxOpenEndsInOrder() {
        QFETCH(int, signal);
        QFETCH(int, open);
        TestProgramFolder folder;
        store::DatabaseFolder db(folder.path(QStringLiteral("db")));
        store::writeFixtureDatabase(db, QStringLiteral("t"), folder.path(QStringLiteral("dictionary")), 8, 7);
        qint64 shownId = 0;
        qint64 reports = 0;
        bool boxReturned = false;
        bool timedOut = false;
        int exitCode = -1;
        {
            auto form = std::make_unique<shell::TFormMain>();
            form->create();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QComboBox* chooser = form->databases()->chooser();
            // Switches the chooser to the fixture database named "t".
            chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
            browse::ReportBrowser& browser = *form->browser();
            QModelIndex group = browser.treeModel().index(0, 0);
            // Walks down through first children until it reaches a level-3 node or a leaf, which
            // is the first report.
            while (browser.treeModel().rowCount(group) > 0 && browser.treeModel().node(group)->level < 3)
                group = browser.treeModel().index(0, 0, group);
            browser.treeScript()->setCurrentIndex(group); // the first report, shown
            shownId = browser.session().CurrentReportId();
            QVERIFY(shownId > 0);
            // The report count taken before the signal is compared after it, to show whether the
            // delete question deleted anything.
            reports = browser.treeModel().reportCount();
            // Typed, not yet stored.
            auto* note = form->findChild<QPlainTextEdit*>(QStringLiteral("EditNote"));
            note->moveCursor(QTextCursor::End);
            QTest::keyClicks(note, QStringLiteral(" typed before logout"));

            shell::TerminationSignals termination;
            termination.endOnSignal(*form);

            // The box comes up inside the main loop, as from a command.
            QTimer::singleShot(0, form.get(), [&] {
                // Each case opens a single box, dialog or menu, so the signal always finds one
                // kind of window.
                switch (Open(open)) {
                case Open::ErrorBox:
                    // Ownerless, as a capture's error shows while the host is in front.
                    showProgramError(
                        QStringLiteral("Performance - Timeout while Performance data transfer."));
                    break;
                case Open::AboutBox:
                    form->actions()[Command::AHelp_About]->trigger();
                    break;
                case Open::GroupDeleteQuestion:
                    // Selecting the top-level item makes the delete act on a whole group.
                    browser.treeScript()->setCurrentIndex(browser.treeModel().index(0, 0));
                    form->actions()[Command::AReport_Delete]->trigger();
                    break;
                case Open::OptionsDialog:
                    form->actions()[Command::AOptions_Options]->trigger();
                    break;
                case Open::TreeMenu:
                    Q_EMIT browser.treeScript()->customContextMenuRequested(QPoint(5, 5));
                    break;
                }
                // The box runs its own loop, so this flag is set only after the box has returned.
                boxReturned = true;
            });
            QPointer<QWidget> box;
            bool signalled = false;
            QTimer watch;
            connect(&watch, &QTimer::timeout, form.get(), [&] {
                // Keeps checking until a box appears, then signals once; later ticks return early.
                if (signalled || !(box = openBox(*form)))
                    return;
                // The flag is set before the kill, so a later tick cannot send a second signal.
                signalled = true;
                ::kill(::getpid(), signal);
            });
            watch.start(10);
            // A program that never ends fails here instead of hanging the test.
            QTimer::singleShot(10000, form.get(), [&] {
                timedOut = true;
                // Exit code 1 and the flag both mark a run that the signal did not end.
                QCoreApplication::exit(1);
            });
            // Runs the main loop, in which the box opens and the signal must end the program with
            // exit code 0.
            exitCode = QCoreApplication::exec();
            // Stopped so that no tick runs while the window is torn down.
            watch.stop();
            QVERIFY(!timedOut);
            QCOMPARE(exitCode, 0);
            QVERIFY(signalled);
            // Closed, or gone with the command that showed it.
            QVERIFY(!box || box->isHidden());
            QVERIFY(boxReturned);
            QVERIFY(form->isHidden());
            QVERIFY(!openBox(*form));
        }
        // The window ended as on a click on its close button.
        QVERIFY(folder.logMessages().contains(QStringLiteral("Close application")));
        store::ReportTable table(db, QStringLiteral("t"));
        // The note typed before the signal was stored in the shown report's NoteBlob field.
        QVERIFY(table.readField(shownId, QStringLiteral("NoteBlob"))
                    .toByteArray()
                    .contains("typed before logout"));
        // A question ended by the signal counts as No.
        QCOMPARE(table.recordCount(), reports);
    }
};

SV_TEST_APP_MAIN(TestTermination)
#include "tst_termination.moc"
