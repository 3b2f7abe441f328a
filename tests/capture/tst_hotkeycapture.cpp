/*
 * Tests the main window's system-wide Add key and its options dialog on a private X display made
 * in main. Each test gets a fresh TestProgramFolder with a table "t" and a settings file written
 * by init; openForm builds a TFormMain and selects that table, and cleanup destroys the form and
 * kills any host still running. Message boxes are recorded in m_boxes, and OtherXClient plays a
 * second X client that grabs keys, presses them and takes the focus. openOptions opens the dialog
 * through the window's own action.
 */
#include "../options/xclient.h"
#include "../shell/programfolder.h"
#include "privatedisplay.h"
#include "testbed.h"

#include "browse/reportbrowser.h"
#include "browse/tables/reporttableview.h"
#include "capture/desktop/remotedesktop.h"
#include "capture/hostaccess.h"
#include "common/messagebox.h"
#include "options/formoptions.h"
#include "options/hotkeyedit.h"
#include "options/hotkeymanager.h"
#include "shell/application.h"
#include "shell/formmain.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reportsession.h"
#include "store/reporttable.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace sv;

namespace {

// The X modifier mask grabbed together with keysym k, standing for the Ctrl+Alt+K that init writes
// into the settings.
constexpr quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// The delegate's size hint for an empty option and an invalid index, which these tests compare
// with the row height the options gave the view.
int rowHeight(const QTreeView* view) {
    return view->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();
}

} // namespace

// The Add command's system-wide key in the program's window, on an X server of this test alone
// with another client that grabs keys, presses them and holds the focus; and the options dialog
// as the window opens it.
class TestHotKeyCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keyCapturesWhileAnotherWindowIsInFront();
    void keyHeldByAnotherClient();
    void dialogReleasesTheOldKey();
    void dialogPageRemembered();
    void rowHeightAppliedOnOk();
    void cancelKeepsTheViewsAfterAHandEdit();
    void restartGivesBackTheDialogsValues();

private:
    void writeSettings(const QByteArray& extra);
    void openForm();
    // Opens the options dialog as the window's command does and gives it.
    options::TFormOptions* openOptions();
    [[nodiscard]] int storedReports() const;

    QTemporaryDir m_desktop;
    QProcess m_host;
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<shell::TFormMain> m_form;
    QStringList m_boxes;
};

void TestHotKeyCapture::initTestCase() {
    useTestDesktopAndRecordBoxes(m_desktop, m_boxes);
}

