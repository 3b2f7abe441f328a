/*
 * Exercises HostAccess against a LocalDesktop filled with HostProcess objects. These objects model
 * a running host program's windows, captions, per-window send handlers, process memory and
 * posted-message queue. Each test builds a window tree with createWindow, registers the process
 * with the desktop, calls one HostAccess method and checks either its answer or the messages it
 * left queued. Helpers in the anonymous namespaces build buttons that answer BM_GETCHECK, a
 * position-sizing tab in the host's control order, and a tree view that answers from the process's
 * memory. FailingDesktop makes one process or memory step fail at a time and records the access
 * and block sizes requested.
 */
#include "capture/desktop/hostmessages.h"
#include "capture/desktop/localdesktop.h"
#include "capture/hostaccess.h"

#include <QtTest>

using namespace sv::capture;

// Registered so these enums can serve as columns in QTest data tables.
Q_DECLARE_METATYPE(sv::capture::HostWindowKind)
Q_DECLARE_METATYPE(sv::capture::HostMenuPath)

namespace {

// A radio button or check box answering BM_GETCHECK with a fixed state.
WindowHandle addButton(HostProcess& p, WindowHandle parent, const QString& caption, qint64 state) {
    // Every button gets the TRadioButton class, whether the caller means a radio button or a check
    // box.
    const WindowHandle w = p.createWindow(parent, QStringLiteral("TRadioButton"), caption);
    // Any other message gets nullopt, so this handler answers only the check state.
    p.setSendHandler(w, [state](const WindowMessage& m) -> std::optional<qint64> {
        if (m.message == BM_GETCHECK)
            return state;
        return std::nullopt;
    });
    return w;
}

// The "Pos Sizing" tab sheet as the host lays it out: values at positions 1, 3, 6, 9 and 10.
WindowHandle addPosSizingTab(HostProcess& p, WindowHandle parent, const QString& checked,
                             qint64 state = BST_CHECKED) {
    // The creation order matters: the trailing index comments give each control's place among the
    // tab's children, and positionSizing expects each checked option's value from the control at a
    // fixed place after it, for example 10 from place 9 for Percent of Equity.
    const WindowHandle tab =
        p.createWindow(parent, QStringLiteral("TTabSheet"), QStringLiteral("Pos Sizing"));
    // Only the button whose caption equals checked reports state, and every other button reports
    // 0, so an empty checked leaves all buttons unchecked.
    const auto radio = [&](const QString& caption) {
        addButton(p, tab, caption, caption == checked ? state : 0);
    };
    const auto edit = [&](const QString& text) { p.createWindow(tab, QStringLiteral("TEdit"), text); };
    radio(QStringLiteral("Fixed Share/Contract"));                                   // 0
    edit(QStringLiteral("100"));                                                     // 1
    radio(QStringLiteral("SimuScript"));                                             // 2
    p.createWindow(tab, QStringLiteral("TComboBox"), QStringLiteral("Basic Sizer")); // 3
    radio(QStringLiteral("Maximum Risk Pct"));                                       // 4
    p.createWindow(tab, QStringLiteral("TLabel"), QStringLiteral("Risk"));           // 5
    edit(QStringLiteral("2.5"));                                                     // 6
    radio(QStringLiteral("Percent of Equity"));                                      // 7
    radio(QStringLiteral("Fixed Dollar/Margin"));                                    // 8
    edit(QStringLiteral("10"));                                                      // 9
    edit(QStringLiteral("$10,000.00"));                                              // 10
    radio(QStringLiteral("SetShare/PositionSize Value"));                            // 11
    return tab;
}

// A posted message flattened to plain fields, so that whole queues can be compared with ==; the
// defaulted operator compares all four fields.
struct Post {
    WindowHandle window;
    quint32 message;
    quint64 wParam;
    qint64 lParam;
    bool operator==(const Post&) const = default;
};

// Copies the process's queued posts, keeping their order, without dispatching them.
QList<Post> pending(const HostProcess& p) {
    QList<Post> out;
    for (const PostedMessage& m : p.pendingPosts())
        out.append({m.window, m.message.message, m.message.wParam, m.message.lParam});
    return out;
}

// A desktop that fails one memory step, to see that the tree read gives up cleanly.
class FailingDesktop : public LocalDesktop {
public:
    // Names the single operation to fail. None passes every call on to LocalDesktop.
    enum class Step { None, Open, FirstAllocation, SecondAllocation, Write, Read };
    Step failing = Step::None;
    // Counts every allocation attempt, including failed ones, and is never reset, so
    // FirstAllocation and SecondAllocation only fail the first and second attempts over the
    // desktop's life.
    int allocations = 0;

