/*
 * Checks the capture layer that turns host-written, tab-separated texts into store records:
 * trades, performance figures, chart-script equity with its price data, and simulator equity. Each
 * `*_data` slot fills QTest rows, and the slot of the same name fetches one row at a time and
 * checks it. Line and cell splitting are checked against the store's own split functions. Number
 * and date cells are checked one at a time through HostNumberRule and HostDateRule under a
 * FormatSnapshot. The parsers are checked for their error messages on short or unreadable lines.
 * Round trips have the sv::standin writers produce texts in a locale's style and read them back,
 * and chooseConventions is checked for reading a host in another locale exactly as the host's own
 * locale does or refusing the text.
 */
#include "backtest.h"
#include "capture/hostconventions.h"
#include "capture/hosttext.h"
#include "hosttexts.h"
#include "qtstandin.h"
#include "store/blobs.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdlib>

// Lets FormatSnapshot serve as a QTest column type in addColumn and QFETCH, which numberRule_data
// relies on.
Q_DECLARE_METATYPE(sv::FormatSnapshot)

using namespace sv;
using namespace sv::capture;

namespace {

// US separators are set by hand, so these rows do not depend on the machine's locale data; the de,
// fr and host snapshots below start as copies of it.
FormatSnapshot usSnapshot() {
    FormatSnapshot s;
    s.thousandSeparator = QStringLiteral(",");
    s.decimalSeparator = QStringLiteral(".");
    s.currencyString = QStringLiteral("$");
    s.shortDateFormat = QStringLiteral("M/d/yyyy");
    s.dateSeparator = QStringLiteral("/");
    s.timeSeparator = QStringLiteral(":");
    return s;
}

// Builds the snapshot from Qt's data for a locale name such as "en_US" or "C"; dateRule and
// twoDigitYears pass the same name on to HostDateRule as a QLocale.
FormatSnapshot snapshotOf(const QString& locale) {
    return FormatSnapshot::fromLocale(QLocale(locale));
}

// The time defaults to midnight, so ole(date) is the value of a whole day, and a time-only cell is
// expected as ole(QDate(1899, 12, 30), time).
double ole(const QDate& date, const QTime& time = QTime(0, 0)) {
    return store::toOleDate(QDateTime(date, time));
}

// A value written with two decimals, read back into a single.
bool nearHost(double read, double written) {
    // 0.0051 covers rounding to two decimals (half a cent plus slack), and the relative term
    // covers storing the value as a float. Example: 100000.004 is written as "100000.00" and read
    // as about 100000.0; the difference of 0.004 is under 0.0051 + 0.02.
    return std::abs(read - written) <= 0.0051 + std::abs(written) * 2e-7;
}

} // namespace

// QTest runs the private slots in declaration order, and each `X_data` supplies the rows for `X`.
class TestCaptureText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesFollowTheStoreRule_data();
    void linesFollowTheStoreRule();
    void cellsFollowTheStoreRule_data();
    void cellsFollowTheStoreRule();
    void numberRule_data();
    void numberRule();
    void decimalsReadAsTheLibraryReadsThem();
    void integerRule_data();
    void integerRule();
    void dateRule_data();
    void dateRule();
    void twoDigitYears_data();
    void twoDigitYears();
    void performance();
    void simulatorEquityWithTime();
    void shortLinesAreErrors_data();
    void shortLinesAreErrors();
    void emptyLastLinesHoldNoRow_data();
    void emptyLastLinesHoldNoRow();
    void note_data();
    void note();
    void standinTextsRoundTrip_data();
    void standinTextsRoundTrip();
    void unreadableCellsStopTheReading_data();
    void unreadableCellsStopTheReading();
    void moneyShownInCapitalLines_data();
    void moneyShownInCapitalLines();
    void hostInAnotherLocale_data();
    void hostInAnotherLocale();
};

// The rows mix lone CR, LF, CRLF and CR CR LF ends, blank lines and a missing final break; only
// agreement with splitLines is demanded, whatever that rule makes of them.
void TestCaptureText::linesFollowTheStoreRule_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one_line_no_break") << QStringLiteral("a");
    QTest::newRow("crlf_end") << QStringLiteral("a\r\n");
    QTest::newRow("mixed_ends") << QStringLiteral("a\nb\rc\r\nd");
    QTest::newRow("blank_lines") << QStringLiteral("\r\n\r\na\r\r\n");
    QTest::newRow("cr_cr_lf") << QStringLiteral("a\r\r\nb");
}

// TextLines hands out views into text one line at a time, and it has to produce the same lines as
// the list-building splitLines.
void TestCaptureText::linesFollowTheStoreRule() {
    QFETCH(QString, text);
    QStringList lines;
    store::TextLines reader(text);
    QStringView line;
    while (reader.next(line)) {
        lines << line.toString();
        // After each next() the count of lines seen must equal lineNumber(), so numbering starts
        // at 1 with the first line.
        QCOMPARE(reader.lineNumber(), lines.size());
    }
    // The whole sequence is compared, so any trailing empty line must appear in both or in
    // neither.
    QCOMPARE(lines, store::splitLines(text));
}

// Leading, trailing, doubled and lone tabs decide where empty cells appear; the view splitter must
// match splitCells in every case.
void TestCaptureText::cellsFollowTheStoreRule_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << QString();
    QTest::newRow("one") << QStringLiteral("a");
    QTest::newRow("trailing_tab") << QStringLiteral("a\tb\t");
    QTest::newRow("two_tabs") << QStringLiteral("a\t\t");
    QTest::newRow("middle_empty") << QStringLiteral("a\t\tb");
    QTest::newRow("leading_tab") << QStringLiteral("\ta");
    QTest::newRow("tab_only") << QStringLiteral("\t");
}

