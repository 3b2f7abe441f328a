/*
 * Ties the Script page's script editor and note editor to one shared popup menu, and moves their
 * text between report blobs and the database. The constructor builds the menu and connects each
 * edit action to whichever editor the menu was last opened on (m_popupTarget), which is why
 * attachPopup can hand the same menu to further editors. loadScript and loadNote fill the editors
 * and keep the raw blobs as a baseline; reportLoaded then unlocks editing. SaveReportEdits writes
 * changed text only while the stored blobs still equal that baseline, and otherwise puts the
 * user's text on the clipboard.
 */
#include "browse/scriptnotepage.h"

#include "common/messagebox.h"
#include "store/blobs.h"
#include "store/reporttable.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>

namespace sv::browse {

ScriptNotePage::ScriptNotePage(CodeEditor* editScript, NoteEditor* editNote, EditorActions actions,
                               QObject* parent)
    : QObject(parent), m_editScript(editScript), m_editNote(editNote), m_actions(actions),
      m_popup(new QMenu) {
    m_editScript->setObjectName(QStringLiteral("EditScript"));
    m_editNote->setObjectName(QStringLiteral("EditNote"));
    m_popup->setObjectName(QStringLiteral("PopupScript"));
    // m_popup was created without a parent; this call gives it the script editor as parent, so it
    // is deleted with that editor, and keeps it a popup window.
    m_popup->setParent(m_editScript, Qt::Popup);
    m_editScript->setSplitsLongLines(true);
    m_popup->addActions({m_actions.cut, m_actions.copy, m_actions.paste, m_actions.selectAll});
    m_popup->addSeparator();
    m_popup->addAction(m_actions.clipboard);
    m_popup->addSeparator();
    QMenu* exporting = m_popup->addMenu(QStringLiteral("Export"));
    exporting->addActions({m_actions.txt, m_actions.rtf, m_actions.html});

    // Every command acts on the control the menu was opened on.
    auto onTarget = [this](QAction* action, void (QPlainTextEdit::*slot)()) {
        action->setEnabled(true);
        // The member pointer is captured, so one lambda serves cut, copy, paste and select all;
        // the target editor is read when the action fires, not when it is connected.
        connect(action, &QAction::triggered, this, [this, slot] {
            // m_popupTarget is a QPointer, so it reads null once its editor is destroyed, and the
            // command then does nothing.
            if (m_popupTarget)
                (m_popupTarget->*slot)();
        });
    };
    onTarget(m_actions.cut, &QPlainTextEdit::cut);
    onTarget(m_actions.copy, &QPlainTextEdit::copy);
    onTarget(m_actions.paste, &QPlainTextEdit::paste);
    onTarget(m_actions.selectAll, &QPlainTextEdit::selectAll);
    m_actions.clipboard->setEnabled(true);
    // Copies the editor's whole text with CR LF line ends, not just the selection.
    connect(m_actions.clipboard, &QAction::triggered, this, [this] {
        if (m_popupTarget)
            QGuiApplication::clipboard()->setText(clipboardText(m_popupTarget));
    });

    attachPopup(m_editScript);
    attachPopup(m_editNote);
    // Nothing is shown yet.
    m_editScript->setReadOnly(true);
    m_editNote->setReadOnly(true);
}

void ScriptNotePage::attachPopup(QPlainTextEdit* editor) {
    // With CustomContextMenu the editor's built-in menu is replaced by customContextMenuRequested,
    // whose position is in viewport coordinates; that is why it is mapped through viewport().
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
            [this, editor](const QPoint& pos) { showPopup(editor, editor->viewport()->mapToGlobal(pos)); });
}

void ScriptNotePage::showPopup(QPlainTextEdit* editor, const QPoint& pos) {
    m_editScript->ensureFilled();
    // Set before the menu opens, so every command connected in the constructor acts on this
    // editor.
    m_popupTarget = editor;
    // The note has no highlighting to export.
    const bool isNote = editor == m_editNote;
    m_actions.rtf->setVisible(!isNote);
    m_actions.html->setVisible(!isNote);
    m_popup->popup(pos);
}

// Only the two editor types that keep their own line lists are asked for them; qobject_cast gives
// null for any other editor, which falls back to splitting its plain text.
QStringList ScriptNotePage::editorLines(const QPlainTextEdit* editor) {
    if (const auto* code = qobject_cast<const CodeEditor*>(editor))
        return code->lines();
    if (const auto* note = qobject_cast<const NoteEditor*>(editor))
        return note->lines();
    return textLines(editor->toPlainText());
}

// Every line, the last one included, gets CR LF: the lines "a" and "b" give "a\r\nb\r\n".
QString ScriptNotePage::clipboardText(const QPlainTextEdit* editor) {
    QString text;
    for (const QString& line : editorLines(editor))
        text += line + QStringLiteral("\r\n");
    return text;
}

void ScriptNotePage::loadScript(const QByteArray& scriptBlob) {
    // Kept as the baseline that SaveReportEdits hands to updateIfUnchanged.
    m_loadedScript = scriptBlob;
    m_editScript->setLines(store::decodeTextBlob(scriptBlob));
    // Only set here and cleared in clear(); reportLoaded and SaveReportEdits read it to decide
    // whether the script may be edited and saved.
    m_scriptLoaded = true;
}

