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

#include <cstdio>
#include <new>
#include <optional>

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

QChar kindLetter(std::optional<sv::compare::TDiffKind> kind) {
    if (!kind)
        return QLatin1Char('=');
    switch (*kind) {
    case sv::compare::dkAdded:
        return QLatin1Char('a');
    case sv::compare::dkDeleted:
        return QLatin1Char('d');
    case sv::compare::dkModified:
        return QLatin1Char('m');
    }
    return QLatin1Char('?');
}

// Writes the rows as they are made, a chunk at a time: the whole listing would take twice the
// memory of the output again. False when standard output refuses the bytes.
bool writeRows(const sv::compare::Alignment& alignment) {
    using sv::compare::Side;
    const QStringList& lines1 = alignment.lines(Side::First);
    const QStringList& lines2 = alignment.lines(Side::Second);
    const qsizetype rows = std::max(lines1.size(), lines2.size());
    QString out;
    const auto flush = [&out] {
        const QByteArray bytes = out.toUtf8();
        out.truncate(0);
        return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) ==
               std::size_t(bytes.size());
    };
    for (qsizetype i = 0; i < rows; ++i) {
        const int row = int(i + 1);
        out += kindLetter(alignment.rowKind(row));
        out += QLatin1Char('\t');
        if (i < lines1.size())
            out += alignment.gutterText(Side::First, row);
        out += QLatin1Char('\t');
        if (i < lines2.size())
            out += alignment.gutterText(Side::Second, row);
        out += QLatin1Char('\t');
        sv::highlight::appendEscaped(out, i < lines1.size() ? QStringView(lines1.at(i)) : QStringView());
        out += QLatin1Char('\t');
        sv::highlight::appendEscaped(out, i < lines2.size() ? QStringView(lines2.at(i)) : QStringView());
        out += QLatin1Char('\n');
        if (out.size() >= (1 << 18) && !flush())
            return false;
    }
    const auto captions = sv::compare::counterCaptions(sv::compare::CounterState::Counted, alignment);
    out +=
        captions[0] + QLatin1Char('\t') + captions[1] + QLatin1Char('\t') + captions[2] + QLatin1Char('\n');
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

    // The lines hold the texts from here on; the file bytes go before the comparison grows.
    QStringList lines1 = sv::compare::TextLines(text1);
    text1 = QByteArray();
    QStringList lines2 = sv::compare::TextLines(text2);
    text2 = QByteArray();
    sv::compare::TDiff engine;
    const sv::compare::Alignment alignment = sv::compare::compareScripts(engine, lines1, lines2);
    lines1 = QStringList();
    lines2 = QStringList();
    if (!writeRows(alignment)) {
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
