/*
 * Turns the tab-separated texts the host copies into store records. parsePerformance matches
 * performance rows by caption. parseTrades and the two equity readers map fixed cell positions to
 * record fields, and extractNote pulls the note out of a script's lines. Every cell goes through
 * the HostTextRules number and date rules, and small helpers name the table and line in each
 * HostTextError, with long lines shortened by shownLine. Values are read as double and narrowed to
 * the records' float fields only after they pass.
 */
#include "capture/hosttext.h"

namespace sv::capture {

namespace {

// All three markers are matched case-insensitively by extractNote.
const QString kNoteMarker = QStringLiteral("{Note}");
const QString kStartNoteMarker = QStringLiteral("{Start Note}");
const QString kEndNoteMarker = QStringLiteral("{End Note}");

// The line as a message shows it: TABs as blanks, cut to a readable length.
QString shownLine(QStringView line) {
    constexpr qsizetype kShown = 80;
    QString text = line.left(kShown).toString();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Example: a 100-character line shows its first 80 characters followed by "...".
    if (line.size() > kShown)
        text += QStringLiteral("...");
    return text;
}

[[noreturn]] void throwShortLine(const char* table, int lineNumber, qsizetype cells, int needed,
                                 QStringView line) {
    throw HostTextError(QStringLiteral("%1 - line %2 has %3 cells, %4 are needed: \"%5\"")
                            .arg(QLatin1String(table))
                            .arg(lineNumber)
                            .arg(cells)
                            .arg(needed)
                            .arg(shownLine(line)));
}

// lineNumber is the reader's current line, so this has to run right after next() returned the line
// being checked.
void requireCells(const char* table, const store::TextLines& lines, const std::vector<QStringView>& cells,
                  int needed, QStringView line) {
    if (qsizetype(cells.size()) < needed)
        throwShortLine(table, lines.lineNumber(), qsizetype(cells.size()), needed, line);
}

// The text without the empty lines at its end: the host's tables sometimes end with one, and it
// holds no row. An empty line in the middle stays and is read (and refused) as a row.
QStringView withoutTrailingEmptyLines(QStringView text) {
    // Only CR and LF are stripped, so a last line holding blanks stays and is read as a row.
    // Example: "a\tb\r\n\r\n" becomes "a\tb".
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('\r') || text[end - 1] == QLatin1Char('\n')))
        --end;
    return text.first(end);
}

// Where a cell stands, for the message when it cannot be read.
struct CellPlace {
    const char* table;
    int line;
};

[[noreturn]] void throwUnreadable(CellPlace at, QStringView cell, const char* what) {
    throw HostTextError(
        QStringLiteral("%1 - line %2: \"%3\" is no %4 in the host's number and date conventions")
            .arg(QLatin1String(at.table))
            .arg(at.line)
            .arg(shownLine(cell))
            .arg(QLatin1String(what)));
}

// The cell's value, 0 when it is empty; a text that is no value stops the reading.
double valueOf(const CellValue& v, QStringView cell, CellPlace at, const char* what) {
    if (v.invalid())
        throwUnreadable(at, cell, what);
    return v.value;
}

double number(const HostNumberRule& rule, QStringView cell, CellPlace at) {
    return valueOf(rule.readFloat(cell), cell, at, "number");
}

qint32 integer(const HostNumberRule& rule, QStringView cell, CellPlace at) {
    // readInteger already refuses values outside qint32, so the cast keeps every value it
    // receives.
    return qint32(valueOf(rule.readInteger(cell), cell, at, "whole number"));
}

double dateTime(const HostDateRule& rule, QStringView cell, CellPlace at) {
    return valueOf(rule.readDateTime(cell), cell, at, "date");
}

// readDateTime does not call a blank cell invalid, so a blank time cell passes and gives 0
// (midnight), because timeOfDay returns 0 when nothing parses.
double timeOfDay(const HostDateRule& rule, QStringView cell, CellPlace at) {
    if (rule.readDateTime(cell).invalid())
        throwUnreadable(at, cell, "time");
    return rule.timeOfDay(cell);
}

// A date plus the time of day of another cell, kept in the stored form (store::toOleDate).
double withTimeOfDay(double date, double timeOfDay) {
    // Before day 0 the time increases the magnitude. Day -1 at 06:00 is -1.25, not -0.75, while
    // day 2 at 06:00 is 2.25.
    return date >= 0 ? date + timeOfDay : date - timeOfDay;
}

