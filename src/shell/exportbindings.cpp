#include "shell/exportbindings.h"

#include "browse/codeeditor.h"
#include "browse/profit/profitpage.h"
#include "browse/reportbrowser.h"
#include "browse/scriptnotepage.h"
#include "browse/trades/tradespage.h"
#include "common/commandguard.h"
#include "exporting/exportactions.h"
#include "exporting/modelrows.h"
#include "exporting/tablesources.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>

namespace sv::shell {

using exporting::DocumentFormat;
using exporting::ExportFormat;

namespace {

// The title of a table of the shown report, as its exports carry it.
QString reportTitle(browse::ReportBrowser& browser, const QString& table) {
    return exporting::reportTableTitle(
        exporting::reportName(browser.treeModel(), browser.session().CurrentReportId()), table);
}

} // namespace

ExportBindings::ExportBindings(const ActionList& actions, ExportSources sources, QWidget* window)
    : QObject(window), m_actions(actions), m_sources(std::move(sources)),
      m_commands(new exporting::ExportCommands(window)) {
    auto wire = [this](Command command, auto slot) {
        QAction* action = m_actions[command];
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, guarded(slot));
    };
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
}

void ExportBindings::addTablePopup(QTreeView* table, bool withExport) {
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table, withExport](const QPoint& pos) {
        m_popupTable = table;
        QMenu menu(table);
        m_actions.addTo(&menu, {Command::AEditorTree_CopyAll, Command::AEditorTree_CopySelected});
        if (withExport) {
            menu.addSeparator();
            m_actions.addCommands(menu.addMenu(QStringLiteral("Export")),
                                  exporting::exportMenuCommands(exporting::ExportMenu::Table));
        }
        menu.exec(table->viewport()->mapToGlobal(pos));
    });
}

void ExportBindings::pageSelected(browse::Page page) {
    exporting::UpdateExportActions(page, [this](Command command) { return m_actions[command]; });
}

void ExportBindings::exportPage(ExportFormat format) {
    const browse::Page page = m_sources.currentPage();
    if (browse::pageInfo(page).showsScript) {
        // The Script page's editor, also on the Comparison page: its editors have their own popup.
        exportScript(m_sources.scriptNote->editScript()->lines(),
                     exporting::formatInfo(format).script.value_or(DocumentFormat::Text));
        return;
    }
    // Every page has its case, so a new page does not build without deciding its table.
    switch (page) {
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
    QPlainTextEdit* editor = m_sources.scriptNote->popupTarget();
    if (!editor)
        return;
    if (editor == m_sources.scriptNote->editNote()) {
        m_commands->exportText(browse::ScriptNotePage::editorLines(editor));
        return;
    }
    exportScript(browse::ScriptNotePage::editorLines(editor), format);
}

void ExportBindings::exportScript(const QStringList& lines, DocumentFormat format) {
    exporting::ScriptExportStyle style;
    style.background = m_sources.scriptBackground();
    m_commands->exportScript(lines, format, *m_sources.highlight, style);
}

} // namespace sv::shell