    ProcessHandle openProcess(quint32 access, ProcessId id) override {
        // The access mask is recorded even when the open is made to fail.
        lastAccess = access;
        // A zero handle reports a refused open.
        return failing == Step::Open ? 0 : LocalDesktop::openProcess(access, id);
    }
    RemoteAddress allocateMemory(ProcessHandle process, quint32 size, quint32 type,
                                 quint32 protection) override {
        ++allocations;
        if ((failing == Step::FirstAllocation && allocations == 1) ||
            (failing == Step::SecondAllocation && allocations == 2))
            return 0;
        // Sizes are recorded only for allocations passed on, so a run that fails an allocation
        // records fewer.
        sizes.append(size);
        return LocalDesktop::allocateMemory(process, size, type, protection);
    }
    bool writeMemory(ProcessHandle process, RemoteAddress address, std::span<const char> data) override {
        return failing != Step::Write && LocalDesktop::writeMemory(process, address, data);
    }
    bool readMemory(ProcessHandle process, RemoteAddress address, std::span<char> buffer) override {
        return failing != Step::Read && LocalDesktop::readMemory(process, address, buffer);
    }

    quint32 lastAccess = 0;
    // Sizes of the allocations passed through, in call order; treeItem expects 256 and then 40.
    QList<quint32> sizes;
};

} // namespace

// Declared after the class so that Step can be a column in test data.
Q_DECLARE_METATYPE(FailingDesktop::Step)

class TestHostAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findHostWindow_data();
    void findHostWindow();
    void findHostWindowStopsAtFirstMatch();
    void activeChild();
    void classify_data();
    void classify();
    void chartScriptCaption_data();
    void chartScriptCaption();
    void simulatorCaption_data();
    void simulatorCaption();
    void descendantByClass();
    void controlText_data();
    void controlText();
    void buttonChecked_data();
    void buttonChecked();
    void tabFocus();
    void treeItem_data();
    void treeItem();
    void treeItemFailures_data();
    void treeItemFailures();
    void positionSizing_data();
    void positionSizing();
    void scale_data();
    void scale();
    void barRange();
    void hostCopy_data();
    void hostCopy();
    void zeroHandles();
};

// The rows fix the match rules. The class must equal TfrmMain exactly. The caption must contain
// the host's name, in its own letter case, anywhere in the text. Among several matches, the first
// enumerated one wins, and -1 means the zero handle.
void TestHostAccess::findHostWindow_data() {
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("expected"); // index of the window, -1 for none

    QTest::newRow("only the one with the word")
        << QStringList{"TfrmMain", "TfrmMain"} << QStringList{"Other program", "Wealth-Lab Developer 3.0"}
        << 1;
    QTest::newRow("lower case word") << QStringList{"TfrmMain"} << QStringList{"wealth-lab developer"} << -1;
    QTest::newRow("class must be exact") << QStringList{"TfrmMainX", "tfrmmain"}
                                         << QStringList{"Wealth-Lab Developer", "Wealth-Lab Developer"} << -1;
    QTest::newRow("first of two") << QStringList{"Notepad", "TfrmMain", "TfrmMain"}
                                  << QStringList{"Wealth-Lab notes", "Wealth-Lab A", "Wealth-Lab B"} << 1;
    QTest::newRow("word anywhere") << QStringList{"TfrmMain"} << QStringList{"Pro Wealth-Lab"} << 0;
    QTest::newRow("none") << QStringList{} << QStringList{} << -1;
}

