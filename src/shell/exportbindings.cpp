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

struct FormatCommand {
    Command command;
    ExportFormat format;
};

constexpr FormatCommand kPageFormats[] = {
    {Command::AExport_XLS, ExportFormat::Excel}, {Command::AExport_CSV, ExportFormat::Csv},
    {Command::AExport_TXT, ExportFormat::Text},  {Command::AExport_TAB, ExportFormat::Tab},
    {Command::AExport_DOC, ExportFormat::Word},  {Command::AExport_RTF, ExportFormat::Rtf},
    {Command::AExport_HTML, ExportFormat::Html},
};

constexpr FormatCommand kTreeFormats[] = {
    {Command::AExportPopup_xls, ExportFormat::Excel}, {Command::AExportPopup_csv, ExportFormat::Csv},
    {Command::AExportPopup_txt, ExportFormat::Text},  {Command::AExportPopup_tab, ExportFormat::Tab},
    {Command::AExportPopup_html, ExportFormat::Html}, {Command::AExportPopup_rtf, ExportFormat::Rtf},
    {Command::AExportPopup_doc, ExportFormat::Word},
};

// The title of a table of the shown report, as its exports carry it.
QString reportTitle(browse::ReportBrowser& browser, const QString& table) {
    return exporting::reportTableTitle(exporting::reportName(browser.treeModel(), browser.CurrentReportId),
                                       table);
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
    for (const FormatCommand& entry : kPageFormats)
        wire(entry.command, [this, format = entry.format] { exportPage(format); });
    for (const FormatCommand& entry : kTreeFormats)
        wire(entry.command, [this, format = entry.format] {
            m_commands->exportTable(exporting::ReportTreeRows(m_sources.browser->treeModel()), format);
        });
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
            m_actions.addTo(menu.addMenu(QStringLiteral("Export")),
                            {Command::AExport_XLS, Command::AExport_CSV, Command::AExport_TXT,
                             Command::AExport_TAB, Command::AExport_DOC, Command::AExport_RTF,
                             Command::AExport_HTML});
        }
        menu.exec(table->viewport()->mapToGlobal(pos));
    });
}

void ExportBindings::pageSelected(browse::Page page) {
    exporting::UpdateExportActions(page, [this](Command command) { return m_actions[command]; });
}

void ExportBindings::exportPage(ExportFormat format) {
    const browse::Page page = m_sources.currentPage();
    if (exporting::exportsScript(page)) {
        // The Script page's editor, also on the Comparison page: its editors have their own popup.
        const DocumentFormat document = format == ExportFormat::Rtf    ? DocumentFormat::Rtf
                                        : format == ExportFormat::Html ? DocumentFormat::Html
                                                                       : DocumentFormat::Text;
        exportScript(m_sources.scriptNote->editScript()->lines(), document);
        return;
    }
    switch (page) {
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
    default:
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
