/*
 * Turns a program's argument list into either positional arguments or an immediate exit.
 * readCommandLine builds the usage text from the syntax, lets QCommandLineParser handle -h/--help
 * and -v/--version, and checks how many positional arguments there are. answerCommandLine converts
 * argv with the local 8-bit encoding, prints the resulting texts and hands the positional
 * arguments back.
 */
#include "common/commandline.h"

#include "common/programversion.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace sv {

CommandLine readCommandLine(const CommandSyntax& syntax, const QStringList& arguments) {
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.front()).fileName();
    // With name "prog" and arguments "FILE1 FILE2" the first line is "usage: prog FILE1 FILE2";
    // with empty arguments no blank is added after the name.
    const QString usage =
        QStringLiteral("usage: %1%2%3\n       %1 --help | --version\n")
            .arg(name, syntax.arguments.isEmpty() ? QString() : QStringLiteral(" "), syntax.arguments);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    CommandLine line;
    // An unknown option makes parse fail, which ends with status 2.
    if (!parser.parse(arguments)) {
        line.exitStatus = 2;
        line.error = QStringLiteral("%1: %2\n%3").arg(name, parser.errorText(), usage);
        return line;
    }
    // Help is checked before version, so a line with both prints only the help text.
    if (parser.isSet(help)) {
        line.exitStatus = 0;
        line.output = usage + QLatin1Char('\n') + syntax.description +
                      QStringLiteral("\n\n  -h, --help     print this text and exit\n"
                                     "  -v, --version  print the version and exit\n");
        return line;
    }
    if (parser.isSet(version)) {
        line.exitStatus = 0;
        line.output = QStringLiteral("%1 %2\n").arg(name, programVersion());
        return line;
    }
    line.arguments = parser.positionalArguments();
    // On a wrong count the positional arguments stay filled, but the exit status of 2 tells the
    // caller to stop.
    if (line.arguments.size() < syntax.minArguments || line.arguments.size() > syntax.maxArguments) {
        line.exitStatus = 2;
        line.error = usage;
    }
    return line;
}

std::optional<int> answerCommandLine(const CommandSyntax& syntax, int argc, char** argv,
                                     QStringList& positional) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line = readCommandLine(syntax, arguments);
    // Both texts are always printed; an empty one prints nothing.
    std::fputs(line.output.toLocal8Bit().constData(), stdout);
    std::fputs(line.error.toLocal8Bit().constData(), stderr);
    positional = std::move(line.arguments);
    // An empty optional means the program goes on with `positional`.
    return line.exitStatus;
}

} // namespace sv
