/*
 * Drives a ComparisonPage through its bound actions and direct calls, then checks the names,
 * editor lines, counters, markers, scrolling, modes, cancellation and painted colours that result.
 * init builds a fresh page for every test function and binds it to disabled QActions and to a
 * picker lambda that returns m_current, so a test feeds the page a script by setting m_current and
 * triggering First or Second. Helpers in the anonymous namespace build line lists (letters,
 * numbered, script) and read results back (counters, counterValue, shownPixels). Most tests call
 * compare() and read the outcome as soon as it returns; the comparing tests queue a zero-delay
 * timer whose body runs while the comparison hands control to the event loop.
 */
#include "compare/comparisonpage.h"
#include "compare/overviewstrip.h"
#include "highlight/attributes.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace sv::compare;

namespace {

// Turns each character into one line, with '_' standing for an empty line, so expected results can
// spell the empty placeholder rows a comparison inserts: letters("A_BC") gives {"A", "", "B",
// "C"}.
QStringList letters(const QString& text) {
    QStringList lines;
    for (const QChar c : text)
        lines << (c == QLatin1Char('_') ? QString() : QString(c));
    return lines;
}

// `count` numbered lines; the lines in `changed` read differently.
QStringList numbered(int count, std::initializer_list<int> changed = {}) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    for (int i : changed)
        lines[i - 1] += QStringLiteral(" changed");
    return lines;
}

// Joins the three counter captions with '|' so one comparison checks all of them. The tests show
// two empty forms: " Added:| Modified:| Deleted:" before anything is picked, and " Added: |
// Modified: | Deleted: " after a pick that has not been compared yet.
QString counters(const ComparisonPage& page) {
    return page.counterLabel(dkAdded)->text() + QLatin1Char('|') + page.counterLabel(dkModified)->text() +
           QLatin1Char('|') + page.counterLabel(dkDeleted)->text();
}

// The number after a counter's caption; 0 for a counter without one.
int counterValue(const QLabel* counter) {
    // The text after the first colon, trimmed: " Added: 3" gives 3, while " Added:" and " Added: "
    // give an empty string, which toInt turns into 0.
    return counter->text().section(QLatin1Char(':'), 1).trimmed().toInt();
}

// What the window shows now, as last painted: a fresh grab would paint again and hide a missing
// repaint.
QImage shownPixels(QWidget* window) {
    // Reads the screen rather than rendering the widget, so it only shows the page once it is
    // exposed; init waits for that.
    return window->screen()->grabWindow(window->winId()).toImage();
}

// The scripts the colour test picks by letter.
QStringList script(char name) {
    // Every script is built from the same 12 numbered lines, so comparing any two gives a known
    // pattern of added, modified and deleted rows. An unknown letter, such as the 'C' of a compare
    // step, yields an empty list.
    switch (name) {
    case 'b':
        return numbered(12);
    case 'm': // three rows modified
        return numbered(12, {3, 5, 7});
    case 'a': { // two rows added
        QStringList lines = numbered(12);
        lines.insert(4, QStringLiteral("new one"));
        lines.insert(9, QStringLiteral("new two"));
        return lines;
    }
    case 'd': { // two rows deleted, one modified
        QStringList lines = numbered(12, {10});
        lines.removeAt(5);
        lines.removeAt(1);
        return lines;
    }
    }
    return {};
}

} // namespace

// Every private slot is a Qt Test function. Qt Test calls init before each one and cleanup after
// it, and for a slot with a _data partner it runs the slot once per row that the partner adds.
class TestComparisonPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsEmpty();
    void commandsThroughActions();
    void emptyScriptPageChangesNothing();
    void compareWithoutBothScriptsOnlyAsksForTheTab();
    void compareTwice();
    void editedEditorsAreReloaded();
    void nextAndPrevious_data();
    void nextAndPrevious();
    void scrollingFollowsTheOtherEditor();
    void overviewClickScrollsBoth();
    void leftPanelIsHalfTheWidth_data();
    void leftPanelIsHalfTheWidth();
    void modes_data();
    void modes();
    void commandsWhileComparingAreDroppedAndLoadsHeld();
    void cancelKeepsTheMarkersAndAppliesHeldLoads();
    void eventBudgetLetsEventsThroughFirstThenWaits();
    void eventBudgetThrowsOnceCancelled();
    void figuresStrip();
    void paintedColoursFollowTheLastComparison_data();
    void paintedColoursFollowTheLastComparison();
    void namesCarryTheReportsPath();
    void figuresStripKeepsWholeLabels_data();
    void figuresStripKeepsWholeLabels();
    void longLinesStandSideBySide();

private:
    // Created in init and passed to the page's constructor; cleanup deletes it only after the
    // page.
    sv::highlight::HighlightAttributes* m_attributes = nullptr;
    ComparisonPage* m_page = nullptr;
    // Every action is created by init and parented to the page, so deleting the page deletes them
    // too.
    CompareActions m_actions;
    // Read through the lambda bound in init each time First or Second fires, so a test sets it
    // just before triggering an action.
    PickedScript m_current; // what the Script page shows
};