void TestHostAccess::findHostWindow() {
    QFETCH(QStringList, classes);
    QFETCH(QStringList, captions);
    QFETCH(int, expected);

    // Each window in its own process, so the search crosses programs too.
    std::vector<std::unique_ptr<HostProcess>> processes;
    LocalDesktop desktop;
    QList<WindowHandle> windows;
    for (int i = 0; i < classes.size(); ++i) {
        // Ids 100, 101 and so on give each window a process of its own.
        processes.push_back(std::make_unique<HostProcess>(ProcessId(100 + i)));
        desktop.addProcess(processes.back().get());
        windows.append(processes.back()->createWindow(0, classes[i], captions[i]));
    }
    HostAccess access(desktop);
    QCOMPARE(access.FindHostWindow(), expected < 0 ? WindowHandle(0) : windows[expected]);
}

void TestHostAccess::findHostWindowStopsAtFirstMatch() {
    class CountingDesktop : public LocalDesktop {
    public:
        int offered = 0;
        // Counts each top-level window offered before passing it to the search's callback, and
        // returns that callback's answer unchanged. The expected count of 1 below shows the search
        // stops the walk at the first match.
        void enumTopLevelWindows(const std::function<bool(WindowHandle)>& callback) override {
            LocalDesktop::enumTopLevelWindows([&](WindowHandle w) {
                ++offered;
                return callback(w);
            });
        }
    };
    HostProcess p(7);
    p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab 1"));
    p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab 2"));
    p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab 3"));
    CountingDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    // Three windows match, yet only the first may be offered.
    QCOMPARE(access.FindHostWindow(), p.topLevelWindows().first());
    QCOMPARE(desktop.offered, 1);
}

void TestHostAccess::activeChild() {
    HostProcess p(9);
    const WindowHandle main = p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab"));
    // A panel created ahead of the MDI client, so the client is not the main window's only child.
    p.createWindow(main, QStringLiteral("TPanel"));
    const WindowHandle mdi = p.createWindow(main, QStringLiteral("MDIClient"));
    const WindowHandle first =
        p.createWindow(mdi, QStringLiteral("TfrmChart"), QStringLiteral("ChartScript - A [X]"));
    // A caption of 12 prefix characters plus 300 more. The check after bringToTop expects only its
    // first 255 characters back.
    const QString longCaption = QStringLiteral("$imulator - ") + QString(300, QLatin1Char('n'));
    const WindowHandle second = p.createWindow(mdi, QStringLiteral("TfrmSim"), longCaption);
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);

    // Before any reordering, the first child created is reported as active.
    ActiveHostChild child = access.GetActiveHostChild(main);
    QCOMPARE(child.window, first);
    QCOMPARE(child.caption, QStringLiteral("ChartScript - A [X]"));

    p.bringToTop(second);
    child = access.GetActiveHostChild(main);
    QCOMPARE(child.window, second);
    QCOMPARE(child.caption, longCaption.left(255));

    // A zero main window gives a zero handle and an empty caption.
    QCOMPARE(access.GetActiveHostChild(0).window, WindowHandle(0));
    QVERIFY(access.GetActiveHostChild(0).caption.isEmpty());
}

