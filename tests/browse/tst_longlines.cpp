// Lines too long for Qt to lay out at once are shown cut into rows on the Script page, which then
// takes no edits; the text itself stays as it was, for saving, copying and exporting.
#include "browse/codeeditor.h"
#include "browse/scriptnotepage.h"

#include <QtTest>

using namespace sv::browse;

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
};

QTEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
