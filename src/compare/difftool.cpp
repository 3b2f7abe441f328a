// sv-diff FILE1 FILE2: prints the edit script the comparison page would show for two script files,
// one record per line as "KIND INDEX1 INDEX2 COUNT". Lines are hashed as the page hashes them (letter
// case ignored, blanks significant). Exit status: 0 done, 1 the comparison failed (too many lines, not enough
// memory, a file larger than 256 MB), 2 bad call or unreadable file.
#include "common/commandline.h"
#include "common/toolinput.h"
#include "compare/diff.h"
#include "compare/diffhash.h"

#include <QFile>

#include <cstdio>
#include <new>
#include <optional>
#include <string>

namespace {

const char* kindName(sv::compare::TDiffKind kind) {
    switch (kind) {
    case sv::compare::dkAdded:
        return "dkAdded";
    case sv::compare::dkDeleted:
        return "dkDeleted";
    case sv::compare::dkModified:
        return "dkModified";
    }
    return "?";
}

// 0 read, 1 larger than any script, 2 unreadable.
int readFile(const char* path, QByteArray& contents) {
    sv::ToolInput input = sv::readToolInput(QString::fromLocal8Bit(path));
    if (!input.bytes) {
        std::fprintf(stderr, "sv-diff: %s\n", qPrintable(input.error));
        return input.tooLarge ? 1 : 2;
    }
    contents = std::move(*input.bytes);
    return 0;
}

int run(int argc, char** argv) {
    const sv::CommandSyntax syntax{
        QStringLiteral("FILE1 FILE2"),
        QStringLiteral(
            "Prints the edit script that turns the lines of FILE1 into those of FILE2, one change a line\n"
            "as \"KIND INDEX1 INDEX2 COUNT\". Exit status: 0 done, 1 the comparison failed, 2 bad call\n"
            "or unreadable file."),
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

    const sv::compare::LineHasher hasher(/*foldCase=*/true, /*dropBlanks=*/false);
    const std::vector<quint32> hashes1 = sv::compare::hashTextLines(text1, hasher);
    const std::vector<quint32> hashes2 = sv::compare::hashTextLines(text2, hasher);

    sv::compare::TDiff diff;
    const bool ok = diff.CompareLists(hashes1, hashes2);

    std::string out;
    out.reserve(diff.changes().size() * 24);
    char line[64];
    for (const sv::compare::TDiffChange& change : diff.changes()) {
        const int n = std::snprintf(line, sizeof line, "%s %d %d %d\n", kindName(change.Kind), change.Index1,
                                    change.Index2, change.Count);
        out.append(line, std::size_t(n));
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fputs("sv-diff: cannot write the output\n", stderr);
        return 2;
    }
    if (!ok) {
        std::fputs("sv-diff: the comparison failed (too many lines)\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("sv-diff: not enough memory for this comparison\n", stderr);
        return 1;
    }
}
