#pragma once

#include "capture/desktop/hostdesktop.h"

#include <QString>

namespace sv::capture {

// Kind of the host's active MDI child.
enum class HostWindowKind { ChartScript, Simulator, None };

// The context-menu routes that make the host copy one table or the script to the clipboard.
enum class HostMenuPath {
    Performance,          // the list on the "&Performance" tab
    Trades,               // the trades list, both kinds
    ChartScriptEquity,    // the trades list of a ChartScript
    ChartScriptPriceData, // the trades list of a ChartScript
    SimulatorEquity,      // the list on the "&Trades" tab of a Simulator
    ScriptStep1,          // the script editor: select the whole script
    ScriptStep2,          // the script editor: copy it, then click to drop the selection
};

// What one route posts: the click, the menu entry reached with Down presses, and a closing left click.
struct HostMenuRoute {
    bool rightButtonDown = false; // a right-button-down before the right-button-up
    int downPresses = 0;          // 1 = first entry; Enter follows
    bool leftClickAfter = false;  // a left click on the control after Enter
};

[[nodiscard]] HostMenuRoute hostMenuRoute(HostMenuPath path);

struct ActiveHostChild {
    WindowHandle window = 0;
    QString caption;
};

struct ChartScriptCaption {
    QString scriptName;
    QString symbol;
};

// Reads the trading host's windows through a desktop. Nothing here reports an error: a window that
// is not found is 0, texts read from 0 are empty, check states of 0 are unchecked, posts to 0 are lost.
// Every operation is synchronous and keeps no state between calls.
class HostAccess {
public:
    explicit HostAccess(HostDesktop& desktop) : m_desktop(desktop) {}

    [[nodiscard]] HostDesktop& desktop() const { return m_desktop; }

    // The first top-level window of class "TfrmMain" whose caption contains "Wealth-Lab"; 0 when the
    // host is not running, or when the search takes longer than its budget or visits more windows
    // than its limit.
    [[nodiscard]] WindowHandle FindHostWindow();
    // The active MDI child (the top of the MDI client's z-order) with its caption.
    [[nodiscard]] ActiveHostChild GetActiveHostChild(WindowHandle mainWindow);
    [[nodiscard]] static HostWindowKind ClassifyHostChild(const QString& caption);
    [[nodiscard]] static ChartScriptCaption ParseChartScriptCaption(const QString& caption);
    [[nodiscard]] static QString ParseSimulatorCaption(const QString& caption);
    // The last descendant in enumeration order whose class name is exactly `className`.
    [[nodiscard]] WindowHandle FindDescendantByClass(WindowHandle window, const QString& className);
    // The first direct child in z-order matching both given criteria.
    [[nodiscard]] WindowHandle FindChildWindow(WindowHandle parent, const std::optional<QString>& className,
                                               const std::optional<QString>& caption);
    [[nodiscard]] QString ReadControlText(WindowHandle window);
    [[nodiscard]] bool IsButtonChecked(WindowHandle window);
    [[nodiscard]] int GetTabFocus(WindowHandle pageControl);
    void SetTabFocus(WindowHandle pageControl, int index);
    // The selected item's text, read through the host's own memory; empty on any failure.
    [[nodiscard]] QString ReadSelectedTreeItemText(WindowHandle treeView);
    [[nodiscard]] QString ReadPositionSizing(WindowHandle posSizingTab);
    [[nodiscard]] QString ReadScale(WindowHandle scaleTab);
    [[nodiscard]] QString ReadBarRange(WindowHandle tabSheet);
    // Posts the clicks and keys of the route; does not wait for the copy. A host in Wine shows its
    // menus as windows and takes Enter only once the key-down has become a character, which queues
    // behind anything posted after it: there the keys wait for the menu to open and the rest of the
    // route for it to close.
    void RequestHostCopy(HostMenuPath path, WindowHandle control, WindowHandle mainWindow);
    // Posts a left click (button down and up, no key state, position 0,0) to the control.
    void postLeftClick(WindowHandle control);

    static constexpr qint64 kSearchBudgetMs = 1000;
    // How long a route waits for a host's menu window to open or close before it goes on.
    static constexpr qint64 kMenuWaitMs = 2000;
    static constexpr int kMaxWindowsVisited = 5000;

    // A control's text longer than this is taken as a faulty answer and read as empty.
    static constexpr qint64 kMaxControlTextLength = 16 << 20;

private:
    // Whether a popup menu window of the program is there; waits until it is `open` (or not), at
    // most kMenuWaitMs.
    [[nodiscard]] bool hasMenuWindow(ProcessId process);
    void waitForMenu(ProcessId process, bool open);

    HostDesktop& m_desktop;
};

} // namespace sv::capture
