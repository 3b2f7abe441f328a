/*
 * Connects the export and clipboard actions of ActionList to the window's views and to
 * ExportCommands. The constructor enables each export action and wires it through guarded. It also
 * installs context menus on the page tables and, if a ranking dock is given, on the ranking and on
 * the overlay and parameter-map windows it creates later. A triggered action picks its source from
 * the current page (exportPage), from the table whose popup was opened last (m_popupTable), or
 * from the editor under the popup. m_page and the focus tracker decide which format actions
 * updateActions leaves enabled, so pageSelected has to be called on each page change.
 */
#include "shell/exportbindings.h"

#include "browse/codeeditor.h"
#include "browse/overlay/overlaywindow.h"
#include "browse/params/parameterlinechart.h"
#include "browse/params/parametermapwindow.h"
#include "browse/profit/profitpage.h"
#include "browse/rankingview.h"
#include "browse/reportbrowser.h"
#include "browse/scriptnotepage.h"
#include "browse/trades/tradespage.h"
#include "common/commandguard.h"
#include "exporting/exportfocus.h"
#include "exporting/modelrows.h"
#include "exporting/tablesources.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTreeView>

namespace sv::shell {

using exporting::DocumentFormat;
using exporting::ExportFormat;

namespace {

// The title of a table of the shown report, as its exports carry it.
QString reportTitle(browse::ReportBrowser& browser, const QString& table) {
    // Combines the name of the session's current report with the table name.
    return exporting::reportTableTitle(
        exporting::reportName(browser.treeModel(), browser.session().CurrentReportId()), table);
}

} // namespace

// m_page is read from currentPage here, so the sources must be complete before construction.
// ExportCommands is parented to the window and the focus tracker to this object.
ExportBindings::ExportBindings(const ActionList& actions, ExportSources sources, QWidget* window)
    : QObject(window), m_actions(actions), m_sources(std::move(sources)),
      m_commands(new exporting::ExportCommands(window)), m_focus(new exporting::ExportFocus(this)),
      m_page(m_sources.currentPage()) {
    // Enables the action, which ActionList leaves disabled unless it is checkable, and connects it
    // through guarded.
    auto wire = [this](Command command, auto slot) {
        QAction* action = m_actions[command];
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, guarded(slot));
    };
    // Each format has two actions. One exports by page; the other always exports the reports tree
    // rows, whatever page is shown.
    for (const exporting::FormatInfo& info : exporting::kFormatTable) {
        wire(info.command, [this, format = info.format] { exportPage(format); });
        wire(info.treeCommand, [this, format = info.format] {
            m_commands->exportTable(exporting::ReportTreeRows(m_sources.browser->treeModel()), format);
        });
    }
    wire(Command::AExport_Bmp, [this] {
        m_commands->exportChart(m_sources.profit->chart()->toImage(),
                                reportTitle(*m_sources.browser, QStringLiteral("Chart")));
    });
    wire(Command::AEditor_Txt, [this] { exportEditor(DocumentFormat::Text); });
    wire(Command::AEditor_Rtf, [this] { exportEditor(DocumentFormat::Rtf); });
    wire(Command::AEditor_Html, [this] { exportEditor(DocumentFormat::Html); });
    // The copy actions act on the table whose popup opened last. m_popupTable is a QPointer, so a
    // table that has since been destroyed reads as null and the copy does nothing. The second
    // argument of copyRows selects all rows or only the selected ones.
    wire(Command::AEditorTree_CopyAll, [this] {
        if (m_popupTable)
            exporting::ExportCommands::copyRows(*m_popupTable, false);
    });
    wire(Command::AEditorTree_CopySelected, [this] {
        if (m_popupTable)
            exporting::ExportCommands::copyRows(*m_popupTable, true);
    });
    wire(Command::AEditorReports_CopyAll,
         [this] { exporting::ExportCommands::copyRows(*m_sources.browser->treeScript(), false); });
    wire(Command::AEditorReports_CopySelected,
         [this] { exporting::ExportCommands::copyRows(*m_sources.browser->treeScript(), true); });

    // toggled fires both when an action turns on and when it turns off. Only turning on sets the
    // mode.
    connect(m_actions[Command::AExport_ModeFile], &QAction::toggled, this, [this](bool on) {
        if (on)
            m_commands->setMode(exporting::ExportMode::File);
    });
    connect(m_actions[Command::AExport_ModeView], &QAction::toggled, this, [this](bool on) {
        if (on)
            m_commands->setMode(exporting::ExportMode::View);
    });