void TestComparisonPage::init() {
    m_attributes = new sv::highlight::HighlightAttributes;
    m_page = new ComparisonPage(*m_attributes);
    // The page is 900 wide, so the left panel is 445 wide (900 / 2 - 5, as leftPanelIsHalfTheWidth
    // checks).
    m_page->resize(900, 600);
    m_actions = {};
    // Every action starts disabled, so when startsEmpty later finds Compare enabled and Manual
    // checked, that state came from bindActions.
    for (QAction** action :
         {&m_actions.first, &m_actions.second, &m_actions.compare, &m_actions.nextDiff, &m_actions.prevDiff,
          &m_actions.modeManual, &m_actions.modeAuto, &m_actions.modeRotate}) {
        *action = new QAction(m_page);
        (*action)->setEnabled(false);
    }
    // The mode actions have to be checkable, or the page has no checked state to show which mode
    // is current.
    for (QAction* mode : {m_actions.modeManual, m_actions.modeAuto, m_actions.modeRotate})
        mode->setCheckable(true);
    m_page->bindActions(m_actions, [this] { return m_current; });
    m_page->show();
    // Waiting for exposure gives later tests real visibility, layout sizes and screen pixels.
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
}

void TestComparisonPage::cleanup() {
    // The page goes first, before the attributes it was built from.
    delete m_page;
    delete m_attributes;
}

void TestComparisonPage::startsEmpty() {
    // With nothing picked, each counter shows only its caption, with no trailing space and no
    // number.
    QCOMPARE(counters(*m_page), QStringLiteral(" Added:| Modified:| Deleted:"));
    QVERIFY(m_page->nameLabel(Side::First)->text().isEmpty());
    QVERIFY(m_page->firstScriptLines().isEmpty());
    QCOMPARE(m_page->compareMode(), CompareMode::Manual);
    QVERIFY(m_actions.modeManual->isChecked());
    QVERIFY(m_actions.compare->isEnabled());
    QCOMPARE(m_page->script1()->objectName(), QStringLiteral("Script1"));
    // An editor holding only short lines can be typed into; longLinesStandSideBySide shows when it
    // becomes read-only.
    QVERIFY(!m_page->script1()->isReadOnly());
}

void TestComparisonPage::commandsThroughActions() {
    m_current = {QStringLiteral("Cross 1"), letters("ABC"), {}};
    m_actions.first->trigger();
    QCOMPARE(m_page->nameLabel(Side::First)->text(), QStringLiteral("Cross 1"));
    QCOMPARE(m_page->script1()->lines(), letters("ABC"));
    // A pick alone does not compare: the counters take the trailing-space form with no numbers.
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: | Modified: | Deleted: "));

    m_current = {QStringLiteral("Cross 2"), letters("AXBC"), {}};
    m_actions.second->trigger();
    QCOMPARE(m_page->script2()->lines(), letters("AXBC"));
    QCOMPARE(m_page->secondScriptLines(), letters("AXBC"));

    // The spy must exist before the trigger so that it catches the single request Compare emits.
    QSignalSpy tab(m_page, &ComparisonPage::comparisonTabRequested);
    m_actions.compare->trigger();
    QCOMPARE(tab.count(), 1);
    // "X" is new in the second script, so the first script gets an empty placeholder at row 2, and
    // that row counts as Added.
    QCOMPARE(m_page->script1()->lines(), letters("A_BC"));
    QCOMPARE(m_page->script2()->lines(), letters("AXBC"));
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: 1| Modified: 0| Deleted: 0"));
    // The placeholder row has no line of its own, so its gutter on the first side stays blank.
    QCOMPARE(m_page->alignment().gutterText(Side::First, 2), QString());
    QCOMPARE(m_page->alignment().rowKind(2), std::optional(dkAdded));

    // A new First drops the placeholders and the markers.
    m_current = {QStringLiteral("Cross 3"), letters("AB"), {}};
    // Picking a new First clears the placeholders and markers in both editors and returns the
    // counters to their uncompared form.
    m_actions.first->trigger();
    QCOMPARE(m_page->script1()->lines(), letters("AB"));
    QCOMPARE(m_page->script2()->lines(), letters("AXBC"));
    QVERIFY(m_page->alignment().markers().empty());
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: | Modified: | Deleted: "));
}

// A picked script with no lines is ignored by both First and Second. The name, the lines, the
// counters and the one marker from comparing "AB" with "AC" (B against C, a modified row) all
// stay.
void TestComparisonPage::emptyScriptPageChangesNothing() {
    m_page->pickFirst({QStringLiteral("One"), letters("AB"), {}});
    m_page->pickSecond({QStringLiteral("Two"), letters("AC"), {}});
    m_page->compare();
    const QString before = counters(*m_page);
    m_current = {QStringLiteral("Empty"), {}, {}};
    m_actions.first->trigger();
    m_actions.second->trigger();
    QCOMPARE(counters(*m_page), before);
    QCOMPARE(m_page->nameLabel(Side::First)->text(), QStringLiteral("One"));
    QCOMPARE(m_page->firstScriptLines(), letters("AB"));
    QCOMPARE(m_page->alignment().markers().size(), std::size_t(1));
}

