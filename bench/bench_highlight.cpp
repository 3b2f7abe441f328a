// Highlighter figures: scanner tokens per second over a 50,000-line script, and the time the
// editor adapter takes to highlight the same script in a plain-text editor's document.
#include "benchtiming.h"
#include "highlight/scanner.h"
#include "highlight/tsynsamplesyn.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

using namespace sv::highlight;
using namespace Qt::StringLiterals;

namespace {

// Divisible by the block's 16 lines, so the script ends on a complete block (3,125 copies).
constexpr int kLines = 50000;

// A realistic mix: keywords, host functions and constants, numbers, strings, symbols, slash and
// brace comments (one spanning lines) and an include.
QStringList makeScript() {
    const QStringList block = {
        u"{$I 'common.wls'}"_s,
        u"var Bar, nFast, nSlow: integer; fStop: float;"_s,
        u"{ Crossover with a trailing stop,"_s,
        u"  tuned on daily bars }"_s,
        u"begin"_s,
        u"  nFast := 10; nSlow := 30; fStop := 0.985;"_s,
        u"  for Bar := nSlow to BarCount - 1 do"_s,
        u"  begin"_s,
        u"    if CrossOver( Bar, SMASeries( #Close, nFast ), EMASeries( #Close, nSlow ) ) then"_s,
        u"      BuyAtMarket( Bar + 1, 'Xover' ) // enter on the next bar"_s,
        u"    else if LastPositionActive then"_s,
        u"      SellAtTrailingStop( Bar + 1, PriceHigh( Bar ) * fStop, LastPosition, 'Trail' );"_s,
        u"  end;"_s,
        u"  PlotSeries( SMASeries( #Close, nFast ), 0, #Blue, #Thick );"_s,
        u"  Print( 'Done: ' + IntToStr( BarCount ) );"_s,
        u"end."_s,
    };
    QStringList lines;
    lines.reserve(kLines);
    // Line k is block line k % 16, so the two-line brace comment always appears whole.
    while (lines.size() < kLines)
        lines << block.at(lines.size() % block.size());
    return lines;
}

// A document laid out as QPlainTextEdit lays out its own.
struct EditorDocument : QTextDocument {
    // Giving it the plain-text layout makes setPlainText cost what it costs in a QPlainTextEdit's
    // document.
    EditorDocument() { setDocumentLayout(new QPlainTextDocumentLayout(this)); }
};

} // namespace

int main(int argc, char** argv) {
    // An unset platform falls back to offscreen, so the bench runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering prints each result line as soon as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QStringList lines = makeScript();
    const QString text = lines.join(u'\n');
    qsizetype tokens = 0;
    const double scanMs = bestMs(5, [&] {
        Scanner scanner;
        // Resetting the count in each run keeps the printed total at one pass's count rather than
        // the sum over all runs.
        tokens = 0;
        for (const QString& line : lines) {
            // setLine starts a line and next advances until eol; each stop counts as one token.
            for (scanner.setLine(line); !scanner.eol(); scanner.next())
                ++tokens;
        }
    });
    std::printf("script: %d lines, %lld characters, %lld tokens\n", kLines, qlonglong(text.size()),
                qlonglong(tokens));
    // Tokens per millisecond / 1e3 gives millions per second: 400,000 tokens in 20 ms gives 20.0.
    std::printf("scanner: %.2f ms, %.1f million tokens/s, %.1f million lines/s\n", scanMs,
                double(tokens) / scanMs / 1e3, double(kLines) / scanMs / 1e3);

    std::vector<TokenRun> runs;
    const double scanLineMs = bestMs(5, [&] {
        // Each line's returned range is passed into the next call, carrying the open brace comment
        // from one line to the next.
        Range range = Range::rsUnknown;
        for (const QString& line : lines)
            range = scanLine(line, range, runs);
    });
    std::printf("scanLine into runs: %.2f ms\n", scanLineMs);

    HighlightAttributes attributes;
    const double plainMs = bestMs(3, [&] {
        EditorDocument document;
        document.setPlainText(text);
    });
    // The difference from plainMs, printed below, estimates the highlighting cost.
    const double highlightedMs = bestMs(3, [&] {
        EditorDocument document;
        TSynSampleSyn highlighter(attributes, &document);
        document.setPlainText(text);
    });
    EditorDocument document;
    TSynSampleSyn highlighter(attributes, &document);
    document.setPlainText(text);
    // This rehighlights a document that already holds the highlighted text.
    const double rehighlightMs = bestMs(3, [&] { highlighter.rehighlight(); });
    std::printf("editor adapter: setPlainText %.1f ms without, %.1f ms with highlighter (%.1f ms for "
                "highlighting); full rehighlight %.1f ms\n",
                plainMs, highlightedMs, highlightedMs - plainMs, rehighlightMs);
    return 0;
}
