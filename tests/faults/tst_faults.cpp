#include "faultreport.h"

#include "../shell/programfolder.h"
#include "../shell/testapp.h"

#include "common/messagebox.h"
#include "options/inifile.h"
#include "shell/formmain.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reporttable.h"
#include "store/sqlite.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <csignal>

using namespace sv;

namespace {

constexpr int kKillsPerOperation = 30;
constexpr int kSeededReports = 20;
// Kills land up to this long after the worker said it is ready: a few writes of every kind.
constexpr int kLongestDelayMs = 60;

const QByteArray kForeignSettings = "; kept by hand\r\n[Other]\r\nRaw=\xff\xfe bytes\r\n";

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Crashes and full disks in the middle of the program's writes: a worker process built from the
// program's own libraries repeats one write, is killed at random moments (fixed seed) or runs out
// of file space, and afterwards the database, its reports and the settings file must be as one of
// the writes left them, and the program must start and open the database.
class TestFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void killedMidWrite_data();
    void killedMidWrite();
    void diskFullMidWrite_data();
    void diskFullMidWrite();

private:
    [[nodiscard]] QString databasePath() const {
        return m_folder->path(QStringLiteral("db/") + QLatin1String(faults::kDatabaseName) +
                              QLatin1String(store::DatabaseFolder::kExtension));
    }
    // Empty when the database passes the engine's check and every report in it is whole.
    [[nodiscard]] QString checkDatabase(qint64* count) const;
    // Empty when the settings file holds the foreign lines and one whole round; gives the round.
    [[nodiscard]] QString checkSettings(int* round) const;
    void runWorker(QProcess& worker, const QStringList& arguments);
    void programOpensTheDatabase();

    std::unique_ptr<TestProgramFolder> m_folder;
    QStringList m_boxes;
    QRandomGenerator m_random{20261216};
};

void TestFaults::initTestCase() {
    QVERIFY(QFile::exists(QStringLiteral(SV_FAULTWORKER)));
    setMessagePresenter([this](MessageKind, const QString& text) {
        m_boxes << text;
        return true;
    });
    static_cast<shell::Application*>(qApp)->errorHandler().setPresenter(
        [this](const QString& text) { m_boxes << text; });
}