// Compare with only the first script picked still asks for the tab once, but it runs nothing: no
// counters and no placeholders.
void TestComparisonPage::compareWithoutBothScriptsOnlyAsksForTheTab() {
    m_page->pickFirst({QStringLiteral("One"), letters("AB"), {}});
    QSignalSpy tab(m_page, &ComparisonPage::comparisonTabRequested);
    m_page->compare();
    QCOMPARE(tab.count(), 1);
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: | Modified: | Deleted: "));
    QCOMPARE(m_page->script1()->lines(), letters("AB"));
    QVERIFY(m_page->script2()->lines().isEmpty());
}

// "AB" against "BA" keeps A aligned at row 2. B then counts once as added on the second side (row
// 1) and once as deleted from the first (row 3). The second compare gives the same result, so the
// first run's placeholders are not compared as lines.
void TestComparisonPage::compareTwice() {
    m_page->pickFirst({QStringLiteral("One"), letters("AB"), {}});
    m_page->pickSecond({QStringLiteral("Two"), letters("BA"), {}});
    m_page->compare();
    m_page->compare();
    QCOMPARE(m_page->script1()->lines(), letters("_AB"));
    QCOMPARE(m_page->script2()->lines(), letters("BA_"));
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: 1| Modified: 0| Deleted: 1"));
}

// After one compare, the second editor holds "A_C". Typing into both editors changes their
// documents, but the next compare starts again from the scripts that were picked.
void TestComparisonPage::editedEditorsAreReloaded() {
    m_page->pickFirst({QStringLiteral("One"), letters("ABC"), {}});
    m_page->pickSecond({QStringLiteral("Two"), letters("AC"), {}});
    m_page->compare();
    // Edits typed into the editors are not kept: Compare starts from the picked scripts.
    QTest::keyClicks(m_page->script1(), QStringLiteral("typed"));
    QTest::keyClicks(m_page->script2(), QStringLiteral("more"));
    QVERIFY(m_page->script1()->document()->isModified());
    m_page->compare();
    QCOMPARE(m_page->script1()->lines(), letters("ABC"));
    QCOMPARE(m_page->script2()->lines(), letters("A_C"));
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: 0| Modified: 0| Deleted: 1"));
}

// A line too long to lay out at once is cut into rows in both editors, the other side padded, so
// rows still stand side by side; the lines, counters and Next follow the lines, not the rows.
void TestComparisonPage::longLinesStandSideBySide() {
    // The long line is kLongestWholeLine plus three rows' worth of characters, so it is cut into
    // longRows rows. The second script's copy has one more character, "y", which needs an extra
    // row; the first side gets an empty row opposite it.
    constexpr int rowLength = int(sv::browse::CodeEditor::kShownRowLength);
    const QString longLine(sv::browse::CodeEditor::kLongestWholeLine + 3 * rowLength, QLatin1Char('x'));
    constexpr int longRows = int(sv::browse::CodeEditor::kLongestWholeLine) / rowLength + 3;
    const QStringList first = QStringList{"begin", longLine, "a"} + numbered(100);
    const QStringList second = QStringList{"begin", longLine + "y", "b"} + numbered(100);
    m_page->pickFirst({QStringLiteral("One"), first, {}});
    m_page->pickSecond({QStringLiteral("Two"), second, {}});
    m_page->compare();
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: 0| Modified: 2| Deleted: 0"));
    for (CompareEditor* editor : {m_page->script1(), m_page->script2()}) {
        QCOMPARE(editor->blockCount(), 1 + longRows + 1 + 1 + 100);
        QVERIFY(editor->isReadOnly());
        QCOMPARE(editor->shownRow(3), longRows + 2 + 1);
        QCOMPARE(editor->alignedRow(longRows + 2), 2);
        QCOMPARE(editor->alignedRow(longRows + 3), 3);
    }
    // lines() gives the scripts back whole, with no cut rows and no padding.
    QCOMPARE(m_page->script1()->lines(), first);
    QCOMPARE(m_page->script2()->lines(), second);
    const auto rowText = [](const CompareEditor* editor, int row) {
        return editor->document()->findBlockByNumber(row - 1).text();
    };
    // The first side's long line is one row shorter: an empty row pads it.
    QCOMPARE(rowText(m_page->script1(), longRows + 2), QString());
    QCOMPARE(rowText(m_page->script2(), longRows + 2), QStringLiteral("y"));
    QCOMPARE(rowText(m_page->script1(), longRows + 3), QStringLiteral("a"));
    QCOMPARE(rowText(m_page->script2(), longRows + 3), QStringLiteral("b"));
    m_page->nextDiff();
    m_page->nextDiff();
    QCOMPARE(m_page->script1()->topRow() + 1, longRows + 3);
    QCOMPARE(m_page->script2()->topRow(), m_page->script1()->topRow());

    // Short lines again: one row per line, editable.
    m_page->pickFirst({QStringLiteral("One"), letters("AB"), {}});
    // The second editor still holds the long line, so both editors stay read-only until both sides
    // are short again.
    QVERIFY(m_page->script1()->isReadOnly()); // beside the long line still
    m_page->pickSecond({QStringLiteral("Two"), letters("AC"), {}});
    for (CompareEditor* editor : {m_page->script1(), m_page->script2()}) {
        QVERIFY(!editor->isReadOnly());
        QCOMPARE(editor->shownRow(2), 2);
    }
    QCOMPARE(m_page->script1()->blockCount(), 2);
}

