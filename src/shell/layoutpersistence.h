#pragma once

#include "shell/actions.h"
#include "shell/layoutstate.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>

class QMainWindow;
class QMenu;

namespace sv::options {
class IniFile;
}
namespace sv::browse {
class ProfitPage;
class RankingDock;
class ReportTableView;
} // namespace sv::browse

namespace sv::shell {

class MainWindowLayout;

// The table views whose columns are kept, in the order of their files, and the profit page.
struct LayoutViews {
    std::array<browse::ReportTableView*, 4> tables{}; // tscript, tperf, ttrades, tprofit
    browse::ProfitPage* profit = nullptr;
    browse::RankingDock* ranking = nullptr;
};

// Bounds that show on one of the screens: a window from a larger or removed monitor moves onto the
// nearest screen, a window never is larger than its screen, and its top edge is never above it.
// Empty `screens` leaves the bounds as they are.
[[nodiscard]] QRect fitOnScreens(const QRect& bounds, const QList<QRect>& screens);

// Reads the saved layout into the window at start-up and writes it back at the end: the layout
// sections of the settings file and the column files of the four table views.
class LayoutPersistence : public QObject {
    Q_OBJECT

public:
    LayoutPersistence(QMainWindow& window, MainWindowLayout& layout, const ActionList& actions,
                      LayoutViews views, QString programFolder);

    static constexpr std::array<const char*, 4> kColumnFiles{"tscript", "tperf", "ttrades", "tprofit"};

    // Built-in column widths and header heights grow with the UI font; run before loadColumns.
    void scaleBuiltInColumns();
    void loadColumns();
    // Applies the saved layout; `popup` becomes the floating window's menu.
    void loadSettings(const options::IniFile& ini, QMenu* popup);
    // A first start: the window covers most of `available`, centred, and the reports pane shows the
    // tree's name column and first figure columns.
    void applyFirstRun(const QRect& available);
    // Column files that cannot be written are logged and skipped.
    void saveColumns();
    // Throws options::IniFileError when the settings file cannot be written.
    void saveSettings(options::IniFile& ini);

    // The layout as the window shows it now, and the same put back into the window.
    [[nodiscard]] LayoutState currentState() const;
    void applyState(const LayoutState& state);
    [[nodiscard]] LayoutDefaults currentDefaults() const;

private:
    [[nodiscard]] QString columnFile(int index) const;
    void applyRanking(const LayoutState& state, const QList<QRect>& screens);

    QMainWindow& m_window;
    MainWindowLayout& m_layout;
    const ActionList& m_actions;
    LayoutViews m_views;
    QString m_folder;
    int m_equityHeight;
};

} // namespace sv::shell
