// sv-diff FILE1 FILE2: prints the edit script the comparison page would show for two script files,
// one record per line as "KIND INDEX1 INDEX2 COUNT". Lines are hashed as the page hashes them (letter
// case ignored, blanks significant). Exit status: 0 done, 1 the comparison failed, 2 bad call or
// unreadable file.
#include "compare/diff.h"
#include "compare/diffhash.h"

#include <QFile>

#include <cstdio>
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

bool readFile(const char* path, QByteArray& contents) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sv-diff: cannot open %s: %s\n", path, qPrintable(file.errorString()));
        return false;
    }
    contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "sv-diff: cannot read %s: %s\n", path, qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: sv-diff FILE1 FILE2\n", stderr);
        return 2;
    }
    QByteArray text1;
    QByteArray text2;
    if (!readFile(argv[1], text1) || !readFile(argv[2], text2))
        return 2;

    const sv::compare::LineHasher hasher(/*foldCase=*/true, /*dropBlanks=*/false);
    const std::vector<quint32> hashes1 = sv::compare::HashTextLines(text1, hasher);
    const std::vector<quint32> hashes2 = sv::compare::HashTextLines(text2, hasher);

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
