// Splitters, panes and window sizes the user can bring about, with a report shown: the window
// must still answer after each step.
#include "programfolder.h"
#include "testapp.h"

#include "browse/noteeditor.h"
#include "shell/formmain.h"
#include "shell/mainwindowlayout.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/fixture.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace sv;
using namespace sv::shell;
using options::Command;

namespace {

// Ends the test run with a message when the main thread stops coming back: a window caught in an
// endless chain of events would otherwise hang the test instead of failing it.
class Watchdog {
public:
    // Members are built in declaration order, whatever the initialiser list says, and m_thread is
    // declared last. So the mutex, condition variable and timestamps already exist when watch()
    // starts on the new thread. Until the first beat, the limit counts from construction.
    explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
    ~Watchdog() {
        {
            // m_done is set under the lock, and the watcher reads it only while holding that lock,
            // so the change cannot slip in between its test and its wait. The notify cuts the 200
            // ms wait short, and join returns once watch() sees the flag.
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // Each call restarts the limit and names the step a failure report will print. Only the
    // pointer is kept, and every caller here passes a string literal.
    void beat(const char* step) {
        const std::lock_guard lock(m_mutex);
        m_step = step;
        m_last = std::chrono::steady_clock::now();
    }

private:
    // Wakes at least every 200 ms and compares the time since the last beat with the limit. With
    // the 20-second limit used here, the run ends between 20 and about 20.2 seconds after a step
    // stalls. std::_Exit skips destructors and atexit handlers, which the stuck main thread could
    // never finish, and the exit status is 3.
    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            // The m_done test keeps the destructor's own wake-up from being taken for a stall.
            if (!m_done && std::chrono::steady_clock::now() - m_last > m_limit) {
                std::fprintf(stderr, "FAIL: the window stopped answering after: %s\n", m_step);
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    const char* m_step = "start";
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::thread m_thread;
};

// Drags the pane splitter's handle to `extent` pixels from the splitter's start, as a mouse does.
void dragPaneTo(const MainWindowLayout& layout, int extent) {
    // Handle 1 sits between the splitter's first and second widgets.
    QSplitter* splitter = layout.paneSplitter();
    QWidget* handle = splitter->handle(1);
    const bool across = splitter->orientation() == Qt::Horizontal;
    // Both branches take the handle's centre, so the grip does not depend on orientation; only the
    // target does.
    const QPoint grip = across ? QPoint(handle->width() / 2, handle->height() / 2)
                               : QPoint(handle->width() / 2, handle->height() / 2);
    const QPoint from = handle->mapToGlobal(grip);
    const QPoint inSplitter = splitter->mapFromGlobal(from);
    // The target keeps the grip's coordinate across the drag and puts `extent` on the splitter's
    // own axis. In a horizontal splitter, extent 900 means x 900 in splitter coordinates at the
    // grip's height.
    const QPoint to =
        splitter->mapToGlobal(across ? QPoint(extent, inSplitter.y()) : QPoint(inSplitter.x(), extent));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so press, move and release are all handled before this
    // returns, and no real pointer is involved. The move carries no button of its own but reports
    // LeftButton as held.
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFromGlobal(to)), QPointF(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(handle->mapFromGlobal(to)), QPointF(to),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

} // namespace

// init and cleanup run around each data row, so every row gets its own folder, fixture database,
// window and watchdog.
class TestFreeze : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TFormMain> m_form;
    std::unique_ptr<Watchdog> m_watchdog;

    // The step's events are handled, and a new event still gets its turn soon after.
    [[nodiscard]] bool answers(const char* step) {
        // The beat before the wait lets the watchdog end the run if the main thread never comes
        // back from processing. The beat after restarts the limit for whatever follows.
        m_watchdog->beat(step);
        bool handled = false;
        // A zero timer posted with the form as context fires only once the events queued ahead of
        // it have been handled. qWaitFor then spins the loop for up to 5000 ms waiting for it, and
        // false means it did not get its turn in time.
        QTimer::singleShot(0, m_form.get(), [&] { handled = true; });
        QCoreApplication::processEvents();
        const bool answered = QTest::qWaitFor([&] { return handled; }, 5000);
        m_watchdog->beat(step);
        return answered;
    }

    void resizeTo(int width, int height) {
        m_form->resize(width, height);
        // The failure message names the size at which the window stopped answering.
        QVERIFY2(answers("resize"), qPrintable(QStringLiteral("at %1 x %2").arg(width).arg(height)));
    }

private Q_SLOTS:
    void init() {
        // The watchdog is made first so that building the fixture and the window is watched too.
        m_watchdog = std::make_unique<Watchdog>(std::chrono::seconds(20));
        m_folder = std::make_unique<TestProgramFolder>();
        store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
        store::writeFixtureDatabase(db, QStringLiteral("t"), m_folder->path(QStringLiteral("dictionary")), 6,
                                    3);
        m_form = std::make_unique<TFormMain>();
        m_form->create();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QComboBox* chooser = m_form->databases()->chooser();
        // Picks the fixture database by the name it was written under just above.
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("t")));
        browse::ReportTreeModel& model = m_form->browser()->treeModel();
        QModelIndex report = model.index(0, 0);
        // Follows each first child down until a row has none and selects that leaf; the check
        // below requires this to give a current report with an id above zero.
        while (model.rowCount(report) > 0)
            report = model.index(0, 0, report);
        m_form->browser()->treeScript()->setCurrentIndex(report);
        QVERIFY(m_form->session()->CurrentReportId() > 0);
        // A note long enough to wrap in a narrow pane.
        m_form->windowLayout()->editNote()->setPlainText(
            QStringLiteral("Entered on the breakout, left at the second close below the band."));
    }
    void cleanup() {
        // The window goes before the folder it was started on, and the watchdog goes last so that
        // teardown is watched as well.
        m_form.reset();
        m_folder.reset();
        m_watchdog.reset();
    }