void TestComparisonPage::nextAndPrevious_data() {
    // topRow() is 0-based, so the checks add 1 to it; scrollBothTo takes the 1-based row.
    QTest::addColumn<int>("topRow"); // 1-based
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");
    // Changed rows 50, 51 and 150 of 400.
    QTest::newRow("next from the top") << 1 << true << 50;
    // Rows 50 and 51 form one run of changes, but Next still steps through it one row at a time.
    QTest::newRow("next inside a run moves one row") << 50 << true << 51;
    QTest::newRow("next to the last") << 60 << true << 150;
    // Next and Previous only move toward a changed row, so with no changed row ahead or behind the
    // view stays where it is.
    QTest::newRow("next at the last does nothing") << 150 << true << 150;
    QTest::newRow("next below the last does nothing") << 200 << true << 200;
    QTest::newRow("previous from below") << 200 << false << 150;
    QTest::newRow("previous inside a run") << 51 << false << 50;
    QTest::newRow("previous at the first does nothing") << 50 << false << 50;
    QTest::newRow("previous above the first does nothing") << 10 << false << 10;
}

void TestComparisonPage::nextAndPrevious() {
    QFETCH(int, topRow);
    QFETCH(bool, forward);
    m_page->pickFirst({QStringLiteral("One"), numbered(400), {}});
    // The scripts have the same number of lines and no placeholders, so row numbers equal line
    // numbers in both editors.
    m_page->pickSecond({QStringLiteral("Two"), numbered(400, {50, 51, 150}), {}});
    m_page->compare();
    m_page->scrollBothTo(topRow);
    // This first confirms the starting position, so a wrong result below comes from Next or
    // Previous rather than from the scroll.
    QCOMPARE(m_page->script1()->topRow() + 1, topRow);
    (forward ? m_actions.nextDiff : m_actions.prevDiff)->trigger();
    // Both editors have to land on the same row, which shows the other editor followed the jump.
    QTEST(m_page->script1()->topRow() + 1, "expected");
    QTEST(m_page->script2()->topRow() + 1, "expected");
}

void TestComparisonPage::scrollingFollowsTheOtherEditor() {
    m_page->pickFirst({QStringLiteral("One"), numbered(300), {}});
    m_page->pickSecond({QStringLiteral("Two"), numbered(300, {7}), {}});
    m_page->compare();
    QSignalSpy moves1(m_page->script1()->verticalScrollBar(), &QScrollBar::valueChanged);
    QSignalSpy moves2(m_page->script2()->verticalScrollBar(), &QScrollBar::valueChanged);
    // Setting one scroll bar moves the other editor to the same top row.
    m_page->script1()->verticalScrollBar()->setValue(120);
    QCOMPARE(m_page->script2()->topRow(), 120);
    m_page->script2()->verticalScrollBar()->setValue(40);
    QCOMPARE(m_page->script1()->topRow(), 40);
    // Each move reached the other editor once and came back to no further move.
    QCOMPARE(moves1.count(), 2);
    QCOMPARE(moves2.count(), 2);
    // Only the vertical position follows.
    m_page->script1()->setPlainText(QString(500, QLatin1Char('x')) + QStringLiteral("\n") +
                                    numbered(300).join(u'\n'));
    // The 500-character first line gives the first editor a horizontal range. Scrolling it leaves
    // the second editor's horizontal bar at 0.
    m_page->script1()->horizontalScrollBar()->setValue(30);
    QCOMPARE(m_page->script2()->horizontalScrollBar()->value(), 0);
}

void TestComparisonPage::overviewClickScrollsBoth() {
    m_page->pickFirst({QStringLiteral("One"), numbered(1000), {}});
    m_page->pickSecond({QStringLiteral("Two"), numbered(1000, {900}), {}});
    m_page->compare();
    OverviewStrip* strip = m_page->overview();
    QVERIFY(strip->isVisible());
    const int y = strip->height() * 9 / 10;
    const int row = strip->rowAt(y);
    QVERIFY(row > 850 && row < 950);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, y));
    const int top = m_page->script1()->topRow() + 1;
    // The clicked row has to lie inside the window the view now shows, from top to top plus the
    // visible rows, and both editors have to share that top.
    QVERIFY2(top < row && row < top + m_page->script1()->visibleRows(), qPrintable(QString::number(top)));
    QCOMPARE(m_page->script2()->topRow(), m_page->script1()->topRow());
}

void TestComparisonPage::leftPanelIsHalfTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("even") << 1000;
    QTest::newRow("odd") << 801;
    QTest::newRow("narrow") << 300;
}

void TestComparisonPage::leftPanelIsHalfTheWidth() {
    QFETCH(int, width);
    m_page->resize(width, 500);
    // The integer half minus 5: 1000 gives 495, 801 gives 395 (400 - 5), 300 gives 145. QTRY waits
    // for the layout, which happens through events after resize.
    QTRY_COMPARE(m_page->leftPanel()->width(), width / 2 - 5);
}

