// Every document format opens in the office programs people use: LibreOffice converts each export
// back to text, an independent reader (python3-xlrd) reads the workbook, and the values that come
// back equal the table's.
#include "exporting/cellformat.h"
#include "exporting/exportfile.h"
#include "exporting/tablewriter.h"
#include "listrows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::exporting;

namespace {

// The rows of a CSV text (Calc's quoting: fields in double quotes, inner quotes doubled).
QList<QStringList> parseCsv(const QString& text) {
    // A small state machine. Inside quotes, a doubled quote adds one quote and a single quote ends
    // the quoting. Outside quotes, a comma ends a field, a newline ends a row and a CR is dropped.
    // For example, "a ""b""",c then CR LF gives the row {a "b", c}.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // Keeps a last line that has no newline; a text ending in a newline adds no empty row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Returns an empty text when the file cannot be opened. A leading byte order mark is removed so
// the first title compares equal.
QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

// Writes each export into a temporary folder, converts it with LibreOffice or reads it with xlrd,
// and compares what comes back with the table that was written.
class TestExportOffice : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_soffice;
    // The shared table: its titles plus three data rows of five cells, which is why the workbooks
    // below come back with four rows.
    ListRows m_rows = fixtureRows();

    // Writes the table in the given format through the same atomic file writer the program uses,
    // and returns the path.
    QString exported(ExportFormat format, const QString& name) {
        const QString path = m_dir.filePath(name);
        writeFileAtomically(path, [&](QIODevice& device) { writeTable(format, m_rows, device); });
        return path;
    }

    // One LibreOffice conversion with a private profile; returns the converted file.
    QString convert(const QString& file, const QString& target, const QStringList& extra = {}) {
        // Each input gets its own output folder, so matching on the base name can only find this
        // conversion's result.
        const QString out = m_dir.filePath(QStringLiteral("out-") + QFileInfo(file).fileName());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points at a folder made in initTestCase; the locale is fixed so the output does not
        // depend on the machine running the test.
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        // Merged channels let all of LibreOffice's output be read at once for the warning below.
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A private user installation keeps the conversion away from the user's own profile and
        // from any running instance.
        process.start(m_soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") +
                                                 m_dir.filePath(QStringLiteral("profile")),
                                             QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                                     extra +
                                     QStringList{QStringLiteral("--convert-to"), target,
                                                 QStringLiteral("--outdir"), out, file});
        // Waits up to four minutes. On timeout the process is killed and the empty result fails
        // the caller's check.
        if (!process.waitForFinished(240'000)) {
            process.kill();
            qWarning("LibreOffice did not finish");
            return {};
        }
        const QString output = QString::fromUtf8(process.readAll());
        const QString base = QFileInfo(file).completeBaseName();
        // The converted file keeps the input's base name with a new extension.
        const QStringList made = QDir(out).entryList({base + QStringLiteral(".*")}, QDir::Files);
        // Prints LibreOffice's own output when no file came out, to show why.
        if (made.isEmpty())
            qWarning("%s", qPrintable(output));
        return made.isEmpty() ? QString() : out + QLatin1Char('/') + made.first();
    }

    // The table as Writer's text export shows a table: one line per cell.
    [[nodiscard]] QStringList cellLines() const {
        QStringList lines = m_rows.titles;
        for (const auto& row : m_rows.rows)
            for (const ExportCell& cell : row)
                lines << cell.text;
        return lines;
    }

private Q_SLOTS:
    // soffice must be on the PATH, and the HOME folder used by convert must exist before the first
    // conversion.
    void initTestCase() {
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        QVERIFY2(!m_soffice.isEmpty(), "LibreOffice is missing: run scripts/deps.sh");
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home"))));
    }

    // Calc's CSV of the workbook must have the title row and the three data rows, each cell equal
    // to its shown text.
    void excelOpensInCalc() {
        const QString csv = convert(exported(ExportFormat::Excel, QStringLiteral("table.XLS")),
                                    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"));
        QVERIFY(!csv.isEmpty());
        const QList<QStringList> rows = parseCsv(readUtf8(csv));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], m_rows.titles);
        // Calc shows each number in the cell's format, so the shown texts come back.
        for (int r = 0; r < 3; ++r) {
            QStringList expected;
            for (const ExportCell& cell : m_rows.rows[size_t(r)])
                expected << cell.text;
            QCOMPARE(rows[r + 1], expected);
        }
    }

    // Captured figures are numbers in the workbook, and Calc shows them as the table did.
    void capturedFiguresShowAsCaptured() {
        ListRows rows;
        rows.name = QStringLiteral("Performance");
        rows.titles = {QStringLiteral("Parameter"), QStringLiteral("Long + Short")};
        rows.right = {false, true};
        const QStringList figures{"$100,000.00", "-$1,234.50", "-0.73%", "(1,234.56)", "$-12", "17"};
        for (const QString& figure : figures)
            rows.rows.push_back({textCell(QStringLiteral("Net Profit")), shownCell(figure)});
        const QString path = m_dir.filePath(QStringLiteral("perf.XLS"));
        writeFileAtomically(path, [&](QIODevice& device) { writeTable(ExportFormat::Excel, rows, device); });
        const QString csv = convert(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"));
        QVERIFY(!csv.isEmpty());
        const QList<QStringList> back = parseCsv(readUtf8(csv));
        QCOMPARE(back.size(), figures.size() + 1);
        for (qsizetype r = 0; r < figures.size(); ++r)
            QCOMPARE(back[r + 1].value(1), figures[r]);
    }

    // The Python script reports the sheet name and each cell as a type and a value, with dates
    // turned into tuples. This checks several things: escaped and non-ASCII text survives, numbers
    // keep their values, date cells carry their time of day, an empty cell stays empty, and inner
    // quotes survive.
    void excelReadByXlrd() {
        const QString xls = exported(ExportFormat::Excel, QStringLiteral("xlrd.XLS"));
        const char* script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
rows = []
for r in range(sheet.nrows):
    row = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_DATE:
            row.append(["date", list(xlrd.xldate_as_tuple(cell.value, book.datemode))])
        elif cell.ctype == xlrd.XL_CELL_NUMBER:
            row.append(["number", cell.value])
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            row.append(["text", cell.value])
        else:
            row.append(["empty", ""])
    rows.append(row)
print(json.dumps({"name": sheet.name, "rows": rows}))
)";
        QProcess process;
        // The script runs from the command line with the workbook path as its argument; a non-zero
        // exit shows Python's error output.
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromLatin1(script), xls});
        QVERIFY(process.waitForFinished(60'000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        QCOMPARE(result[QStringLiteral("name")].toString(), m_rows.name);
        const QJsonArray rows = result[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 4);
        auto cell = [&](int r, int c) { return rows[r].toArray()[c].toArray(); };
        for (int c = 0; c < 5; ++c)
            QCOMPARE(cell(0, c)[1].toString(), m_rows.titles[c]);
        QCOMPARE(cell(1, 0)[1].toString(), QStringLiteral("<&\">"));
        QCOMPARE(cell(2, 0)[1].toString(), QStringLiteral("Zürich €"));
        QCOMPARE(cell(1, 1)[0].toString(), QStringLiteral("number"));
        QCOMPARE(cell(1, 1)[1].toDouble(), 42.0);
        QCOMPARE(cell(2, 1)[1].toDouble(), -7.0);
        QCOMPARE(cell(1, 2)[1].toDouble(), 1234.5);
        QCOMPARE(cell(2, 2)[1].toDouble(), -0.13);
        QCOMPARE(cell(1, 3)[0].toString(), QStringLiteral("date"));
        // The tuple is year, month, day, hour, minute, second; the next row's date carries noon.
        QCOMPARE(cell(1, 3)[1].toArray(), (QJsonArray{2023, 3, 15, 0, 0, 0}));
        QCOMPARE(cell(2, 3)[1].toArray(), (QJsonArray{2023, 3, 15, 12, 0, 0}));
        QCOMPARE(cell(3, 3)[0].toString(), QStringLiteral("empty"));
        QCOMPARE(cell(2, 4)[1].toString(), QStringLiteral("say \"hi\""));
    }

    // Both word-processor formats go through Writer's UTF-8 text export.
    void wordAndRtfOpenInWriter_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("word") << int(ExportFormat::Word) << "table.DOC";
        QTest::newRow("rtf") << int(ExportFormat::Rtf) << "table.RTF";
    }
    void wordAndRtfOpenInWriter() {
        QFETCH(int, format);
        QFETCH(QString, name);
        const QString text =
            convert(exported(ExportFormat(format), name), QStringLiteral("txt:Text (encoded):UTF8"));
        QVERIFY(!text.isEmpty());
        // Splitting on LF and then dropping CR accepts either line end. Trailing empty lines are
        // trimmed on both sides, since the export ends in newlines and trailing empty cells give
        // empty lines.
        QStringList lines = readUtf8(text).split(QLatin1Char('\n'));
        for (QString& line : lines)
            line.remove(QLatin1Char('\r'));
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QStringList expected = cellLines();
        while (!expected.isEmpty() && expected.last().isEmpty())
            expected.removeLast();
        QCOMPARE(lines, expected);
    }

