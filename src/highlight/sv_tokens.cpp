// sv-tokens FILE: prints the tokens of a script file, one per line, as the editors colour them.
#include "highlight/tokendump.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: sv-tokens FILE\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sv-tokens: %s\n", qUtf8Printable(file.errorString()));
        return 1;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    if (!sv::highlight::dumpTokens(file, out) || !out.flush())
        return 1;
    return 0;
}