void TestCaptureText::cellsFollowTheStoreRule() {
    QFETCH(QString, line);
    std::vector<QStringView> views;
    // The views point into line, which outlives them here; they are copied to QString only for the
    // comparison.
    store::splitCellViews(line, views);
    QStringList cells;
    for (QStringView v : views)
        cells << v.toString();
    QCOMPARE(cells, store::splitCells(line));
}

// hasValue is whether toOptionalFloat returns a value, and value is what toFloat gives. Rows with
// true and 0.0 are cells that count as present yet are no number, such as "abc"; only N/A, INF,
// blank and empty cells count as missing.
void TestCaptureText::numberRule_data() {
    QTest::addColumn<FormatSnapshot>("format");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<double>("value");

    const FormatSnapshot us = usSnapshot();
    // Negative money as Windows writes it by default.
    QTest::newRow("dollar_in_parentheses") << us << QStringLiteral("($1,234.56)") << true << -1234.56;
    // Parentheses alone make the value negative; no currency sign is needed.
    QTest::newRow("parentheses_without_dollar") << us << QStringLiteral("(1,234.56)") << true << -1234.56;
    // The percent sign is dropped and the value stays in percent units: "(2.5%)" reads as -2.5.
    QTest::newRow("percent_in_parentheses") << us << QStringLiteral("(2.5%)") << true << -2.5;
    QTest::newRow("zero_in_parentheses") << us << QStringLiteral("($0.00)") << true << 0.0;
    // A sign inside parentheses, a lone open parenthesis and empty parentheses all read as no
    // number.
    QTest::newRow("sign_in_parentheses") << us << QStringLiteral("(-$5.00)") << true << 0.0;
    QTest::newRow("open_parenthesis_only") << us << QStringLiteral("($5.00") << true << 0.0;
    QTest::newRow("empty_parentheses") << us << QStringLiteral("()") << true << 0.0;
    QTest::newRow("negative_dollars") << us << QStringLiteral("-$1,234.50") << true << -1234.5;
    QTest::newRow("percent") << us << QStringLiteral("12.34%") << true << 12.34;
    QTest::newRow("na") << us << QStringLiteral("N/A") << false << 0.0;
    QTest::newRow("inf") << us << QStringLiteral("INF") << false << 0.0;
    QTest::newRow("blank") << us << QStringLiteral(" ") << false << 0.0;
    QTest::newRow("empty") << us << QString() << false << 0.0;
    QTest::newRow("exponent") << us << QStringLiteral("1.5E+3") << true << 1500.0;
    QTest::newRow("plus_sign") << us << QStringLiteral("+7.25") << true << 7.25;
    // Two signs, a lower-case inf or nan, and an exponent with no digits are no number, even
    // though C's strtod accepts some of these spellings.
    QTest::newRow("two_signs") << us << QStringLiteral("+-7") << true << 0.0;
    QTest::newRow("word") << us << QStringLiteral("abc") << true << 0.0;
    QTest::newRow("lower_inf_is_no_number") << us << QStringLiteral("inf") << true << 0.0;
    QTest::newRow("nan_is_no_number") << us << QStringLiteral("nan") << true << 0.0;
    QTest::newRow("dangling_exponent") << us << QStringLiteral("1.5e") << true << 0.0;
    // "N/A" goes before "$": taking the "$" out afterwards leaves a "N/A" that stays.
    QTest::newRow("removal_order_dollar") << us << QStringLiteral("N$/A") << true << 0.0;
    // The blank goes before "N/A".
    QTest::newRow("removal_order_blank") << us << QStringLiteral("N /A") << false << 0.0;
    // Seventy leading zeros before "1.5" must still read as 1.5; the length of a cell does not
    // limit it.
    QTest::newRow("long_cell") << us << (QString(70, QLatin1Char('0')) + QStringLiteral("1.5")) << true
                               << 1.5;

    // Only the separators and the currency change from the US copy; the short date format stays
    // US.
    FormatSnapshot de = us;
    de.thousandSeparator = QStringLiteral(".");
    de.decimalSeparator = QStringLiteral(",");
    de.currencyString = QStringLiteral("€");
    // The currency after the number, with a blank before it, is removed as well as one in front.
    QTest::newRow("de_euro") << de << QStringLiteral("1.234,56 €") << true << 1234.56;
    // A "$" is taken out even though this snapshot's currency is "€".
    QTest::newRow("de_dollar") << de << QStringLiteral("-$1.234,50") << true << -1234.5;
    // The point is the thousand separator here: before one digit it is out of place, and "1.5" no number.
    QTest::newRow("de_point_out_of_place") << de << QStringLiteral("1.5") << true << 0.0;
    QTest::newRow("de_groups") << de << QStringLiteral("-1.234.567,5") << true << -1234567.5;
    // Under US rules the comma is the group separator, and before two digits it is out of place,
    // so the cell is rejected rather than read as some other amount.
    QTest::newRow("us_comma_before_two_digits") << us << QStringLiteral("$1.432,33") << true << 0.0;

    FormatSnapshot fr = de;
    // U+202F, a narrow no-break space, becomes the group separator while the comma stays decimal.
    fr.thousandSeparator = QString(QChar(0x202F));
    QTest::newRow("fr_narrow_space") << fr << (QStringLiteral("1") + QChar(0x202F) + QStringLiteral("234,5"))
                                     << true << 1234.5;
    // Here the point is neither separator, so "1.5" is no number.
    QTest::newRow("fr_point_is_no_separator") << fr << QStringLiteral("1.5") << true << 0.0;

    FormatSnapshot host = us;
    // The host's own currency string is removed as well as the snapshot's "$".
    host.wldCurrencySymbol = QStringLiteral("US$");
    QTest::newRow("host_symbol") << host << QStringLiteral("US$2,000.25") << true << 2000.25;
}

