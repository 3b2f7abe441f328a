#pragma once

#include "browse/reportpage.h"
#include "common/uiscale.h"
#include "shell/actions.h"
#include "shell/layoutstate.h"
#include "shell/toolbardock.h"

#include <QObject>
#include <QRect>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QMainWindow;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace sv::browse {
class NoteEditor;
}

namespace sv::shell {

class TFormFloating;

// The regions of the main window: toolbars, main menu, the reports pane beside the pages and the
// note, the tabs over the pages and the floating window, with the view commands that rearrange
// them. Saving and restoring the layout belongs to LayoutPersistence, which reads and sets these.
class MainWindowLayout : public QObject {
    Q_OBJECT

public:
    MainWindowLayout(QMainWindow& window, const ActionList& actions,
                     UiScale scale = UiScale::ofApplicationFont());
    ~MainWindowLayout() override;

    [[nodiscard]] QComboBox* comboTable() const { return m_comboTable; }
    [[nodiscard]] QWidget* panelLeft() const { return m_panelLeft; }
    [[nodiscard]] QWidget* panelInfo() const { return m_panelInfo; }
    [[nodiscard]] QSplitter* paneSplitter() const { return m_splitter1; }
    [[nodiscard]] QTabBar* pageTabs() const { return m_pageTabs; }
    [[nodiscard]] QStackedWidget* pages() const { return m_pages; }
    [[nodiscard]] browse::NoteEditor* editNote() const { return m_editNote; }
    [[nodiscard]] QWidget* panelNote() const { return m_panelNote; }
    [[nodiscard]] QMenu* reportsPaneMenu() const { return m_reportsPaneMenu; }
    [[nodiscard]] ToolbarDock& toolbars() { return m_toolbars; }
    [[nodiscard]] const ToolbarDock& toolbars() const { return m_toolbars; }
    [[nodiscard]] UiScale scale() const { return m_scale; }

    // Puts the reports tree into the reports pane.
    void placeReportsTree(QWidget* tree);
    // Puts a report page's widget onto the page of its tab.
    void placePage(browse::ReportPage& page);

    // The tab of a page wherever the user dragged it; -1 for none.
    [[nodiscard]] int tabIndexOf(browse::Page page) const;
    // The page whose tab is selected.
    [[nodiscard]] browse::Page currentPage() const { return m_currentPage; }
    // Moves a tab; its page follows.
    void moveTab(browse::Page page, int index);
    // Shows or hides the tab of a page (the Tabs commands flip it).
    void setTabShown(browse::Page page, bool shown);

    // Docks the reports pane at an edge with the splitter on its inner side and checks the edge's
    // command.
    void dock(PaneEdge edge);
    [[nodiscard]] PaneEdge paneEdge() const { return m_edge; }
    // The panes commands: remember the pane's size before it fills the window or hides, bring it
    // back with that size (sizes below 5 become 50) when both panes are shown again.
    void showPanes(PanesMode mode);
    // The saved panes mode put back as it was, without remembering anything; in mode Both the pane
    // gets `paneSize`.
    void restorePanes(PanesMode mode, QSize paneSize);
    [[nodiscard]] PanesMode panesMode() const { return m_mode; }
    // The pane's width (docked left or right) and height (docked top or bottom); the other
    // dimension is the one it had when last docked that way.
    [[nodiscard]] QSize paneSize() const;
    void setPaneSize(QSize size);
    [[nodiscard]] QSize rememberedPaneSize() const { return m_remembered; }
    void setRememberedPaneSize(QSize size) { m_remembered = size; }

    [[nodiscard]] bool isNoteShown() const;
    void setNoteShown(bool shown);
    [[nodiscard]] int noteHeight() const { return m_noteHeight; }
    void setNoteHeight(int height);

    // Full screen on: the window's bounds are remembered; off: they come back exactly.
    void setFullScreen(bool on);
    [[nodiscard]] bool isFullScreen() const { return m_fullScreenBounds.has_value(); }

    // The window stays above others or not; a shown window is shown again with the new style.
    void setStayOnTop(bool on);

    // The floating window, made once with the menu it shares with the tray icon.
    void createFloatingWindow(QMenu* popup);
    [[nodiscard]] TFormFloating* floatingWindow() const { return m_floating.get(); }

Q_SIGNALS:
    void pageSelected(browse::Page page);

private:
    void buildToolbars(QMainWindow& window);
    void buildPanes(QMainWindow& window);
    void wireCommands();
    void selectPage(int tabIndex);
    void pagesFollowTabs();
    void wireToggle(Command command, QWidget* region);
    void applyPaneExtent();
    [[nodiscard]] bool isHorizontal() const;
    [[nodiscard]] int paneExtent() const;

    QMainWindow& m_window;
    const ActionList& m_actions;
    UiScale m_scale;
    ToolbarDock m_toolbars;
    QComboBox* m_comboTable = nullptr;
    QSplitter* m_splitter1 = nullptr;
    QSplitter* m_splitter2 = nullptr;
    QWidget* m_panelLeft = nullptr;
    QWidget* m_panelInfo = nullptr;
    QTabBar* m_pageTabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QWidget*, browse::kPageCount> m_pageWidgets{};
    browse::NoteEditor* m_editNote = nullptr;
    QWidget* m_panelNote = nullptr;
    QMenu* m_reportsPaneMenu = nullptr;
    browse::Page m_currentPage = browse::Page::Performance;

    PaneEdge m_edge = PaneEdge::Left;
    PanesMode m_mode = PanesMode::Both;
    QSize m_paneSize;
    QSize m_remembered;
    int m_noteHeight = 0;
    std::optional<QRect> m_fullScreenBounds;
    std::unique_ptr<TFormFloating> m_floating;
};

} // namespace sv::shell