void TestComparisonPage::modes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QStringList>("firstLines");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("counters");
    // In Manual mode a loaded report changes nothing, so the counters still show the first
    // compare: "ABC" against "AXBC", with X added.
    QTest::newRow("manual") << int(CompareMode::Manual) << "One" << letters("ABC") << "Two"
                            << " Added: 1| Modified: 0| Deleted: 0";
    // In Auto mode the report replaces the second script: "ABC" against "AYC" gives B against Y,
    // one modified row.
    QTest::newRow("auto") << int(CompareMode::Auto) << "One" << letters("ABC") << "Three"
                          << " Added: 0| Modified: 1| Deleted: 0";
    // In Rotate mode the old second script ("Two", "AXBC") moves to first and the report becomes
    // second. "AXBC" against "AYC" gives X against Y modified and B deleted.
    QTest::newRow("rotate") << int(CompareMode::Rotate) << "Two" << letters("AXBC") << "Three"
                            << " Added: 0| Modified: 1| Deleted: 1";
}

void TestComparisonPage::modes() {
    QFETCH(int, mode);
    m_page->pickFirst({QStringLiteral("One"), letters("ABC"), {}});
    m_page->pickSecond({QStringLiteral("Two"), letters("AXBC"), {}});
    m_page->compare();
    // The choice assumes Manual, Auto and Rotate are 0, 1 and 2; the compareMode check right after
    // the trigger confirms it.
    QAction* modeAction = mode == 0   ? m_actions.modeManual
                          : mode == 1 ? m_actions.modeAuto
                                      : m_actions.modeRotate;
    modeAction->trigger();
    QCOMPARE(int(m_page->compareMode()), mode);

    QSignalSpy tab(m_page, &ComparisonPage::comparisonTabRequested);
    m_page->reportLoaded({QStringLiteral("Three"), letters("AYC"), {}});
    // Only Auto and Rotate act on the loaded report, so only they ask for the comparison tab.
    QCOMPARE(tab.count(), mode == 0 ? 0 : 1);
    QTEST(m_page->nameLabel(Side::First)->text(), "firstName");
    QTEST(m_page->firstScriptLines(), "firstLines");
    QTEST(m_page->nameLabel(Side::Second)->text(), "secondName");
    QTEST(counters(*m_page), "counters");
    // A report without a script changes nothing in any mode.
    const QString before = counters(*m_page);
    // A report with no lines is ignored in every mode, in the same way as the empty pick in
    // emptyScriptPageChangesNothing.
    m_page->reportLoaded({QStringLiteral("Four"), {}, {}});
    QCOMPARE(counters(*m_page), before);
}

void TestComparisonPage::commandsWhileComparingAreDroppedAndLoadsHeld() {
    // In Auto mode the held report load below replaces the second script and is compared after the
    // running comparison.
    m_page->setCompareMode(CompareMode::Auto);
    m_page->pickFirst({QStringLiteral("One"), numbered(60), {}});
    m_page->pickSecond({QStringLiteral("Two"), numbered(60, {5, 30, 55}), {}});
    bool ran = false;
    bool enabledMeanwhile = true;
    QSignalSpy comparing(m_page, &ComparisonPage::comparingChanged);
    // Runs from inside the engine's first search level.
    QTimer::singleShot(0, m_page, [&] {
        ran = true;
        QVERIFY(m_page->isComparing());
        // Both Compare and First must be disabled while the comparison runs.
        enabledMeanwhile = m_actions.compare->isEnabled() || m_actions.first->isEnabled();
        // The pick, compare and Next made during the run are dropped. The report load is held and
        // applied once the run ends.
        m_page->pickFirst({QStringLiteral("Dropped"), letters("Z"), {}});
        m_page->compare();
        m_page->nextDiff();
        m_page->reportLoaded({QStringLiteral("Held"), numbered(60, {1}), {}});
    });
    m_page->compare();
    QVERIFY(ran);
    QVERIFY(!enabledMeanwhile);
    QVERIFY(!m_page->isComparing());
    QVERIFY(m_actions.compare->isEnabled());
    // The dropped First left the first script alone; the held load became the second and was compared.
    QCOMPARE(m_page->nameLabel(Side::First)->text(), QStringLiteral("One"));
    QCOMPARE(m_page->nameLabel(Side::Second)->text(), QStringLiteral("Held"));
    // numbered(60) against numbered(60, {1}) gives one modified row, row 1, which shows that the
    // second run compared the held report.
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: 0| Modified: 1| Deleted: 0"));
    QCOMPARE(m_page->alignment().rowKind(1), std::optional(dkModified));
    // Two runs, each reported as it started and ended.
    QCOMPARE(comparing.count(), 4);
}