void ScriptNotePage::loadNote(const QByteArray& noteBlob) {
    m_loadedNote = noteBlob;
    m_editNote->setLines(store::decodeTextBlob(noteBlob));
    // Cleared after the lines are set, so the loaded text itself never counts as an edit to store.
    m_editNote->document()->setModified(false);
}

void ScriptNotePage::clear() {
    m_editScript->setLines({});
    m_editNote->clear();
    m_editNote->document()->setModified(false);
    m_loadedScript.clear();
    m_loadedNote.clear();
    // Nothing typed now could be stored in the right report.
    m_scriptLoaded = false;
    m_editScript->setReadOnly(true);
    m_editNote->setReadOnly(true);
}

void ScriptNotePage::reportLoaded(const LoadedReport& report) {
    (void)report;
    m_editNote->setReadOnly(false);
    // A script the load options left out must not be replaced by what is typed into the empty page,
    // nor one shown with its overlong lines cut by edits of the cut rows.
    m_editScript->setReadOnly(!m_scriptLoaded || m_editScript->showsSplitLines());
}

void ScriptNotePage::SaveReportEdits(const store::DatabaseFolder& database, const QString& tableName,
                                     qint64 reportId) {
    // A modified note counts only while it is editable; the script counts only when it was loaded
    // for the current report.
    const bool noteModified = m_editNote->document()->isModified() && !m_editNote->isReadOnly();
    const bool scriptModified = m_scriptLoaded && m_editScript->document()->isModified();
    // An Id of -1 or an empty table name leaves no row to write into.
    if (reportId == -1 || tableName.isEmpty() || (!noteModified && !scriptModified))
        return;
    store::FieldValues values;
    store::FieldValues loaded;
    // Encoded up front so that, after a successful write, the written blob becomes the new
    // baseline.
    const QByteArray note = noteModified ? store::encodeNoteBlob(m_editNote->lines()) : QByteArray();
    const QByteArray script = scriptModified ? store::encodeTextBlob(m_editScript->lines()) : QByteArray();
    // values and loaded grow in step: each field to write is paired with the blob it was loaded
    // from, so only the edited fields are compared.
    if (noteModified) {
        values.append({QStringLiteral("NoteBlob"), note});
        loaded.append({QStringLiteral("NoteBlob"), m_loadedNote});
    }
    if (scriptModified) {
        values.append({QStringLiteral("ScriptBlob"), script});
        loaded.append({QStringLiteral("ScriptBlob"), m_loadedScript});
    }
    store::ReportTable table(database, tableName);
    // The row is changed only when its stored blobs still equal `loaded`; the outcome is Written,
    // Gone, or a change by another program.
    const store::ReportTable::EditOutcome outcome = table.updateIfUnchanged(reportId, loaded, values);
    // Either way the edits are dealt with: stored, or handed to the user.
    m_editNote->document()->setModified(false);
    if (scriptModified)
        m_editScript->document()->setModified(false);
    if (outcome == store::ReportTable::EditOutcome::Written) {
        if (noteModified) {
            m_loadedNote = note;
            // hasNote follows whether the encoded note blob is empty.
            Q_EMIT noteStored(reportId, !note.isEmpty());
        }
        // The written blob replaces the baseline, so a further edit is compared with what is now
        // stored.
        if (scriptModified)
            m_loadedScript = script;
        return;
    }
    // Another program got there first: its text stays, and the user's is not lost either.
    QStringList kept;
    if (noteModified)
        kept << clipboardText(m_editNote);
    if (scriptModified)
        kept << clipboardText(m_editScript);
    // Each part already ends in CR LF, so the join leaves a blank line between note and script:
    // "n\r\n" and "s\r\n" give "n\r\n\r\ns\r\n".
    QGuiApplication::clipboard()->setText(kept.join(QStringLiteral("\r\n")));
    const QString what = noteModified && scriptModified ? QStringLiteral("note and script")
                         : noteModified                 ? QStringLiteral("note")
                                                        : QStringLiteral("script");
    // Gone means the report's row no longer exists; any other failed outcome means the stored text
    // differs from what was loaded.
    showMessage(m_editNote, MessageKind::Warning,
                outcome == store::ReportTable::EditOutcome::Gone
                    ? QStringLiteral("The report was deleted by another program, so your %1 was not stored. "
                                     "Your text is on the clipboard.")
                          .arg(what)
                    : QStringLiteral("The %1 of this report was changed by another program after it was "
                                     "opened here, so yours was not stored over it. Your text is on the "
                                     "clipboard; open the report again to see the stored one.")
                          .arg(what));
}

std::span<const ReportPart> ScriptNotePage::parts() const {
    // Static storage, so the returned span stays valid after the call.
    static constexpr ReportPart shown[] = {ReportPart::Script, ReportPart::Note};
    return shown;
}

void ScriptNotePage::loadPart(ReportPart part, const LoadedReport& report) {
    if (part == ReportPart::Script)
        loadScript(report.scriptBlob.toByteArray());
    else if (part == ReportPart::Note)
        loadNote(report.noteBlob.toByteArray());
}

void ScriptNotePage::clearPage(ClearKind kind) {
    // ClearChart leaves the editors as they are; every other kind empties both, forgets the
    // baselines and makes them read-only.
    if (kind != ClearKind::ClearChart)
        clear();
}

} // namespace sv::browse
