// Comparison page figures: two 50,000-line scripts with 10 % of the lines changed, from the Compare
// command to both editors painted, and the parts of that time (hashing with the engine run and the
// alignment; handing the texts to the editors; the first paint).
#include "benchtiming.h"
#include "compare/alignment.h"
#include "compare/comparisonpage.h"
#include "highlight/attributes.h"

#include <QApplication>
#include <QRandomGenerator>

#include <QTextDocument>

#include <algorithm>
#include <cstdio>

using namespace sv::compare;

namespace {

constexpr int kLines = 50000;

QString scriptLine(QRandomGenerator& random) {
    static const char* const forms[] = {
        "  if CrossOver( Bar, SMASeries( #Close, %1 ), EMASeries( #Close, %2 ) ) then",
        "    BuyAtLimit( Bar + 1, PriceClose( Bar ) * 0.%1, 'Entry%2' );",
        "    SellAtStop( Bar + 1, PriceLow( Bar - %1 ), LastPosition, 'Stop%2' );",
        "  { tuned on %1 bars, step %2 }",
        "  nFast%1 := nSlow%2 + 1;",
        "begin",
        "end;",
        "",
    };
    const int form = int(random.bounded(8));
    QString line = QString::fromLatin1(forms[form]);
    if (form < 5)
        line = line.arg(random.bounded(500)).arg(random.bounded(500));
    return line;
}

// A script and a copy with `percent` of its lines replaced, deleted or followed by a new line.
void makePair(QStringList& first, QStringList& second, int percent) {
    QRandomGenerator random(20240611);
    for (int i = 0; i < kLines; ++i)
        first << scriptLine(random);
    for (const QString& line : first) {
        if (int(random.bounded(100)) >= percent) {
            second << line;
            continue;
        }
        const int kind = int(random.bounded(100));
        if (kind < 70) {
            second << scriptLine(random) + QStringLiteral(" // changed");
        } else if (kind >= 85) {
            second << line << scriptLine(random) + QStringLiteral(" // new");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QStringList first;
    QStringList second;
    makePair(first, second, 10);

    TDiff engine;
    Alignment aligned;
    const double alignMs = bestMs(5, [&] { aligned = compareScripts(engine, first, second); });
    std::printf("%d and %lld lines: %lld rows, added %d, modified %d, deleted %d\n", kLines,
                qlonglong(second.size()), qlonglong(aligned.lines(Side::First).size()), aligned.added(),
                aligned.modified(), aligned.deleted());
    std::printf("hash, engine and alignment: %.1f ms\n", alignMs);

    sv::highlight::HighlightAttributes attributes;
    ComparisonPage page(attributes);
    page.resize(1400, 900);
    page.show();
    QApplication::processEvents();
    page.pickFirst({QStringLiteral("First"), first, {}});
    page.pickSecond({QStringLiteral("Second"), second, {}});
    QApplication::processEvents();

    // As the user works: First and Second show the two scripts, Compare aligns them.
    double compareMs = 1e300;
    double fullMs = 1e300;
    for (int round = 0; round < 5; ++round) {
        page.pickFirst({QStringLiteral("First"), first, {}});
        page.pickSecond({QStringLiteral("Second"), second, {}});
        QApplication::processEvents();
        compareMs = std::min(compareMs, bestMs(1, [&] {
                                 page.compare();
                                 page.script1()->repaint();
                                 page.script2()->repaint();
                             }));
        // An edited editor gets its whole text again.
        page.script1()->document()->setModified(true);
        page.script2()->document()->setModified(true);
        fullMs = std::min(fullMs, bestMs(1, [&] {
                              page.compare();
                              page.script1()->repaint();
                              page.script2()->repaint();
                          }));
    }
    std::printf("Compare after First and Second, to both editors painted: %.1f ms\n", compareMs);
    std::printf("Compare with both editors edited (whole texts set): %.1f ms\n", fullMs);

    const double scrollMs = bestMs(5, [&] {
        page.scrollBothTo(int(first.size()) - 100);
        page.script1()->repaint();
        page.script2()->repaint();
        page.scrollBothTo(1);
    });
    std::printf("jump to the end and paint both (highlighting every row above): %.1f ms\n", scrollMs);
    return 0;
}
