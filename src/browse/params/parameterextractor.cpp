/*
 * Finds the numeric literals that change across the script texts of one script's reports. The
 * first text added becomes the base, and its lines are split and hashed. Each later text is
 * compared with the base: shared stretches are skipped byte-wise, and only the differing lines go
 * through the diff engine. A changed base line whose replacement has the same skeleton (literals
 * replaced by a mark, comments dropped, blank runs made one space) yields candidates for the
 * literals that differ. result() turns the candidates into named parameters and lays out each
 * report's literal text and value for every parameter.
 */
#include "browse/params/parameterextractor.h"

#include "compare/diff.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace sv::browse {

// A line's byte offset in its text and its length, without the line break.
struct ParameterExtractor::LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

namespace {

using LineSpan = ParameterExtractor::LineSpan;

// The skeleton's stand-in for a literal.
constexpr char kLiteralMark = '\x01';

// Lines of text[from, to), where `from` starts a line and `to` starts one or ends the text. A line
// ends at LF, CR LF or a lone CR, as stored script texts are read.
void splitLines(QByteArrayView text, qsizetype from, qsizetype to, std::vector<LineSpan>& lines,
                qsizetype maxLines = std::numeric_limits<qsizetype>::max()) {
    const char* data = text.data();
    qsizetype i = from;
    for (qsizetype count = 0; i < to && count < maxLines; ++count) {
        const auto* lf = static_cast<const char*>(std::memchr(data + i, '\n', size_t(to - i)));
        const qsizetype lfAt = lf ? lf - data : to;
        const auto* cr = static_cast<const char*>(std::memchr(data + i, '\r', size_t(lfAt - i)));
        // The CR search stops before the LF, so a CR directly before it makes CR LF. Example
        // "a\rb\n": LF at 3, CR at 1 < 2, so "a" is a line and the next one starts at 2. A CR as
        // the last byte before `to` also takes the CR LF branch; the line ends at the CR.
        if (cr && cr - data < lfAt - 1) { // a lone CR
            lines.push_back({i, cr - data - i});
            i = cr - data + 1;
        } else if (cr) { // CR LF
            lines.push_back({i, cr - data - i});
            i = lfAt + 1;
        } else {
            lines.push_back({i, lfAt - i});
            i = lfAt + 1;
        }
    }
}

// Folds the 64-bit qHash into 32 bits by xoring its halves. Lines are compared by these hashes
// throughout.
quint32 lineHash(QByteArrayView line) {
    const size_t h = qHash(line, 0);
    return quint32(h ^ (quint64(h) >> 32));
}

// Compares 256-byte blocks with memcmp first, then byte by byte through the block where they
// differ. Returns the length of the shared start, at most n.
qsizetype commonPrefix(const char* a, const char* b, qsizetype n) {
    constexpr qsizetype kBlock = 256;
    qsizetype i = 0;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0)
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Bytes that a[0, na) and b[0, nb) share at their ends, at most `limit`.
qsizetype commonSuffix(const char* a, qsizetype na, const char* b, qsizetype nb, qsizetype limit) {
    // Works the same way backwards from both ends; `limit` must not exceed either length.
    constexpr qsizetype kBlock = 256;
    qsizetype i = 0;
    while (i + kBlock <= limit && std::memcmp(a + na - i - kBlock, b + nb - i - kBlock, kBlock) == 0)
        i += kBlock;
    while (i < limit && a[na - i - 1] == b[nb - i - 1])
        ++i;
    return i;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isWordStart(char c) {
    // Bytes with the high bit set count as letters, so UTF-8 characters stay inside words.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (uchar(c) & 0x80);
}
bool isWordChar(char c) {
    return isWordStart(c) || isDigit(c);
}

// std::from_chars rejects a leading '+', so it is dropped first. The whole text must parse, else
// NaN: "+3" gives 3, "3x" gives NaN.
double numberValue(QByteArrayView text) {
    if (text.startsWith('+'))
        text = text.sliced(1);
    double value = std::numeric_limits<double>::quiet_NaN();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

} // namespace

// ---- results ----------------------------------------------------------------------------------

int ScriptParameters::parameterIndex(const QString& name) const {
    // Linear search returning the first match; result() makes names unique by suffixing repeats.
    for (size_t p = 0; p < m_parameters.size(); ++p)
        if (m_parameters[p].name == name)
            return int(p);
    return -1;
}

// ---- scanning one line ------------------------------------------------------------------------

ParameterExtractor::LineCode ParameterExtractor::scanLine(QByteArrayView line) {
    // Builds the skeleton and the literals of one line. Example "x  :=  5 ;" gives the skeleton "x
    // := \x01 ;" and one literal "5" at offset 7.
    LineCode code;
    QByteArray& skeleton = code.skeleton;
    skeleton.reserve(line.size());
    bool blank = false;
    const auto append = [&](QByteArrayView part) {
        // A pending blank becomes one space before the next part, never at the start. Trailing
        // blanks add nothing, because a space is written only before a following part.
        if (blank && !skeleton.isEmpty())
            skeleton += ' ';
        blank = false;
        skeleton += part;
    };
    const qsizetype n = line.size();
    const auto at = [&](qsizetype i) { return i < n ? line[i] : '\0'; };
    qsizetype i = 0;
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            blank = true;
            ++i;
        } else if (c == '{' || (c == '(' && at(i + 1) == '*')) {
            // A comment says nothing about the code: a changed one keeps the line comparable.
            const qsizetype close = c == '{' ? line.indexOf('}', i + 1) : line.indexOf("*)", i + 2);
            // An unclosed comment runs to the end of the line.
            i = close < 0 ? n : close + (c == '{' ? 1 : 2);
            blank = true;
        } else if (c == '/' && at(i + 1) == '/') {
            break;
        } else if (c == '\'') {
            // A quoted string, with '' as an embedded quote, goes into the skeleton verbatim, so a
            // changed string makes the skeleton differ. An unclosed string runs to the end of the
            // line.
            qsizetype end = i + 1;
            while (end < n) {
                if (line[end] == '\'' && at(end + 1) == '\'')
                    end += 2;
                else if (line[end] == '\'')
                    break;
                else
                    ++end;
            }
            end = std::min(end + 1, n);
            append(line.sliced(i, end - i));
            i = end;
        } else if (isDigit(c) ||
                   ((c == '-' || c == '+') && isDigit(at(i + 1)) &&
                    (skeleton.isEmpty() || QByteArrayView("(,[=:+-*/<>").contains(skeleton.back())))) {
            // A sign belongs to the literal where no operand stands before it.
            qsizetype end = i + 1;
            while (isDigit(at(end)))
                ++end;
            // A fraction needs a digit after the '.', so in "1..5" the dots stay operators between
            // the literals 1 and 5.
            if (at(end) == '.' && isDigit(at(end + 1))) {
                end += 2;
                while (isDigit(at(end)))
                    ++end;
            }
            if ((at(end) == 'e' || at(end) == 'E') &&
                (isDigit(at(end + 1)) ||
                 ((at(end + 1) == '-' || at(end + 1) == '+') && isDigit(at(end + 2))))) {
                end += 2;
                while (isDigit(at(end)))
                    ++end;
            }
            // For example "3dB" goes into the skeleton as it stands and is no literal.
            if (isWordChar(at(end))) { // digits run into a word: no number
                while (isWordChar(at(end)))
                    ++end;
                append(line.sliced(i, end - i));
            } else {
                append(QByteArrayView(&kLiteralMark, 1));
                // The offset is the literal's byte position in the line, sign included.
                code.literals.push_back({i, line.sliced(i, end - i).toByteArray()});
            }
            i = end;
        } else if (isWordStart(c) || c == '$') {
            qsizetype end = i + 1;
            while (isWordChar(at(end)))
                ++end;
            append(line.sliced(i, end - i));
            i = end;
        } else {
            append(line.sliced(i, 1));
            ++i;
        }
    }
    return code;
}