// Every test starts with an empty box list, a new program folder and a table "t" built from that
// folder's dictionary.
void TestHotKeyCapture::init() {
    m_boxes.clear();
    m_folder = std::make_unique<TestProgramFolder>();
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    db.createTable(QStringLiteral("t"),
                   store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
    // Not Ctrl+Alt and a function key: the X server switches terminals on those.
    writeSettings("[HotKeys]\r\nstrHotKeysSaveReports=Ctrl+Alt+K\r\n");
}

// The form goes first; a host still running is killed and given five seconds to end before the
// next test.
void TestHotKeyCapture::cleanup() {
    m_form.reset();
    if (m_host.state() != QProcess::NotRunning) {
        m_host.kill();
        m_host.waitForFinished(5000);
    }
}

// The file is truncated, so each call replaces every setting: a later call, as in
// cancelKeepsTheViewsAfterAHandEdit, drops the [HotKeys] line written by init. A failing QVERIFY
// here leaves only this function.
void TestHotKeyCapture::writeSettings(const QByteArray& extra) {
    QFile ini(m_folder->path(QStringLiteral("sb.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // No sound device under the test's X server; the window does not stay above the other client's.
    ini.write("[Main]\r\nblMainSignal=0\r\nblMainStayOnTop=0\r\n" + extra);
}

void TestHotKeyCapture::openForm() {
    m_form = std::make_unique<shell::TFormMain>();
    m_form->create();
    QComboBox* chooser = m_form->databases()->chooser();
    chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
    QCOMPARE(m_form->CurrentTableName(), QStringLiteral("t"));
}

// Triggering the action returns while the dialog is shown, so it is found among the form's
// children; a dialog closed earlier can still be a child, hence only a visible one is given, or
// nullptr when none is.
options::TFormOptions* TestHotKeyCapture::openOptions() {
    m_form->actions()[options::Command::AOptions_Options]->trigger();
    // A closed dialog lingers until the event loop deletes it.
    for (options::TFormOptions* dialog : m_form->findChildren<options::TFormOptions*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Opens the table afresh and counts its rows; one Id column and tree order are enough, as only the
// count is used.
int TestHotKeyCapture::storedReports() const {
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    store::ReportTable table(db, QStringLiteral("t"));
    int count = 0;
    table.scan({QStringLiteral("Id")}, store::ReportTable::Order::Tree,
               [&](const store::Statement&) { ++count; });
    return count;
}

void TestHotKeyCapture::keyCapturesWhileAnotherWindowIsInFront() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_host.setProcessEnvironment(env);
    m_host.setProcessChannelMode(QProcess::ForwardedChannels);
    m_host.start(QStringLiteral(SV_BIN_DIR "/sv-standin"),
                 {QStringLiteral(SV_TESTDATA_DIR "/capture-chart")});
    QVERIFY(m_host.waitForStarted(10000));
    {
        capture::RemoteDesktop desktop(m_desktop.path(), 1000);
        capture::HostAccess access(desktop);
        QTRY_VERIFY_WITH_TIMEOUT(access.FindHostWindow() != 0, 20000);
    }
    openForm();
    m_form->show();
    QVERIFY(m_form->addReportHotKeyId() != 0);

    // The other client shows its window and keeps the focus, so the key can reach the form only
    // through its system-wide registration.
    OtherXClient other;
    QVERIFY(other.isConnected());
    other.showFocusedWindow();
    QVERIFY(other.hasFocus());
    QVERIFY(!m_form->isActiveWindow());
    other.press({keysym::controlL, keysym::altL, keysym::k});
    // The press leads to exactly one stored report within 30 s, with no message box and the focus
    // still with the other client.
    QTRY_COMPARE_WITH_TIMEOUT(storedReports(), 1, 30000);
    QTRY_VERIFY(!m_form->session()->CapturingReport());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    QVERIFY(other.hasFocus());
}

void TestHotKeyCapture::keyHeldByAnotherClient() {
    OtherXClient other;
    // The other client holds Ctrl+Alt+K first, so the form's registration fails: id 0, no
    // registration and one log line, yet the action keeps the key as its shortcut.
    QVERIFY(other.grab(keysym::k, ctrlAlt));
    openForm();
    QCOMPARE(m_form->addReportHotKeyId(), quint16(0));
    QVERIFY(m_form->hotKeyManager()->registrations().empty());
    QCOMPARE(m_folder->logMessages().count(
                 QStringLiteral("System-wide key not registered: another program holds it")),
             1);
    QAction* add = m_form->actions()[options::Command::ASave_Execute];
    QCOMPARE(add->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+K")));

    // Inside the window the key still runs Add (which finds no host here).
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QSignalSpy triggered(add, &QAction::triggered);
    // Inside the active window the action's shortcut still fires once, and with no host running it
    // shows one box.
    QTest::keyClick(m_form.get(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(triggered.count(), 1);
    QTRY_COMPARE(m_boxes, QStringList{QStringLiteral("Wealth-Lab Developer/Pro is not running.")});
}

void TestHotKeyCapture::dialogReleasesTheOldKey() {
    openForm();
    const quint16 before = m_form->addReportHotKeyId();
    QVERIFY(before != 0);
    OtherXClient other;
    // While the form holds the key no other client can grab it.
    QVERIFY(!other.grab(keysym::k, ctrlAlt));

    options::TFormOptions* dialog = openOptions();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    auto* field = dialog->findChild<options::HotKeyEdit*>(QStringLiteral("strHotKeysSaveReports"));
    // The field starts from the key written by init.
    QCOMPARE(field->shortcut(), options::Shortcut(0xC04B));
    field->setShortcut(0xC04A); // Ctrl+Alt+J
    dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    QTRY_VERIFY(!m_form->findChild<options::TFormOptions*>());

    QCOMPARE(m_form->options().strHotKeysSaveReports, QStringLiteral("Ctrl+Alt+J"));
    QVERIFY(m_form->addReportHotKeyId() != 0);
    QCOMPARE(m_form->hotKeyManager()->registrations().size(), size_t(1));
    QCOMPARE(m_form->hotKeyManager()->registrations().front().value, options::Shortcut(0xC04A));
    // After OK the old key is free for others and the new one is held by the form.
    QVERIFY(other.grab(keysym::k, ctrlAlt));
    QVERIFY(!other.grab(keysym::j, ctrlAlt));
    QCOMPARE(m_form->actions()[options::Command::ASave_Execute]->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Alt+J")));
    // Only one opening has happened so far, hence exactly one log line.
    QCOMPARE(m_folder->logMessages().count(QStringLiteral("Open options")), 1);

    // A cleared field: no key, in the window or system-wide.
    dialog = openOptions();
    QVERIFY(dialog);
    dialog->findChild<options::HotKeyEdit*>(QStringLiteral("strHotKeysSaveReports"))->clear();
    dialog->confirm();
    QCOMPARE(m_form->options().strHotKeysSaveReports, QString());
    QCOMPARE(m_form->addReportHotKeyId(), quint16(0));
    QVERIFY(m_form->actions()[options::Command::ASave_Execute]->shortcut().isEmpty());
    QVERIFY(other.grab(keysym::j, ctrlAlt));
}

void TestHotKeyCapture::dialogPageRemembered() {
    openForm();
    options::TFormOptions* dialog = openOptions();
    QVERIFY(dialog);
    QCOMPARE(dialog->pageIndex(), 0);
    // The page is kept by the form even when the dialog is cancelled; reopening selects its tree
    // item with both ancestor levels expanded.
    dialog->selectPage(14);
    dialog->reject();
    QTRY_VERIFY(!m_form->findChild<options::TFormOptions*>());
    QCOMPARE(m_form->OptionsPageIndex, 14);

    dialog = openOptions();
    QVERIFY(dialog);
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("TreeOptions"));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Highlighting"));
    QVERIFY(tree->currentItem()->parent()->isExpanded());
    QVERIFY(tree->currentItem()->parent()->parent()->isExpanded());
    dialog->reject();
}

void TestHotKeyCapture::rowHeightAppliedOnOk() {
    openForm();
    options::TFormOptions* dialog = openOptions();
    QVERIFY(dialog);
    dialog->findChild<QSpinBox*>(QStringLiteral("intTreeScriptRowHeight"))->setValue(100);
    dialog->findChild<QSpinBox*>(QStringLiteral("intTreePerfRowHeight"))->setValue(100);
    // confirm applies the heights to both views at once and writes the script tree's height into
    // the settings.
    dialog->confirm();
    QCOMPARE(rowHeight(m_form->browser()->treeScript()), 100);
    QCOMPARE(rowHeight(m_form->browser()->treePerf()), 100);
    QCOMPARE(m_form->settings().readInteger(QStringLiteral("TreeScript"),
                                            QStringLiteral("intTreeScriptRowHeight"), 0),
             100);
}

void TestHotKeyCapture::cancelKeepsTheViewsAfterAHandEdit() {
    openForm();
    // With no TreeScript setting the script tree's rows are 15 high.
    QCOMPARE(rowHeight(m_form->browser()->treeScript()), 15);
    // Edited by hand while the program runs.
    writeSettings("[TreeScript]\r\nintTreeScriptRowHeight=40\r\n");
    options::TFormOptions* dialog = openOptions();
    QVERIFY(dialog);
    // The dialog reads the file afresh when it opens, so it shows the hand-edited 40; cancelling
    // leaves the views at 15, while confirming, even unchanged, applies 40.
    QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("intTreeScriptRowHeight"))->value(), 40);
    dialog->reject();
    QCOMPARE(rowHeight(m_form->browser()->treeScript()), 15);

    dialog = openOptions();
    QVERIFY(dialog);
    dialog->confirm();
    QCOMPARE(rowHeight(m_form->browser()->treeScript()), 40);
}

void TestHotKeyCapture::restartGivesBackTheDialogsValues() {
    openForm();
    options::TFormOptions* dialog = openOptions();
    QVERIFY(dialog);
    dialog->findChild<QSpinBox*>(QStringLiteral("frtTreeScriptFloat"))->setValue(5);
    dialog->findChild<QComboBox*>(QStringLiteral("intTreeScriptLineMode"))->setCurrentIndex(0);
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("MemoColor"))
        ->setPlainText(QStringLiteral("Net Profit"));
    dialog->confirm();
    // A copy taken after confirm; the second form must read back an equal set.
    const options::Options stored = m_form->options();
    QCOMPARE(m_form->stlColor, QStringList{QStringLiteral("Net Profit")});
    // The second form is made only after the first is gone and reads everything back from the
    // stored settings.
    m_form.reset();

    openForm();
    QCOMPARE(m_form->options(), stored);
    QCOMPARE(m_form->options().frtTreeScriptFloat, 5);
    QCOMPARE(m_form->stlColor, QStringList{QStringLiteral("Net Profit")});
}

int main(int argc, char* argv[]) {
    // The private display is made, and LC_ALL set, before the application is built.
    PrivateDisplay display;
    qputenv("LC_ALL", "en_US.UTF-8");
    shell::Application app(argc, argv);
    TestHotKeyCapture test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeycapture.moc"
