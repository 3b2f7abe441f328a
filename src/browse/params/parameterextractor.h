#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>
#include <span>
#include <vector>

namespace sv::compare {
class TDiff;
struct TDiffChange;
} // namespace sv::compare

namespace sv::browse {

// One parameter of a script: a numeric literal whose value differs between the script's reports.
struct ScriptParameter {
    // The identifier the literal is assigned to ("FastPeriod" for `FastPeriod := 21;`), else its place
    // as "L<line>:<column>"; a name taken twice gets "@<line>" on the later ones.
    QString name;
    int line = 0;   // 1-based, in the first report's text
    int column = 0; // 1-based character column of the literal there

    friend bool operator==(const ScriptParameter&, const ScriptParameter&) = default;
};

// The parameters of one script and each report's value of each; a value is empty (and NaN as a
// number) where a report's text lacks that place.
class ScriptParameters {
public:
    struct Report {
        qint64 id = 0;
        qint32 test = 0;
    };

    [[nodiscard]] const std::vector<ScriptParameter>& parameters() const { return m_parameters; }
    [[nodiscard]] int parameterCount() const { return int(m_parameters.size()); }
    // Index of the first parameter of that name; -1 when there is none.
    [[nodiscard]] int parameterIndex(const QString& name) const;

    // Reports in the order they were added.
    [[nodiscard]] const std::vector<Report>& reports() const { return m_reports; }
    [[nodiscard]] int reportCount() const { return int(m_reports.size()); }
    // Index of a report by its Id; -1 when it is not one of the script's.
    [[nodiscard]] int reportIndex(qint64 id) const { return m_reportIndex.value(id, -1); }

    [[nodiscard]] const QString& text(int report, int parameter) const {
        return m_texts[size_t(report) * m_parameters.size() + size_t(parameter)];
    }
    [[nodiscard]] double value(int report, int parameter) const {
        return m_values[size_t(report) * m_parameters.size() + size_t(parameter)];
    }

private:
    friend class ParameterExtractor;

    std::vector<ScriptParameter> m_parameters;
    std::vector<Report> m_reports;
    QHash<qint64, int> m_reportIndex;
    std::vector<QString> m_texts; // row per report
    std::vector<double> m_values;
};

// Finds the parameters of one script from its reports' texts. The first text added is the base:
// every later one is compared with it line by line by the difference engine, and a line replaced
// by one that is the same code but for its numeric literals (comments and spaces aside) gives a
// parameter for each literal whose text differs. Texts are looked at once, as they are added, and
// not kept, except the base.
class ParameterExtractor {
public:
    ParameterExtractor();
    ~ParameterExtractor();
    ParameterExtractor(const ParameterExtractor&) = delete;
    ParameterExtractor& operator=(const ParameterExtractor&) = delete;

    // The script text as UTF-8 (a stored script blob); CR, LF and CR LF end lines.
    void addReport(qint64 id, qint32 test, QByteArrayView scriptUtf8);
    [[nodiscard]] ScriptParameters result() const;

    // One literal of a line: its place and text (a unary sign included).
    struct Literal {
        qsizetype offset = 0; // byte offset in the line
        QByteArray text;
    };
    // A line reduced for comparing: the code with literals as one marker, comments dropped and
    // runs of blanks as one space; and the literals in order.
    struct LineCode {
        QByteArray skeleton;
        std::vector<Literal> literals;
    };
    [[nodiscard]] static LineCode scanLine(QByteArrayView line);
    // The identifier right before ":=" in front of the literal at `offset`; empty when none.
    [[nodiscard]] static QByteArray assignedName(QByteArrayView line, qsizetype offset);

    struct LineSpan;

private:
    struct ReportChanges;
    struct Candidate;

    [[nodiscard]] QByteArrayView baseLine(int line) const;
    const LineCode& baseCode(int line);
    void compareWithBase(ReportChanges& report, QByteArrayView text);
    // Replaced lines of the report's `lines` (changes numbered from base line `firstLine` and from
    // the first of `lines`) give their literals.
    void recordChanges(ReportChanges& report, QByteArrayView text, const std::vector<LineSpan>& lines,
                       const std::vector<compare::TDiffChange>& changes, qsizetype firstLine);
    // The engine's changes from lines `a` to lines `b` (hashes).
    void diffLines(std::span<const quint32> a, std::span<const quint32> b,
                   std::vector<compare::TDiffChange>& changes);

    QByteArray m_base;
    std::vector<qsizetype> m_baseStarts; // start of each line of the base
    std::vector<quint32> m_baseHashes;
    QHash<int, LineCode> m_baseCodes; // scanned on demand
    std::vector<ReportChanges> m_reports;
    std::vector<Candidate> m_candidates;
    QHash<qint64, int> m_candidateIndex; // (line << 20 | literal) -> candidate
    std::unique_ptr<compare::TDiff> m_diff;
};

} // namespace sv::browse