void TestCaptureText::numberRule() {
    QFETCH(FormatSnapshot, format);
    QFETCH(QString, cell);
    QFETCH(bool, hasValue);
    QFETCH(double, value);
    // Both entry points are checked on the same rule, so the presence test and the value stay
    // consistent for every row.
    const HostNumberRule rule(format);
    const std::optional<double> read = rule.toOptionalFloat(cell);
    QCOMPARE(read.has_value(), hasValue);
    QCOMPARE(rule.toFloat(cell), value);
}

// Grouped thousands and a sign are read; "3.0" and a value one past the 32-bit maximum count as
// present but give 0.
void TestCaptureText::integerRule_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<int>("value");
    QTest::newRow("count") << QStringLiteral("3") << true << 3;
    QTest::newRow("thousands") << QStringLiteral("1,234") << true << 1234;
    QTest::newRow("negative") << QStringLiteral("-7") << true << -7;
    QTest::newRow("fraction_is_no_whole_number") << QStringLiteral("3.0") << true << 0;
    QTest::newRow("beyond_32_bits") << QStringLiteral("2147483648") << true << 0;
    QTest::newRow("na") << QStringLiteral("N/A") << false << 0;
}

// Plain decimals take a quicker path than other numbers; both must give the same double.
void TestCaptureText::decimalsReadAsTheLibraryReadsThem() {
    // The fixed seed 7 makes any failing text repeat on every run.
    const HostNumberRule rule(usSnapshot());
    QRandomGenerator random(7);
    for (int i = 0; i < 200000; ++i) {
        // decimals runs from 0 to 7 and magnitude from 10^0 to 10^11. Example: bounded(12) gives
        // 3, so the magnitude is 1000; generateDouble gives 0.25, so the value is -250, written
        // "-250.00" with two decimals.
        const int decimals = random.bounded(8);
        const double magnitude = std::pow(10.0, random.bounded(12));
        const double value = (random.generateDouble() - 0.5) * magnitude;
        // The 'f' format writes plain digits with an optional minus and point, never grouping or
        // an exponent, so every text is a plain decimal under US rules.
        const QByteArray text = QByteArray::number(value, 'f', decimals);
        // The C library's conversion of the same bytes is the reference double.
        const double expected = std::strtod(text.constData(), nullptr);
        const double read = rule.toFloat(QString::fromLatin1(text));
        // The sign bit is compared too, because a small negative value such as -0.001 written with
        // two decimals gives "-0.00", and that must read as negative zero.
        if (read != expected || std::signbit(read) != std::signbit(expected))
            QFAIL(qPrintable(QStringLiteral("%1 read as %2, not %3")
                                 .arg(QLatin1String(text))
                                 .arg(read, 0, 'g', 17)
                                 .arg(expected, 0, 'g', 17)));
    }
}

void TestCaptureText::integerRule() {
    QFETCH(QString, cell);
    QFETCH(bool, hasValue);
    QFETCH(int, value);
    // Only US separators are used, so "1,234" is a grouped thousand.
    const HostNumberRule rule(usSnapshot());
    QCOMPARE(rule.toOptionalInteger(cell).has_value(), hasValue);
    QCOMPARE(rule.toInteger(cell), value);
}

void TestCaptureText::dateRule_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("expected");

    const QDate jan2(2003, 1, 2);
    QTest::newRow("c_date") << "C" << QStringLiteral("2 Jan 2003") << ole(jan2);
    QTest::newRow("c_date_time") << "C" << QStringLiteral("2 Jan 2003 09:35:00") << ole(jan2, QTime(9, 35));
    QTest::newRow("c_time") << "C" << QStringLiteral("15:05:30")
                            << ole(QDate(1899, 12, 30), QTime(15, 5, 30));
    // An impossible day, a word and an empty cell all give 0.0.
    QTest::newRow("c_no_date") << "C" << QStringLiteral("31 Feb 2003") << 0.0;
    QTest::newRow("c_word") << "C" << QStringLiteral("soon") << 0.0;
    QTest::newRow("c_empty") << "C" << QString() << 0.0;
    // A two-digit year is placed by the reference year 2025 given in dateRule, so "03" is 2003.
    QTest::newRow("us_date") << "en_US" << QStringLiteral("1/2/03") << ole(jan2);
    QTest::newRow("us_date_time") << "en_US" << QStringLiteral("1/2/03 9:35 AM") << ole(jan2, QTime(9, 35));
    QTest::newRow("us_afternoon") << "en_US" << QStringLiteral("12/31/99 1:05 PM")
                                  << ole(QDate(1999, 12, 31), QTime(13, 5));
    QTest::newRow("us_past_midnight")
        << "en_US" << QStringLiteral("12:30 AM") << ole(QDate(1899, 12, 30), QTime(0, 30));
    QTest::newRow("us_four_digit_year") << "en_US" << QStringLiteral("1/2/2003") << ole(jan2);
    // An hour of 13 together with PM is rejected, not wrapped around.
    QTest::newRow("us_bad_hour") << "en_US" << QStringLiteral("1/2/03 13:05 PM") << 0.0;
    QTest::newRow("de_date_time") << "de_DE" << QStringLiteral("02.01.03 15:05") << ole(jan2, QTime(15, 5));
    QTest::newRow("ja_date_time") << "ja_JP" << QStringLiteral("2003/01/02 9:35") << ole(jan2, QTime(9, 35));
    // The expected value comes from toOleDate itself, so the reader must convert a time before
    // 1899-12-30 exactly as the store does.
    QTest::newRow("before_day_zero") << "C" << QStringLiteral("29 Dec 1899 06:00:00")
                                     << ole(QDate(1899, 12, 29), QTime(6, 0));
}