// Makes each narrowing to the records' float fields explicit.
float single(double value) {
    return float(value);
}

} // namespace

// Splits the text into lines with their first cell only once. Then, for each metric in the store's
// order, it scans those lines for the first caption match. The header is not skipped, so any line
// may match.
PerformanceMetrics parsePerformance(QStringView text, const HostTextRules& rules) {
    struct Line {
        QStringView text;
        QStringView caption;
        int number = 0;
    };
    QList<Line> lines;
    store::TextLines reader(text);
    QStringView line;
    while (reader.next(line)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // The caption is the text before the first TAB, or the whole line when it has none.
        lines.append({line, tab < 0 ? line : line.first(tab), reader.lineNumber()});
    }

    PerformanceMetrics metrics;
    std::vector<QStringView> cells;
    for (int m = 0; m < store::kMetricCount; ++m) {
        const QLatin1StringView caption(store::kMetrics[m].caption.data(),
                                        qsizetype(store::kMetrics[m].caption.size()));
        for (const Line& l : std::as_const(lines)) {
            // An empty line has no cell 0 and so no caption.
            if (l.text.isEmpty() || l.caption.compare(caption, Qt::CaseInsensitive) != 0)
                continue;
            store::splitCellViews(l.text, cells);
            // A matching line without a TAB has a single cell and stops the reading.
            if (cells.size() < 2)
                throwShortLine(kPerformanceTable, l.number, qsizetype(cells.size()), 2, l.text);
            // The metric's type picks the rule, so an integer metric whose cell has a fraction is
            // refused.
            const bool integer = store::kMetrics[m].type == store::MetricType::Integer;
            const CellValue v =
                integer ? rules.numbers.readInteger(cells[1]) : rules.numbers.readFloat(cells[1]);
            if (v.invalid())
                throwUnreadable({kPerformanceTable, l.number}, cells[1], integer ? "whole number" : "number");
            // An empty cleaned cell such as "N/A" leaves the metric without a value; the break
            // keeps a later line with the same caption from replacing the first.
            metrics.values[m] = v.optional();
            break;
        }
    }
    return metrics;
}

QList<store::TTradeRecord> parseTrades(QStringView text, const HostTextRules& rules) {
    QList<store::TTradeRecord> trades;
    store::TextLines lines(withoutTrailingEmptyLines(text));
    QStringView line;
    // Empty text gives no trades; the first line is taken as the header and never checked.
    if (!lines.next(line)) // the header
        return trades;
    const HostNumberRule& n = rules.numbers;
    const HostDateRule& d = rules.dates;
    std::vector<QStringView> c;
    while (lines.next(line)) {
        store::splitCellViews(line, c);
        // Cells beyond the 16th are ignored; an empty line in the middle has too few and throws.
        requireCells(kTradesTable, lines, c, 16, line);
        // Taken after requireCells, so cell errors name the same line as the cell-count check.
        const CellPlace at{kTradesTable, lines.lineNumber()};
        store::TTradeRecord& t = trades.emplace_back();
        t.position.set(c[0]);
        t.symbol.set(c[1]);
        t.shares = integer(n, c[2], at);
        t.entryDate = dateTime(d, c[3], at);
        t.entryPrice = single(number(n, c[4], at));
        t.exitDate = dateTime(d, c[5], at);
        t.exitPrice = single(number(n, c[6], at));
        t.changePct = single(number(n, c[7], at));
        t.netProfit = single(number(n, c[8], at));
        t.barsHeld = integer(n, c[9], at);
        t.profitPerBar = single(number(n, c[10], at));
        t.entrySignal.set(c[11]);
        t.exitSignal.set(c[12]);
        t.cumProfit = single(number(n, c[13], at));
        t.maePct = single(number(n, c[14], at));
        t.mfePct = single(number(n, c[15], at));
    }
    return trades;
}

