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
    const QString text = QString::fromUtf8(file.readAll());
    const QByteArray out = sv::highlight::dumpTokens(text).toUtf8();
    if (std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) != std::size_t(out.size()) ||
        std::fflush(stdout) != 0) {
        return 1;
    }
    return 0;
}
