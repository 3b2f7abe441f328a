// sv-tokens FILE: prints the tokens of a script file, one per line, as the editors colour them. A file
// larger than any script (256 MB) is refused. Exit status: 0 done, 1 unreadable or refused file,
// 2 bad call.
#include "common/toolinput.h"
#include "highlight/tokendump.h"

#include <QBuffer>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: sv-tokens FILE\n", stderr);
        return 2;
    }
    // Read whole and bounded: a line is read whole, and an input without line breaks never ends one.
    sv::ToolInput input = sv::readToolInput(QString::fromLocal8Bit(argv[1]));
    if (!input.bytes) {
        std::fprintf(stderr, "sv-tokens: %s\n", qUtf8Printable(input.error));
        return 1;
    }
    QBuffer in(&*input.bytes);
    QFile out;
    if (!in.open(QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    if (!sv::highlight::dumpTokens(in, out) || !out.flush())
        return 1;
    return 0;
}