void TestComparisonPage::cancelKeepsTheMarkersAndAppliesHeldLoads() {
    m_page->setCompareMode(CompareMode::Auto);
    m_page->pickFirst({QStringLiteral("One"), numbered(60), {}});
    m_page->pickSecond({QStringLiteral("Two"), numbered(60, {5, 30, 55}), {}});
    const QString before = counters(*m_page);
    // The cancel button is shown only while a comparison runs.
    QVERIFY(m_page->cancelButton()->isHidden());
    bool shownMeanwhile = false;
    QSignalSpy comparing(m_page, &ComparisonPage::comparingChanged);
    QTimer::singleShot(0, m_page, [&] {
        shownMeanwhile = m_page->cancelButton()->isVisible();
        // The load comes before the click, so it is held when the cancel arrives. The cancel still
        // applies it, but no comparison follows.
        m_page->reportLoaded({QStringLiteral("Held"), numbered(60, {1}), {}});
        m_page->cancelButton()->click();
    });
    m_page->compare();
    QVERIFY(shownMeanwhile);
    QVERIFY(!m_page->isComparing());
    QVERIFY(m_page->cancelButton()->isHidden());
    QVERIFY(m_actions.compare->isEnabled());
    // The held load became the second script, but no comparison followed the cancel.
    QCOMPARE(m_page->nameLabel(Side::Second)->text(), QStringLiteral("Held"));
    // The picks did not compare and the run was cancelled, so the counters keep their uncompared
    // form and no row gets a kind.
    QCOMPARE(counters(*m_page), before);
    QCOMPARE(m_page->alignment().rowKind(1), std::nullopt);
    // Two signals for one run: once as it started and once as it ended, whether it finished or was
    // cancelled.
    QCOMPARE(comparing.count(), 2);
    // A cancel outside a comparison changes nothing; the next comparison runs to its end.
    m_page->cancelComparison();
    m_page->compare();
    QCOMPARE(counters(*m_page), QStringLiteral(" Added: 0| Modified: 1| Deleted: 0"));
    QCOMPARE(m_page->alignment().rowKind(1), std::optional(dkModified));
}

void TestComparisonPage::eventBudgetLetsEventsThroughFirstThenWaits() {
    // The budget is an hour in milliseconds, so within the test it never runs out; only start()
    // lets events through again.
    EventBudget budget(3600 * 1000);
    budget.start();
    int ran = 0;
    QTimer::singleShot(0, m_page, [&] { ++ran; });
    // The first call after start() handles the event already waiting and counts one turn.
    budget();
    QCOMPARE(ran, 1);
    QCOMPARE(budget.turns(), 1);
    // Within the budget the next event waits.
    QTimer::singleShot(0, m_page, [&] { ++ran; });
    // The second call inside the same budget neither handles the new event nor counts a turn.
    budget();
    QCOMPARE(ran, 1);
    QCOMPARE(budget.turns(), 1);
    // A new start lets them through again.
    budget.start();
    // After a restart the waiting event runs, so the count of runs reaches 2.
    budget();
    QCOMPARE(ran, 2);
}

void TestComparisonPage::eventBudgetThrowsOnceCancelled() {
    EventBudget budget(3600 * 1000);
    budget.start();
    budget();
    budget.cancel();
    QVERIFY(budget.cancelled());
    // Once cancelled, each call throws ComparisonCancelled instead of returning.
    QVERIFY_THROWS_EXCEPTION(ComparisonCancelled, budget());
    // A cancel asked for while the events are handled ends the comparison at once.
    budget.start();
    QVERIFY(!budget.cancelled());
    // The cancel comes from an event handled inside budget() itself, and that same call throws.
    QTimer::singleShot(0, m_page, [&] { budget.cancel(); });
    QVERIFY_THROWS_EXCEPTION(ComparisonCancelled, budget());
}

