// sv-export DB_FILE TABLE FORMAT OUT [REPORT_ID]: a table of a database written as an export file,
// or to standard output when OUT is "-". OUT must be a new name or a regular file that is no
// database. Exit status: 0 done, 1 the export failed or was refused, 2 bad call.
#include "common/commandline.h"
#include "common/programfolder.h"
#include "exporting/exportfile.h"
#include "exporting/storedtables.h"
#include "exporting/tablewriter.h"
#include "options/inifile.h"
#include "options/options.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

int fail(const QString& message, int status) {
    std::fprintf(stderr, "sv-export: %s\n", qPrintable(message));
    return status;
}

const sv::CommandSyntax kSyntax{
    QStringLiteral("DB_FILE TABLE FORMAT OUT [REPORT_ID]"),
    QStringLiteral("Writes a table of a database as an export file.\n"
                   "  TABLE   reports, performance, trades or equity (the last three need REPORT_ID)\n"
                   "  FORMAT  html, xls, doc, txt, csv, tab or rtf\n"
                   "  OUT     the file to write (a new name or a regular file), or - for standard output\n"
                   "Exit status: 0 done, 1 the export failed or was refused, 2 bad call."),
    4, 5};

} // namespace

int main(int argc, char* argv[]) {
    using namespace sv::exporting;
    QCoreApplication app(argc, argv);
    QStringList args;
    if (const std::optional<int> status = sv::answerCommandLine(kSyntax, argc, argv, args))
        return *status;
    TableKind kind;
    if (!tableKindFromName(args[1], kind))
        return fail(QStringLiteral("unknown table \"%1\"").arg(args[1]), 2);
    ExportFormat format;
    if (!formatFromName(args[2], format))
        return fail(QStringLiteral("unknown format \"%1\"").arg(args[2]), 2);
    qint64 reportId = 0;
    if (kind != TableKind::Reports) {
        bool ok = args.size() == 5;
        if (ok)
            reportId = args[4].toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("the %1 table needs a report id").arg(args[1]), 2);
    }

    try {
        // The decimals the program's own tables use, from its settings file when there is one.
        const sv::options::Options options =
            sv::options::ReadOptions(sv::options::IniFile(sv::programFile(QStringLiteral("sb.ini"))));
        TableNumbers numbers;
        numbers.reportsFloat = options.frtTreeScriptFloat;
        numbers.reportsPercent = options.frtTreeScriptPct;
        numbers.tradesFloat = options.frtTreeTradesFloat;
        numbers.tradesPercent = options.frtTreeTradesPct;
        numbers.equityFloat = options.frtTreeEquityFloat;
        const StoredTable table(args[0], kind, reportId, numbers);
        if (args[3] == QLatin1String("-")) {
            QFile out;
            if (!out.open(stdout, QIODevice::WriteOnly))
                return fail(QStringLiteral("cannot write to standard output"), 1);
            writeTable(format, table.rows(), out);
            if (!out.flush())
                return fail(QStringLiteral("cannot write to standard output: ") + out.errorString(), 1);
        } else {
            // Never onto the database being read, another database, a device, a FIFO or a folder.
            writeFileAtomically(args[3], [&](QIODevice& device) { writeTable(format, table.rows(), device); },
                                {args[0]});
        }
    } catch (const std::exception& error) {
        return fail(QString::fromStdString(error.what()), 1);
    }
    return 0;
}
