#pragma once

#include <QString>

#include <vector>

namespace sv::browse {

enum class CompareOp { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// "Net Profit % > 10": a metric (index into the metric table), an operator and a number.
struct MetricCondition {
    int metric = 0;
    CompareOp op = CompareOp::Equal;
    double value = 0;

    // Compared as the reports tree sorts: figures within the tree's tolerance count as equal.
    [[nodiscard]] bool holds(double metricValue) const;
};

// A filter line: terms joined by "and". A term with a comparison operator is a condition on the
// metric column of that title (letter case ignored); any other term is text that the script,
// symbol or test name of a report must contain (letter case ignored).
struct ReportFilter {
    // The matcher keeps one bit per text term.
    static constexpr size_t kMaxTexts = 63;

    std::vector<QString> texts;
    std::vector<MetricCondition> conditions;
    QString error; // why the line cannot be read; empty when it can

    [[nodiscard]] bool isValid() const { return error.isEmpty(); }
    // A valid filter that lets every report through.
    [[nodiscard]] bool isEmpty() const { return isValid() && texts.empty() && conditions.empty(); }
};

// Never throws: a line that cannot be read gives a filter with the reason in error.
[[nodiscard]] ReportFilter parseReportFilter(QStringView line);

} // namespace sv::browse