    addTablePopup(m_sources.browser->treePerf());
    addTablePopup(m_sources.trades);
    addTablePopup(m_sources.profit->treeEquity());
    // The page's exports write the equity table, so the monthly returns offer copying only.
    addTablePopup(m_sources.profit->periodsView(), false);
    for (QTreeView* table : m_sources.profit->statisticsView()->tables())
        addTablePopup(table);

    // Everything about the ranking is optional. Without a ranking, the focus tracker has no view,
    // so updateActions always passes false for focus.
    if (browse::RankingDock* ranking = m_sources.ranking) {
        m_focus->addView(ranking);
        connect(m_focus, &exporting::ExportFocus::currentChanged, this, [this] { updateActions(); });
        // Each time the ranking's popup is about to show, a separator and an Export submenu are
        // appended. The picked command is mapped to its format and run through runCommand.
        connect(ranking, &browse::RankingDock::menuAboutToShow, this, [this](QMenu* menu) {
            menu->addSeparator();
            exporting::addViewExportMenu(
                *menu, exporting::ExportMenu::Table, [this](Command c) { return commandCaption(c); },
                [this](Command c) { runCommand([&] { exportRanking(*exporting::commandFormat(c)); }); });
        });
        connect(ranking, &browse::RankingDock::overlayCreated, this, &ExportBindings::addOverlayPopup);
        connect(ranking, &browse::RankingDock::parameterMapCreated, this, &ExportBindings::addMapPopups);
    }
}

QString ExportBindings::commandCaption(Command command) const {
    // For format commands this is the pattern that the ActionList constructor set as the caption.
    return m_actions[command]->text();
}

void ExportBindings::addViewPopup(QWidget* view, exporting::ExportMenu menu,
                                  std::function<void(Command)> run) {
    // The view must emit customContextMenuRequested for the lambda below to run.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The Menu key reaches only a view that can hold the focus.
    if (view->focusPolicy() == Qt::NoFocus)
        view->setFocusPolicy(Qt::StrongFocus);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view, menu, run = std::move(run)](const QPoint& pos) {
                // The menu lives on the stack for the blocking exec call and is gone once it
                // returns.
                QMenu popup(view);
                exporting::addViewExportMenu(
                    popup, menu, [this](Command c) { return commandCaption(c); },
                    [&run](Command c) { runCommand([&] { run(c); }); });
                popup.exec(view->mapToGlobal(pos));
            });
}

void ExportBindings::addOverlayPopup(browse::OverlayWindow* window) {
    browse::OverlayChart* chart = window->chart();
    // The picked command is not read: the chart image is exported the same way whichever entry is
    // chosen.
    addViewPopup(chart, exporting::ExportMenu::Chart, [this, window, chart](Command) {
        m_commands->exportChart(chart->toImage(), window->windowTitle());
    });
}

void ExportBindings::addMapPopups(browse::ParameterMapWindow* window) {
    // The title is computed on each call, so it follows the map's current script and figure.
    const auto title = [window] {
        const browse::ParameterMapWindow::Choice choice = window->choice();
        return QStringLiteral("Parameter Map - %1 - %2").arg(choice.script, choice.figure);
    };
    addViewPopup(window->grid(), exporting::ExportMenu::Table, [this, window, title](Command command) {
        const browse::ParameterMapWindow::Choice choice = window->choice();
        const QString corner =
            choice.down.isEmpty() ? choice.across : choice.down + QStringLiteral(" \\ ") + choice.across;
        m_commands->exportTable(exporting::ParameterMapRows(window->model(), corner, title()),
                                *exporting::commandFormat(command));
    });
    browse::ParameterLineChart* line = window->lineChart();
    addViewPopup(line, exporting::ExportMenu::Chart,
                 [this, line, title](Command) { m_commands->exportChart(line->grab().toImage(), title()); });
}

void ExportBindings::exportRanking(ExportFormat format) {
    // The title is "Ranking - <table>", or just "Ranking" when the session has no table name.
    const QString database = m_sources.browser->session().CurrentTableName();
    m_commands->exportTable(exporting::RankingRows(m_sources.ranking->model(),
                                                   database.isEmpty()
                                                       ? QStringLiteral("Ranking")
                                                       : QStringLiteral("Ranking - %1").arg(database)),
                            format);
}