// Looks left of the literal at `offset`, past blanks, for ":=" and then a word before it. "Length
// := 14" with offset 10 gives "Length"; "a[1] := 5" gives empty, since ']' is no word character.
QByteArray ParameterExtractor::assignedName(QByteArrayView line, qsizetype offset) {
    qsizetype j = offset - 1;
    while (j >= 0 && (line[j] == ' ' || line[j] == '\t'))
        --j;
    if (j < 1 || line[j] != '=' || line[j - 1] != ':')
        return {};
    j -= 2;
    while (j >= 0 && (line[j] == ' ' || line[j] == '\t'))
        --j;
    const qsizetype end = j + 1;
    while (j >= 0 && isWordChar(line[j]))
        --j;
    const qsizetype start = j + 1;
    // No word before ":=", or one starting with a digit, gives no name.
    if (start == end || !isWordStart(line[start]))
        return {};
    return line.sliced(start, end - start).toByteArray();
}

// ---- comparing with the base ------------------------------------------------------------------

struct ParameterExtractor::ReportChanges {
    // Id and Test as read for the report; the base report gets no changes.
    qint64 id = 0;
    qint32 test = 0;
    // Runs of changed base lines, in base line numbers.
    std::vector<compare::TDiffChange> changes;
    // Changed base lines whose replacement differs in literals only: the replacement's literals.
    QHash<int, std::vector<QByteArray>> literals;
};

