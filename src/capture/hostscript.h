#pragma once

#include "capture/hostaccess.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

namespace sv::capture {

// The host script: which window, tab, control and menu route each step of the Add command uses,
// as tables that the capture walks. A new step of the host is a row of the step table.

// The parts of a report the Add command may store, in the order it takes them; each has its own
// save option.
enum class SavedPart { Performance, Script, Trades, Equity };
inline constexpr SavedPart kSavedParts[] = {SavedPart::Performance, SavedPart::Script, SavedPart::Trades,
                                            SavedPart::Equity};

// A text the host copies to the clipboard.
enum class HostText { Performance, Script, Trades, Equity, PriceData };

// How a copied text is told apart from other copies, and what the trace log says about its wait.
struct HostTextForm {
    QList<QLatin1StringView> header; // the first cells of its first line; none: any text will do
    QString receiving;               // logged before the copy is requested
    QString processing;              // logged once it has arrived
    QString timeout;                 // logged when it never arrives; the box ends it with a full stop
};
[[nodiscard]] const HostTextForm& hostTextForm(HostText text);
// True when `copied` begins with the header of `text`.
[[nodiscard]] bool isHostText(HostText text, QStringView copied);

// Where a step's control is inside the results page control: with a tab caption, a direct child of
// that tab (its first child when no class is named); without one, the last descendant of the class.
struct ControlPlace {
    QString tabCaption;
    QString className;
};

// One copy: the menu routes posted to the step's control, all before one wait.
struct HostCopy {
    HostText text;
    QList<HostMenuPath> routes;
    bool clickAfter = false; // a left click on the control once the copy has arrived drops its selection
};

// One step of the capture on the host's results: the window kind and report part it serves, the tab
// of the results page control it shows, the control it works on and the copies it asks for.
struct HostStep {
    HostWindowKind window = HostWindowKind::None;
    SavedPart part = SavedPart::Performance;
    int tab = 0;
    // The tab is shown, and the page control clicked, before the control is looked up: that tab
    // makes its control only when shown. Otherwise the control is looked up first.
    bool showTabFirst = false;
    ControlPlace control;
    QList<HostCopy> copies;
    bool restoresTab = false; // the results' saved tab is shown again before the texts are read
};

// The step of a window kind for a part; null when the kind has no such part.
[[nodiscard]] const HostStep* hostStep(HostWindowKind window, SavedPart part);

// Shows the step's tab and finds its control, in the order the step asks for.
[[nodiscard]] WindowHandle openStep(HostAccess& host, WindowHandle results, const HostStep& step);
// Posts the copy's routes to the control; does not wait for the copy.
void requestCopy(HostAccess& host, const HostCopy& copy, WindowHandle control, WindowHandle mainWindow);

// The results page control of the host's active window.
[[nodiscard]] WindowHandle findResults(HostAccess& host, WindowHandle child);

// What identifies the test shown in the host's active window, as the host shows it (not yet cut).
struct TestNames {
    QString script;
    QString symbol;
    QString posSizing;
    QString barsToLoad;
};
// Reads the names and parameters of the active window's test, logging each step. A Simulator's
// settings tabs switched to make their sheets are switched back.
[[nodiscard]] TestNames readTestNames(HostAccess& host, const ActiveHostChild& child, HostWindowKind kind);

} // namespace sv::capture