    // The HTML filter is forced, so Calc reads the file as a page with a table. The header row is
    // found by its titles because lines come before it. The table name must lead the first row and
    // a "Created: " line must end the output.
    void htmlOpensInCalc() {
        const QString csv = convert(exported(ExportFormat::Html, QStringLiteral("table.HTML")),
                                    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                    {QStringLiteral("--infilter=HTML (StarCalc)")});
        QVERIFY(!csv.isEmpty());
        QList<QStringList> rows = parseCsv(readUtf8(csv));
        // The title above the table, the "Created:" line below it.
        const qsizetype header = rows.indexOf(m_rows.titles);
        QVERIFY2(header >= 0, qPrintable(readUtf8(csv)));
        QCOMPARE(rows[0].first(), m_rows.name);
        QVERIFY(rows.last().first().startsWith(QStringLiteral("Created: ")));
        for (int r = 0; r < 3; ++r) {
            // Data rows follow the header directly, so row r of the table is header + 1 + r.
            const QStringList& got = rows[header + 1 + r];
            const auto& row = m_rows.rows[size_t(r)];
            for (size_t c = 0; c < row.size(); ++c) {
                // Calc reads figures as numbers and may show them with fewer places.
                if (row[c].kind == CellKind::Integer || row[c].kind == CellKind::Number)
                    QCOMPARE(got[qsizetype(c)].toDouble(), row[c].value);
                else if (row[c].kind == CellKind::Text)
                    QCOMPARE(got[qsizetype(c)], row[c].text);
            }
        }
    }