void TestCaptureText::dateRule() {
    QFETCH(QString, locale);
    QFETCH(QString, cell);
    QFETCH(double, expected);
    // The 2025 sets the window for two-digit years; twoDigitYears shows it places them from 1946
    // to 2045.
    const HostDateRule rule(snapshotOf(locale), QLocale(locale), 2025);
    QCOMPARE(rule.toDateTime(cell), expected);
}

void TestCaptureText::twoDigitYears_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("year");
    // With 2025, "45" goes to 2045 and "46" to 1946.
    QTest::newRow("03") << QStringLiteral("1/2/03") << 2003;
    QTest::newRow("45") << QStringLiteral("1/2/45") << 2045;
    QTest::newRow("46") << QStringLiteral("1/2/46") << 1946;
    QTest::newRow("99") << QStringLiteral("1/2/99") << 1999;
}

void TestCaptureText::twoDigitYears() {
    QFETCH(QString, cell);
    QFETCH(int, year);
    const HostDateRule rule(snapshotOf(QStringLiteral("en_US")), QLocale(QStringLiteral("en_US")), 2025);
    QCOMPARE(rule.toDateTime(cell), ole(QDate(year, 1, 2)));
}

void TestCaptureText::performance() {
    // C-locale dates with US separators; performance cells hold only numbers.
    const HostTextRules rules(usSnapshot(), QLocale::c(), 2025);
    const QString text = QStringLiteral("Performance\tAll Trades\tLong Trades\tShort Trades\tBuy & Hold\r\n"
                                        "\r\n"
                                        "net profit\t($1,234.56)\t$1.00\t$0.00\tN/A\r\n"
                                        "Net Profit\t$99.00\t\t\t\r\n"
                                        "Net Profit %\t-$1,234.50\r\n"
                                        "Exposure\tN/A\t\r\n"
                                        "Number of Trades\t1,204\t2\t1\t1\r\n"
                                        "Trade Summary\r\n");
    // Only the All Trades cell of each line is read: the Number of Trades line gives 1204, not 2.
    // The lower-case "net profit" line comes first, so the later line with $99.00 is ignored.
    const PerformanceMetrics m = parsePerformance(text, rules);
    // Captions match without regard to case; the first matching line counts.
    QCOMPARE(m.values[0], std::optional<double>(-1234.56));
    // The expected indexes 0 to 4 follow the captions in the text: Net Profit, Net Profit %, a
    // missing one, Exposure given as N/A, and Number of Trades.
    QCOMPARE(m.values[1], std::optional<double>(-1234.5));
    QCOMPARE(m.values[2], std::nullopt); // missing
    QCOMPARE(m.values[3], std::nullopt); // N/A
    QCOMPARE(m.values[4], std::optional<double>(1204.0));
    // All remaining metrics have no caption line in this text and stay empty.
    for (int i = 5; i < store::kMetricCount; ++i)
        QCOMPARE(m.values[i], std::nullopt);
}

// A second header caption of Time shifts every later cell by one and folds the time into the
// record's date; without it the record holds only the day.
void TestCaptureText::simulatorEquityWithTime() {
    const HostTextRules rules(usSnapshot(), QLocale::c(), 2025);
    const QString withTime =
        QStringLiteral("Date\tTime\tEquity\tLong\tShort\tBuy & Hold\tDrawdown\tCash\r\n"
                       "1/2/2003\t9:35\t$100,010.00\t$6.00\t$4.00\t$7.50\t$0.00\t$90,000.00\r\n");
    const QList<store::TSimulatorEquityRecord> timed = parseSimulatorEquity(withTime, rules);
    QCOMPARE(timed.size(), 1);
    QCOMPARE(timed[0].date, ole(QDate(2003, 1, 2), QTime(9, 35)));
    // The record's profit field holds the Equity column, and the float fields are compared with
    // float literals.
    QCOMPARE(timed[0].profit, 100010.0f);
    QCOMPARE(timed[0].longEquity, 6.0f);
    QCOMPARE(timed[0].shortEquity, 4.0f);
    QCOMPARE(timed[0].buyAndHold, 7.5f);
    QCOMPARE(timed[0].cash, 90000.0f);

    const QString daily = QStringLiteral("Date\tEquity\tLong\tShort\tBuy & Hold\tDrawdown\tCash\r\n"
                                         "1/2/2003\t$100,010.00\t$6.00\t$4.00\t$7.50\t$0.00\t$90,000.00\r\n");
    const QList<store::TSimulatorEquityRecord> plain = parseSimulatorEquity(daily, rules);
    QCOMPARE(plain.size(), 1);
    QCOMPARE(plain[0].date, ole(QDate(2003, 1, 2)));
    QCOMPARE(plain[0].profit, 100010.0f);
    QCOMPARE(plain[0].cash, 90000.0f);
}