struct ParameterExtractor::Candidate {
    // A base line number and the index of a literal in that line's scan.
    int line = 0;
    int literal = 0;
};

ParameterExtractor::ParameterExtractor() : m_diff(std::make_unique<compare::TDiff>()) {}

ParameterExtractor::~ParameterExtractor() = default;

// A line runs from its start to the next line's start (the text's end for the last line), less its
// line-break bytes.
QByteArrayView ParameterExtractor::baseLine(int line) const {
    const qsizetype start = m_baseStarts[size_t(line)];
    qsizetype end = size_t(line) + 1 < m_baseStarts.size() ? m_baseStarts[size_t(line) + 1] : m_base.size();
    while (end > start && (m_base[end - 1] == '\n' || m_base[end - 1] == '\r'))
        --end;
    // A lone CR ends the line before any LF of the next: at most one break each.
    return QByteArrayView(m_base).sliced(start, end - start);
}

// Scans a base line once and keeps the result; result() relies on it being kept.
const ParameterExtractor::LineCode& ParameterExtractor::baseCode(int line) {
    auto found = m_baseCodes.find(line);
    if (found == m_baseCodes.end())
        found = m_baseCodes.insert(line, scanLine(baseLine(line)));
    return *found;
}

void ParameterExtractor::addReport(qint64 id, qint32 test, QByteArrayView scriptUtf8) {
    // Every report, the base included, gets an entry, so result() lists each one.
    ReportChanges& report = m_reports.emplace_back();
    report.id = id;
    report.test = test;
    // The first text becomes the base and is only split and hashed; its literals are the reference
    // values.
    if (m_reports.size() == 1) {
        m_base = scriptUtf8.toByteArray();
        std::vector<LineSpan> lines;
        splitLines(m_base, 0, m_base.size(), lines);
        m_baseStarts.reserve(lines.size());
        m_baseHashes.reserve(lines.size());
        for (const LineSpan& line : lines) {
            m_baseStarts.push_back(line.start);
            m_baseHashes.push_back(lineHash(QByteArrayView(m_base).sliced(line.start, line.length)));
        }
        return;
    }
    compareWithBase(report, scriptUtf8);
}

void ParameterExtractor::diffLines(std::span<const quint32> a, std::span<const quint32> b,
                                   std::vector<compare::TDiffChange>& changes) {
    // A failed comparison is raised as std::bad_alloc. In the changes, Index1 counts from the
    // start of `a` and Index2 from the start of `b`.
    if (!m_diff->CompareLists(a, b))
        throw std::bad_alloc();
    changes = m_diff->changes();
}