    // A report named like a formula comes back as its name, never as the formula's result. Calc
    // shows the apostrophe that guards a delimited text; the other formats hold the text as text.
    void formulaNamesStayTexts_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown");
        // The tab row reads the file with Calc's text filter and its own options.
        const QString calc = QStringLiteral("Text - txt - csv (StarCalc)");
        QTest::newRow("csv") << int(ExportFormat::Csv) << "formula.csv" << QString() << "'=1+1";
        QTest::newRow("tab") << int(ExportFormat::Tab) << "formula.tab" << calc + ":9,34,76"
                             << "'=1+1";
        QTest::newRow("xls") << int(ExportFormat::Excel) << "formula.xls" << QString() << "=1+1";
        QTest::newRow("html") << int(ExportFormat::Html) << "formula.html"
                              << "HTML (StarCalc)"
                              << "=1+1";
    }
    // Writes one row whose name looks like a formula beside a negative number, converts it to CSV
    // through Calc, and finds the row after the header.
    void formulaNamesStayTexts() {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        ListRows rows;
        rows.name = QStringLiteral("Reports");
        rows.titles = {QStringLiteral("Script"), QStringLiteral("Net Profit")};
        rows.right = {false, true};
        rows.rows.push_back({textCell(QStringLiteral("=1+1")), numberCell(-5.5, 2, QLatin1Char('.'))});
        const QString path = m_dir.filePath(name);
        writeFileAtomically(path, [&](QIODevice& device) { writeTable(ExportFormat(format), rows, device); });
        const QString csv =
            convert(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                    filter.isEmpty() ? QStringList() : QStringList{QStringLiteral("--infilter=") + filter});
        QVERIFY(!csv.isEmpty());
        const QList<QStringList> back = parseCsv(readUtf8(csv));
        const qsizetype header = back.indexOf(rows.titles);
        QVERIFY2(header >= 0 && header + 1 < back.size(), qPrintable(readUtf8(csv)));
        QCOMPARE(back[header + 1].value(0), shown);
        // The figure beside it is still a number for Calc.
        QCOMPARE(back[header + 1].value(1).toDouble(), -5.5);
    }
};

// No widgets are created, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestExportOffice)
#include "tst_exportoffice.moc"
