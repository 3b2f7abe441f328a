// Option values reach each view's settings without any window being built.
#include "shell/optionsmapping.h"

#include <QTest>

#include <functional>

using namespace sv;
using namespace sv::shell;
using options::Options;

using Change = std::function<void(Options&)>;
using Check = std::function<bool(const Options&)>;
// Registering the std::function aliases as metatypes lets QTest store them in data columns;
// QTest::addColumn needs each column type known to the Qt metatype system.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Check)

class TestOptionsMapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an edit of one option with a predicate over the mapped settings that should
    // see that edit. optionReachesView runs the predicate against both the untouched defaults and
    // the edited options.
    void optionReachesView_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Check>("check");
        // The row name becomes the data tag, so a failing mapping is reported by name.
        const auto row = [](const char* name, Change change, Check check) {
            QTest::newRow(name) << change << check;
        };
        // Colours are stored with red in the low byte.
        row(
            "tree negative colour", [](Options& o) { o.clrTreeScriptFontNeg = 0x0000FF; },
            [](const Options& o) { return reportTreeSettings(o, {}).fontNegative == QColor(255, 0, 0); });
        row(
            "tree percent decimals", [](Options& o) { o.frtTreeScriptPct = 5; },
            [](const Options& o) { return reportTreeSettings(o, {}).percentDecimals == 5; });
        row(
            "tree row height", [](Options& o) { o.intTreeScriptRowHeight = 100; },
            [](const Options& o) {
                // The reports tree's row height is found through gridSettings by view kind. Trades
                // and equity carry their grid inside their own settings as .grid.
                return gridSettings(o, options::GridView::ReportsTree).rowHeight == 100;
            });
        row(
            "performance positive colour", [](Options& o) { o.clrTreePerfFontPos = 0x00FF00; },
            [](const Options& o) { return performanceSettings(o).fontPositive == QColor(0, 255, 0); });
        row(
            "trades decimals", [](Options& o) { o.frtTreeTradesFloat = 7; },
            [](const Options& o) { return tradesSettings(o).floatDecimals == 7; });
        row(
            "trades row height", [](Options& o) { o.intTreeTradesRowHeight = 33; },
            [](const Options& o) { return tradesSettings(o).grid.rowHeight == 33; });
        // Red sits in the low byte, so 0xFF0000 puts 0xFF in blue and gives QColor(0, 0, 255).
        row(
            "trades losing row colour", [](Options& o) { o.clrTreeTradesBackNeg = 0xFF0000; },
            [](const Options& o) { return tradesSettings(o).backNeg == QColor(0, 0, 255); });
        // Zero decimals still makes a valid row only because the default differs from zero;
        // optionReachesView checks that before the change.
        row(
            "equity decimals", [](Options& o) { o.frtTreeEquityFloat = 0; },
            [](const Options& o) { return equityTableSettings(o).floatDecimals == 0; });
        row(
            "equity row height", [](Options& o) { o.intTreeEquityRowHeight = 21; },
            [](const Options& o) { return equityTableSettings(o).grid.rowHeight == 21; });
        // Worked example: 0x123456 splits into red 0x56, green 0x34 and blue 0x12, read from the
        // low byte up.
        row(
            "chart cash colour", [](Options& o) { o.clrChartEquityCash = 0x123456; },
            [](const Options& o) { return chartSettings(o).cash == QColor(0x56, 0x34, 0x12); });
        row(
            "chart transparency", [](Options& o) { o.intChartEquityTransparency = 80; },
            [](const Options& o) { return chartSettings(o).transparency == 80; });
        row(
            "script font", [](Options& o) { o.intScriptFontSize = 17; },
            [](const Options& o) { return scriptEditorSettings(o).fontSize == 17; });
        row(
            "comparison modified colour", [](Options& o) { o.clrCompareModify = 0x0000FF; },
            [](const Options& o) { return comparisonStyle(o).modified == QColor(255, 0, 0); });
        row(
            "script background", [](Options& o) { o.clrScriptBackGround = 0x00FFFF; },
            [](const Options& o) { return scriptEditorSettings(o).background == QColor(255, 255, 0); });
    }

    void optionReachesView() {
        QFETCH(Change, change);
        QFETCH(Check, check);
        // Running the predicate on fresh defaults first proves it can fail. A row whose target
        // value equals the default would then fail instead of passing without testing the mapping.
        Options options = options::defaultOptions();
        QVERIFY(!check(options)); // the default differs from the changed value
        change(options);
        QVERIFY(check(options));
    }

    // Colours at their built-in defaults are not chosen: the views draw them from the palette, so a
    // dark desktop gives dark editors and tables. The chart's series colours are always kept.
    void defaultColoursFollowThePalette() {
        const Options o = options::defaultOptions();
        // An invalid QColor means "not chosen", and the view takes the colour from the palette.
        QVERIFY(!scriptEditorSettings(o).background.isValid());
        QVERIFY(!comparisonStyle(o).background.isValid());
        QVERIFY(!performanceSettings(o).fontPositive.isValid());
        QVERIFY(!tradesSettings(o).backPos.isValid());
        QVERIFY(!tradesSettings(o).fontNeg.isValid());
        QVERIFY(!highlightStyle(o).identifier.foreground.has_value()); // black: the editor's text colour
        // The comment colour keeps its default as a set foreground, converted through
        // Rgb::fromColorRef. So only some defaults are dropped.
        QCOMPARE(highlightStyle(o).comment.foreground,
                 std::optional(highlight::Rgb::fromColorRef(o.clrCommentColor)));
        // The comparison's added colour keeps a valid colour at its default, as the chart's series
        // colours do.
        QVERIFY(comparisonStyle(o).added.isValid());
        QVERIFY(chartSettings(o).equityPos.isValid());

        // Moving a colour off its default makes it chosen, even black, which at its default would
        // have been left to the palette.
        Options chosen = o;
        chosen.clrScriptBackGround = 0x000000;
        // 0x0000FF with red in the low byte becomes Rgb{255, 0, 0} below.
        chosen.clrIdentifierColor = 0x0000FF;
        QCOMPARE(scriptEditorSettings(chosen).background, QColor(Qt::black));
        QCOMPARE(highlightStyle(chosen).identifier.foreground, std::optional(highlight::Rgb{255, 0, 0}));
    }

    void decimalSeparatorComesFromTheLocale() {
        // The separator is taken from the FormatSnapshot passed in, not from the options.
        FormatSnapshot format;
        format.decimalSeparator = QStringLiteral(",");
        QCOMPARE(reportTreeSettings(options::defaultOptions(), format).decimalSeparator, QChar(u','));
        // A default-constructed snapshot gives '.'.
        QCOMPARE(reportTreeSettings(options::defaultOptions(), {}).decimalSeparator, QChar(u'.'));
    }
};

// QTEST_MAIN runs every private slot, and feeds each _data slot's rows to the slot of the same
// name without the suffix.
QTEST_MAIN(TestOptionsMapping)
#include "tst_optionsmapping.moc"