// The rows fix these rules. A caption with the "ChartScript - " prefix is a ChartScript window.
// "$imulator" makes it a simulator even after other text, including the ChartScript prefix.
// Matching is case-sensitive, and "Rankings" or a plain "Simulator" gives None.
void TestHostAccess::classify_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<HostWindowKind>("kind");
    QTest::newRow("chartscript") << "ChartScript - MyScript [MSFT]" << HostWindowKind::ChartScript;
    QTest::newRow("rankings") << "ChartScript Rankings" << HostWindowKind::None;
    QTest::newRow("simulator") << "$imulator - Portfolio" << HostWindowKind::Simulator;
    QTest::newRow("both words") << "ChartScript - $imulator test [X]" << HostWindowKind::Simulator;
    QTest::newRow("rankings and simulator") << "ChartScript Rankings $imulator" << HostWindowKind::Simulator;
    QTest::newRow("plain simulator word") << "Simulator - Portfolio" << HostWindowKind::None;
    QTest::newRow("lower case") << "chartscript - a [b]" << HostWindowKind::None;
    QTest::newRow("empty") << "" << HostWindowKind::None;
}

void TestHostAccess::classify() {
    QFETCH(QString, caption);
    QFETCH(HostWindowKind, kind);
    QCOMPARE(HostAccess::ClassifyHostChild(caption), kind);
}

void TestHostAccess::chartScriptCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("symbol");
    // The script name is the text between the prefix and " [", and the symbol is the text inside
    // the brackets.
    QTest::newRow("example") << "ChartScript - MyScript [MSFT]"
                             << "MyScript"
                             << "MSFT";
    QTest::newRow("blanks in name") << "ChartScript - My Script 2 [^DJI]"
                                    << "My Script 2"
                                    << "^DJI";
    QTest::newRow("no bracket") << "ChartScript - MyScript"
                                << ""
                                << "ChartScript - MyScrip";
    QTest::newRow("empty name") << "ChartScript - [IBM]"
                                << ""
                                << "IBM";
    QTest::newRow("empty symbol") << "ChartScript - Name []"
                                  << "Name"
                                  << "";
    // Text from the first "[" up to the caption's final character becomes the symbol, so inner
    // brackets stay in it.
    QTest::newRow("two brackets") << "ChartScript - A [B] [C]"
                                  << "A"
                                  << "B] [C";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestHostAccess::chartScriptCaption() {
    QFETCH(QString, caption);
    QFETCH(QString, script);
    QFETCH(QString, symbol);
    const ChartScriptCaption parsed = HostAccess::ParseChartScriptCaption(caption);
    QCOMPARE(parsed.scriptName, script);
    QCOMPARE(parsed.symbol, symbol);
}

// The script name is whatever follows the 12-character "$imulator - " prefix. A caption no longer
// than the prefix, such as the bare "$imulator", gives an empty name.
void TestHostAccess::simulatorCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("script");
    QTest::newRow("name") << "$imulator - Portfolio One"
                          << "Portfolio One";
    QTest::newRow("prefix only") << "$imulator - "
                                 << "";
    QTest::newRow("one more") << "$imulator - X"
                              << "X";
    QTest::newRow("short") << "$imulator"
                           << "";
}

void TestHostAccess::simulatorCaption() {
    QFETCH(QString, caption);
    QFETCH(QString, script);
    QCOMPARE(HostAccess::ParseSimulatorCaption(caption), script);
}

void TestHostAccess::descendantByClass() {
    HostProcess p(11);
    const WindowHandle child = p.createWindow(0, QStringLiteral("TfrmChart"));
    const WindowHandle pages = p.createWindow(child, QStringLiteral("TPageControl"));
    const WindowHandle perf =
        p.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("&Performance"));
    const WindowHandle perfList = p.createWindow(perf, QStringLiteral("TListViewPro"));
    const WindowHandle trades = p.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("&Trades"));
    const WindowHandle tradesList = p.createWindow(trades, QStringLiteral("TListViewPro"));
    p.createWindow(trades, QStringLiteral("TListViewProX"));
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);

    // From the top window, the search returns the list on the Trades sheet rather than the one on
    // the Performance sheet created before it. The class must match exactly, so TListViewProX
    // never counts.
    QCOMPARE(access.FindDescendantByClass(child, QStringLiteral("TListViewPro")), tradesList);
    QCOMPARE(access.FindDescendantByClass(perf, QStringLiteral("TListViewPro")), perfList);
    QCOMPARE(access.FindDescendantByClass(child, QStringLiteral("TSynMemo")), WindowHandle(0));
    // The window itself is no descendant.
    QCOMPARE(access.FindDescendantByClass(pages, QStringLiteral("TPageControl")), WindowHandle(0));
}