// table chooses the parser, and price is used only for the chart rows. Each message prefix names
// the table, a 1-based line number, the cells found and the cells needed.
void TestCaptureText::shortLinesAreErrors_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");

    const QString trade =
        QStringLiteral("Long\tMSFT\t100\t1/2/2003\t10.00\t1/9/"
                       "2003\t11.00\t10.00%\t$100.00\t5\t$20.00\tIn\tOut\t$100.00\t1.00%\t2.00%");
    QTest::newRow("trades") << "trades"
                            << (QStringLiteral("header\r\n") + trade +
                                QStringLiteral("\r\nLong\tMSFT\t100\r\n"))
                            << QString() << "Trades - line 3 has 3 cells, 16 are needed";
    // A blank line between rows counts as a line with 0 cells and is an error, unlike empty lines
    // at the end.
    QTest::newRow("trades_blank_line") << "trades" << (QStringLiteral("header\r\n\r\n") + trade) << QString()
                                       << "Trades - line 2 has 0 cells, 16 are needed";
    QTest::newRow("performance") << "performance" << QStringLiteral("header\r\nNet Profit\t\r\n") << QString()
                                 << "Performance - line 2 has 1 cells, 2 are needed";
    QTest::newRow("chart_equity") << "chart" << QStringLiteral("h\r\n1/2/2003\t$1.00\r\n")
                                  << QStringLiteral("h\r\n1/2/2003\t0:00\t1\t1\t1\t100\r\n")
                                  << "Equity - line 2 has 2 cells, 3 are needed";
    // The price text needs 5 cells per line: date, time, high, low and close.
    QTest::newRow("price_line") << "chart" << QStringLiteral("h\r\n1/2/2003\t$1.00\t$2.00\r\n")
                                << QStringLiteral("h\r\n1/2/2003\t0:00\t1\t1\r\n")
                                << "Price Data - line 2 has 4 cells, 5 are needed";
    // A price text with fewer data lines than the equity text fails at the first equity line with
    // no price line.
    QTest::newRow("price_text_shorter")
        << "chart" << QStringLiteral("h\r\n1/2/2003\t$1.00\t$2.00\r\n1/3/2003\t$1.00\t$2.00\r\n")
        << QStringLiteral("h\r\n1/2/2003\t0:00\t1\t1\t1\t100\r\n") << "Price Data - line 3 is missing";
    // With a Time caption in the header the simulator line needs 8 cells, one more than the 7
    // accepted without it.
    QTest::newRow("simulator_equity_with_time")
        << "simulator" << QStringLiteral("Date\tTime\tEquity\r\n1/2/2003\t9:35\t1\t2\t3\t4\t5\r\n")
        << QString() << "Equity - line 2 has 7 cells, 8 are needed";
}

void TestCaptureText::shortLinesAreErrors() {
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(QString, price);
    QFETCH(QString, message);
    const HostTextRules rules(usSnapshot(), QLocale::c(), 2025);
    // Each row must end in HostTextError; finishing the parse without one fails the row.
    try {
        if (table == QLatin1String("trades"))
            (void)parseTrades(text, rules);
        else if (table == QLatin1String("performance"))
            (void)parsePerformance(text, rules);
        else if (table == QLatin1String("chart"))
            (void)parseChartScriptEquity(text, price, rules);
        else
            (void)parseSimulatorEquity(text, rules);
        QFAIL("no error for a short line");
    } catch (const HostTextError& e) {
        // Only the start of the message is fixed, so the text after the prefix may change.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
    }
}

// Trailing empty lines, CRLF or LF, in any number, and no final break at all, must each leave
// exactly one row.
void TestCaptureText::emptyLastLinesHoldNoRow_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("one_empty_line") << QStringLiteral("\r\n\r\n");
    QTest::newRow("two_empty_lines") << QStringLiteral("\r\n\r\n\r\n");
    QTest::newRow("lf_only") << QStringLiteral("\n\n");
    QTest::newRow("no_break") << QString();
}

void TestCaptureText::emptyLastLinesHoldNoRow() {
    QFETCH(QString, end);
    const HostTextRules rules(usSnapshot(), QLocale::c(), 2025);
    const QString trade =
        QStringLiteral("Long\tMSFT\t100\t1/2/2003\t10.00\t1/9/"
                       "2003\t11.00\t10.00%\t$100.00\t5\t$20.00\tIn\tOut\t$100.00\t1.00%\t2.00%");
    QCOMPARE(parseTrades(QStringLiteral("header\r\n") + trade + end, rules).size(), 1);
    const QString equity = QStringLiteral("h\r\n1/2/2003\t$1.00\t$2.00") + end;
    // The price line's fifth cell is the close that ends up in the equity record.
    const QString price = QStringLiteral("h\r\n1/2/2003\t0:00\t1\t1\t3") + end;
    const QList<store::TChartScriptEquityRecord> bars = parseChartScriptEquity(equity, price, rules);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars[0].close, 3.0f);
    // A header of just "Date" means no time column, so six values after the date make one record.
    QCOMPARE(parseSimulatorEquity(QStringLiteral("Date\r\n1/2/2003\t1\t2\t3\t4\t5\t6") + end, rules).size(),
             1);
}

// A single-line marker, in any case, is cut out of its line and the rest of that line is kept,
// braces included. A block runs between its start and end lines, both left out, or to the end of
// the script, keeping empty lines. Start and end on one line give no note.
void TestCaptureText::note_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("note");
    QTest::newRow("one_line_marker_in_capitals")
        << QStringList{QStringLiteral("x := 1; { keep } {NOTE}here"), QStringLiteral("y := 2;")}
        << QStringList{QStringLiteral("x := 1; { keep } here")};
    QTest::newRow("block") << QStringList{QStringLiteral("a"),          QStringLiteral("{Start Note}"),
                                          QStringLiteral("one"),        QStringLiteral("two"),
                                          QStringLiteral("{end note}"), QStringLiteral("b")}
                           << QStringList{QStringLiteral("one"), QStringLiteral("two")};
    QTest::newRow("block_without_end")
        << QStringList{QStringLiteral("{start note}"), QStringLiteral("one"), QStringLiteral(""),
                       QStringLiteral("two")}
        << QStringList{QStringLiteral("one"), QStringLiteral(""), QStringLiteral("two")};
    QTest::newRow("start_and_end_on_one_line")
        << QStringList{QStringLiteral("{Start Note} x {End Note}"), QStringLiteral("after")} << QStringList{};
    QTest::newRow("none") << QStringList{QStringLiteral("begin"), QStringLiteral("end;")} << QStringList{};
}

