#pragma once

#include <QStringList>

#include <optional>

namespace sv {

// What a command-line program takes besides --help and --version.
struct CommandSyntax {
    QString arguments;   // the arguments as the usage line shows them: "FILE1 FILE2"
    QString description; // what the program does and its exit statuses, for --help
    int minArguments = 0;
    int maxArguments = 0;
};

// A command line read against a syntax: either the positional arguments to run with, or the status
// to end with at once and the text that goes with it.
struct CommandLine {
    QStringList arguments;
    std::optional<int> exitStatus; // 0 after --help or --version, 2 after a usage error
    QString output;                // --help or --version text, for standard output
    QString error;                 // a usage error, for standard error
};

// Reads `arguments` (the program's path first); the program calls itself by the path's file name.
[[nodiscard]] CommandLine readCommandLine(const CommandSyntax& syntax, const QStringList& arguments);

// Reads argv, prints what readCommandLine says to print and returns the status to end with, if any.
[[nodiscard]] std::optional<int> answerCommandLine(const CommandSyntax& syntax, int argc, char** argv,
                                                   QStringList& positional);

} // namespace sv