void ParameterExtractor::compareWithBase(ReportChanges& report, QByteArrayView text) {
    // Texts of one script mostly differ in a few lines. Shared stretches are skipped byte-wise; at
    // each difference, if the texts run together again within a few lines, only the lines between
    // go to the engine. Otherwise the rest goes to the engine whole, less its shared tail.
    constexpr qsizetype kResync = 4;
    constexpr qsizetype kReach = 64;
    const char* a = m_base.constData();
    const char* b = text.data();
    const qsizetype lengthA = m_base.size();
    const qsizetype lengthB = text.size();
    const qsizetype linesA = qsizetype(m_baseStarts.size());
    // Both positions start the lines lineA and lineB of their texts.
    qsizetype posA = 0;
    qsizetype posB = 0;
    qsizetype lineA = 0;
    std::vector<LineSpan> lines;
    std::vector<quint32> hashes;
    std::vector<compare::TDiffChange> changes;
    for (;;) {
        // Bytes shared from the current positions on.
        const qsizetype same = commonPrefix(a + posA, b + posB, std::min(lengthA - posA, lengthB - posB));
        // Both texts ended together: no more differences.
        if (posA + same == lengthA && posB + same == lengthB)
            return;
        if (same > 0 && lineA < linesA) {
            // The line holding the last shared byte starts in both texts.
            const qsizetype at =
                std::upper_bound(m_baseStarts.begin() + lineA, m_baseStarts.end(), posA + same - 1) -
                m_baseStarts.begin() - 1;
            // The difference may start mid-line, so both positions back up to the start of that
            // line; the bytes before it are equal, so posB moves by the same amount. Example:
            // lines at 100 and 104, posA 100, same 7: the last shared byte 106 is in the line at
            // 104, so posA becomes 104 and posB grows by 4.
            posB += m_baseStarts[size_t(at)] - posA;
            posA = m_baseStarts[size_t(at)];
            lineA = at;
        }
        lines.clear();
        // At most kReach + kResync report lines are split from posB.
        splitLines(text, posB, lengthB, lines, kReach + kResync);
        hashes.clear();
        for (const LineSpan& line : lines)
            hashes.push_back(lineHash(text.sliced(line.start, line.length)));
        // Lines equal but for their line ends are passed in step.
        qsizetype equal = 0;
        // Stopping one short of the last split line keeps lines[equal] available as the next start
        // for posB.
        while (equal + 1 < qsizetype(lines.size()) && lineA + equal < linesA &&
               m_baseHashes[size_t(lineA + equal)] == hashes[size_t(equal)])
            ++equal;
        if (equal > 0) {
            lineA += equal;
            // Past the last base line, posA goes to the text's end.
            posA = lineA < linesA ? m_baseStarts[size_t(lineA)] : lengthA;
            posB = lines[size_t(equal)].start;
            continue;
        }
        // The nearest pair of lines, t on the base's side and u on the report's, after which both
        // run together; nearest by t + u, so lines added or removed count too.
        qsizetype togetherA = -1;
        qsizetype togetherB = -1;
        // u stays at most reachB, so u + run always indexes inside hashes; the check on t below
        // keeps the base index inside too.
        const qsizetype reachB = qsizetype(lines.size()) - kResync;
        // d starts at 1 because the lines at the current positions differ. One replaced line is
        // found at d = 2 (t = 1, u = 1); one added line is found at d = 1 (t = 0, u = 1).
        for (qsizetype d = 1; d <= 2 * kReach && togetherA < 0; ++d) {
            for (qsizetype t = std::max<qsizetype>(0, d - reachB); t <= std::min(d, kReach); ++t) {
                const qsizetype u = d - t;
                if (lineA + t + kResync > linesA)
                    break;
                qsizetype run = 0;
                while (run < kResync && m_baseHashes[size_t(lineA + t + run)] == hashes[size_t(u + run)])
                    ++run;
                if (run == kResync) {
                    togetherA = t;
                    togetherB = u;
                    break;
                }
            }
        }
        if (togetherA < 0)
            break;
        // Only the lines before the resync point are diffed: togetherA base lines against
        // togetherB report lines.
        diffLines(std::span(m_baseHashes).subspan(size_t(lineA), size_t(togetherA)),
                  std::span(hashes).first(size_t(togetherB)), changes);
        recordChanges(report, text, lines, changes, lineA);
        // Both positions move to the resync lines, which the next pass steps over as equal.
        posA = m_baseStarts[size_t(lineA + togetherA)];
        posB = lines[size_t(togetherB)].start;
        lineA += togetherA;
    }

    // The rest, from posA and posB on, less the tail both share.
    const qsizetype head = commonPrefix(a + posA, b + posB, std::min(lengthA - posA, lengthB - posB));
    const qsizetype suffix =
        commonSuffix(a, lengthA, b, lengthB, std::min(lengthA - posA, lengthB - posB) - head);
    // The first base line starting inside the shared tail (after its first byte) starts one in both.
    const qsizetype last =
        std::upper_bound(m_baseStarts.begin() + lineA, m_baseStarts.end(), lengthA - suffix) -
        m_baseStarts.begin();
    // The diff ends where a base line starts inside the tail, or at the base's end.
    const qsizetype toA = last < linesA ? m_baseStarts[size_t(last)] : lengthA;
    lines.clear();
    // Because the tail is shared, the report's end lies the same distance from its own end.
    // Example: lengths 1000 and 990, toA 900: the report is split up to 890.
    splitLines(text, posB, toA - (lengthA - lengthB), lines);
    hashes.clear();
    hashes.reserve(lines.size());
    for (const LineSpan& line : lines)
        hashes.push_back(lineHash(text.sliced(line.start, line.length)));
    // The diff covers base lines lineA up to, but not including, last.
    diffLines(std::span(m_baseHashes).subspan(size_t(lineA), size_t(last - lineA)), hashes, changes);
    recordChanges(report, text, lines, changes, lineA);
}