void TestCaptureText::note() {
    QFETCH(QStringList, script);
    QFETCH(QStringList, note);
    QCOMPARE(extractNote(script), note);
}

// Five locales, each with daily and intraday bars, give rows named like "de_DE_intraday".
void TestCaptureText::standinTextsRoundTrip_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("intraday");
    for (const char* locale : {"C", "en_US", "de_DE", "fr_FR", "ja_JP"})
        for (const bool intraday : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1%2").arg(
                QLatin1String(locale), intraday ? QStringLiteral("_intraday") : QString())))
                << QString::fromLatin1(locale) << intraday;
}

// The stand-in writes its backtest in the host's style for a locale; reading the texts back must
// give the backtest's own values.
void TestCaptureText::standinTextsRoundTrip() {
    QFETCH(QString, locale);
    QFETCH(bool, intraday);
    using namespace sv::standin;
    const QLocale qlocale(locale);
    // The writers format by HostFormat, and the rules are built from the same locale, so reading
    // should reproduce the backtest.
    const HostFormat format = hostFormatFromLocale(qlocale);
    const HostTextRules rules(FormatSnapshot::fromLocale(qlocale), qlocale, 2025);

    const std::vector<Bar> bars = makePriceSeries("MSFT", 400, intraday);
    const BacktestResult chart =
        runChartScript("MSFT", bars, StrategyParameters{}, Sizing::fromPositionSizeText("$10K Dollar"));
    QVERIFY(chart.trades.size() > 3);

    const QList<store::TTradeRecord> trades = parseTrades(qtText(tradesText(chart, format)), rules);
    QCOMPARE(size_t(trades.size()), chart.trades.size());
    // The running sum of trade profits in trade order is what each row's cumulative profit column
    // must match.
    double cumulative = 0;
    for (qsizetype i = 0; i < trades.size(); ++i) {
        const Trade& t = chart.trades[size_t(i)];
        const store::TTradeRecord& r = trades[i];
        cumulative += t.profit();
        QCOMPARE(r.position.text(), t.isLong ? QStringLiteral("Long") : QStringLiteral("Short"));
        QCOMPARE(r.symbol.text(), qtText(t.symbol));
        QCOMPARE(r.shares, t.shares);
        QCOMPARE(r.entryDate, store::toOleDate(qtDateTime(t.entryTime)));
        QVERIFY(nearHost(r.entryPrice, t.entryPrice));
        // A trade without an exit bar must read with exit date and exit price of zero.
        if (t.exitBar) {
            QCOMPARE(r.exitDate, store::toOleDate(qtDateTime(t.exitTime)));
            QVERIFY(nearHost(r.exitPrice, t.exitPrice));
            QCOMPARE(r.exitSignal.text(), qtText(t.exitSignal));
        } else {
            QCOMPARE(r.exitDate, 0.0);
            QCOMPARE(r.exitPrice, 0.0f);
        }
        QVERIFY(nearHost(r.changePct, t.changePct()));
        QVERIFY2(nearHost(r.netProfit, t.profit()), qPrintable(QString::number(r.netProfit)));
        // barsHeld is given chart.lastBar, and the count read from the text must equal it.
        QCOMPARE(r.barsHeld, t.barsHeld(chart.lastBar));
        QCOMPARE(r.entrySignal.text(), qtText(t.entrySignal));
        QVERIFY(nearHost(r.cumProfit, cumulative));
        QVERIFY(nearHost(r.maePct, t.maePct));
        QVERIFY(nearHost(r.mfePct, t.mfePct));
    }

    // The equity and price texts are read together into one record per equity point, and records
    // match bars by index.
    const QList<store::TChartScriptEquityRecord> equity = parseChartScriptEquity(
        qtText(chartScriptEquityText(chart, format)), qtText(priceDataText(chart, format)), rules);
    QCOMPARE(size_t(equity.size()), chart.equity.size());
    for (qsizetype i = 0; i < equity.size(); ++i) {
        // Times are written without seconds in some locales; the bars have none.
        QCOMPARE(equity[i].date, store::toOleDate(qtDateTime(bars[size_t(i)].time)));
        QVERIFY(nearHost(equity[i].profit, chart.equity[size_t(i)].equity));
        QVERIFY(nearHost(equity[i].cash, chart.equity[size_t(i)].cash));
        QVERIFY(nearHost(equity[i].close, bars[size_t(i)].close));
    }

    const PerformanceMetrics metrics = parsePerformance(qtText(performanceText(chart, format)), rules);
    // The expected figures come from the backtest itself for all trades.
    const Figures figures = computeFigures(chart, TradeSide::All);
    for (int m = 0; m < store::kMetricCount; ++m) {
        const std::optional<double>& expected = figures.values[m];
        // A figure that is absent, infinite or NaN must read as absent.
        if (!expected || !std::isfinite(*expected)) {
            QCOMPARE(metrics.values[m], std::nullopt);
            continue;
        }
        QVERIFY2(
            metrics.values[m] && nearHost(*metrics.values[m], *expected),
            qPrintable(
                QStringLiteral("%1: %2").arg(store::metricText(store::kMetrics[m].caption)).arg(*expected)));
    }

    const std::vector<std::string> symbols{"AAPL", "IBM"};
    std::vector<std::vector<Bar>> series;
    for (const std::string& s : symbols)
        series.push_back(makePriceSeries(s, 300, intraday));
    // The simulator runs two symbols of 300 bars each, sized at 10 percent of equity.
    const BacktestResult sim =
        runSimulator(symbols, series, StrategyParameters{}, Sizing{Sizing::Mode::PercentOfEquity, 10});
    const QList<store::TSimulatorEquityRecord> simEquity =
        parseSimulatorEquity(qtText(simulatorEquityText(sim, format, intraday)), rules);
    QCOMPARE(size_t(simEquity.size()), sim.equity.size());
    for (qsizetype i = 0; i < simEquity.size(); ++i) {
        const EquityPoint& p = sim.equity[size_t(i)];
        QCOMPARE(simEquity[i].date, store::toOleDate(qtDateTime(p.time)));
        QVERIFY(nearHost(simEquity[i].profit, p.equity));
        QVERIFY(nearHost(simEquity[i].longEquity, p.longEquity));
        QVERIFY(nearHost(simEquity[i].shortEquity, p.shortEquity));
        QVERIFY(nearHost(simEquity[i].buyAndHold, p.buyAndHold));
        QVERIFY(nearHost(simEquity[i].cash, p.cash));
    }
}