// Rows are paired by position, not by date. The equity text's date cell 0 is never read, and each
// bar's date and time come from cells 0 and 1 of the price text.
QList<store::TChartScriptEquityRecord> parseChartScriptEquity(QStringView equityText, QStringView priceText,
                                                              const HostTextRules& rules) {
    QList<store::TChartScriptEquityRecord> bars;
    store::TextLines equityLines(withoutTrailingEmptyLines(equityText));
    store::TextLines priceLines(withoutTrailingEmptyLines(priceText));
    QStringView equityLine;
    QStringView priceLine;
    if (!equityLines.next(equityLine)) // the headers
        return bars;
    // The price header is skipped unchecked; an empty price text makes the first equity row throw.
    priceLines.next(priceLine);
    std::vector<QStringView> e;
    std::vector<QStringView> p;
    while (equityLines.next(equityLine)) {
        // Price lines after the last equity row are ignored; a missing one throws.
        if (!priceLines.next(priceLine))
            throw HostTextError(QStringLiteral("%1 - line %2 is missing, the equity text goes on: \"%3\"")
                                    .arg(QLatin1String(kPriceDataTable))
                                    .arg(equityLines.lineNumber())
                                    .arg(shownLine(equityLine)));
        store::splitCellViews(equityLine, e);
        requireCells(kEquityTable, equityLines, e, 3, equityLine);
        store::splitCellViews(priceLine, p);
        requireCells(kPriceDataTable, priceLines, p, 5, priceLine);
        const CellPlace equityAt{kEquityTable, equityLines.lineNumber()};
        const CellPlace priceAt{kPriceDataTable, priceLines.lineNumber()};
        store::TChartScriptEquityRecord& bar = bars.emplace_back();
        bar.date = withTimeOfDay(dateTime(rules.dates, p[0], priceAt), timeOfDay(rules.dates, p[1], priceAt));
        bar.profit = single(number(rules.numbers, e[1], equityAt));
        bar.cash = single(number(rules.numbers, e[2], equityAt));
        // Price cells 2 and 3 (high and low) are not stored.
        bar.close = single(number(rules.numbers, p[4], priceAt));
    }
    return bars;
}

QList<store::TSimulatorEquityRecord> parseSimulatorEquity(QStringView text, const HostTextRules& rules) {
    QList<store::TSimulatorEquityRecord> bars;
    store::TextLines lines(withoutTrailingEmptyLines(text));
    QStringView line;
    if (!lines.next(line))
        return bars;
    // Case-sensitive match anywhere in the header line. With a time column k is 1: 8 cells are
    // needed, the time is cell 1, profit is cell 2 and cash is cell 7.
    const int k = line.contains(QStringLiteral("Time"), Qt::CaseSensitive) ? 1 : 0;
    const HostNumberRule& n = rules.numbers;
    std::vector<QStringView> c;
    while (lines.next(line)) {
        store::splitCellViews(line, c);
        requireCells(kEquityTable, lines, c, 7 + k, line);
        const CellPlace at{kEquityTable, lines.lineNumber()};
        store::TSimulatorEquityRecord& bar = bars.emplace_back();
        const double date = dateTime(rules.dates, c[0], at);
        bar.date = k == 1 ? withTimeOfDay(date, timeOfDay(rules.dates, c[1], at)) : date;
        bar.profit = single(number(n, c[1 + k], at));
        bar.longEquity = single(number(n, c[2 + k], at));
        bar.shortEquity = single(number(n, c[3 + k], at));
        bar.buyAndHold = single(number(n, c[4 + k], at));
        // Cell 5 + k is checked for presence but not stored.
        bar.cash = single(number(n, c[6 + k], at));
    }
    return bars;
}

// One pass over the lines. A start marker's inner loop advances the same index, so the outer loop
// never sees block lines again. Block lines are copied as they are, even when they hold "{Note}".
// The start line adds only its "{Note}" text, if any, and the end line is dropped. An empty list
// gives an empty note.
QStringList extractNote(const QStringList& lines) {
    QStringList note;
    const qsizetype last = lines.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (lines[i].contains(kNoteMarker, Qt::CaseInsensitive)) {
            QString text = lines[i];
            // Removes every occurrence of the marker, in any case.
            text.remove(kNoteMarker, Qt::CaseInsensitive);
            note << text;
        }
        if (lines[i].contains(kStartNoteMarker, Qt::CaseInsensitive)) {
            // Stops at the end-marker line or at the last line, so an unclosed block runs to the
            // end of the script; a start line that also holds the end marker opens no block.
            while (!lines[i].contains(kEndNoteMarker, Qt::CaseInsensitive) && i != last) {
                ++i;
                if (!lines[i].contains(kEndNoteMarker, Qt::CaseInsensitive))
                    note << lines[i];
            }
        }
    }
    return note;
}

} // namespace sv::capture
