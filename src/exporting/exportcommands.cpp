/*
 * Turns export requests into files: each export method gets a path from targetFile, then hands a
 * writer to writeAndShow, which writes the file atomically under a wait cursor and, in View mode,
 * opens it. The mode given to setMode decides between a save dialog in the export folder and a
 * generated name in the temporary folder. askFileName, openFile and tickCount are replaceable
 * function members that the constructor fills with defaults. viewText and copyRows are static and
 * read a tree view's visible columns and rows as text for the clipboard.
 */
#include "exporting/exportcommands.h"

#include "common/messagebox.h"
#include "common/waitcursor.h"
#include "exporting/clipboardtext.h"
#include "exporting/documentfiles.h"
#include "exporting/exportfile.h"
#include "exporting/tablewriter.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QTreeView>
#include <QUrl>

namespace sv::exporting {

ExportCommands::ExportCommands(QWidget* window) : QObject(window), m_window(window) {
    askFileName = [this](const QString& title, const QString& folder, const QString& filter) {
        // The program may add an extension to the typed name, so it asks about replacing itself,
        // under the name it really writes.
        return QFileDialog::getSaveFileName(m_window, title, folder, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // This runs only after the file was written, so a failure here reports an error while the
    // written file stays in place.
    openFile = [](const QString& path) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            throw ExportError(QStringLiteral("No program opens \"%1\".").arg(path));
    };
    // Each call reads a fresh timer's reference-based milliseconds; viewFileName starts its search
    // from that number.
    tickCount = [] {
        QElapsedTimer timer;
        timer.start();
        return timer.msecsSinceReference();
    };
}

QString ExportCommands::targetFile(const QString& filter,
                                   const std::function<QString(const QString&)>& fromChosen,
                                   const QString& viewExtension, const QString& proposed) {
    // View mode asks nothing and checks nothing about replacing, since viewFileName only returns a
    // name that does not exist yet.
    if (m_mode == ExportMode::View) {
        ensureFolder(tempFolder());
        return viewFileName(tempFolder(), tickCount(), viewExtension);
    }
    ensureFolder(exportFolder());
    // With a proposal the dialog opens on it inside the export folder, for example "Sales.XLS" for
    // a table titled Sales exported as Excel.
    const QString start = proposed.isEmpty() ? exportFolder() : QDir(exportFolder()).filePath(proposed);
    const QString chosen = askFileName(QStringLiteral("Save document"), start, toDialogFilter(filter));
    if (chosen.isEmpty())
        return {};
    // The format's naming rule is applied before the checks, so refusal and confirmation concern
    // the name really written: "report.tab" chosen for Excel checks "report.XLS".
    const QString path = fromChosen(chosen);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // A folder, special file or database is refused before the replace question is asked.
    if (const QString refused = refusedTarget(path); !refused.isEmpty())
        throw ExportError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, refused));
    // Declining the replacement returns empty, just as a cancelled dialog does.
    if (QFileInfo::exists(path) &&
        !showMessage(m_window, MessageKind::Confirmation,
                     QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(shown)))
        return {};
    return path;
}

QString ExportCommands::writeAndShow(const QString& path, const std::function<void(QIODevice&)>& write) {
    {
        // The inner scope restores the cursor once writing ends, so the cursor is not held while
        // the desktop opens the file; a throw skips the opening.
        const WaitCursor wait;
        writeFileAtomically(path, write);
    }
    if (m_mode == ExportMode::View)
        openFile(path);
    return path;
}

