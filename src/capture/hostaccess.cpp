/*
 * Reads and drives the trading host's windows through HostDesktop: it finds the main window, the
 * active MDI child and its controls, reads texts, check states and tab focus by messages, reads a
 * tree view's selection by staging an item record in the host's own memory, and replays
 * context-menu routes that make the host copy data. Captions are parsed by fixed layouts, and
 * option tabs by tables of button captions tried in order. Window searches are bounded by a time
 * budget and a visit count; menu waits are bounded by kMenuWaitMs and by the host still answering.
 */
#include "capture/hostaccess.h"

#include "capture/desktop/hostmessages.h"

#include <QElapsedTimer>
#include <QList>

#include <array>
#include <vector>

namespace sv::capture {

namespace {

const QString kMainClass = QStringLiteral("TfrmMain");
const QString kMainCaptionWord = QStringLiteral("Wealth-Lab");
const QString kMdiClientClass = QStringLiteral("MDIClient");
const QString kChartScriptWord = QStringLiteral("ChartScript");
const QString kRankingsWord = QStringLiteral("ChartScript Rankings");
const QString kSimulatorWord = QStringLiteral("$imulator");
const QString kBarRangeClass = QStringLiteral("TBarRangeEdit");
// The class of a popup menu's window on the host's platform.
const QString kMenuWindowClass = QStringLiteral("#32768");

// Buffers of the host's text reads, in characters, the terminating zero included.
constexpr int kTopLevelBuffer = 256;
constexpr int kDescendantClassBuffer = 255;
constexpr int kCaptionBuffer = 256;

// The host is told it may write one character less than the block holds, so the text read back
// fits the block with room for a terminator.
constexpr quint32 kTreeTextBlock = 256;
constexpr quint32 kTreeTextCapacity = 255;

// Up to `count` characters from position `index`, counted from 1 as the caption layouts below are;
// empty for a count of 0 or less or a position outside the text.
QString copyRun(const QString& text, qsizetype index, qsizetype count) {
    // Example: copyRun("abcdef", 2, 3) gives "bcd", and copyRun("abc", 2, 9) gives "bc", since mid
    // stops at the end.
    if (count <= 0 || index < 1 || index > text.size())
        return {};
    return text.mid(index - 1, count);
}

struct PositionSizingMode {
    const char* caption;
    // valuePosition indexes the tab's children in z-order, counted from 0.
    int valuePosition; // -1: the mode has no value
};

// Tested in this order; the first checked button decides.
constexpr std::array<PositionSizingMode, 6> kPositionSizingModes{{
    {"SetShare/PositionSize Value", -1},
    {"Fixed Share/Contract", 1},
    {"SimuScript", 3},
    {"Maximum Risk Pct", 6},
    {"Percent of Equity", 9},
    {"Fixed Dollar/Margin", 10},
}};

struct ScaleMode {
    const char* caption;
    const char* text;
};

constexpr std::array<ScaleMode, 3> kScaleModes{{
    {"Daily (or IntraDay)", "Daily or IntraDay"},
    {"Monthly", "Monthly"},
    {"Weekly", "Weekly"},
}};

} // namespace

// Each route is read as right-button-down or not, Down presses, and left click after. ScriptStep1,
// for example, posts right down, right up, five Downs, then Enter.
HostMenuRoute hostMenuRoute(HostMenuPath path) {
    switch (path) {
    case HostMenuPath::Performance:
        return {false, 1, false};
    case HostMenuPath::Trades:
        return {false, 1, false};
    case HostMenuPath::ChartScriptEquity:
        return {false, 3, false};
    case HostMenuPath::ChartScriptPriceData:
        return {false, 2, false};
    case HostMenuPath::SimulatorEquity:
        return {false, 2, false};
    case HostMenuPath::ScriptStep1:
        return {true, 5, false};
    case HostMenuPath::ScriptStep2:
        return {true, 3, true};
    }
    // Reached only for a value outside the enum; it posts a bare right-button-up followed by
    // Enter.
    return {};
}

WindowHandle HostAccess::FindHostWindow() {
    WindowHandle found = 0;
    int visited = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // A desktop of slow or countless windows ends the search as if the host were not there.
    m_desktop.enumTopLevelWindows([&](WindowHandle window) {
        // Returning false stops the enumeration; the visit count and the clock are both checked
        // before any text is read.
        if (++visited > kMaxWindowsVisited || elapsed.elapsed() > kSearchBudgetMs)
            return false;
        // The caption is only needed for a window of the host's class.
        if (m_desktop.className(window, kTopLevelBuffer) == kMainClass &&
            m_desktop.windowText(window, kTopLevelBuffer).contains(kMainCaptionWord)) {
            found = window;
            return false;
        }
        return true;
    });
    // If the whole search ran past the budget, 0 is returned even when a match was found at the
    // very end.
    return elapsed.elapsed() > kSearchBudgetMs ? 0 : found;
}

ActiveHostChild HostAccess::GetActiveHostChild(WindowHandle mainWindow) {
    const WindowHandle mdiClient = m_desktop.findChild(mainWindow, kMdiClientClass, std::nullopt);
    ActiveHostChild child;
    child.window = m_desktop.firstChild(mdiClient);
    child.caption = m_desktop.windowText(child.window, kCaptionBuffer);
    return child;
}

HostWindowKind HostAccess::ClassifyHostChild(const QString& caption) {
    HostWindowKind kind = HostWindowKind::None;
    // The rankings window's caption also contains "ChartScript", so it is excluded here. The
    // Simulator test comes second and wins for a caption that holds both words.
    if (caption.contains(kChartScriptWord) && !caption.contains(kRankingsWord))
        kind = HostWindowKind::ChartScript;
    if (caption.contains(kSimulatorWord))
        kind = HostWindowKind::Simulator;
    return kind;
}

ChartScriptCaption HostAccess::ParseChartScriptCaption(const QString& caption) {
    // The host writes "ChartScript - <script> [<symbol>]": a 14-character kind prefix, the name, a
    // blank, and the symbol in brackets.
    const qsizetype p = caption.indexOf(QLatin1Char('[')) + 1;
    const qsizetype n = caption.size();
    return {copyRun(caption, 15, p - 16), copyRun(caption, p + 1, n - p - 1)};
}

QString HostAccess::ParseSimulatorCaption(const QString& caption) {
    // "$imulator - " is the 12-character kind prefix.
    return caption.size() > 12 ? caption.mid(12) : QString();
}

WindowHandle HostAccess::FindDescendantByClass(WindowHandle window, const QString& className) {
    WindowHandle found = 0;
    m_desktop.enumDescendantWindows(window, [&](WindowHandle descendant) {
        // The search never stops early, so each later match overwrites found, and the last one in
        // enumeration order is kept.
        if (m_desktop.className(descendant, kDescendantClassBuffer) == className)
            found = descendant;
        return true;
    });
    return found;
}

WindowHandle HostAccess::FindChildWindow(WindowHandle parent, const std::optional<QString>& className,
                                         const std::optional<QString>& caption) {
    return m_desktop.findChild(parent, className, caption);
}

QString HostAccess::ReadControlText(WindowHandle window) {
    // The reported length excludes the terminator. The zero-filled buffer of length+1 means the
    // text always ends in a zero, even if the host writes fewer characters.
    const qint64 length = m_desktop.sendMessage(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0 || length > kMaxControlTextLength)
        return {};
    std::vector<char> buffer(size_t(length) + 1, '\0');
    m_desktop.sendMessage(window, WM_GETTEXT, quint64(buffer.size()), 0, buffer);
    return QString::fromUtf8(buffer.data());
}

bool HostAccess::IsButtonChecked(WindowHandle window) {
    // A check state above 0 counts as checked, so the indeterminate state counts as checked too.
    return m_desktop.sendMessage(window, BM_GETCHECK, 0, 0) > 0;
}

int HostAccess::GetTabFocus(WindowHandle pageControl) {
    return int(m_desktop.sendMessage(pageControl, TCM_GETCURFOCUS, 0, 0));
}

void HostAccess::SetTabFocus(WindowHandle pageControl, int index) {
    m_desktop.sendMessage(pageControl, TCM_SETCURFOCUS, quint64(index), 0);
}

QString HostAccess::ReadSelectedTreeItemText(WindowHandle treeView) {
    // The tree view's message takes a pointer into its own process, so the item record and text
    // buffer must be allocated and written there.
    const ProcessId processId = m_desktop.windowProcessId(treeView);
    if (processId == 0)
        return {};
    const ProcessHandle process =
        m_desktop.openProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, processId);
    if (process == 0)
        return {};

