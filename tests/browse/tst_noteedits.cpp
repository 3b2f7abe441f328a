// Two programs on one database edit the same report: an edit made from an older read never replaces
// what the other stored meanwhile, and the user's own text is handed back, not dropped.
#include "browse/codeeditor.h"
#include "browse/scriptnotepage.h"
#include "common/messagebox.h"
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reporttable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace sv;
using namespace sv::browse;

namespace {

// Name of the table that init creates afresh in a new temporary database before each test.
const QString kTable = QStringLiteral("Tests");

// One program's Script page: its editors, loaded from the stored row.
struct Program {
    // Members are built in declaration order, so script, note and actions already exist when page
    // receives their pointers.
    Program() : actions(makeActions()), page(&script, &note, actions) {}
    // The actions are function statics shared by every Program, so they outlive each page that
    // points to them.
    static EditorActions makeActions() {
        static QAction cut, copy, paste, selectAll, clipboard, txt, rtf, html;
        return {&cut, &copy, &paste, &selectAll, &clipboard, &txt, &rtf, &html};
    }
    // Fills both editors from the row as stored, and only then calls reportLoaded.
    void load(store::ReportTable& table, qint64 id) {
        page.loadScript(table.readField(id, QStringLiteral("ScriptBlob")).toByteArray());
        page.loadNote(table.readField(id, QStringLiteral("NoteBlob")).toByteArray());
        page.reportLoaded({});
    }
    // The document is marked modified after its text is set, so SaveReportEdits treats the note as
    // the user's edit.
    void typeNote(const QString& text) {
        note.setPlainText(text);
        note.document()->setModified(true);
    }

    CodeEditor script;
    NoteEditor note;
    EditorActions actions;
    ScriptNotePage page;
};

} // namespace

class TestNoteEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. It makes a fresh folder and database, one report whose note reads
    // "first", and a message presenter that records each box's text and returns true, so no dialog
    // waits for an answer.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<store::DatabaseFolder>(m_dir->path());
        m_db->createTable(kTable,
                          store::Dictionary::fromFile(QStringLiteral(SV_RESOURCES_DIR "/dictionary")));
        store::ReportTable table(*m_db, kTable);
        m_id = table.insert(
            {{QStringLiteral("Script"), QStringLiteral("S")},
             {QStringLiteral("ScriptBlob"), store::encodeTextBlob({QStringLiteral("begin end;")})},
             {QStringLiteral("NoteBlob"), store::encodeNoteBlob({QStringLiteral("first")})}});
        m_boxes.clear();
        setMessagePresenter([this](MessageKind, const QString& text) {
            m_boxes << text;
            return true;
        });
    }

    // A and B both read "first". A stores its note without a box. B's note rests on that older
    // read, so the row keeps A's text, B's text goes to the clipboard ending in CRLF, and one box
    // names the conflict.
    void laterSaveOfStaleTextKeepsBoth() {
        store::ReportTable table(*m_db, kTable);
        Program a, b;
        a.load(table, m_id);
        b.load(table, m_id);
        a.typeNote(QStringLiteral("from A"));
        a.page.SaveReportEdits(*m_db, kTable, m_id);
        QCOMPARE(m_boxes, QStringList());
        b.typeNote(QStringLiteral("from B"));
        b.page.SaveReportEdits(*m_db, kTable, m_id);

        QCOMPARE(store::decodeTextBlob(table.readField(m_id, QStringLiteral("NoteBlob")).toByteArray()),
                 QStringList{QStringLiteral("from A")});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("from B\r\n"));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].contains(QStringLiteral("changed by another program")));

        // A saves again from what it stored itself: that is no conflict.
        a.typeNote(QStringLiteral("from A, again"));
        a.page.SaveReportEdits(*m_db, kTable, m_id);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(store::decodeTextBlob(table.readField(m_id, QStringLiteral("NoteBlob")).toByteArray()),
                 QStringList{QStringLiteral("from A, again")});
    }

    // A note of one long line goes on over several rows of the memo, and an edit stores the line as
    // it is: without breaks between the rows, no-break spaces and line separators kept.
    void longOneLineNoteStoredAsItIs_data() {
        QTest::addColumn<bool>("keepsX");
        QTest::newRow("typed and taken back") << false;
        QTest::newRow("typed in its second row") << true;
    }
    // The line runs at least three rows long and carries no-break spaces and line separators, so
    // it is held in several rows.
    void longOneLineNoteStoredAsItIs() {
        QFETCH(bool, keepsX);
        QString line;
        while (line.size() < NoteEditor::kRowLength * 3)
            line += QStringLiteral("left at\u00A0the close\u2028 ");
        const QByteArray stored = store::encodeNoteBlob({line});
        store::ReportTable table(*m_db, kTable);
        table.update(m_id, {{QStringLiteral("NoteBlob"), stored}});
        Program a;
        a.load(table, m_id);
        QVERIFY(a.note.blockCount() > 1);
        QVERIFY(!a.note.isReadOnly());
        // Typing at document position column + 1 puts the x at index column of the line, because
        // the single row break before it takes one position.
        const int column = int(NoteEditor::kRowLength) + 7;
        QTextCursor cursor = a.note.textCursor();
        cursor.setPosition(column + 1); // one row before it
        a.note.setTextCursor(cursor);
        QTest::keyClick(&a.note, Qt::Key_X);
        // With the x taken back, the stored bytes must equal what was there before, and no box may
        // appear.
        if (!keepsX)
            QTest::keyClick(&a.note, Qt::Key_Backspace);
        a.page.SaveReportEdits(*m_db, kTable, m_id);
        QCOMPARE(m_boxes, QStringList());
        const QByteArray expected =
            keepsX ? store::encodeNoteBlob({QString(line).insert(column, QLatin1Char('x'))}) : stored;
        QCOMPARE(table.readField(m_id, QStringLiteral("NoteBlob")).toByteArray(), expected);
    }

    // The report is removed after A loads it. Saving then puts A's text on the clipboard and shows
    // one box, and the table stays empty because the save adds no row.
    void noteForADeletedReportIsHandedBack() {
        store::ReportTable table(*m_db, kTable);
        Program a;
        a.load(table, m_id);
        QCOMPARE(table.remove({m_id}), 1);
        a.typeNote(QStringLiteral("written too late"));
        a.page.SaveReportEdits(*m_db, kTable, m_id);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("written too late\r\n"));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].contains(QStringLiteral("deleted by another program")));
        QCOMPARE(table.recordCount(), 0);
    }

private:
    // Held by unique_ptr so that init can replace the folder and the database for each test. The
    // database is built on this folder's path.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<store::DatabaseFolder> m_db;
    qint64 m_id = 0;
    // Text of each message box shown since the last init.
    QStringList m_boxes;
};

QTEST_MAIN(TestNoteEdits)
#include "tst_noteedits.moc"
