// sv-tokens FILE: prints the tokens of a script file, one per line, as the editors colour them. A file
// larger than any script (256 MB) is refused. Exit status: 0 done, 1 unreadable or refused file,
// 2 bad call.
#include "common/commandline.h"
#include "common/toolinput.h"
#include "highlight/tokendump.h"

#include <QBuffer>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    const sv::CommandSyntax syntax{
        QStringLiteral("FILE"),
        QStringLiteral(
            "Prints the tokens of a script file, one a line, as the editors colour them. Exit status:\n"
            "0 done, 1 unreadable or refused file, 2 bad call."),
        1, 1};
    QStringList file;
    if (const std::optional<int> status = sv::answerCommandLine(syntax, argc, argv, file))
        return *status;
    // Read whole and bounded: a line is read whole, and an input without line breaks never ends one.
    sv::ToolInput input = sv::readToolInput(file[0]);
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