void ParameterExtractor::recordChanges(ReportChanges& report, QByteArrayView text,
                                       const std::vector<LineSpan>& lines,
                                       const std::vector<compare::TDiffChange>& changes,
                                       qsizetype firstLine) {
    for (compare::TDiffChange change : changes) {
        // Index1 becomes a line number of the whole base; Index2 stays an index into `lines`.
        change.Index1 += qint32(firstLine);
        report.changes.push_back(change);
        // Only a modified run pairs base lines with report lines one to one; added or deleted
        // lines have no counterpart.
        if (change.Kind != compare::dkModified)
            continue;
        for (qint32 k = 0; k < change.Count; ++k) {
            const int line = change.Index1 + k;
            const LineSpan& span = lines[size_t(change.Index2 + k)];
            LineCode code = scanLine(text.sliced(span.start, span.length));
            const LineCode& base = baseCode(line);
            // A different skeleton means the code changed and not just its numbers. The line gets
            // no literals, so result() gives it no value in this report.
            if (code.skeleton != base.skeleton)
                continue;
            std::vector<QByteArray> values;
            values.reserve(code.literals.size());
            for (size_t l = 0; l < code.literals.size(); ++l) {
                // The skeletons match, so both lines have the same number of literals and
                // base.literals[l] exists.
                if (code.literals[l].text != base.literals[l].text) {
                    // The literal index takes the low 20 bits of the key and the line number the
                    // bits above.
                    const qint64 key = (qint64(line) << 20) | qint64(l);
                    // Each (line, literal) becomes a candidate once, in the order it is first
                    // found.
                    if (!m_candidateIndex.contains(key)) {
                        m_candidateIndex.insert(key, int(m_candidates.size()));
                        m_candidates.push_back({line, int(l)});
                    }
                }
                // Every literal of the line is kept, changed or not, so result() can index it by
                // c.literal.
                values.push_back(std::move(code.literals[l].text));
            }
            report.literals.insert(line, std::move(values));
        }
    }
}

ScriptParameters ParameterExtractor::result() const {
    ScriptParameters result;
    std::vector<Candidate> candidates = m_candidates;
    // Parameters follow the order of the text: by line, then by literal.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return x.line != y.line ? x.line < y.line : x.literal < y.literal;
    });
    const auto baseLiteral = [this](const Candidate& c) -> const Literal& {
        // Every candidate's base line was scanned when it was found.
        return m_baseCodes.constFind(c.line)->literals[size_t(c.literal)];
    };
    QHash<QString, int> taken;
    for (const Candidate& c : candidates) {
        const QByteArrayView line = baseLine(c.line);
        const qsizetype offset = baseLiteral(c).offset;
        ScriptParameter parameter;
        parameter.line = c.line + 1;
        // The column counts the UTF-16 units before the literal, plus one: in "x := 5" the offset
        // 5 gives column 6.
        parameter.column = int(QString::fromUtf8(line.first(offset)).size()) + 1;
        parameter.name = QString::fromUtf8(assignedName(line, offset));
        if (parameter.name.isEmpty())
            parameter.name = QStringLiteral("L%1:%2").arg(parameter.line).arg(parameter.column);
        if (taken[parameter.name]++ > 0)
            parameter.name += QStringLiteral("@%1").arg(parameter.line);
        result.m_parameters.push_back(parameter);
    }

    const size_t count = candidates.size();
    result.m_reports.reserve(m_reports.size());
    // Texts and values go report by report, one entry per parameter, in the sorted candidate
    // order.
    result.m_texts.reserve(m_reports.size() * count);
    result.m_values.reserve(m_reports.size() * count);
    for (const ReportChanges& report : m_reports) {
        // m_reportIndex maps a report's Id to its position in m_reports.
        result.m_reportIndex.insert(report.id, int(result.m_reports.size()));
        result.m_reports.push_back({report.id, report.test});
        for (const Candidate& c : candidates) {
            QByteArray text;
            if (const auto found = report.literals.constFind(c.line); found != report.literals.cend()) {
                // The report changed this line in literals only: its own literal text.
                text = found->at(size_t(c.literal));
            } else {
                const bool changed =
                    std::any_of(report.changes.begin(), report.changes.end(), [&](const auto& r) {
                        return r.Kind != compare::dkAdded && c.line >= r.Index1 &&
                               c.line < r.Index1 + r.Count;
                    });
                if (!changed)
                    text = baseLiteral(c).text;
            }
            // Literal texts hold only ASCII digits, signs, '.', 'e' and 'E', so Latin-1 reads them
            // exactly.
            result.m_texts.push_back(QString::fromLatin1(text));
            // An empty text, meaning no value in this report, becomes NaN.
            result.m_values.push_back(text.isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                                     : numberValue(text));
        }
    }
    return result;
}

} // namespace sv::browse