    // The pane dragged far to the right, then the window narrowed until the pages are gone.
    void widePaneThenNarrowWindow_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("performance") << int(browse::Page::Performance);
        QTest::newRow("profit") << int(browse::Page::Profit);
        QTest::newRow("comparison") << int(browse::Page::Comparison);
    }
    void widePaneThenNarrowWindow() {
        QFETCH(int, page);
        MainWindowLayout& layout = *m_form->windowLayout();
        QTabBar* tabs = layout.pageTabs();
        // tabIndexOf maps the page to its tab's current position, so the row's page is selected
        // wherever its tab sits.
        tabs->setCurrentIndex(layout.tabIndexOf(browse::Page(page)));
        resizeTo(1100, 700);
        // In a 1100-pixel window, extent 900 leaves the data side little room before the narrowing
        // starts.
        dragPaneTo(layout, 900);
        QVERIFY(answers("drag"));
        // Widths 1100, 1070 and so on down to 170, thirty-two steps, each of which must answer;
        // 140 would fall below the stop of 150.
        for (int width = 1100; width >= 150; width -= 30)
            resizeTo(width, 700);
        // A mid width and then the starting one, after which both panels must show again.
        for (int width : {400, 1100})
            resizeTo(width, 700);
        QVERIFY(layout.panelLeft()->isVisible());
        QVERIFY(layout.panelInfo()->isVisible());
    }

    // Every docking side and panes mode at tiny window sizes, with the pane dragged to either end.
    void panesAtTinySizes_data() {
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("mode");
        const Command edges[] = {Command::AView_Left, Command::AView_Top, Command::AView_Right,
                                 Command::AView_Bottom};
        const Command modes[] = {Command::AView_ReportsAndDataPanel, Command::AView_ReportsPanel,
                                 Command::AView_DataPanel};
        const char* edgeNames[] = {"left", "top", "right", "bottom"};
        const char* modeNames[] = {"both", "reports", "data"};
        for (int e = 0; e < 4; ++e)
            for (int m = 0; m < 3; ++m)
                QTest::addRow("%s, %s", edgeNames[e], modeNames[m]) << int(edges[e]) << int(modes[m]);
    }
    void panesAtTinySizes() {
        QFETCH(int, edge);
        QFETCH(int, mode);
        MainWindowLayout& layout = *m_form->windowLayout();
        // Docks the pane first, so the drag and the mode change below happen at the chosen edge.
        m_form->actions()[Command(edge)]->trigger();
        resizeTo(900, 700);
        // Extent 850 in a 900-pixel window drags the handle nearly to the splitter's far end.
        dragPaneTo(layout, 850);
        QVERIFY(answers("drag to the far end"));
        m_form->actions()[Command(mode)]->trigger();
        QVERIFY(answers("panes mode"));
        // Shrinks in both directions, then to extremes in one direction only: wide but 40 high,
        // and narrow but 700 high.
        for (const QSize size :
             {QSize(300, 200), QSize(120, 90), QSize(40, 30), QSize(900, 40), QSize(40, 700)})
            resizeTo(size.width(), size.height());
        // Returns to both panes before dragging again, so the last drag and the final checks on
        // both panels hold whatever mode the row chose.
        m_form->actions()[Command::AView_ReportsAndDataPanel]->trigger();
        QVERIFY(answers("both panes"));
        // Extent 0 drags the handle to the splitter's start.
        dragPaneTo(layout, 0);
        QVERIFY(answers("drag to the near end"));
        resizeTo(60, 60);
        resizeTo(800, 600);
        QVERIFY(layout.panelLeft()->isVisible());
        QVERIFY(layout.panelInfo()->isVisible());
    }
};

SV_TEST_APP_MAIN(TestFreeze)
#include "tst_freeze.moc"
