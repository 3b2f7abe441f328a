// sv-params DB_FILE SCRIPT: the parameters of a script's reports, one line per report in Id order:
// Id, test, then NAME=VALUE for each parameter in the order the script's text holds them (an empty
// VALUE where the report's text lacks that place), separated by TABs. Exit status: 0 done, 1 no
// report of that script or the database could not be read, 2 bad call.
#include "browse/params/parametercache.h"
#include "common/commandline.h"
#include "store/sqlite.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

int fail(const QString& message, int status) {
    std::fprintf(stderr, "sv-params: %s\n", qPrintable(message));
    return status;
}

int run(int argc, char** argv) {
    const sv::CommandSyntax syntax{
        QStringLiteral("DB_FILE SCRIPT"),
        QStringLiteral(
            "Prints the parameters of the reports of one script: the numeric literals that differ\n"
            "between their texts. One line per report: Id, test, then NAME=VALUE for each parameter,\n"
            "separated by tabs. Exit status: 0 done, 1 no report of that script or unreadable\n"
            "database, 2 bad call."),
        2, 2};
    QStringList arguments;
    if (const std::optional<int> status = sv::answerCommandLine(syntax, argc, argv, arguments))
        return *status;
    const QString& path = arguments[0];
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no database file \"%1\"").arg(path), 1);
    sv::store::Connection connection(path, sv::store::Connection::Mode::ReadOnly);
    const sv::browse::ScriptParameters parameters =
        sv::browse::readScriptParameters(connection, arguments[1]);
    if (parameters.reportCount() == 0)
        return fail(QStringLiteral("no report of the script \"%1\" in \"%2\"").arg(arguments[1], path), 1);
    QString out;
    for (int r = 0; r < parameters.reportCount(); ++r) {
        const auto& report = parameters.reports()[size_t(r)];
        out += QString::number(report.id) + QLatin1Char('\t') + QString::number(report.test);
        for (int p = 0; p < parameters.parameterCount(); ++p)
            out += QLatin1Char('\t') + parameters.parameters()[size_t(p)].name + QLatin1Char('=') +
                   parameters.text(r, p);
        out += QLatin1Char('\n');
    }
    const QByteArray bytes = out.toUtf8();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write the output"), 1);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("not enough memory"), 1);
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()), 1);
    }
}
