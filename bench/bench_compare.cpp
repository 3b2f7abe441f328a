// Times the line difference engine on generated script files and plain GNU diff on the same files.
//
// bench_compare [SV-DIFF [SV-COMPARE]]   (both default to ../bin beside this program)
//
// Per case: the engine in this process (hashing, CompareLists, search levels and the longest stretch
// between two pending-events calls), then the sv-diff and sv-compare tools and plain `diff` as processes
// on the same two files (best of three runs, wall time and CPU time: the machine may be shared) and the
// ratios. On cases small enough for it, `diff --minimal` counts its edits as a check: both scripts are
// shortest, so the totals must agree.
#include "compare/diff.h"
#include "compare/diffhash.h"
#include "compare/eventbudget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using namespace sv::compare;

namespace {

// Lines that look like a trading script: nested blocks, many repeated short lines (begin, end;, blank),
// and statements made unique by names and numbers.
class ScriptGenerator {
public:
    // A fixed seed makes every run produce the same lines, so figures compare across runs.
    explicit ScriptGenerator(unsigned seed) : m_random(seed) {}

    // roll(100) picks the form. 0–7 opens a block, 8–15 closes one, 16–21 is a blank line, and the
    // rest are statements. A blocked begin falls through: pick 5 at depth 6 closes a block
    // instead, and picks 8–15 at depth 0 give a blank line.
    std::string line() {
        const int pick = roll(100);
        // Indent is taken before the depth changes. begin is written at the old depth, and end; is
        // written at the reduced depth, so each end; lines up with its begin.
        std::string indent(std::size_t(2 * m_depth), ' ');
        if (pick < 8 && m_depth < 6) {
            ++m_depth;
            return indent + "begin";
        }
        if (pick < 16 && m_depth > 0) {
            --m_depth;
            return std::string(std::size_t(2 * m_depth), ' ') + "end;";
        }
        if (pick < 22)
            return {};
        if (pick < 30)
            return indent + "if " + name() + " > " + name() + " then";
        if (pick < 38)
            return indent + "for Bar := " + number() + " to BarCount - 1 do";
        if (pick < 50)
            return indent + name() + " := " + name() + "(#Close, " + number() + ") * " + number() + ";";
        if (pick < 58)
            return indent + "BuyAtLimit(Bar + 1, PriceClose(Bar) * 0." + number() + ", '" + name() + "');";
        if (pick < 66)
            return indent + "SellAtStop(Bar + 1, " + name() + "(Bar), LastPosition, '" + name() + "');";
        if (pick < 74)
            return indent + "{ " + name() + " " + name() + " " + number() + " }";
        if (pick < 82)
            return indent + "PlotSeries(" + name() + ", " + number() + ", #Blue, #Thin);";
        if (pick < 90)
            return indent + "var " + name() + ", " + name() + ": integer;";
        return indent + name() + " := " + name() + " + " + number() + ";";
    }

    // Uniform in [0, n - 1]. makePair uses it to draw the edit kind, so the edit choices and the
    // new lines come from one shared stream.
    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

private:
    // 16 × 16 × 60 = 15,360 distinct names, so long files repeat some statements.
    std::string name() {
        static const char* const parts[] = {"Sma",  "Ema",  "Rsi", "Atr", "Pane",  "Long", "Short", "Stop",
                                            "Gain", "Loss", "Bar", "Vol", "Trend", "Band", "Fast",  "Slow"};
        return std::string(parts[roll(16)]) + parts[roll(16)] + std::to_string(roll(60));
    }
    std::string number() { return std::to_string(1 + roll(500)); }

