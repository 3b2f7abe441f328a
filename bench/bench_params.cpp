// Times the parameters of one script: N reports of an L-line script whose texts differ in a few
// literals, in memory and read from a report table. Run by hand:
// build/<dir>/bench/bench_params [LINES] [REPORTS] [STORED_LINES]
#include "benchtiming.h"

#include "browse/params/parametercache.h"
#include "browse/params/parameterextractor.h"
#include "browse/params/parameterprogress.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reporttable.h"
#include "store/sqlite.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A script of `lines` lines; the places of its three-digit literals are returned in `slots`.
QByteArray makeScript(int lines, const std::vector<int>& parameterLines, std::vector<qsizetype>& slots) {
    QByteArray text;
    text.reserve(qsizetype(lines) * 40);
    size_t next = 0;
    for (int i = 0; i < lines; ++i) {
        if (next < parameterLines.size() && parameterLines[next] == i) {
            text += "Period" + QByteArray::number(i) + " := ";
            slots.push_back(text.size());
            text += "100; { tuned }\r\n";
            ++next;
        } else {
            text += "  Value" + QByteArray::number(i % 97) + " := SMA(Bar, #Close, 14) + Value" +
                    QByteArray::number(i % 89) + ";\r\n";
        }
    }
    return text;
}

// Report r's value of parameter p, three digits.
QByteArray valueOf(int r, size_t p) {
    return QByteArray::number(100 + (r * 7 + int(p) * 13) % 900);
}

// Every other report has one more line near the top (`inserted`).
double run(int lines, int reports, const std::vector<int>& parameterLines, int& found,
           bool inserted = false) {
    std::vector<qsizetype> slots;
    QByteArray text = makeScript(lines, parameterLines, slots);
    QByteArray longer = text;
    longer.insert(0, "{ another line }\r\n");
    return bestMs(3, [&] {
        sv::browse::ParameterExtractor extractor;
        // One buffer, its literals rewritten per report: the extractor keeps no text but the first.
        for (int r = 0; r < reports; ++r) {
            QByteArray& report = inserted && r % 2 == 1 ? longer : text;
            const qsizetype shift = report.size() - text.size();
            for (size_t p = 0; p < slots.size(); ++p)
                report.replace(slots[p] + shift, 3, valueOf(r, p));
            extractor.addReport(r + 1, r + 1, report);
        }
        found = extractor.result().parameterCount();
    });
}

// Each step through the throttle a window's progress would use, counting what it lets through.
class ThrottledCount : public sv::browse::ParameterReadListener {
public:
    void progressed(const QString&, int done, int total) override {
        if (done == 0)
            throttle.start();
        shown += throttle.pass(done, total) ? 1 : 0;
    }
    sv::browse::ProgressThrottle throttle;
    int shown = 0;
};

// The same read from a report table: the stored blobs are the texts. With `listened`, the read
// counts its reports and reports each step, as it does while a window shows its progress.
double runStored(int lines, int reports, int& found, bool listened, int* shown = nullptr) {
    QTemporaryDir dir;
    const sv::store::DatabaseFolder folder(dir.path());
    folder.createTable(QStringLiteral("t"), sv::store::Dictionary::fromFile(QStringLiteral(SV_DICTIONARY)));
    sv::store::ReportTable table(folder, QStringLiteral("t"));
    std::vector<qsizetype> slots;
    QByteArray text = makeScript(lines, {10, lines / 2, lines - 10}, slots);
    {
        sv::store::Transaction transaction(table.connection());
        for (int r = 0; r < reports; ++r) {
            for (size_t p = 0; p < slots.size(); ++p)
                text.replace(slots[p], 3, valueOf(r, p));
            table.insert({{QStringLiteral("Script"), QStringLiteral("S")},
                          {QStringLiteral("Test"), r + 1},
                          {QStringLiteral("ScriptBlob"), text}});
        }
        transaction.commit();
    }
    const auto read = [&] {
        found = sv::browse::readScriptParameters(table.connection(), QStringLiteral("S")).parameterCount();
    };
    if (!listened)
        return bestMs(3, read);
    ThrottledCount listener;
    const sv::browse::ParameterReadScope scope(listener);
    const double ms = bestMs(3, read);
    if (shown)
        *shown = listener.shown;
    return ms;
}

void report(const char* what, double ms, int found) {
    std::printf("%-58s %8.1f ms  (%d parameters)\n", what, ms, found);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int reports = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::printf("%d reports of a %d-line script, best of 3 runs\n", reports, lines);
    int found = 0;
    double ms = run(lines, reports, {10, 11}, found);
    report("two parameters near the top", ms, found);
    ms = run(lines, reports, {10, lines / 2, lines - 10}, found);
    report("three parameters: top, middle and end", ms, found);
    ms = run(lines, reports, {10, lines / 2, lines - 10}, found, true);
    report("the same, every other report one line longer at the top", ms, found);
    ms = run(lines, reports, {}, found);
    report("identical texts", ms, found);
    const int storedLines = argc > 3 ? std::atoi(argv[3]) : 5000;
    ms = runStored(storedLines, reports, found, false);
    std::printf("%-58s %8.1f ms  (%d parameters)\n",
                qPrintable(QStringLiteral("from a report table, %1-line script").arg(storedLines)), ms,
                found);
    int shown = 0;
    const double listenedMs = runStored(storedLines, reports, found, true, &shown);
    std::printf("%-58s %8.1f ms  (%d parameters, %d texts over 3 runs, %.3f x)\n",
                "the same with its progress reported and throttled", listenedMs, found, shown,
                listenedMs / ms);
    return 0;
}
