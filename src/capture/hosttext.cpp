#include "capture/hosttext.h"

namespace sv::capture {

namespace {

const QString kNoteMarker = QStringLiteral("{Note}");
const QString kStartNoteMarker = QStringLiteral("{Start Note}");
const QString kEndNoteMarker = QStringLiteral("{End Note}");

// The line as a message shows it: TABs as blanks, cut to a readable length.
QString shownLine(QStringView line) {
    constexpr qsizetype kShown = 80;
    QString text = line.left(kShown).toString();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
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

void requireCells(const char* table, const store::TextLines& lines, const std::vector<QStringView>& cells,
                  int needed, QStringView line) {
    if (qsizetype(cells.size()) < needed)
        throwShortLine(table, lines.lineNumber(), qsizetype(cells.size()), needed, line);
}

// The text without the empty lines at its end: the host's tables sometimes end with one, and it
// holds no row. An empty line in the middle stays and is read (and refused) as a row.
QStringView withoutTrailingEmptyLines(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('\r') || text[end - 1] == QLatin1Char('\n')))
        --end;
    return text.first(end);
}

// A date plus the time of day of another cell, kept in the stored form (store::toOleDate).
double withTimeOfDay(double date, double timeOfDay) {
    return date >= 0 ? date + timeOfDay : date - timeOfDay;
}

float single(double value) {
    return float(value);
}

} // namespace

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
            if (cells.size() < 2)
                throwShortLine(kPerformanceTable, l.number, qsizetype(cells.size()), 2, l.text);
            if (store::kMetrics[m].type == store::MetricType::Integer) {
                if (const auto value = rules.numbers.toOptionalInteger(cells[1]))
                    metrics.values[m] = double(*value);
            } else {
                metrics.values[m] = rules.numbers.toOptionalFloat(cells[1]);
            }
            break;
        }
    }
    return metrics;
}

QList<store::TTradeRecord> parseTrades(QStringView text, const HostTextRules& rules) {
    QList<store::TTradeRecord> trades;
    store::TextLines lines(withoutTrailingEmptyLines(text));
    QStringView line;
    if (!lines.next(line)) // the header
        return trades;
    const HostNumberRule& n = rules.numbers;
    const HostDateRule& d = rules.dates;
    std::vector<QStringView> c;
    while (lines.next(line)) {
        store::splitCellViews(line, c);
        requireCells(kTradesTable, lines, c, 16, line);
        store::TTradeRecord& t = trades.emplace_back();
        t.position.set(c[0]);
        t.symbol.set(c[1]);
        t.shares = n.toInteger(c[2]);
        t.entryDate = d.toDateTime(c[3]);
        t.entryPrice = single(n.toFloat(c[4]));
        t.exitDate = d.toDateTime(c[5]);
        t.exitPrice = single(n.toFloat(c[6]));
        t.changePct = single(n.toFloat(c[7]));
        t.netProfit = single(n.toFloat(c[8]));
        t.barsHeld = n.toInteger(c[9]);
        t.profitPerBar = single(n.toFloat(c[10]));
        t.entrySignal.set(c[11]);
        t.exitSignal.set(c[12]);
        t.cumProfit = single(n.toFloat(c[13]));
        t.maePct = single(n.toFloat(c[14]));
        t.mfePct = single(n.toFloat(c[15]));
    }
    return trades;
}

QList<store::TChartScriptEquityRecord> parseChartScriptEquity(QStringView equityText, QStringView priceText,
                                                              const HostTextRules& rules) {
    QList<store::TChartScriptEquityRecord> bars;
    store::TextLines equityLines(withoutTrailingEmptyLines(equityText));
    store::TextLines priceLines(withoutTrailingEmptyLines(priceText));
    QStringView equityLine;
    QStringView priceLine;
    if (!equityLines.next(equityLine)) // the headers
        return bars;
    priceLines.next(priceLine);
    std::vector<QStringView> e;
    std::vector<QStringView> p;
    while (equityLines.next(equityLine)) {
        if (!priceLines.next(priceLine))
            throw HostTextError(QStringLiteral("%1 - line %2 is missing, the equity text goes on: \"%3\"")
                                    .arg(QLatin1String(kPriceDataTable))
                                    .arg(equityLines.lineNumber())
                                    .arg(shownLine(equityLine)));
        store::splitCellViews(equityLine, e);
        requireCells(kEquityTable, equityLines, e, 3, equityLine);
        store::splitCellViews(priceLine, p);
        requireCells(kPriceDataTable, priceLines, p, 5, priceLine);
        store::TChartScriptEquityRecord& bar = bars.emplace_back();
        bar.date = withTimeOfDay(rules.dates.toDateTime(p[0]), rules.dates.timeOfDay(p[1]));
        bar.profit = single(rules.numbers.toFloat(e[1]));
        bar.cash = single(rules.numbers.toFloat(e[2]));
        bar.close = single(rules.numbers.toFloat(p[4]));
    }
    return bars;
}

QList<store::TSimulatorEquityRecord> parseSimulatorEquity(QStringView text, const HostTextRules& rules) {
    QList<store::TSimulatorEquityRecord> bars;
    store::TextLines lines(withoutTrailingEmptyLines(text));
    QStringView line;
    if (!lines.next(line))
        return bars;
    const int k = line.contains(QStringLiteral("Time"), Qt::CaseSensitive) ? 1 : 0;
    const HostNumberRule& n = rules.numbers;
    std::vector<QStringView> c;
    while (lines.next(line)) {
        store::splitCellViews(line, c);
        requireCells(kEquityTable, lines, c, 7 + k, line);
        store::TSimulatorEquityRecord& bar = bars.emplace_back();
        const double date = rules.dates.toDateTime(c[0]);
        bar.date = k == 1 ? withTimeOfDay(date, rules.dates.timeOfDay(c[1])) : date;
        bar.profit = single(n.toFloat(c[1 + k]));
        bar.longEquity = single(n.toFloat(c[2 + k]));
        bar.shortEquity = single(n.toFloat(c[3 + k]));
        bar.buyAndHold = single(n.toFloat(c[4 + k]));
        bar.cash = single(n.toFloat(c[6 + k]));
    }
    return bars;
}

QStringList extractNote(const QStringList& lines) {
    QStringList note;
    const qsizetype last = lines.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (lines[i].contains(kNoteMarker, Qt::CaseInsensitive)) {
            QString text = lines[i];
            text.remove(kNoteMarker, Qt::CaseInsensitive);
            note << text;
        }
        if (lines[i].contains(kStartNoteMarker, Qt::CaseInsensitive)) {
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