// Builds a main without a QApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp, and the slots defined below were already declared in it.
QTEST_APPLESS_MAIN(TestCaptureText)
#include "tst_capturetext.moc"

void TestCaptureText::unreadableCellsStopTheReading_data() {
    // message is the start of the expected HostTextError text, which quotes the offending cell.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The header has the 16 captions a trade line needs; the lambda fills the shares, entry date
    // and net profit of one open trade, with its exit date and price left empty.
    const QString tradesHeader =
        QStringLiteral("Position\tSymbol\tShares\tEntry Date\tEntry Price\tExit Date\tExit "
                       "Price\t%\tNet\tBars\tPB\tES\tXS\tCum\tMAE\tMFE\r\n");
    const auto trade = [&](const QString& shares, const QString& date, const QString& profit) {
        return tradesHeader +
               QStringLiteral("Long\tX\t%1\t%2\t1.00\t\t\t1%\t%3\t1\t$1.00\tE\t\t$1.00\t0%\t0%\r\n")
                   .arg(shares, date, profit);
    };
    // A German host's money read with a US program's separators would be a different number.
    QTest::newRow("money in other separators")
        << "trades" << trade("10", "3/14/2024", "$1.432,33")
        << "Trades - line 2: \"$1.432,33\" is no number in the host's number and date conventions";
    // Shares must be a whole number, so "10.5" stops the reading.
    QTest::newRow("shares with a point")
        << "trades" << trade("10.5", "3/14/2024", "$1.00") << "Trades - line 2: \"10.5\" is no whole number";
    // A day-first date cannot be read under en_US, so it stops the reading instead of yielding
    // another day.
    QTest::newRow("day first date") << "trades" << trade("10", "14.03.2024", "$1.00")
                                    << "Trades - line 2: \"14.03.2024\" is no date";
    QTest::newRow("figure with letters")
        << "performance" << QStringLiteral("Performance\tAll\r\nNet Profit\t$12x\r\n")
        << "Performance - line 2: \"$12x\" is no number";
    // Any table other than trades or performance is read as chart equity against the fixed price
    // text below.
    QTest::newRow("equity text") << "equity"
                                 << QStringLiteral("Date\tEquity\tCash\r\n3/14/2024\tabc\t$0.00\r\n")
                                 << "Equity - line 2: \"abc\" is no number";
}

void TestCaptureText::unreadableCellsStopTheReading() {
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // en_US dates so that 3/14/2024 reads; the failures come only from the cells under test.
    const HostTextRules rules(usSnapshot(), QLocale(QStringLiteral("en_US")), 2025);
    // One price line for the single equity date, so only the equity cell can fail.
    const QString price = QStringLiteral("Date\tTime\tHigh\tLow\tClose\r\n3/14/2024\t00:00:00\t1\t1\t1\r\n");
    try {
        if (table == QLatin1String("trades"))
            (void)parseTrades(text, rules);
        else if (table == QLatin1String("performance"))
            (void)parsePerformance(text, rules);
        else
            (void)parseChartScriptEquity(text, price, rules);
        QFAIL("the text was read");
    } catch (const HostTextError& e) {
        QVERIFY2(QString::fromStdString(e.what()).startsWith(message), e.what());
    }
}