    QString result;
    // The record's offsets and pointer widths depend on the host's pointer size, so a 32-bit host
    // gets the 32-bit layout.
    const TreeItemLayout& layout = m_desktop.pointerSize(processId) == 8 ? kTreeItem64 : kTreeItem32;
    const RemoteAddress textBlock =
        m_desktop.allocateMemory(process, kTreeTextBlock, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // The item block is allocated only after the text block exists. Each block is released on its
    // own below, so a half-done allocation is still freed.
    const RemoteAddress itemBlock = textBlock == 0
                                        ? 0
                                        : m_desktop.allocateMemory(process, quint32(layout.size),
                                                                   MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (textBlock != 0 && itemBlock != 0) {
        std::vector<char> item(size_t(layout.size), '\0');
        // Pointer-sized fields take the value's low bytes; a 32-bit process's values fit in them.
        const auto put = [&item](int offset, int width, quint64 value) {
            for (int i = 0; i < width; ++i)
                item[size_t(offset + i)] = char(value >> (8 * i));
        };
        const quint64 selected = quint64(m_desktop.sendMessage(treeView, TVM_GETNEXTITEM, TVGN_CARET, 0));
        put(layout.mask, 4, TVIF_TEXT);
        put(layout.item, layout.pointerSize, selected);
        put(layout.text, layout.pointerSize, textBlock);
        put(layout.textMax, 4, kTreeTextCapacity);
        if (m_desktop.writeMemory(process, itemBlock, item) &&
            m_desktop.sendMessage(treeView, TVM_GETITEMA, 0, qint64(itemBlock)) != 0) {
            std::array<char, kTreeTextBlock> text{};
            if (m_desktop.readMemory(process, textBlock, text)) {
                const auto end = std::find(text.begin(), text.end(), '\0');
                result = QString::fromUtf8(text.data(), end - text.begin());
            }
        }
    }
    if (itemBlock != 0)
        m_desktop.releaseMemory(process, itemBlock, 0, MEM_RELEASE);
    if (textBlock != 0)
        m_desktop.releaseMemory(process, textBlock, 0, MEM_RELEASE);
    // Every path that opened the process reaches this close.
    m_desktop.closeProcess(process);
    return result;
}

QString HostAccess::ReadPositionSizing(WindowHandle posSizingTab) {
    // Values are read by the child's position in z-order, the first child being position 0.
    QList<WindowHandle> children;
    // The cap of 1000 children bounds a sibling chain that never ends.
    for (WindowHandle c = m_desktop.firstChild(posSizingTab); c != 0 && children.size() < 1000;
         c = m_desktop.nextSibling(c))
        children.append(c);

    for (const PositionSizingMode& mode : kPositionSizingModes) {
        const QString caption = QString::fromLatin1(mode.caption);
        const WindowHandle button = m_desktop.findChild(posSizingTab, std::nullopt, caption);
        // A caption that is not found gives window 0, which reads as unchecked, so the loop moves
        // on to the next mode.
        if (!IsButtonChecked(button))
            continue;
        QString text = caption + QStringLiteral(": ");
        if (mode.valuePosition >= 0)
            text += ReadControlText(children.value(mode.valuePosition, 0));
        return text;
    }
    return {};
}

QString HostAccess::ReadScale(WindowHandle scaleTab) {
    for (const ScaleMode& mode : kScaleModes) {
        const WindowHandle button =
            m_desktop.findChild(scaleTab, std::nullopt, QString::fromLatin1(mode.caption));
        if (IsButtonChecked(button))
            return QString::fromLatin1(mode.text);
    }
    return {};
}

QString HostAccess::ReadBarRange(WindowHandle tabSheet) {
    return ReadControlText(m_desktop.findChild(tabSheet, kBarRangeClass, std::nullopt));
}

bool HostAccess::hasMenuWindow(ProcessId process) {
    bool found = false;
    // Polled while a menu opens and closes: only the host's own windows are asked.
    m_desktop.enumProgramTopLevelWindows(process, [&](WindowHandle window) {
        found = m_desktop.className(window, kTopLevelBuffer) == kMenuWindowClass;
        // Enumeration stops at the first menu window found.
        return !found;
    });
    return found;
}

void HostAccess::waitForMenu(ProcessId process, bool open) {
    QElapsedTimer waited;
    waited.start();
    // Polls every 2 ms until the menu state matches open, the wait runs out, or the host stops
    // answering; a hung host does not hold the route for the full wait.
    while (hasMenuWindow(process) != open && waited.elapsed() < kMenuWaitMs &&
           !m_desktop.stoppedAnswering(process))
        m_desktop.pause(2);
}

void HostAccess::RequestHostCopy(HostMenuPath path, WindowHandle control, WindowHandle mainWindow) {
    const HostMenuRoute route = hostMenuRoute(path);
    const ProcessId host = m_desktop.windowProcessId(mainWindow);
    // menusAreWindows holds only when the host's clipboard source reports a non-empty winePrefix.
    // A host whose process id is 0 gets no menu waits.
    const bool menusAreWindows = host != 0 && !m_desktop.clipboardSource(host).winePrefix.isEmpty();
    if (route.rightButtonDown)
        m_desktop.postMessage(control, WM_RBUTTONDOWN, 0, 0);
    m_desktop.postMessage(control, WM_RBUTTONUP, 0, 0);
    if (menusAreWindows)
        waitForMenu(host, true);
    // The keys go to the main window rather than the control. Example: ChartScriptEquity presses
    // Down three times, then Enter picks the third menu entry.
    for (int i = 0; i < route.downPresses; ++i) {
        m_desktop.postMessage(mainWindow, WM_KEYDOWN, VK_DOWN, 0);
        m_desktop.postMessage(mainWindow, WM_KEYUP, VK_DOWN, 0);
    }
    m_desktop.postMessage(mainWindow, WM_KEYDOWN, VK_RETURN, 0);
    m_desktop.postMessage(mainWindow, WM_KEYUP, VK_RETURN, 0);
    if (menusAreWindows)
        waitForMenu(host, false);
    // Only ScriptStep2 clicks afterwards, which drops the selection that ScriptStep1 made.
    if (route.leftClickAfter)
        postLeftClick(control);
}

void HostAccess::postLeftClick(WindowHandle control) {
    m_desktop.postMessage(control, WM_LBUTTONDOWN, 0, 0);
    m_desktop.postMessage(control, WM_LBUTTONUP, 0, 0);
}

} // namespace sv::capture