    std::mt19937 m_random;
    int m_depth = 0;
};

// Every line, the last included, ends in '\n', so count('\n') equals the number of lines.
QByteArray joinLines(const std::vector<std::string>& lines) {
    QByteArray text;
    for (const std::string& line : lines) {
        text.append(line.data(), qsizetype(line.size()));
        text.append('\n');
    }
    return text;
}

// A base script and a copy with `percent` of its lines changed: mostly replaced by new lines, some deleted,
// some with a new line inserted after them.
void makePair(int lines, double percent, unsigned seed, QByteArray& first, QByteArray& second) {
    // The base comes from `seed`. A separate generator seeded with seed + 1 decides which lines
    // are edited, so the edit pattern does not depend on how many numbers each line used.
    ScriptGenerator generator(seed);
    std::vector<std::string> base;
    for (int i = 0; i < lines; ++i)
        base.push_back(generator.line());
    std::vector<std::string> edited;
    std::mt19937 random(seed + 1);
    std::uniform_real_distribution<double> chance(0.0, 100.0);
    for (const std::string& line : base) {
        // chance is in [0, 100), so percent = 10 edits about one line in ten.
        if (chance(random) >= percent) {
            edited.push_back(line);
            continue;
        }
        // 70 % of edited lines are replaced, 15 % are deleted, and 15 % are kept with a new line
        // after them. A replacement can equal the line it replaces, for example a blank line for a
        // blank line.
        const int kind = generator.roll(100);
        if (kind < 70) {
            edited.push_back(generator.line());
        } else if (kind < 85) {
            // deleted
        } else {
            edited.push_back(line);
            edited.push_back(generator.line());
        }
    }
    first = joinLines(base);
    second = joinLines(edited);
}

// Two unrelated scripts.
void makeUnrelated(int lines, QByteArray& first, QByteArray& second) {
    // Fixed seeds 11 and 12. The two files still share frequent lines such as blank lines, begin
    // and end;, so not every line differs.
    ScriptGenerator a(11);
    ScriptGenerator b(12);
    std::vector<std::string> one;
    std::vector<std::string> two;
    for (int i = 0; i < lines; ++i) {
        one.push_back(a.line());
        two.push_back(b.line());
    }
    first = joinLines(one);
    second = joinLines(two);
}

// CPU time of the calling thread only, so work on other threads does not count toward
// CompareLists.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// User plus system time of children already waited for. The difference across one finished run is
// that run's cost.
double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// -1 marks a figure never measured, for instance when a run did not finish normally.
struct ProcessTimes {
    double wallMs = -1;
    double cpuMs = -1;
    int exitCode = -1;
};

// Wall and CPU best are taken separately and may come from different runs. exitCode is that of the
// last run.
ProcessTimes bestProcessTimes(const QString& program, const QStringList& arguments) {
    ProcessTimes best;
    for (int run = 0; run < 3; ++run) {
        QProcess process;
        // Output is discarded, so it is never buffered in this process.
        process.setStandardOutputFile(QProcess::nullDevice());
        const double cpuBefore = childrenCpuMs();
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
            return {};
        const double wall = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = childrenCpuMs() - cpuBefore;
        best.exitCode = process.exitCode();
        best.wallMs = best.wallMs < 0 ? wall : std::min(best.wallMs, wall);
        best.cpuMs = best.cpuMs < 0 ? cpu : std::min(best.cpuMs, cpu);
    }
    return best;
}

// Lines GNU diff marks with < or > in its normal output.
long long gnuEdits(const QString& file1, const QString& file2) {
    QProcess process;
    process.start(QStringLiteral("diff"), {QStringLiteral("--minimal"), file1, file2});
    if (!process.waitForFinished(-1))
        return -1;
    long long edits = 0;
    const QByteArray out = process.readAllStandardOutput();
    qsizetype start = 0;
    while (start < out.size()) {
        qsizetype end = out.indexOf('\n', start);
        // A last line without '\n' still ends at the end of the output.
        if (end < 0)
            end = out.size();
        if (end > start && (out[start] == '<' || out[start] == '>'))
            ++edits;
        start = end + 1;
    }
    return edits;
}

struct EngineFigures {
    double hashMs = 0;
    double compareMs = 0;
    double compareCpuMs = 0;
    long long levels = 0;
    double longestGapMs = 0;
    int records = 0;
    long long edits = 0;
    bool ok = false;
};

// How the handler lets events through: never, at every level, or as the comparison page does.
enum class Events { None, EveryLevel, PageBudget };

// The hash time covers both files. The handler counts each call as a level and keeps the longest
// time between two calls.
EngineFigures runEngine(const QByteArray& text1, const QByteArray& text2, Events events = Events::None) {
    EngineFigures f;
    QElapsedTimer timer;
    timer.start();
    const LineHasher hasher(true, false);
    const std::vector<quint32> h1 = hashTextLines(text1, hasher);
    const std::vector<quint32> h2 = hashTextLines(text2, hasher);
    f.hashMs = timer.nsecsElapsed() / 1e6;

    TDiff diff;
    QElapsedTimer gap;
    EventBudget budget;
    budget.start();
    diff.setPendingEventsHandler([&] {
        ++f.levels;
        f.longestGapMs = std::max(f.longestGapMs, gap.nsecsElapsed() / 1e6);
        if (events == Events::EveryLevel)
            QCoreApplication::processEvents();
        else if (events == Events::PageBudget) {
            // If turns() is unchanged after budget(), this call did not hand control to the event
            // loop.
            const qint64 turns = budget.turns();
            budget();
            if (budget.turns() == turns)
                return; // the gap runs on until the events are let through
        }
        gap.start();
    });
    timer.start();
    // Started just before CompareLists, so the first gap is measured from the start of the
    // comparison.
    gap.start();
    const double cpuBefore = threadCpuMs();
    f.ok = diff.CompareLists(h1, h2);
    f.compareCpuMs = threadCpuMs() - cpuBefore;
    f.compareMs = timer.nsecsElapsed() / 1e6;
    // The stretch from the last handler call to the end of CompareLists is a gap too.
    f.longestGapMs = std::max(f.longestGapMs, gap.nsecsElapsed() / 1e6);
    f.records = diff.ChangeCount();
    for (const TDiffChange& c : diff.changes())
        f.edits += c.Kind == dkModified ? 2LL * c.Count : c.Count;
    return f;
}

// Cases up to this many lines are checked against `diff --minimal`, which takes minutes on larger ones.
constexpr long long kMaxCheckedLines = 20000;

// present is set only when both tools are executable; otherwise the process columns are left out.
struct Tools {
    QString svDiff;
    QString svCompare;
    bool present = false;
};

void runCase(const char* name, const QByteArray& text1, const QByteArray& text2, const Tools& tools,
             const QTemporaryDir& dir) {
    // Always measured with Events::None, so the table shows the engine alone.
    const EngineFigures f = runEngine(text1, text2);
    const long long lines1 = text1.count('\n');
    std::printf("%-32s %6lld %6lld %6lld %6.1f %7.1f %7.1f %7lld %6.2f", name, lines1,
                (long long)text2.count('\n'), f.edits, f.hashMs, f.compareMs, f.compareCpuMs, f.levels,
                f.longestGapMs);
    if (!f.ok)
        std::printf("  FAILED");
    if (tools.present) {
        const QString file1 = dir.filePath(QStringLiteral("first.txt"));
        const QString file2 = dir.filePath(QStringLiteral("second.txt"));
        // Both files are rewritten for each case at the same two paths in the temporary folder.
        QFile out1(file1);
        QFile out2(file2);
        if (!out1.open(QIODevice::WriteOnly) || out1.write(text1) != text1.size() ||
            !out2.open(QIODevice::WriteOnly) || out2.write(text2) != text2.size()) {
            std::printf("  cannot write the files\n");
            return;
        }
        // Closed before the tools start, so they read the whole files.
        out1.close();
        out2.close();
        const ProcessTimes sv = bestProcessTimes(tools.svDiff, {file1, file2});
        const ProcessTimes rows = bestProcessTimes(tools.svCompare, {file1, file2});
        const ProcessTimes gnu = bestProcessTimes(QStringLiteral("diff"), {file1, file2});
        // Gives 0 when the divisor is not positive, which covers the -1 of a tool run that failed.
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf(" %8.1f %7.1f %8.1f %7.1f %8.1f %7.1f %5.2f %5.2f %5.2f %5.2f %5.2f", sv.wallMs, sv.cpuMs,
                    rows.wallMs, rows.cpuMs, gnu.wallMs, gnu.cpuMs, ratio(sv.wallMs, gnu.wallMs),
                    ratio(sv.cpuMs, gnu.cpuMs), ratio(rows.wallMs, gnu.wallMs), ratio(rows.cpuMs, gnu.cpuMs),
                    ratio(rows.cpuMs, sv.cpuMs));
        if (sv.exitCode != 0 || rows.exitCode != 0)
            std::printf("  TOOL FAILED");
        // Only when the first file has at most kMaxCheckedLines lines. MISMATCH flags a total that
        // differs from the engine's edits.
        if (lines1 <= kMaxCheckedLines) {
            const long long gnuCount = gnuEdits(file1, file2);
            std::printf(" %7lld%s", gnuCount, gnuCount == f.edits ? "" : "  MISMATCH");
        }
    }
    std::printf("\n");
    // Flushed so each row appears as soon as its case is done.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Default tool folder, relative to this program's own folder.
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    Tools tools;
    tools.svDiff = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bin + QStringLiteral("sv-diff");
    tools.svCompare = argc > 2 ? QString::fromLocal8Bit(argv[2]) : bin + QStringLiteral("sv-compare");
    tools.present = QFileInfo(tools.svDiff).isExecutable() && QFileInfo(tools.svCompare).isExecutable();
    if (!tools.present)
        std::printf("sv-diff or sv-compare not found in %s: process timings skipped\n", qPrintable(bin));
    QTemporaryDir dir;

    std::printf(
        "edits: added + deleted lines (a modified pair counts as one of each); hash: both files, in\n"
        "this process; compare: CompareLists wall and CPU; levels: pending-events calls; gap: longest\n"
        "time between two of them; sv-diff, sv-compare and plain GNU diff: processes, best of 3, wall and\n"
        "CPU; ratios: sv-diff / diff and sv-compare / diff (wall, CPU), sv-compare / sv-diff (CPU);\n"
        "gnu edits: lines `diff --minimal` marks < or >, on cases up to %lld lines\n\n",
        kMaxCheckedLines);
    // Column names, then a row of units. The widths match the printf in runCase.
    std::printf("%-32s %6s %6s %6s %6s %7s %7s %7s %6s %8s %7s %8s %7s %8s %7s %5s %5s %5s %5s %5s %7s\n",
                "case", "lines1", "lines2", "edits", "hash", "compare", "cpu", "levels", "gap", "sv-diff",
                "cpu", "sv-cmp", "cpu", "diff", "cpu", "d/gnu", "cpu", "c/gnu", "cpu", "c/d", "gnu");
    std::printf("%-32s %6s %6s %6s %6s %7s %7s %7s %6s %8s %7s %8s %7s %8s %7s %5s %5s %5s %5s %5s %7s\n", "",
                "", "", "", "ms", "ms", "ms", "", "ms", "ms", "ms", "ms", "ms", "ms", "ms", "", "", "", "",
                "cpu", "edits");

    QByteArray a;
    QByteArray b;
    for (const double percent : {1.0, 10.0, 50.0}) {
        // Seeds 101, 110 and 150.
        makePair(100000, percent, 100 + unsigned(percent), a, b);
        const std::string name = "100k lines, " + std::to_string(int(percent)) + " % changed";
        runCase(name.c_str(), a, b, tools, dir);
    }
    makePair(50000, 10.0, 110, a, b);
    runCase("50k lines, 10 % changed", a, b, tools, dir);
    // 0.6 % of 50,000 lines is about 300 edited lines.
    makePair(50000, 0.6, 7, a, b);
    runCase("50k lines, ~300 scattered edits", a, b, tools, dir);
    makePair(10000, 50.0, 21, a, b);
    runCase("10k lines, 50 % changed", a, b, tools, dir);
    makeUnrelated(10000, a, b);
    runCase("10k vs 10k unrelated lines", a, b, tools, dir);
    makeUnrelated(50000, a, b);
    runCase("50k vs 50k unrelated lines", a, b, tools, dir);
    makeUnrelated(100000, a, b);
    runCase("100k vs 100k unrelated lines", a, b, tools, dir);

    // What handing control to the event loop at every level costs on an idle application.
    makePair(10000, 50.0, 21, a, b);
    // Best of five each, taken in turns, so that warming up favours none of them.
    EngineFigures plain, events, budgeted;
    for (int run = 0; run < 5; ++run) {
        // Each kind runs once per round. The first round sets its figures, and later rounds keep
        // only a faster compareMs.
        for (auto [kind, best] : {std::pair{Events::None, &plain}, std::pair{Events::EveryLevel, &events},
                                  std::pair{Events::PageBudget, &budgeted}}) {
            const EngineFigures f = runEngine(a, b, kind);
            if (run == 0 || f.compareMs < best->compareMs)
                *best = f;
        }
    }
    std::printf("\n10k lines, 50 %% changed, compare ms: %.1f with a no-op handler (the engine alone), "
                "%.1f with QCoreApplication::processEvents at each of %lld levels\n",
                plain.compareMs, events.compareMs, (long long)events.levels);
    // The divisor is kept at 0.001 or more, so a zero engine time cannot divide by zero.
    std::printf("the page's path (events every %lld ms): %.1f ms, %.2fx the engine alone, longest time "
                "without events %.1f ms\n",
                (long long)EventBudget::kDefaultBudgetMs, budgeted.compareMs,
                budgeted.compareMs / std::max(plain.compareMs, 0.001), budgeted.longestGapMs);
    return 0;
}
