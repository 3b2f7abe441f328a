/*
 * Turns a typed filter line into a ReportFilter of text terms and metric conditions.
 * parseReportFilter splits the line at each standalone "and", and readTerm looks in each term for
 * the earliest comparison operator. A term without one becomes a text term; a term with one needs
 * a known metric title before it and a number after it. The first term that cannot be read sets
 * the error and stops the loop, after which both lists are emptied, so a filter with an error
 * carries nothing else.
 */
#include "browse/reportfilter.h"

#include "common/numberformat.h"
#include "store/metrics.h"

#include <QRegularExpression>

#include <array>

namespace sv::browse {

namespace {

struct OperatorText {
    QStringView text;
    CompareOp op;
};

// Two-character operators first, so ">=" is not read as ">" followed by "=".
constexpr std::array<OperatorText, 8> kOperators{{
    {u">=", CompareOp::GreaterEqual},
    {u"<=", CompareOp::LessEqual},
    {u"<>", CompareOp::NotEqual},
    {u"!=", CompareOp::NotEqual},
    {u"==", CompareOp::Equal},
    {u">", CompareOp::Greater},
    {u"<", CompareOp::Less},
    {u"=", CompareOp::Equal},
}};

// Linear search over the metric table, comparing titles without regard to letter case; -1 when no
// title matches, which readTerm reports as an unknown column.
int metricByTitle(QStringView title) {
    for (int m = 0; m < store::kMetricCount; ++m)
        if (store::metricText(store::kMetrics[size_t(m)].title).compare(title, Qt::CaseInsensitive) == 0)
            return m;
    return -1;
}

// A number with "." or "," as the decimal point; a trailing "%" is allowed since many columns are
// percentages.
bool readNumber(QStringView text, double& value) {
    // Example: " 12,5 % " is trimmed, loses its "%" to become "12,5", then "12.5", and reads as
    // 12.5.
    QString number = text.trimmed().toString();
    if (number.endsWith(QLatin1Char('%')))
        number = number.chopped(1).trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = number.toDouble(&ok);
    return ok && !number.isEmpty() && qIsFinite(value);
}

// Reads one term into the filter; false with the filter's error set when it cannot.
bool readTerm(QStringView term, ReportFilter& filter) {
    qsizetype at = -1;
    const OperatorText* found = nullptr;
    for (const OperatorText& candidate : kOperators) {
        const qsizetype pos = term.indexOf(candidate.text);
        // The earliest operator wins, and at the same position the longer one wins. Example: in
        // "Trades>=30", ">=" and ">" both start at 6, so ">=" is kept, and "=" at 7 is later and
        // ignored. found is set whenever at is, so reading its size here is valid.
        if (pos >= 0 && (at < 0 || pos < at || (pos == at && candidate.text.size() > found->text.size()))) {
            at = pos;
            found = &candidate;
        }
    }
    // No operator anywhere: the whole trimmed term is kept as a name to look for.
    if (!found) {
        filter.texts.push_back(term.toString());
        return true;
    }
    const QStringView name = term.left(at).trimmed();
    const QStringView rest = term.mid(at + found->text.size()).trimmed();
    if (name.isEmpty()) {
        filter.error = QStringLiteral("\"%1\" has no column name before %2").arg(term, found->text);
        return false;
    }
    const int metric = metricByTitle(name);
    if (metric < 0) {
        filter.error = QStringLiteral("Unknown column \"%1\"").arg(name);
        return false;
    }
    if (rest.isEmpty()) {
        filter.error = QStringLiteral("\"%1\" has no number after %2").arg(term, found->text);
        return false;
    }
    double value = 0;
    if (!readNumber(rest, value)) {
        filter.error = QStringLiteral("\"%1\" is no number").arg(rest);
        return false;
    }
    filter.conditions.push_back(MetricCondition{metric, found->op, value});
    return true;
}

} // namespace

bool MetricCondition::holds(double metricValue) const {
    // compareWithTolerance gives a sign (below zero, zero, above zero), and each operator maps to
    // a test on that sign.
    const int order = compareWithTolerance(metricValue, value);
    switch (op) {
    case CompareOp::Less:
        return order < 0;
    case CompareOp::LessEqual:
        return order <= 0;
    case CompareOp::Greater:
        return order > 0;
    case CompareOp::GreaterEqual:
        return order >= 0;
    case CompareOp::Equal:
        return order == 0;
    case CompareOp::NotEqual:
        return order != 0;
    }
    return false;
}

ReportFilter parseReportFilter(QStringView line) {
    ReportFilter filter;
    // A blank line gives a valid filter with no terms.
    if (line.trimmed().isEmpty())
        return filter;
    // "and" as a word of its own, so "Sandbox" stays one term.
    static const QRegularExpression kAnd(QStringLiteral("(?<!\\S)and(?!\\S)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QList<QStringView> terms = line.split(kAnd);
    for (const QStringView raw : terms) {
        const QStringView term = raw.trimmed();
        // An empty term comes from "and" at either end of the line or from two in a row, e.g. "ES
        // and and Trades > 5".
        if (term.isEmpty()) {
            filter.error = QStringLiteral("\"and\" needs a condition on both sides");
            break;
        }
        if (!readTerm(term, filter))
            break;
        // Checked after each term, so the 64th text term stops the parse.
        if (filter.texts.size() > ReportFilter::kMaxTexts) {
            filter.error = QStringLiteral("More than %1 names").arg(ReportFilter::kMaxTexts);
            break;
        }
    }
    if (!filter.isValid()) {
        filter.texts.clear();
        filter.conditions.clear();
    }
    return filter;
}

} // namespace sv::browse
