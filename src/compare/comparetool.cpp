// sv-compare FIRST SECOND: the comparison page's rows for two script files, one line per aligned row
// as "KIND<TAB>GUTTER1<TAB>GUTTER2<TAB>TEXT1<TAB>TEXT2" (KIND "=" for an unmarked row, else "a", "d"
// or "m" for the row's first marker; an empty gutter for a placeholder; texts escaped as sv-tokens
// escapes token texts), then the three counter captions joined by TABs. Lines are read as sv-diff
// reads them. Exit status: 0 done, 1 the comparison failed (too many lines, not enough memory,
// a file larger than 256 MB), 2 bad call or unreadable file.
#include "common/commandline.h"
#include "common/toolinput.h"
#include "compare/alignment.h"
#include "compare/diffhash.h"
#include "highlight/tokendump.h"

#include <QFile>

#include <charconv>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

namespace {

// 0 read, 1 larger than any script, 2 unreadable.
int readFile(const char* path, QByteArray& contents) {
    sv::ToolInput input = sv::readToolInput(QString::fromLocal8Bit(path));
    if (!input.bytes) {
        std::fprintf(stderr, "sv-compare: %s\n", qPrintable(input.error));
        return input.tooLarge ? 1 : 2;
    }
    contents = std::move(*input.bytes);
    return 0;
}

char kindLetter(std::optional<sv::compare::TDiffKind> kind) {
    if (!kind)
        return '=';
    switch (*kind) {
    case sv::compare::dkAdded:
        return 'a';
    case sv::compare::dkDeleted:
        return 'd';
    case sv::compare::dkModified:
        return 'm';
    }
    return '?';
}

// A line as sv-tokens escapes token texts, in UTF-8, as the text editors would read it: bytes that are
// not UTF-8 come out as replacement characters (through QString), and a leading byte-order mark is dropped.
void appendEscaped(std::string& out, QByteArrayView line) {
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    if (!line.isValidUtf8()) {
        QString text;
        sv::highlight::appendEscaped(text, QString::fromUtf8(line));
        out += text.toStdString();
        return;
    }
    for (const char c : line) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
}

void appendNumber(std::string& out, int number) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, std::size_t(end - digits));
}

// Writes the rows as they are made, a chunk at a time: the whole listing would take twice the
// memory of the output again. False when standard output refuses the bytes.
bool writeRows(const sv::compare::Alignment& alignment, const std::vector<QByteArrayView>& lines1,
               const std::vector<QByteArrayView>& lines2) {
    using sv::compare::Side;
    const qsizetype rows1 = alignment.rowCount(Side::First);
    const qsizetype rows2 = alignment.rowCount(Side::Second);
    const qsizetype rows = std::max(rows1, rows2);
    std::string out;
    const auto flush = [&out] {
        const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
        out.clear();
        return written;
    };
    // A side's line on a row, with its gutter number; none past the side's rows or on a placeholder.
    const auto lineOf = [&alignment](Side side, qsizetype rows, const std::vector<QByteArrayView>& lines,
                                     qsizetype i) -> std::pair<int, QByteArrayView> {
        if (i >= rows)
            return {0, {}};
        const int number = alignment.lineNumber(side, int(i + 1));
        return {number, number > 0 ? lines[std::size_t(number - 1)] : QByteArrayView()};
    };
    for (qsizetype i = 0; i < rows; ++i) {
        const auto [number1, line1] = lineOf(Side::First, rows1, lines1, i);
        const auto [number2, line2] = lineOf(Side::Second, rows2, lines2, i);
        out += kindLetter(alignment.rowKind(int(i + 1)));
        out += '\t';
        if (number1 > 0)
            appendNumber(out, number1);
        out += '\t';
        if (number2 > 0)
            appendNumber(out, number2);
        out += '\t';
        appendEscaped(out, line1);
        out += '\t';
        appendEscaped(out, line2);
        out += '\n';
        if (out.size() >= (1 << 18) && !flush())
            return false;
    }
    const auto captions = sv::compare::counterCaptions(sv::compare::CounterState::Counted, alignment);
    out +=
        (captions[0] + QLatin1Char('\t') + captions[1] + QLatin1Char('\t') + captions[2] + QLatin1Char('\n'))
            .toStdString();
    return flush() && std::fflush(stdout) == 0;
}

int run(int argc, char** argv) {
    const sv::CommandSyntax syntax{
        QStringLiteral("FIRST SECOND"),
        QStringLiteral(
            "Prints the rows of the comparison page for two script files, one aligned row a line, then\n"
            "the three counter captions. Exit status: 0 done, 1 the comparison failed, 2 bad call or\n"
            "unreadable file."),
        2, 2};
    QStringList files;
    if (const std::optional<int> status = sv::answerCommandLine(syntax, argc, argv, files))
        return *status;
    QByteArray text1;
    QByteArray text2;
    if (const int status = readFile(QFile::encodeName(files[0]).constData(), text1); status != 0)
        return status;
    if (const int status = readFile(QFile::encodeName(files[1]).constData(), text2); status != 0)
        return status;

    // Lines are compared by their hashes and written from the file bytes: no line becomes a QString.
    const sv::compare::LineHasher hasher(/*foldCase=*/true, /*dropBlanks=*/false);
    const std::vector<quint32> hashes1 = sv::compare::hashTextLines(text1, hasher);
    const std::vector<quint32> hashes2 = sv::compare::hashTextLines(text2, hasher);
    sv::compare::TDiff engine;
    const sv::compare::Alignment alignment = sv::compare::compareLines(engine, hashes1, hashes2);
    if (!writeRows(alignment, sv::compare::textLineViews(text1), sv::compare::textLineViews(text2))) {
        std::fputs("sv-compare: cannot write the output\n", stderr);
        return 2;
    }
    if (alignment.failed()) {
        std::fputs("sv-compare: the comparison failed (too many lines)\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("sv-compare: not enough memory for this comparison\n", stderr);
        return 1;
    }
}