// The rows cover an empty text, characters beyond Latin-1 and 5000 characters, and each must come
// back whole.
void TestHostAccess::controlText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "$10,000.00";
    QTest::newRow("empty") << "";
    QTest::newRow("non-ascii") << QStringLiteral("Kurs \u00e4\u20ac");
    QTest::newRow("long") << QString(5000, QLatin1Char('x'));
}

void TestHostAccess::controlText() {
    QFETCH(QString, text);
    HostProcess p(12);
    const WindowHandle edit = p.createWindow(0, QStringLiteral("TMMEdit"), text);
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    QCOMPARE(access.ReadControlText(edit), text);
}

// In these rows, only positive states count as checked: 2 is true, while 0 and -1 are false.
void TestHostAccess::buttonChecked_data() {
    QTest::addColumn<qint64>("state");
    QTest::addColumn<bool>("checked");
    QTest::newRow("unchecked") << qint64(0) << false;
    QTest::newRow("checked") << qint64(1) << true;
    QTest::newRow("indeterminate") << qint64(2) << true;
    QTest::newRow("negative") << qint64(-1) << false;
}

void TestHostAccess::buttonChecked() {
    QFETCH(qint64, state);
    QFETCH(bool, checked);
    HostProcess p(13);
    const WindowHandle button = addButton(p, 0, QStringLiteral("Weekly"), state);
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    QCOMPARE(access.IsButtonChecked(button), checked);
}

void TestHostAccess::tabFocus() {
    HostProcess p(14);
    const WindowHandle pages = p.createWindow(0, QStringLiteral("TPageControl"));
    p.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("Pos Sizing"));
    // focus lives in the test and is captured by reference, so TCM_GETCURFOCUS reports whatever
    // TCM_SETCURFOCUS last stored.
    int focus = 0;
    // Like the host, the page control creates a tab sheet's windows when it is first shown.
    p.setSendHandler(pages, [&](const WindowMessage& m) -> std::optional<qint64> {
        if (m.message == TCM_GETCURFOCUS)
            return focus;
        if (m.message == TCM_SETCURFOCUS) {
            focus = int(m.wParam);
            // Creates the Period sheet only on the first switch to page 1; later switches find it
            // and create nothing.
            if (focus == 1 && !p.findChild(pages, QStringLiteral("TTabSheet"), QStringLiteral("Period")))
                p.createWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("Period"));
            return 0;
        }
        return std::nullopt;
    });
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);

    QCOMPARE(access.GetTabFocus(pages), 0);
    // Before the switch the Period sheet does not exist yet, so a reader has to set the focus
    // before looking for it.
    QCOMPARE(access.FindChildWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("Period")),
             WindowHandle(0));
    access.SetTabFocus(pages, 1);
    QCOMPARE(access.GetTabFocus(pages), 1);
    // The sheet is found right after SetTabFocus returns, so the focus message must have reached
    // the handler by then.
    QVERIFY(access.FindChildWindow(pages, QStringLiteral("TTabSheet"), QStringLiteral("Period")) != 0);
}

