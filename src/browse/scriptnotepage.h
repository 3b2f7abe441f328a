#pragma once

#include "browse/codeeditor.h"
#include "browse/noteeditor.h"
#include "browse/reportpage.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace sv::store {
class DatabaseFolder;
}

namespace sv::browse {

// The actions of the editors' popup menu.
struct EditorActions {
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* selectAll = nullptr;
    QAction* clipboard = nullptr;
    QAction* txt = nullptr;
    QAction* rtf = nullptr;
    QAction* html = nullptr;
};

// The Script page's editor and the note memo of the loaded report, their popup menu, and writing
// their edits back into the report.
class ScriptNotePage : public QObject, public ReportPage {
    Q_OBJECT

public:
    ScriptNotePage(CodeEditor* editScript, NoteEditor* editNote, EditorActions actions,
                   QObject* parent = nullptr);

    [[nodiscard]] CodeEditor* editScript() const { return m_editScript; }
    [[nodiscard]] NoteEditor* editNote() const { return m_editNote; }

    void loadScript(const QByteArray& scriptBlob);
    void loadNote(const QByteArray& noteBlob);
    void clear();

    // Stores pending script and note edits in the report with this Id, in one edit of its row; does
    // nothing when nothing changed or the Id is -1. When another program changed the edited text
    // since it was loaded here, or deleted the report, nothing is written: the user's text goes to
    // the clipboard and a box says so.
    void SaveReportEdits(const store::DatabaseFolder& database, const QString& tableName, qint64 reportId);

Q_SIGNALS:
    // A report's note was written; `hasNote` says whether it has one now.
    void noteStored(qint64 reportId, bool hasNote);

public:
    // The editor the popup menu was last opened on.
    [[nodiscard]] QPlainTextEdit* popupTarget() const { return m_popupTarget; }

    // Lets another editor (the comparison editors) share the popup menu.
    void attachPopup(QPlainTextEdit* editor);

    [[nodiscard]] Page page() const override { return Page::Script; }
    [[nodiscard]] QWidget* pageWidget() override { return m_editScript; }
    [[nodiscard]] std::span<const ReportPart> parts() const override;
    void loadPart(ReportPart part, const LoadedReport& report) override;
    void clearPage(ClearKind kind) override;
    void reportLoaded(const LoadedReport& report) override;
    void saveEdits(const store::DatabaseFolder& database, const QString& tableName,
                   qint64 reportId) override {
        SaveReportEdits(database, tableName, reportId);
    }

    // The whole text of an editor, every line followed by CR LF.
    [[nodiscard]] static QString clipboardText(const QPlainTextEdit* editor);
    // The lines of an editor's text; a script editor's as they were set, also when it shows them cut,
    // and the note's as it holds them, also where a line goes on over several rows.
    [[nodiscard]] static QStringList editorLines(const QPlainTextEdit* editor);

private:
    void showPopup(QPlainTextEdit* editor, const QPoint& pos);

    QPointer<CodeEditor> m_editScript;
    QPointer<NoteEditor> m_editNote;
    EditorActions m_actions;
    QMenu* m_popup;
    QPointer<QPlainTextEdit> m_popupTarget;
    bool m_scriptLoaded = false;
    // The blobs the editors were loaded from: an edit is stored only over these.
    QByteArray m_loadedScript;
    QByteArray m_loadedNote;
};

} // namespace sv::browse