void TestFaults::init() {
    m_boxes.clear();
    m_folder = std::make_unique<TestProgramFolder>();
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("export"))));
    const store::DatabaseFolder database(m_folder->path(QStringLiteral("db")));
    database.createTable(QLatin1String(faults::kDatabaseName),
                         store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
    store::ReportTable table(database, QLatin1String(faults::kDatabaseName));
    for (int n = 1; n <= kSeededReports; ++n)
        table.insert(faults::faultReport(n));
    QFile ini(m_folder->path(QStringLiteral("sb.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(kForeignSettings + "[Fault]\r\nRound=0\r\nText=" + faults::settingsText(0).toUtf8() + "\r\n");
}

void TestFaults::cleanup() {
    m_folder.reset();
}

QString TestFaults::checkDatabase(qint64* count) const {
    try {
        // Read-write, as the program opens it: a hot journal left by the crash is rolled back.
        store::Connection connection(databasePath(), store::Connection::Mode::ReadWrite);
        store::Statement integrity(connection, QStringLiteral("PRAGMA integrity_check"));
        if (!integrity.step() || integrity.columnText(0) != QLatin1String("ok"))
            return QStringLiteral("integrity check: ") + integrity.columnText(0);
        store::Statement rows(connection, QStringLiteral("SELECT %1 FROM Reports ORDER BY Id")
                                              .arg(faults::faultReportFields().join(QLatin1Char(','))));
        *count = 0;
        while (rows.step()) {
            ++*count;
            if (const QString fault = faults::checkFaultReport(rows); !fault.isEmpty())
                return fault;
        }
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QString TestFaults::checkSettings(int* round) const {
    const QString path = m_folder->path(QStringLiteral("sb.ini"));
    if (!fileBytes(path).startsWith(kForeignSettings))
        return QStringLiteral("the foreign lines of sb.ini are gone");
    const options::IniDocument document = options::IniFile(path).read();
    *round = document.readInteger(QStringLiteral("Fault"), QStringLiteral("Round"), -1);
    if (*round < 0 ||
        document.readString(QStringLiteral("Fault"), QStringLiteral("Text")) != faults::settingsText(*round))
        return QStringLiteral("sb.ini holds no whole round");
    return {};
}

void TestFaults::runWorker(QProcess& worker, const QStringList& arguments) {
    worker.setProgram(QStringLiteral(SV_FAULTWORKER));
    worker.setArguments(arguments);
    worker.start();
    QVERIFY2(worker.waitForStarted(5000), qPrintable(worker.errorString()));
}

void TestFaults::programOpensTheDatabase() {
    shell::TFormMain form;
    form.create();
    QComboBox* chooser = form.databases()->chooser();
    chooser->setCurrentIndex(chooser->findText(QLatin1String(faults::kDatabaseName)));
    QCOMPARE(form.CurrentTableName(), QLatin1String(faults::kDatabaseName));
    QCOMPARE(m_boxes, QStringList());
    // Opening brought an older table back to the current schema.
    QCOMPARE(store::DatabaseFolder(m_folder->path(QStringLiteral("db")))
                 .dictionaryOf(QLatin1String(faults::kDatabaseName)),
             store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
}

void TestFaults::killedMidWrite_data() {
    QTest::addColumn<QString>("operation");
    for (const char* operation : {"capture", "delete", "restructure", "settings"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void TestFaults::killedMidWrite() {
    QFETCH(QString, operation);
    int writes = 0;
    int hotJournals = 0;
    int leftovers = 0;
    qint64 reports = kSeededReports;
    int round = 0;
    for (int kill = 0; kill < kKillsPerOperation; ++kill) {
        QProcess worker;
        runWorker(worker, {operation, m_folder->dir.path()});
        QVERIFY(worker.waitForReadyRead(10000));
        QVERIFY(worker.canReadLine() || worker.waitForReadyRead(10000));
        QCOMPARE(worker.readLine(), QByteArray("ready\n"));
        QThread::msleep(m_random.bounded(kLongestDelayMs));
        QCOMPARE(::kill(pid_t(worker.processId()), SIGKILL), 0);
        QVERIFY(worker.waitForFinished(10000));
        QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
        writes += int(worker.readAllStandardOutput().count("done\n"));
        if (QFileInfo(databasePath() + QStringLiteral("-journal")).size() > 0)
            ++hotJournals;

        qint64 count = 0;
        const QString fault = checkDatabase(&count);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(fault)));
        if (operation == QLatin1String("capture"))
            QVERIFY(count >= reports); // a report is stored whole or not at all
        else if (operation == QLatin1String("delete"))
            // A kill between the insert and its delete leaves one more report, whole.
            QVERIFY(count >= kSeededReports && count <= reports + 1);
        else
            QCOMPARE(count, qint64(kSeededReports));
        reports = count;

        int now = -1;
        const QString settingsFault = checkSettings(&now);
        QVERIFY2(settingsFault.isEmpty(),
                 qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(settingsFault)));
        QVERIFY(now >= round);
        round = now;
    }
    // Temporary files of an interrupted settings write stay behind; they harm nothing.
    for (const QString& name : entries(m_folder->dir.path()))
        if (name.startsWith(QLatin1String("sb.ini.")))
            ++leftovers;
    programOpensTheDatabase();
    qInfo("fault campaign, %s: %d kills at random moments, %d whole writes before them, %d hot journals "
          "rolled back, %d of %d checks held (integrity, whole reports, settings), %d stray settings "
          "temporary files, program started and opened the database",
          qPrintable(operation), kKillsPerOperation, writes, hotJournals, kKillsPerOperation,
          kKillsPerOperation, leftovers);
}

void TestFaults::diskFullMidWrite_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("oldContent");
    // The file size allowed, in percent of the file's old size: a database grows in place, the
    // other files are written anew beside the old one.
    QTest::addColumn<int>("roomPercent");
    QTest::newRow("capture") << QStringLiteral("capture") << QStringLiteral("db/faults.sqlite")
                             << QByteArray() << 100;
    QTest::newRow("export") << QStringLiteral("export") << QStringLiteral("export/reports.csv")
                            << QByteArray("an older export\r\n") << 50;
    QTest::newRow("settings") << QStringLiteral("settings") << QStringLiteral("sb.ini") << QByteArray() << 50;
}

// The file-size limit of the worker stands in for a full disk: the write must fail with an error,
// and the file it would have changed must keep every byte.
void TestFaults::diskFullMidWrite() {
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(QByteArray, oldContent);
    QFETCH(int, roomPercent);
    const QString path = m_folder->path(target);
    if (!oldContent.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(oldContent);
    }
    const QByteArray before = fileBytes(path);
    QVERIFY(!before.isEmpty());
    const QString folder = QFileInfo(path).path();
    const QStringList filesBefore = entries(folder);

    QProcess worker;
    runWorker(worker, {operation, m_folder->dir.path(), QStringLiteral("--once"), QStringLiteral("--fsize"),
                       QString::number(before.size() * roomPercent / 100)});
    QVERIFY(worker.waitForFinished(30000));
    const QString error = QString::fromUtf8(worker.readAllStandardError()).trimmed();
    QCOMPARE(worker.exitStatus(), QProcess::NormalExit);
    QVERIFY2(worker.exitCode() == 3,
             qPrintable(QStringLiteral("exit code %1: %2").arg(worker.exitCode()).arg(error)));
    QVERIFY(!error.isEmpty());
    QVERIFY(fileBytes(path) == before);
    QCOMPARE(entries(folder), filesBefore);
    qint64 count = 0;
    QCOMPARE(checkDatabase(&count), QString());
    QCOMPARE(count, qint64(kSeededReports));
    programOpensTheDatabase();
    qInfo("fault campaign, full disk during %s: write refused with \"%s\", %s byte-identical",
          qPrintable(operation), qPrintable(error), qPrintable(target));
}

SV_TEST_APP_MAIN(TestFaults)
#include "tst_faults.moc"