namespace {

// A data-source tree whose items live in the owning program; item 0 means no selection.
WindowHandle addTree(HostProcess& p, WindowHandle parent, quint32 selected, const QString& text,
                     QList<QByteArray>* seenItems = nullptr) {
    // The handler captures p by reference, so the process must outlive every message sent to the
    // tree.
    const WindowHandle tree = p.createWindow(parent, QStringLiteral("TDataSourceTreeView"));
    p.setSendHandler(tree, [&p, selected, text, seenItems](const WindowMessage& m) {
        // On TVM_GETITEMA, copies the item block from process memory at lParam, so the test can
        // inspect what HostAccess wrote there.
        if (m.message == TVM_GETITEMA && seenItems) {
            QByteArray item(tvitem::kSize, '\0');
            if (p.memory().read(quint64(m.lParam), std::span<char>(item.data(), item.size())))
                seenItems->append(item);
        }
        // Text is known only for the selected item, and never for item 0.
        return answerTreeViewMessage(m, p.memory(), selected, [selected, text](quint32 item) {
            return item == selected && item != 0 ? std::optional<QString>(text) : std::nullopt;
        });
    });
    return tree;
}

} // namespace

void TestHostAccess::treeItem_data() {
    QTest::addColumn<quint32>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("selected") << quint32(0x5a10) << "Dow 30"
                              << "Dow 30";
    QTest::newRow("no selection") << quint32(0) << "Dow 30"
                                  << "";
    // 300 characters come back as 254, one fewer than the 255 the item's text limit allows.
    QTest::newRow("cut to capacity") << quint32(7) << QString(300, QLatin1Char('d'))
                                     << QString(254, QLatin1Char('d'));
    QTest::newRow("empty item") << quint32(7) << ""
                                << "";
}

void TestHostAccess::treeItem() {
    QFETCH(quint32, selected);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    HostProcess p(15);
    QList<QByteArray> seen;
    const WindowHandle tree = addTree(p, 0, selected, text, &seen);
    FailingDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);

    QCOMPARE(access.ReadSelectedTreeItemText(tree), expected);
    // The open asks for this exact access mask. Two blocks are allocated, 256 bytes for the text
    // and then 40 for the item. The zero counts show both blocks are freed and the process handle
    // closed afterwards.
    QCOMPARE(desktop.lastAccess, quint32(0x38));
    QCOMPARE(desktop.sizes, (QList<quint32>{256, 40}));
    QCOMPARE(p.memory().blockCount(), 0);
    QCOMPARE(desktop.openProcessCount(), 0);
    // The item the host received: text wanted, the caret item, room for 255 characters.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(qFromLittleEndian<quint32>(seen[0].constData() + tvitem::kMask), TVIF_TEXT);
    QCOMPARE(qFromLittleEndian<quint32>(seen[0].constData() + tvitem::kItem), selected);
    QCOMPARE(qFromLittleEndian<quint32>(seen[0].constData() + tvitem::kTextMax), quint32(255));
}

void TestHostAccess::treeItemFailures_data() {
    QTest::addColumn<FailingDesktop::Step>("step");
    QTest::newRow("open refused") << FailingDesktop::Step::Open;
    QTest::newRow("text block") << FailingDesktop::Step::FirstAllocation;
    QTest::newRow("item block") << FailingDesktop::Step::SecondAllocation;
    QTest::newRow("write") << FailingDesktop::Step::Write;
    QTest::newRow("read") << FailingDesktop::Step::Read;
}

void TestHostAccess::treeItemFailures() {
    QFETCH(FailingDesktop::Step, step);
    HostProcess p(16);
    const WindowHandle tree = addTree(p, 0, 3, QStringLiteral("Nasdaq 100"));
    FailingDesktop desktop;
    desktop.failing = step;
    desktop.addProcess(&p);
    HostAccess access(desktop);

    // Whichever step fails, the read gives an empty string and still leaves no block allocated and
    // no process handle open.
    QCOMPARE(access.ReadSelectedTreeItemText(tree), QString());
    QCOMPARE(p.memory().blockCount(), 0);
    QCOMPARE(desktop.openProcessCount(), 0);
    // The same desktop reads fine once nothing fails.
    desktop.failing = FailingDesktop::Step::None;
    QCOMPARE(access.ReadSelectedTreeItemText(tree), QStringLiteral("Nasdaq 100"));
}