// shown lists decimal, thousand and currency as derived from the capital cells. Disagreeing cells,
// cells without decimals, and groups that are not three digits wide give nothing, since a
// separator's role cannot be told for sure.
void TestCaptureText::moneyShownInCapitalLines_data() {
    QTest::addColumn<QString>("starting");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("shown"); // decimal, thousand, currency; empty: nothing read
    QTest::newRow("US") << "$100,000.00"
                        << "($1,234.56)" << QStringList{".", ",", "$"};
    QTest::newRow("German") << "$100.000,00"
                            << "-$457,14" << QStringList{",", ".", "$"};
    // The Swiss row groups with U+2019, and the currency "CHF" is read without the blank that
    // follows it.
    QTest::newRow("Swiss apostrophe") << "CHF 1\u2019000\u2019000.00"
                                      << "CHF 99.50" << QStringList{".", "\u2019", "CHF"};
    QTest::newRow("symbol after, blank thousands") << "100\u00a0000,00 \u20ac"
                                                   << "5,00 \u20ac" << QStringList{",", "\u00a0", "\u20ac"};
    // With no grouping shown, the thousand separator is read as an empty string.
    QTest::newRow("no thousands shown") << "$5000.00"
                                        << "$4999.99" << QStringList{".", "", "$"};
    QTest::newRow("cells disagree") << "$100,000.00"
                                    << "$100.000,00" << QStringList{};
    QTest::newRow("no decimals") << "$100,000"
                                 << "$100,000" << QStringList{};
    QTest::newRow("uneven groups") << "$10,00,000.00"
                                   << "$1.00" << QStringList{};
}

void TestCaptureText::moneyShownInCapitalLines() {
    QFETCH(QString, starting);
    QFETCH(QString, ending);
    QFETCH(QStringList, shown);
    // Each capital cell is repeated in the All and Long columns, and a Net Profit line follows.
    const QString text = QStringLiteral("Performance\tAll Trades\tLong Trades\r\nStarting Capital\t%1\t%1\r\n"
                                        "Ending Capital\t%2\t%2\r\nNet Profit\t$1.00\t$1.00\r\n")
                             .arg(starting, ending);
    const std::optional<ShownMoney> money = moneyShownIn(text);
    // nullopt is expected exactly when shown is empty.
    QCOMPARE(money.has_value(), !shown.isEmpty());
    if (money)
        QCOMPARE((QStringList{money->decimalSeparator, money->thousandSeparator, money->currencySymbol}),
                 shown);
}

// readable equals systemTells in every row: without the system's conventions, every one of these
// host and program pairs is refused as a whole.
void TestCaptureText::hostInAnotherLocale_data() {
    QTest::addColumn<QString>("hostLocale");
    QTest::addColumn<QString>("programLocale");
    QTest::addColumn<bool>("systemTells");
    QTest::addColumn<bool>("readable"); // false: refused as a whole
    for (const bool tells : {true, false}) {
        const auto row = [&](const char* host, const char* program, bool readable) {
            QTest::addRow("%s host, %s program, %s", host, program, tells ? "told" : "from the table")
                << QString::fromLatin1(host) << QString::fromLatin1(program) << tells << readable;
        };
        row("de_DE", "en_US", tells);
        row("en_US", "de_DE", tells);
        row("de_CH", "en_US", tells);
        row("en_US", "C", tells);
        // The separators are read off the table; the dates then follow the program's own order.
        row("en_GB", "en_US", tells);
    }
}

// The stand-in writes a backtest in one locale's style and the program runs in another: the capture
// reads exactly what the host's own locale reads, or refuses the whole text; never other values.
void TestCaptureText::hostInAnotherLocale() {
    // The texts are written in the host locale's style and read under the program locale, with or
    // without the system's conventions.
    QFETCH(QString, hostLocale);
    QFETCH(QString, programLocale);
    QFETCH(bool, systemTells);
    QFETCH(bool, readable);
    using namespace sv::standin;
    const QLocale host(hostLocale);
    const HostFormat format = hostFormatFromLocale(host);
    const std::vector<Bar> bars = makePriceSeries("MSFT", 400, false);
    const BacktestResult chart =
        runChartScript("MSFT", bars, StrategyParameters{}, Sizing::fromPositionSizeText("$10K Dollar"));
    const QString performance = qtText(performanceText(chart, format));
    const QString trades = qtText(tradesText(chart, format));
    const QString equity = qtText(chartScriptEquityText(chart, format));
    const QString price = qtText(priceDataText(chart, format));

    // The host's own locale gives the reference reading that every accepted reading must equal.
    const HostTextRules own(FormatSnapshot::fromLocale(host), host, 2025);
    std::optional<HostConventions> told;
    // The conventions the system reports are the host's separators and date and time formats, with
    // "$" as currency.
    if (systemTells)
        told = HostConventions{qtText(format.decimalSeparator), qtText(format.groupSeparator),
                               QStringLiteral("$"), qtText(format.dateFormat), qtText(format.timeFormat)};
    const QLocale program(programLocale);
    // chooseConventions weighs the program's snapshot, the reported conventions and the
    // performance text; it must always produce a format, and choice.error explains a failure.
    const ConventionChoice choice = chooseConventions(FormatSnapshot::fromLocale(program), told, performance);
    QVERIFY2(choice.format, qPrintable(choice.error));
    const HostTextRules rules(*choice.format, program, 2025);

    // The performance values must match in every row, refused or not.
    QCOMPARE(parsePerformance(performance, rules).values, parsePerformance(performance, own).values);
    try {
        const QList<store::TTradeRecord> read = parseTrades(trades, rules);
        const QList<store::TChartScriptEquityRecord> readEquity =
            parseChartScriptEquity(equity, price, rules);
        // Reaching this line in a row meant to be refused fails the test.
        QVERIFY2(readable, "a text that leaves doubt was read");
        // Encoded records are compared, so every field must agree exactly, not just within a
        // tolerance.
        QCOMPARE(store::encodeTrades(read), store::encodeTrades(parseTrades(trades, own)));
        QCOMPARE(store::encodeChartScriptEquity(readEquity),
                 store::encodeChartScriptEquity(parseChartScriptEquity(equity, price, own)));
    } catch (const HostTextError& e) {
        // A refusal is allowed only in rows meant to be refused.
        QVERIFY2(!readable, e.what());
    }
}