void ExportBindings::updateActions() {
    // The last argument tells whether the ranking view currently holds the focus.
    exporting::UpdateExportActions(
        m_page, [this](Command command) { return m_actions[command]; }, m_focus->current() != nullptr);
}

void ExportBindings::addTablePopup(QTreeView* table, bool withExport) {
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table, withExport](const QPoint& pos) {
        // The table is stored when its popup opens, so the shared copy actions know their target.
        m_popupTable = table;
        QMenu menu(table);
        m_actions.addTo(&menu, {Command::AEditorTree_CopyAll, Command::AEditorTree_CopySelected});
        if (withExport) {
            menu.addSeparator();
            // These are the same actions as in the main Export menu, so they export through
            // exportPage by page or ranking focus, not this particular table.
            m_actions.addCommands(menu.addMenu(QStringLiteral("Export")),
                                  exporting::exportMenuCommands(exporting::ExportMenu::Table));
        }
        // The request position is in viewport coordinates, so it is mapped from the viewport.
        menu.exec(table->viewport()->mapToGlobal(pos));
    });
}

void ExportBindings::pageSelected(browse::Page page) {
    m_page = page;
    updateActions();
}

void ExportBindings::exportPage(ExportFormat format) {
    // While the ranking holds the focus, it wins over the current page.
    if (m_sources.ranking && m_focus->current() == m_sources.ranking) {
        exportRanking(format);
        return;
    }
    const browse::Page page = m_sources.currentPage();
    // Pages that show the script export the script editor. The format's script document format is
    // used, or plain text when the format has none.
    if (browse::pageInfo(page).showsScript) {
        // The Script page's editor, also on the Comparison page: its editors have their own popup.
        exportScript(m_sources.scriptNote->editScript()->lines(),
                     exporting::formatInfo(format).script.value_or(DocumentFormat::Text));
        return;
    }
    // Every page has its case, so a new page does not build without deciding its table.
    switch (page) {
    // These cases were already handled above; they are listed so the switch stays exhaustive.
    case browse::Page::Script:
    case browse::Page::Comparison:
        break; // they show the script
    case browse::Page::Trades:
        m_commands->exportTable(
            exporting::TradesRows(*m_sources.trades->tradesModel(),
                                  reportTitle(*m_sources.browser, QStringLiteral("Trades"))),
            format);
        break;
    case browse::Page::Profit:
        // Exports the statistics table when a statistics model exists and the page is showing it.
        // Otherwise it falls through to the equity rows.
        if (const browse::FigureTableModel* statistics = m_sources.profit->statisticsView()->currentModel();
            statistics && m_sources.profit->isShowingStatistics()) {
            m_commands->exportTable(
                exporting::ItemModelRows(*statistics, reportTitle(*m_sources.browser, statistics->title())),
                format);
            break;
        }
        m_commands->exportTable(
            exporting::EquityRows(*m_sources.profit->treeEquity()->equityModel(),
                                  reportTitle(*m_sources.browser, QStringLiteral("Equity"))),
            format);
        break;
    case browse::Page::Performance:
        m_commands->exportTable(
            exporting::PerfRows(m_sources.browser->perfModel(),
                                reportTitle(*m_sources.browser, QStringLiteral("Performance"))),
            format);
        break;
    }
}

void ExportBindings::exportEditor(DocumentFormat format) {
    // The target is the editor whose popup is open; with none, nothing is exported.
    QPlainTextEdit* editor = m_sources.scriptNote->popupTarget();
    if (!editor)
        return;
    // The note editor exports as plain text whatever document format was chosen. Other editors go
    // through the script export.
    if (editor == m_sources.scriptNote->editNote()) {
        m_commands->exportText(browse::ScriptNotePage::editorLines(editor));
        return;
    }
    exportScript(browse::ScriptNotePage::editorLines(editor), format);
}

void ExportBindings::exportScript(const QStringList& lines, DocumentFormat format) {
    // Only the background is set here; the other style fields keep their defaults.
    exporting::ScriptExportStyle style;
    style.background = m_sources.scriptBackground();
    m_commands->exportScript(lines, format, *m_sources.highlight, style);
}

} // namespace sv::shell