void TestComparisonPage::figuresStrip() {
    ReportFigures one;
    one.present = true;
    ReportFigures two = one;
    // Net Profit (Metric table row 1) and Trades (row 5).
    one.values[0] = 100.5;
    two.values[0] = -20.4;
    one.values[4] = 10;
    two.values[4] = 13;
    sv::browse::ReportTreeSettings numbers;
    numbers.floatDecimals = 1;
    numbers.fontPositive = Qt::darkGreen;
    numbers.fontNegative = Qt::red;
    // One decimal with a comma separator turns 100.5 into "100,5".
    numbers.decimalSeparator = QLatin1Char(',');
    m_page->setNumberSettings(numbers);
    m_page->pickFirst({QStringLiteral("One"), letters("A"), one});
    m_page->pickSecond({QStringLiteral("Two"), letters("B"), two});
    MetricsStrip* strip = m_page->metricsStrip();
    QVERIFY(m_page->metricsVisible());
    // Row 0 holds the captions, row 1 the first report, row 2 the second and row 3 the difference.
    QCOMPARE(strip->cell(0, 1)->text(), QStringLiteral("Net Profit"));
    QCOMPARE(strip->cell(1, 0)->text(), QStringLiteral("One"));
    QCOMPARE(strip->cell(1, 1)->text(), QStringLiteral("100,5"));
    QCOMPARE(strip->cell(2, 1)->text(), QStringLiteral("-20,4"));
    // The difference is second minus first: -20.4 - 100.5 = -120.9.
    QCOMPARE(strip->cell(3, 1)->text(), QStringLiteral("-120,9"));
    // Negative values take fontNegative and positive values fontPositive.
    QCOMPARE(strip->cell(2, 1)->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(strip->cell(1, 1)->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
    QCOMPARE(strip->cell(0, 7)->text(), QStringLiteral("Trades"));
    // 13 - 10 = 3; the difference carries an explicit plus sign.
    QCOMPARE(strip->cell(3, 7)->text(), QStringLiteral("+3"));
    m_page->setMetricsVisible(false);
    QVERIFY(!m_page->metricsVisible());
    // Hiding the figures hides the strip widget itself.
    QVERIFY(!strip->isVisible());
}

void TestComparisonPage::paintedColoursFollowTheLastComparison_data() {
    // Steps: F, S, A (Auto load), R (Rotate load) with a script letter; C compares.
    QTest::addColumn<QStringList>("steps");
    // Each step is an action letter followed by a script letter from script(), such as "Fb" or
    // "Sm". "C" has no script letter.
    QTest::newRow("modified rows only") << QStringList{"Fb", "Sm", "C"};
    QTest::newRow("first after a comparison") << QStringList{"Fb", "Sm", "C", "Fb"};
    QTest::newRow("second after a comparison") << QStringList{"Fb", "Sm", "C", "Sm"};
    QTest::newRow("same script after changes") << QStringList{"Fb", "Sa", "C", "Sb", "C"};
    QTest::newRow("added, then modified") << QStringList{"Fb", "Sa", "C", "Sm", "C"};
    // The last comparison must repaint both editors, including rows left over from earlier kinds:
    // a deleted row followed by one modified.
    QTest::newRow("deleted after modified") << QStringList{"Fb", "Sm", "C", "Sd", "C", "Fm", "C"};
    QTest::newRow("auto loads") << QStringList{"Fb", "Am", "Aa", "Ab", "Ad"};
    QTest::newRow("rotate loads") << QStringList{"Fb", "Rm", "Rm", "Ra", "Rd", "Rb"};
}

void TestComparisonPage::paintedColoursFollowTheLastComparison() {
    QFETCH(QStringList, steps);
    const ComparisonStyle style;
    // colors is indexed by TDiffKind below, so its three entries are listed in the same order as
    // dkAdded, dkDeleted and dkModified.
    const ChangeColors colors{style.added, style.deleted, style.modified};
    for (const QString& step : steps) {
        // Every step builds a script, but the "C" steps never use theirs: script('C') is empty.
        const PickedScript picked{step, script(step.back().toLatin1()), {}};
        switch (step.front().toLatin1()) {
        case 'F':
            m_page->pickFirst(picked);
            break;
        case 'S':
            m_page->pickSecond(picked);
            break;
        case 'C':
            m_page->compare();
            break;
        case 'A':
        case 'R':
            // Switching mode before each load makes 'A' and 'R' steps act in Auto and Rotate mode.
            m_page->setCompareMode(step.front() == QLatin1Char('A') ? CompareMode::Auto
                                                                    : CompareMode::Rotate);
            m_page->reportLoaded(picked);
            break;
        }
        // Whatever repaint the step asked for happens now; nothing else paints.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QImage shown = shownPixels(m_page);
        const Alignment& alignment = m_page->alignment();
        const int rows = int(qMax(alignment.lines(Side::First).size(), alignment.lines(Side::Second).size()));
        std::array<int, 3> painted{};
        for (CompareEditor* editor : {m_page->script1(), m_page->script2()}) {
            // Every row must be on screen, or rows below the view could not be checked by their
            // pixels.
            QVERIFY(rows < editor->visibleRows());
            std::array<int, 3> counted{};
            for (QTextBlock block = editor->document()->firstBlock(); block.isValid(); block = block.next()) {
                const int row = block.blockNumber() + 1;
                const QRect box = editor->cursorRect(QTextCursor(block));
                // Right of every text, in the row's middle.
                const QPoint at = editor->viewport()->mapTo(
                    m_page, QPoint(editor->viewport()->width() - 3, box.center().y()));
                const std::optional<TDiffKind> kind = alignment.rowKind(row);
                // A row with no kind has to show the style's background. A colour left over from
                // an earlier comparison fails here.
                const QColor expected = kind ? colors[*kind] : style.background;
                QVERIFY2(shown.pixelColor(at) == expected,
                         qPrintable(QStringLiteral("%1, %2 row %3: %4 instead of %5")
                                        .arg(step, editor->objectName())
                                        .arg(row)
                                        .arg(shown.pixelColor(at).name(), expected.name())));
                if (kind)
                    ++counted[*kind];
            }
            // The first editor's counts become the reference; the second editor has to match them
            // row kind by row kind.
            if (editor == m_page->script1())
                painted = counted;
            QCOMPARE(counted, painted);
        }
        // The painted rows of each kind have to equal the number that kind's counter shows.
        QCOMPARE(painted[dkAdded], counterValue(m_page->counterLabel(dkAdded)));
        QCOMPARE(painted[dkModified], counterValue(m_page->counterLabel(dkModified)));
        QCOMPARE(painted[dkDeleted], counterValue(m_page->counterLabel(dkDeleted)));

        // The overview strip: each row's band in its kind's colour, or the strip's own.
        OverviewStrip* strip = m_page->overview();
        for (int row = 1; row <= rows; ++row) {
            // The middle of a row's band on the strip. For example, with 14 rows on a strip 280
            // pixels high, row 1 is read at y = 10 and row 14 at y = 270.
            const int y = int((row - 0.5) * strip->height() / rows);
            const QPoint at = strip->mapTo(m_page, QPoint(strip->width() / 2, y));
            const std::optional<TDiffKind> kind = alignment.rowKind(row);
            // A row with no kind shows the strip's own Window colour.
            const QColor expected = kind ? colors[*kind] : strip->palette().color(QPalette::Window);
            QVERIFY2(shown.pixelColor(at) == expected,
                     qPrintable(QStringLiteral("%1, overview row %2").arg(step).arg(row)));
        }
    }
}

void TestComparisonPage::namesCarryTheReportsPath() {
    const sv::browse::ReportPath first{QStringLiteral("ChartScript"), QStringLiteral("MA Crossover"),
                                       QStringLiteral("MSFT"), 1};
    const sv::browse::ReportPath second{QStringLiteral("Simulator"), QStringLiteral("RSI Swing"),
                                        QStringLiteral("Portfolio"), 1};
    // The fourth field of PickedScript carries the report's path; the first stays the caption
    // shown on the panel.
    m_page->pickFirst({QStringLiteral("1"), letters("AB"), {}, first});
    m_page->pickSecond({QStringLiteral("1"), letters("AC"), {}, second});
    // The panels keep the tree's caption; the whole path is in their tooltips and on the strip.
    QCOMPARE(m_page->nameLabel(Side::First)->text(), QStringLiteral("1"));
    // The tooltip joins all four parts of the path with a separator and ends in "test" plus the
    // number.
    QCOMPARE(m_page->nameLabel(Side::First)->toolTip(),
             QStringLiteral("ChartScript \u203A MA Crossover \u203A MSFT \u203A test 1"));
    QCOMPARE(m_page->nameLabel(Side::Second)->toolTip(),
             QStringLiteral("Simulator \u203A RSI Swing \u203A Portfolio \u203A test 1"));
    MetricsStrip* strip = m_page->metricsStrip();
    // The strip shows the shorter form: it drops the first part and joins the rest with a middle
    // dot.
    QCOMPARE(strip->cell(1, 0)->text(), QStringLiteral("MA Crossover \u00B7 MSFT \u00B7 test 1"));
    QCOMPARE(strip->cell(2, 0)->text(), QStringLiteral("RSI Swing \u00B7 Portfolio \u00B7 test 1"));
    // Rotate: the second report moves to the first place, path and all.
    m_page->setCompareMode(CompareMode::Rotate);
    // Rotate moves the previous second report, with its path, into the first place, and the loaded
    // report's path goes with it into the second.
    m_page->reportLoaded({QStringLiteral("2"), letters("AD"), {}, first});
    QCOMPARE(m_page->nameLabel(Side::First)->toolTip(), second.fullText());
    QCOMPARE(strip->cell(1, 0)->text(), second.shortText());
    QCOMPARE(m_page->nameLabel(Side::Second)->text(), QStringLiteral("2"));
    QCOMPARE(strip->cell(2, 0)->text(), first.shortText());
}

void TestComparisonPage::figuresStripKeepsWholeLabels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("fontScale");
    // The page at the window's built-in size, at twice the font, and roomy.
    QTest::newRow("built-in") << 470 << 1.0;
    QTest::newRow("built-in at 2x") << 940 << 2.0;
    QTest::newRow("wide") << 1600 << 1.0;
}

void TestComparisonPage::figuresStripKeepsWholeLabels() {
    QFETCH(int, width);
    QFETCH(qreal, fontScale);
    QFont font = m_page->font();
    font.setPointSizeF(font.pointSizeF() * fontScale);
    m_page->setFont(font);
    ReportFigures figures;
    figures.present = true;
    // Every field gets the same long negative value and the path has long names, so every cell is
    // as wide as it will get.
    figures.values.fill(-123456.789);
    const sv::browse::ReportPath path{QStringLiteral("ChartScript"),
                                      QStringLiteral("Moving Average Crossover"), QStringLiteral("MSFT"), 12};
    m_page->pickFirst({QStringLiteral("12"), letters("AB"), figures, path});
    m_page->pickSecond({QStringLiteral("12"), letters("AC"), figures, path});
    m_page->resize(width, 500);
    MetricsStrip* strip = m_page->metricsStrip();
    QTRY_COMPARE(strip->width(), width);
    QScrollArea* scroll = strip->scrollArea();
    QWidget* table = scroll->widget();
    for (int row = 0; row < 4; ++row) {
        // The loop runs to kStripFields.size() inclusive because column 0 holds the names and the
        // fields follow from column 1.
        for (int column = 0; column <= int(kStripFields.size()); ++column) {
            const QLabel* label = strip->cell(row, column);
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            // The text has to fit the label's width, the label has to be at least one line of the
            // font high, and the label has to lie inside the table.
            QVERIFY2(label->contentsRect().width() >= needed &&
                         label->height() >= label->fontMetrics().height(),
                     qPrintable(label->text()));
            QVERIFY(table->rect().contains(label->geometry()));
        }
    }
    // What does not fit is reached by scrolling, and the scroll bar covers no row.
    const bool scrolls = table->width() > scroll->viewport()->width();
    QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), scrolls);
    // The scroll range is exactly the width that does not fit, and 0 when the table fits.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), qMax(0, table->width() - scroll->viewport()->width()));
    // The viewport is exactly as tall as the table, so a horizontal bar takes extra height and
    // does not cover the last row.
    QCOMPARE(scroll->viewport()->height(), table->height());
    // Among these widths, the table scrolls only at those below 1000.
    QCOMPARE(scrolls, width < 1000);
}

// Creates the application Qt Test needs, with widgets, and runs every test slot; the included moc
// file holds the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestComparisonPage)
#include "tst_comparisonpage.moc"
