#pragma once

#include "browse/reportpage.h"
#include "shell/actions.h"

#include <QObject>

#include <array>

class QComboBox;
class QMainWindow;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace sv::shell {

// The regions of the main window: toolbars, main menu, the reports pane beside the pages and the
// note, and the tabs over the pages. It builds them once and wires the commands that only change
// what is shown (toolbars, the note pane). Saving and restoring the layout belongs to a layout-state
// class of its own, which reads and sets these regions.
class MainWindowLayout : public QObject {
    Q_OBJECT

public:
    MainWindowLayout(QMainWindow& window, const ActionList& actions);

    [[nodiscard]] QComboBox* comboTable() const { return m_comboTable; }
    [[nodiscard]] QWidget* panelLeft() const { return m_panelLeft; }
    [[nodiscard]] QTabBar* pageTabs() const { return m_pageTabs; }
    [[nodiscard]] QPlainTextEdit* editNote() const { return m_editNote; }
    [[nodiscard]] QWidget* panelNote() const { return m_panelNote; }

    // Puts the reports tree into the reports pane.
    void placeReportsTree(QWidget* tree);
    // Puts a report page's widget onto the page of its tab.
    void placePage(browse::ReportPage& page);

    // The tab of a page wherever the user dragged it; -1 for none.
    [[nodiscard]] int tabIndexOf(browse::Page page) const;
    // The page whose tab is selected.
    [[nodiscard]] browse::Page currentPage() const { return m_currentPage; }

Q_SIGNALS:
    void pageSelected(browse::Page page);

private:
    void buildToolbars(QMainWindow& window);
    void buildPanes(QMainWindow& window);
    void selectPage(int tabIndex);
    void wireToggle(Command command, QWidget* region);

    const ActionList& m_actions;
    QComboBox* m_comboTable = nullptr;
    QWidget* m_panelLeft = nullptr;
    QTabBar* m_pageTabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QWidget*, 5> m_pageWidgets{};
    QPlainTextEdit* m_editNote = nullptr;
    QWidget* m_panelNote = nullptr;
    browse::Page m_currentPage = browse::Page::Performance;
};

} // namespace sv::shell
