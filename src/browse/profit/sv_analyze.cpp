// sv-analyze DB_FILE REPORT_ID: the statistics of one stored report as one JSON object on standard
// output. Exit status: 0 done, 1 no such report or the database could not be read, 2 bad call.
#include "browse/profit/reportstatistics.h"
#include "common/programversion.h"
#include "store/blobs.h"
#include "store/sqlite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

// Prints the message to standard error under the tool's name and returns the status, so callers
// can return its result directly.
int fail(const QString& message, int status) {
    std::fprintf(stderr, "sv-analyze: %s\n", qPrintable(message));
    return status;
}

// JSON numbers are doubles: a larger seed would not read back the same.
constexpr qint64 kMaxSeed = (qint64(1) << 53) - 1;

int run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the statistics of one report as a JSON object: monthly profits, the five deepest "
        "drawdowns, trade counts and streaks, trades per symbol, a Monte Carlo of the trade order "
        "and risk figures.\nExit status: 0 done, 1 no such report or unreadable database, 2 bad "
        "call."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Monte Carlo runs, 1 to 1000000 (default 1000)."),
                                        QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the Monte Carlo, 0 to 2^53-1 (default 1)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    parser.addOption(runsOption);
    parser.addOption(seedOption);
    parser.addPositionalArgument(QStringLiteral("DB_FILE"), QStringLiteral("The database file (.sqlite)."));
    parser.addPositionalArgument(QStringLiteral("REPORT_ID"), QStringLiteral("The report's Id."));

    // Unknown options and options without their value fail here with status 2, before help or
    // version are looked at.
    if (!parser.parse(arguments))
        return fail(parser.errorText(), 2);
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    // Help and version are answered before the positional checks, so both work without DB_FILE and
    // REPORT_ID.
    if (parser.isSet(versionOption)) {
        // Under the name it was called by: the package puts it on the PATH as stratovault-analyze.
        std::printf("%s %s\n", qPrintable(QFileInfo(arguments.value(0)).fileName()),
                    qPrintable(sv::programVersion()));
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return fail(QStringLiteral("expects DB_FILE REPORT_ID (see --help)"), 2);
    bool ok = false;
    // A REPORT_ID that is not a whole number ends the run before the database is touched.
    const qint64 reportId = positional[1].toLongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("\"%1\" is no report id").arg(positional[1]), 2);
    sv::browse::MonteCarloSettings monteCarlo;
    monteCarlo.runs = parser.value(runsOption).toInt(&ok);
    if (!ok || monteCarlo.runs < 1 || monteCarlo.runs > 1000000)
        return fail(QStringLiteral("--runs takes 1 to 1000000"), 2);
    const qint64 seed = parser.value(seedOption).toLongLong(&ok);
    // E.g. 2^53 = 9007199254740992 is refused, as is any negative seed.
    if (!ok || seed < 0 || seed > kMaxSeed)
        return fail(QStringLiteral("--seed takes 0 to 2^53-1"), 2);
    monteCarlo.seed = quint64(seed);
    monteCarlo.paths = 0;

    const QString path = positional[0];
    // A missing path, or one naming a directory, ends with status 1 and this message instead of
    // reaching the connection.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no database file \"%1\"").arg(path), 1);
    sv::store::Connection connection(path, sv::store::Connection::Mode::ReadOnly);
    // The id is bound as parameter ?1; step() giving no row means no report with that id.
    sv::store::Statement select(
        connection, QStringLiteral("SELECT Un1, TradesBlob, EquityBlob FROM Reports WHERE Id = ?1"));
    select.bindInt(1, reportId);
    if (!select.step())
        return fail(QStringLiteral("no report with Id %1 in \"%2\"").arg(reportId).arg(path), 1);
    // Un1 decides the report's kind, which computeReportStatistics takes along with both blobs.
    const bool simulator = sv::store::isSimulatorKind(select.columnValue(0));
    const sv::browse::ReportStatistics stats = sv::browse::computeReportStatistics(
        select.columnBlob(1), select.columnBlob(2), simulator, monteCarlo);
    QByteArray json = sv::browse::statisticsJson(stats);
    json += '\n';
    // A short write or a failed flush, e.g. on a closed pipe or a full disk, gives status 1;
    // flushing here makes such failures show before the status is chosen.
    if (std::fwrite(json.constData(), 1, size_t(json.size()), stdout) != size_t(json.size()) ||
        std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write the output"), 1);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object must exist before arguments() and the application name are used.
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sv-analyze"));
    // Any std::exception escaping run becomes status 1 with its message on standard error.
    try {
        return run(QCoreApplication::arguments());
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()), 1);
    }
}
