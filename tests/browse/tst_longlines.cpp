// Lines too long for Qt to lay out at once are shown cut into rows on the Script page, which then
// takes no edits; the text itself stays as it was, for saving, copying and exporting. The note holds
// such a line in rows too, and stays editable.
#include "browse/codeeditor.h"
#include "browse/noteeditor.h"
#include "browse/scriptnotepage.h"

#include <QClipboard>
#include <QtTest>

using namespace sv::browse;

namespace {

// Three and a bit rows of the note, with a no-break space and a line separator, which the note keeps.
QString longNoteLine() {
    QString line;
    while (line.size() < NoteEditor::kRowLength * 3 + 5)
        line += QStringLiteral("tuned\u00A0on 500 bars\u2028 ");
    return line.left(NoteEditor::kRowLength * 3 + 5);
}

} // namespace

class TestLongLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsOfOverlongLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("rowLine");
        QTest::newRow("short lines stay")
            << QStringList{"ab", "", "c"} << QStringList{"ab", "", "c"} << QList<int>{0, 1, 2};
        QTest::newRow("long line cut")
            << QStringList{"x", "abcdefg"} << QStringList{"x", "abc", "def", "g"} << QList<int>{0, 1, -1, -1};
        // A character outside the BMP is never cut in two.
        QTest::newRow("surrogate pair kept")
            << QStringList{QStringLiteral("ab\U0001F600cd")}
            << QStringList{"ab", QStringLiteral("\U0001F600c"), "d"} << QList<int>{0, -1, -1};
    }
    void rowsOfOverlongLines() {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, rowLine);
        std::vector<int> found;
        QTEST(shownRows(lines, 3, 3, found), "rows");
        QCOMPARE(QList<int>(found.begin(), found.end()), rowLine);
    }

    void scriptWithAnOverlongLine() {
        CodeEditor editor;
        editor.setSplitsLongLines(true);
        const QString longLine(CodeEditor::kLongestWholeLine * 3 + 5, QLatin1Char('x'));
        const QStringList lines{QStringLiteral("begin"), longLine, QStringLiteral("end;")};
        editor.setLines(lines);
        QVERIFY(editor.showsSplitLines());
        QVERIFY(editor.isReadOnly());
        QCOMPARE(editor.lines(), lines);
        QCOMPARE(ScriptNotePage::editorLines(&editor), lines);
        QCOMPARE(ScriptNotePage::clipboardText(&editor),
                 lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QVERIFY(editor.blockCount() > 3);
        // A plain script afterwards is whole again.
        editor.setLines({QStringLiteral("begin"), QStringLiteral("end;")});
        QVERIFY(!editor.showsSplitLines());
        QCOMPARE(editor.blockCount(), 2);
    }

    // A long one-line note goes on over several rows, yet reads, edits, copies and pastes as the one
    // line it is. Positions are the document's: a row's end and the next row's start are two.
    void noteEditsOfALongLine_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        const QString line = longNoteLine();
        constexpr int row = int(NoteEditor::kRowLength);
        // The document position of a column of the line: every row before it adds one.
        const auto at = [](int column) { return column + column / row; };
        const auto removed = [&](int from, int count) { return QString(line).remove(from, count); };
        QTest::newRow("typed inside a row") << at(row + 10) << at(row + 10) << "type"
                                            << QStringList{QString(line).insert(row + 10, QLatin1Char('x'))};
        QTest::newRow("enter inside a row that goes on")
            << at(row + 10) << at(row + 10) << "enter"
            << QStringList{line.left(row + 10), line.mid(row + 10)};
        QTest::newRow("enter at the start of a row that goes on")
            << at(row) << at(row) << "enter" << QStringList{line.left(row), line.mid(row)};
        QTest::newRow("enter at the end of a row")
            << at(row) - 1 << at(row) - 1 << "enter" << QStringList{line.left(row), line.mid(row)};
        QTest::newRow("shift enter starts a line too")
            << at(row + 10) << at(row + 10) << "shift enter"
            << QStringList{line.left(row + 10), line.mid(row + 10)};
        QTest::newRow("backspace at a row's start takes the character before")
            << at(row) << at(row) << "backspace" << QStringList{removed(row - 1, 1)};
        QTest::newRow("delete at a row's end takes the character after")
            << at(row) - 1 << at(row) - 1 << "delete" << QStringList{removed(row, 1)};
        QTest::newRow("selection over rows deleted")
            << at(row - 5) << at(2 * row + 5) << "delete" << QStringList{removed(row - 5, row + 10)};
        QTest::newRow("selection over rows deleted and undone")
            << at(row - 5) << at(2 * row + 5) << "delete undo" << QStringList{line};
        QTest::newRow("enter undone") << at(row + 10) << at(row + 10) << "enter undo" << QStringList{line};
        QTest::newRow("paste of two lines into a row that goes on")
            << at(row + 10) << at(row + 10) << "paste"
            << QStringList{line.left(row + 10) + "a", "b" + line.mid(row + 10)};
        QTest::newRow("paste of a long line goes on over rows")
            << at(5) << at(5) << "paste long" << QStringList{QString(line).insert(5, line)};
    }
    void noteEditsOfALongLine() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, action);
        const QString line = longNoteLine();
        NoteEditor note;
        note.setLines({line});
        QVERIFY(note.blockCount() > 1);
        QVERIFY(!note.document()->isModified());
        QCOMPARE(note.lines(), QStringList{line});
        QTextCursor cursor = note.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        note.setTextCursor(cursor);
        if (action == "type")
            QTest::keyClick(&note, Qt::Key_X);
        if (action.startsWith("enter"))
            QTest::keyClick(&note, Qt::Key_Return);
        if (action == "shift enter")
            QTest::keyClick(&note, Qt::Key_Return, Qt::ShiftModifier);
        if (action == "backspace")
            QTest::keyClick(&note, Qt::Key_Backspace);
        if (action.startsWith("delete"))
            QTest::keyClick(&note, Qt::Key_Delete);
        if (action.startsWith("paste")) {
            QGuiApplication::clipboard()->setText(action == "paste" ? QStringLiteral("a\r\nb") : line);
            note.paste();
        }
        if (action.endsWith("undo"))
            note.undo();
        QTEST(note.lines(), "expected");
        QTEST(ScriptNotePage::editorLines(&note), "expected");
    }

    // Copies and drags carry the text as it is: no break where a row goes on.
    void noteCopiesTheLineAsItIs() {
        const QString line = longNoteLine();
        constexpr int row = int(NoteEditor::kRowLength);
        NoteEditor note;
        note.setLines({QStringLiteral("first"), line});
        QTextCursor cursor = note.textCursor();
        cursor.setPosition(3);
        cursor.setPosition(6 + row + 1 + 10, QTextCursor::KeepAnchor);
        note.setTextCursor(cursor);
        note.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("st\n") + line.left(row + 10));
        note.selectAll();
        note.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\n") + line);
    }
};

QTEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