// Each row checks one option. The result is its caption, ": " and the value from that option's
// control on the tab, or nothing after the colon for SetShare. An indeterminate state counts as
// checked, and with no option checked the result is empty.
void TestHostAccess::positionSizing_data() {
    QTest::addColumn<QString>("checked");
    QTest::addColumn<qint64>("state");
    QTest::addColumn<QString>("expected");
    QTest::newRow("percent of equity") << "Percent of Equity" << qint64(1) << "Percent of Equity: 10";
    QTest::newRow("fixed dollar") << "Fixed Dollar/Margin" << qint64(1) << "Fixed Dollar/Margin: $10,000.00";
    QTest::newRow("fixed share") << "Fixed Share/Contract" << qint64(1) << "Fixed Share/Contract: 100";
    QTest::newRow("simuscript") << "SimuScript" << qint64(1) << "SimuScript: Basic Sizer";
    QTest::newRow("maximum risk") << "Maximum Risk Pct" << qint64(1) << "Maximum Risk Pct: 2.5";
    QTest::newRow("setshare") << "SetShare/PositionSize Value" << qint64(1)
                              << "SetShare/PositionSize Value: ";
    QTest::newRow("indeterminate counts") << "Percent of Equity" << qint64(2) << "Percent of Equity: 10";
    QTest::newRow("none checked") << "" << qint64(1) << "";
}

void TestHostAccess::positionSizing() {
    QFETCH(QString, checked);
    QFETCH(qint64, state);
    QFETCH(QString, expected);
    HostProcess p(17);
    const WindowHandle tab = addPosSizingTab(p, 0, checked, state);
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    QCOMPARE(access.ReadPositionSizing(tab), expected);
}

void TestHostAccess::scale_data() {
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("expected");
    // The parentheses of the Daily caption are dropped in the result, and with both Weekly and
    // Monthly checked, Monthly is reported.
    QTest::newRow("daily") << QStringList{"Daily (or IntraDay)"} << "Daily or IntraDay";
    QTest::newRow("weekly") << QStringList{"Weekly"} << "Weekly";
    QTest::newRow("monthly") << QStringList{"Monthly"} << "Monthly";
    QTest::newRow("monthly before weekly") << QStringList{"Weekly", "Monthly"} << "Monthly";
    QTest::newRow("none") << QStringList{} << "";
}

void TestHostAccess::scale() {
    QFETCH(QStringList, checked);
    QFETCH(QString, expected);
    HostProcess p(18);
    const WindowHandle tab = p.createWindow(0, QStringLiteral("TTabSheet"), QStringLiteral("Scale"));
    for (const char* caption : {"Daily (or IntraDay)", "Weekly", "Monthly"})
        addButton(p, tab, QString::fromLatin1(caption), checked.contains(QLatin1String(caption)) ? 1 : 0);
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    QCOMPARE(access.ReadScale(tab), expected);
}

void TestHostAccess::barRange() {
    HostProcess p(19);
    const WindowHandle tab = p.createWindow(0, QStringLiteral("TTabSheet"), QStringLiteral("Period"));
    const WindowHandle empty = p.createWindow(0, QStringLiteral("TTabSheet"), QStringLiteral("Period"));
    p.createWindow(tab, QStringLiteral("TEdit"), QStringLiteral("5"));
    p.createWindow(tab, QStringLiteral("TBarRangeEdit"), QStringLiteral("1000"));
    p.createWindow(tab, QStringLiteral("TBarRangeEdit"), QStringLiteral("2000"));
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    // The first TBarRangeEdit's text is returned, skipping the plain TEdit before it and the
    // second range edit after it.
    QCOMPARE(access.ReadBarRange(tab), QStringLiteral("1000"));
    // A Period sheet with no range edit gives an empty string.
    QCOMPARE(access.ReadBarRange(empty), QString());
}

