#pragma once

#include "exporting/exportformat.h"
#include "exporting/rowsource.h"
#include "exporting/scriptwriter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QImage;
class QTreeView;
class QWidget;

namespace sv::highlight {
class HighlightAttributes;
}

namespace sv::exporting {

// Runs the export commands of the main window. In File mode a save dialog titled "Save document"
// starts in the export folder; an existing file under the name the export really writes (the
// chosen name with its extension) is replaced only when the user confirms, and a folder, device,
// FIFO or database under that name is refused. In View mode the file goes into the scratch folder
// and is opened with the desktop's default application. Table exports show a progress window and
// keep the window responsive. Errors are thrown as ExportError (nothing is left under the target
// name).
class ExportCommands : public QObject {
    Q_OBJECT

public:
    explicit ExportCommands(QWidget* window);

    void setMode(ExportMode mode) { m_mode = mode; }
    [[nodiscard]] ExportMode mode() const { return m_mode; }

    // The save dialog: title, start folder (with the proposed file name when there is one) and Qt
    // filter in, the chosen name out (empty: cancelled).
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> askFileName;
    // Opens a View-mode file; QDesktopServices by default. Throws ExportError when it cannot.
    std::function<void(const QString& path)> openFile;
    // The milliseconds of the View-mode file names; a steady tick count by default.
    std::function<qint64()> tickCount;

    // Each returns the file written, or an empty text when the dialog was cancelled or the user
    // stopped the export. Tables propose a file name from their title; the chart carries `title`
    // as its caption and proposes it as the file name.
    QString exportTable(const RowSource& rows, ExportFormat format);
    QString exportText(const QStringList& lines);
    QString exportScript(const QStringList& lines, DocumentFormat format,
                         const highlight::HighlightAttributes& attributes, const ScriptExportStyle& style);
    QString exportChart(const QImage& image, const QString& title = {});

    // "Copy All To Clipboard" and "Copy Selected To Clipboard" of a tree or table view.
    [[nodiscard]] static QString viewText(const QTreeView& view, bool selectedOnly);
    static void copyRows(const QTreeView& view, bool selectedOnly);

private:
    // The target file of a table or document export; empty when the dialog was cancelled.
    [[nodiscard]] QString targetFile(const QString& filter,
                                     const std::function<QString(const QString&)>& fromChosen,
                                     const QString& viewExtension, const QString& proposed = {});
    QString writeAndShow(const QString& path, const std::function<void(QIODevice&)>& write);

    QPointer<QWidget> m_window;
    ExportMode m_mode = ExportMode::File;
};

} // namespace sv::exporting