QString ExportCommands::exportTable(const RowSource& rows, ExportFormat format) {
    const QString path = targetFile(
        tableFilter(format), [format](const QString& chosen) { return tableFileName(chosen, format); },
        QLatin1Char('.') + tableExtension(format),
        proposedFileName(rows.title(), QLatin1Char('.') + tableExtension(format)));
    if (path.isEmpty())
        return {};

    // Progress in a window-modal box: the window keeps painting, but takes no second command.
    constexpr int kSteps = 1000;
    QProgressDialog progress(QStringLiteral("Processing..."), QStringLiteral("&Cancel"), 0, kSteps, m_window);
    progress.setWindowTitle(QStringLiteral("Exporting..."));
    progress.setWindowModality(Qt::WindowModal);
    // Exports shorter than 400 ms show no box, and with auto close and reset off, reaching kSteps
    // does not hide or reset the box.
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const ExportProgress report = [&](qint64 done, qint64 total) {
        // The bar and the event loop are updated at most every 30 ms, so per-row calls stay cheap,
        // while the Cancel state is read on every call.
        if (sinceEvents.elapsed() >= 30) {
            // Progress is scaled to thousandths, so 3 done of 12 shows 250; a zero total shows the
            // box full.
            progress.setValue(total > 0 ? int(done * kSteps / total) : kSteps);
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !progress.wasCanceled();
    };
    try {
        return writeAndShow(path, [&](QIODevice& device) { writeTable(format, rows, device, {}, report); });
    } catch (const ExportCancelled&) {
        return {};
    }
}

QString ExportCommands::exportText(const QStringList& lines) {
    // No name is proposed, so the dialog starts in the export folder itself; the extension is
    // always appended, so "notes" becomes "notes.txt".
    const QString path = targetFile(
        documentFilter(DocumentFormat::Text),
        [](const QString& chosen) { return documentFileName(chosen, DocumentFormat::Text); },
        documentExtension(DocumentFormat::Text));
    if (path.isEmpty())
        return {};
    return writeAndShow(path, [&](QIODevice& device) { writeLinesText(lines, device); });
}

QString ExportCommands::exportScript(const QStringList& lines, DocumentFormat format,
                                     const highlight::HighlightAttributes& attributes,
                                     const ScriptExportStyle& style) {
    // Only RTF and HTML have styled script writers; any other format, Bitmap included, is written
    // as plain text.
    if (format != DocumentFormat::Rtf && format != DocumentFormat::Html)
        return exportText(lines);
    const QString path = targetFile(
        documentFilter(format), [format](const QString& chosen) { return documentFileName(chosen, format); },
        documentExtension(format));
    if (path.isEmpty())
        return {};
    return writeAndShow(path, [&](QIODevice& device) {
        if (format == DocumentFormat::Rtf)
            writeScriptRtf(lines, attributes, style, device);
        else
            writeScriptHtml(lines, attributes, style, device);
    });
}

QString ExportCommands::exportChart(const QImage& image, const QString& title) {
    // The dialog adds the extension to the chosen name, so the proposal has none.
    const QString path = targetFile(
        documentFilter(DocumentFormat::Bitmap),
        [](const QString& chosen) { return documentFileName(chosen, DocumentFormat::Bitmap); },
        documentExtension(DocumentFormat::Bitmap), proposedFileName(title, {}));
    if (path.isEmpty())
        return {};
    return writeAndShow(path, [&](QIODevice& device) { writeBitmap(image, device, title); });
}

QString ExportCommands::viewText(const QTreeView& view, bool selectedOnly) {
    const QAbstractItemModel* model = view.model();
    // Without a model the text is empty, and copyRows then puts empty text on the clipboard.
    if (!model)
        return {};
    const QHeaderView* header = view.header();
    QList<int> columns;
    // Columns follow the header's visual order and skip hidden sections: logical columns 0, 1, 2
    // with 2 dragged first and 1 hidden give 2, 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    QList<QModelIndex> rows = allRows(*model);
    if (selectedOnly) {
        const QItemSelectionModel* selection = view.selectionModel();
        QList<QModelIndex> selected;
        for (const QModelIndex& row : rows) {
            // Without a selection model no row counts as selected; the kept rows stay in allRows'
            // order.
            if (selection && selection->isRowSelected(row.row(), row.parent()))
                selected.append(row);
        }
        rows = selected;
    }
    return tableText(*model, columns, rows, 0);
}

void ExportCommands::copyRows(const QTreeView& view, bool selectedOnly) {
    QGuiApplication::clipboard()->setText(viewText(view, selectedOnly));
}

} // namespace sv::exporting