// Each path is a right-button release on the control, preceded by a right-button press only for
// the script steps. Then come that many Down presses and an Enter, all posted to the main window.
// Script step 2 adds a left click back on the control.
void TestHostAccess::hostCopy_data() {
    QTest::addColumn<HostMenuPath>("path");
    QTest::addColumn<bool>("rightDown");
    QTest::addColumn<int>("downs");
    QTest::addColumn<bool>("leftClick");
    QTest::newRow("performance") << HostMenuPath::Performance << false << 1 << false;
    QTest::newRow("trades") << HostMenuPath::Trades << false << 1 << false;
    QTest::newRow("chartscript equity") << HostMenuPath::ChartScriptEquity << false << 3 << false;
    QTest::newRow("price data") << HostMenuPath::ChartScriptPriceData << false << 2 << false;
    QTest::newRow("simulator equity") << HostMenuPath::SimulatorEquity << false << 2 << false;
    QTest::newRow("script step 1") << HostMenuPath::ScriptStep1 << true << 5 << false;
    QTest::newRow("script step 2") << HostMenuPath::ScriptStep2 << true << 3 << true;
}

void TestHostAccess::hostCopy() {
    QFETCH(HostMenuPath, path);
    QFETCH(bool, rightDown);
    QFETCH(int, downs);
    QFETCH(bool, leftClick);
    HostProcess p(20);
    const WindowHandle main = p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Wealth-Lab"));
    const WindowHandle control = p.createWindow(main, QStringLiteral("TListViewPro"));
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    // The messages stay queued until dispatchPosted, so the whole sequence can be compared in
    // order.
    access.RequestHostCopy(path, control, main);

    QList<Post> expected;
    if (rightDown)
        expected.append({control, WM_RBUTTONDOWN, 0, 0});
    expected.append({control, WM_RBUTTONUP, 0, 0});
    for (int i = 0; i < downs; ++i) {
        expected.append({main, WM_KEYDOWN, VK_DOWN, 0});
        expected.append({main, WM_KEYUP, VK_DOWN, 0});
    }
    expected.append({main, WM_KEYDOWN, VK_RETURN, 0});
    expected.append({main, WM_KEYUP, VK_RETURN, 0});
    if (leftClick) {
        expected.append({control, WM_LBUTTONDOWN, 0, 0});
        expected.append({control, WM_LBUTTONUP, 0, 0});
    }
    QVERIFY(pending(p) == expected);

    // Draining the queue first lets the last check see only the two messages postLeftClick posts.
    p.dispatchPosted();
    access.postLeftClick(control);
    QVERIFY(pending(p) == (QList<Post>{{control, WM_LBUTTONDOWN, 0, 0}, {control, WM_LBUTTONUP, 0, 0}}));
}

// Every reader gives its empty value for handle 0, and a copy request with zero handles posts
// nothing. The only window's caption lacks the host's name, so the search also returns 0.
void TestHostAccess::zeroHandles() {
    HostProcess p(21);
    p.createWindow(0, QStringLiteral("TfrmMain"), QStringLiteral("Not the host"));
    LocalDesktop desktop;
    desktop.addProcess(&p);
    HostAccess access(desktop);
    QCOMPARE(access.FindHostWindow(), WindowHandle(0));
    QCOMPARE(access.FindDescendantByClass(0, QStringLiteral("TListViewPro")), WindowHandle(0));
    QCOMPARE(access.ReadControlText(0), QString());
    QVERIFY(!access.IsButtonChecked(0));
    QCOMPARE(access.GetTabFocus(0), 0);
    QCOMPARE(access.ReadSelectedTreeItemText(0), QString());
    QCOMPARE(access.ReadPositionSizing(0), QString());
    QCOMPARE(access.ReadScale(0), QString());
    QCOMPARE(access.ReadBarRange(0), QString());
    access.RequestHostCopy(HostMenuPath::Trades, 0, 0);
    QVERIFY(p.pendingPosts().empty());
}

QTEST_GUILESS_MAIN(TestHostAccess)
#include "tst_hostaccess.moc"
