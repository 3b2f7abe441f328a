// Add against the Win32 stand-in under Wine, reached through the Wine bridge, and against the Linux
// stand-in on the same scenario: both reports must be the same, field by field and blob by blob.
#include "winesession.h"

#include "../capture/privatedisplay.h"
#include "../capture/testbed.h"
#include "../shell/programfolder.h"

#include "capture/desktop/remotedesktop.h"
#include "capture/hostaccess.h"
#include "shell/application.h"
#include "shell/formmain.h"
#include "store/databasecontroller.h"
#include "store/databasefolder.h"
#include "store/dictionary.h"
#include "store/reporttable.h"

#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <map>
#include <utility>

using namespace sv;

namespace {

constexpr int kHostStartMs = 60000;

QString win32Binary(const QString& arch, const QString& name) {
    return QStringLiteral(SV_BIN_DIR "/win32-%1/%2.exe").arg(arch, name);
}

QString scenario(const QString& name) {
    // This test's own data folder need not exist: the path is resolved by its text alone.
    return QDir::cleanPath(QStringLiteral(SV_TESTDATA_DIR "/../../standin32/data/") + name);
}

// Writes the ChartScript scenario into `folder` with one text replaced.
bool writeScenario(const QString& folder, const QByteArray& from, const QByteArray& to) {
    QFile source(scenario(QStringLiteral("chart")) + QStringLiteral("/scenario.ini"));
    QFile ini(folder + QStringLiteral("/scenario.ini"));
    if (!source.open(QIODevice::ReadOnly) || !ini.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = source.readAll();
    return text.contains(from) && ini.write(QByteArray(text).replace(from, to)) > 0;
}

// Every field of the report table but the ones a capture sets from the clock or the database.
QStringList comparedFields() {
    QStringList fields;
    const store::Dictionary dictionary =
        store::Dictionary::fromFile(QStringLiteral(SV_RESOURCES_DIR "/dictionary"));
    for (const store::FieldDef& field : dictionary.fields())
        if (field.name != QLatin1String("Id") && field.name != QLatin1String("Created"))
            fields << field.name;
    return fields;
}

} // namespace

class TestWineCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sameReportAsTheLinuxStandIn_data();
    void sameReportAsTheLinuxStandIn();
    void bridgeKilledAtEachStep_data();
    void bridgeKilledAtEachStep();
    void busyOrHungHost_data();
    void busyOrHungHost();
    void twoPrefixesOnOneDisplay();

private:
    // Runs Add once into table `table` and gives the stored row's values; with `longestStall`, also
    // the longest time the event loop was held during the Add.
    QList<QVariant> captureInto(const QString& table, qint64* longestStall = nullptr);
    void waitForHost();
    // Runs Add against the Linux stand-in on the scenario folder.
    QList<QVariant> captureLinux(const QString& scenarioFolder, const QString& table);
    // Starts the Win32 stand-in on a scenario folder and the bridge beside it; gives both.
    std::pair<QProcess*, QProcess*> startHostAndBridge(const QString& scenarioFolder,
                                                       const QString& hostArch);

    QTemporaryDir m_desktop;
    QStringList m_boxes;
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<WineSession> m_wine;
    std::map<QString, QList<QVariant>> m_linuxReports; // by scenario
};

void TestWineCapture::initTestCase() {
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    useTestDesktopAndRecordBoxes(m_desktop, m_boxes);
    m_folder = std::make_unique<TestProgramFolder>();
    QFile ini(m_folder->path(QStringLiteral("sb.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nblMainSignal=0\r\n");
    m_wine = std::make_unique<WineSession>();
    QVERIFY(m_wine->boot());
}

void TestWineCapture::cleanupTestCase() {
    m_wine.reset();
    m_folder.reset();
}

void TestWineCapture::waitForHost() {
    capture::RemoteDesktop desktop(m_desktop.path(), 2000);
    capture::HostAccess access(desktop);
    QTRY_VERIFY_WITH_TIMEOUT(access.FindHostWindow() != 0, kHostStartMs);
}

QList<QVariant> TestWineCapture::captureLinux(const QString& scenarioFolder, const QString& table) {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(QStringLiteral(SV_BIN_DIR "/sv-standin"), {scenarioFolder});
    if (!host.waitForStarted(10000))
        return {};
    const auto stop = qScopeGuard([&] {
        host.kill();
        host.waitForFinished(5000);
    });
    waitForHost();
    return captureInto(table);
}

std::pair<QProcess*, QProcess*> TestWineCapture::startHostAndBridge(const QString& scenarioFolder,
                                                                    const QString& hostArch) {
    QProcess* host = m_wine->start(win32Binary(hostArch, QStringLiteral("sv-standin-win32")),
                                   {QDir::toNativeSeparators(scenarioFolder)});
    // The bridge is the 64-bit one a 64-bit prefix runs, whatever the host's architecture.
    QProcess* bridge = m_wine->start(win32Binary(QStringLiteral("x86_64"), QStringLiteral("sv-hostbridge")),
                                     {QStringLiteral("--folder"), m_desktop.path()});
    return {host, bridge};
}

QList<QVariant> TestWineCapture::captureInto(const QString& table, qint64* longestStall) {
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    db.createTable(table, store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
    {
        shell::TFormMain form;
        form.create();
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(table));
        if (form.CurrentTableName() != table)
            return {};
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (longestStall)
                *longestStall = std::max(*longestStall, sinceTick.restart());
        });
        sinceTick.start();
        ticker.start();
        form.actions()[options::Command::ASave_Execute]->trigger();
    }
    store::ReportTable reports(db, table);
    QList<qint64> ids;
    reports.scan({QStringLiteral("Id")}, store::ReportTable::Order::Id,
                 [&](const store::Statement& s) { ids << s.columnInt(0); });
    if (ids.size() != 1)
        return {};
    QList<QVariant> values;
    const auto row = reports.read(ids.first(), comparedFields());
    for (const auto& [name, value] : *row)
        values << value;
    return values;
}

void TestWineCapture::sameReportAsTheLinuxStandIn_data() {
    QTest::addColumn<QString>("scenarioName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("hostArch");
    // The real host is a 32-bit program; a 64-bit one proves the capture wherever Wine runs at all.
    for (const char* arch : {"i686", "x86_64"}) {
        const char* bits = qstrcmp(arch, "i686") == 0 ? "32-bit" : "64-bit";
        QTest::addRow("ChartScript, %s host", bits) << "chart"
                                                    << "ChartScript" << arch;
        QTest::addRow("Simulator, %s host", bits) << "simulator"
                                                  << "Simulator" << arch;
    }
}

void TestWineCapture::sameReportAsTheLinuxStandIn() {
    QFETCH(QString, scenarioName);
    QFETCH(QString, kind);
    QFETCH(QString, hostArch);
    SKIP_UNLESS_WINE_RUNS(hostArch);
    m_boxes.clear();

    QList<QVariant>& linux = m_linuxReports[scenarioName];
    if (linux.isEmpty())
        linux = captureLinux(scenario(scenarioName), QStringLiteral("linux_") + scenarioName);
    QCOMPARE(m_boxes, QStringList());
    QVERIFY(!linux.isEmpty());

    QList<QVariant> wine;
    {
        const QString tables = scenarioName + QLatin1Char('_') + hostArch;
        // The bridge is the 64-bit one a 64-bit prefix runs, whatever the host's architecture.
        QProcess* host = startHostAndBridge(scenario(scenarioName), hostArch).first;
        const auto stopPrograms = qScopeGuard([&] { m_wine->stopPrograms(); });
        waitForHost();
        wine = captureInto(QStringLiteral("wine_") + tables);
        QCOMPARE(m_boxes, QStringList());

        // The host gone while the bridge runs on: its windows vanish with it, nothing is stored.
        host->kill();
        QVERIFY(host->waitForFinished(10000));
        QVERIFY(captureInto(QStringLiteral("gone_") + tables).isEmpty());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Wealth-Lab Developer/Pro is not running.")});
    }
    QVERIFY(!wine.isEmpty());

    const QStringList fields = comparedFields();
    QCOMPARE(wine.size(), fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        if (wine[i] != linux[i])
            QFAIL(
                qPrintable(QStringLiteral("%1 differs: %2 / %3")
                               .arg(fields[i], wine[i].toString().left(200), linux[i].toString().left(200))));
    }
    // Which kind was captured is part of the row; the scenario must have made that kind.
    QCOMPARE(linux[fields.indexOf(QStringLiteral("Un1"))].isNull(), kind == QLatin1String("ChartScript"));
}

void TestWineCapture::bridgeKilledAtEachStep_data() {
    QTest::addColumn<QString>("scenarioName");
    QTest::addColumn<QString>("stepLine");
    QTest::newRow("window search") << "chart"
                                   << "Start save report";
    QTest::newRow("names") << "simulator"
                           << "Receive simulator test parameters";
    QTest::newRow("performance") << "chart"
                                 << "Receive performance";
    QTest::newRow("script") << "chart"
                            << "Receive script";
    QTest::newRow("trades") << "chart"
                            << "Receive Trades";
    QTest::newRow("equity") << "chart"
                            << "Receive equity";
    QTest::newRow("price data") << "chart"
                                << "Receive close";
}

// The bridge dies as soon as the capture's log reaches a step: the capture ends with one message that
// names the bridge, stores nothing and never holds the window.
void TestWineCapture::bridgeKilledAtEachStep() {
    QFETCH(QString, scenarioName);
    QFETCH(QString, stepLine);
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    m_boxes.clear();
    QProcess* bridge = startHostAndBridge(scenario(scenarioName), QStringLiteral("x86_64")).second;
    const auto stopPrograms = qScopeGuard([&] { m_wine->stopPrograms(); });
    waitForHost();

    // Looked at whenever the capture lets the event loop turn, which it does at least every 10 ms
    // while it waits on the bridge.
    QStringList atKill;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QStringList log = m_folder->logMessages();
        if (!log.contains(stepLine))
            return;
        watch.stop();
        atKill = log;
        ::kill(pid_t(bridge->processId()), SIGKILL);
    });
    watch.start(0);
    qint64 stall = 0;
    const QString table = QStringLiteral("killed_") + QString(QTest::currentDataTag()).replace(' ', '_');
    QVERIFY(captureInto(table, &stall).isEmpty());
    QVERIFY2(!atKill.isEmpty(), "the capture never reached the step");
    // Killed within the step, not after it.
    QCOMPARE(atKill.last(), stepLine);
    QVERIFY2(stall < 250, qPrintable(QStringLiteral("event loop held for %1 ms").arg(stall)));
    QCOMPARE(m_boxes,
             QStringList{QStringLiteral(
                 "The Wine bridge does not answer, so Wealth-Lab Developer/Pro cannot be reached.")});
}

void TestWineCapture::busyOrHungHost_data() {
    QTest::addColumn<QByteArray>("hang"); // the results tab that freezes the host, and for how long
    QTest::addColumn<bool>("stored");
    // Longer than a bridge used to wait for a message, shorter than a capture waits for a busy host.
    QTest::newRow("busy at the performance step") << QByteArray("1:3000") << true;
    QTest::newRow("hung at the script step") << QByteArray("5:20000") << false;
}

// Behind the bridge a busy host is waited for as long as the Linux stand-in is, and a hung one ends
// the capture with the same message: never a report made of the texts the host did not give.
void TestWineCapture::busyOrHungHost() {
    QFETCH(QByteArray, hang);
    QFETCH(bool, stored);
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    QTemporaryDir folder;
    QVERIFY(writeScenario(folder.path(), "[chart]\n", "[chart]\nHang=" + hang + '\n'));
    const QString tables = QString(QTest::currentDataTag()).replace(' ', '_');

    m_boxes.clear();
    const QList<QVariant> linux = captureLinux(folder.path(), QStringLiteral("linux_") + tables);
    const QStringList linuxBoxes = m_boxes;
    QCOMPARE(!linux.isEmpty(), stored);

    m_boxes.clear();
    startHostAndBridge(folder.path(), QStringLiteral("x86_64"));
    const auto stopPrograms = qScopeGuard([&] { m_wine->stopPrograms(); });
    waitForHost();
    QCOMPARE(captureInto(QStringLiteral("wine_") + tables), linux);
    QCOMPARE(m_boxes, linuxBoxes);
}

// A second Wine prefix beside the host's, with a bridge of its own and a program of its own on the same
// display and desktop folder: every Add in a row finds the host and stores its report.
void TestWineCapture::twoPrefixesOnOneDisplay() {
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    // The other program has the host's windows under a caption that is not the host's.
    QTemporaryDir otherScenario;
    QVERIFY(writeScenario(otherScenario.path(), "Caption=Wealth-Lab Developer 3.0 - Win32",
                          "Caption=Chart notes - Win32"));
    WineSession other;
    QVERIFY(other.boot());
    other.start(win32Binary(QStringLiteral("x86_64"), QStringLiteral("sv-standin-win32")),
                {QDir::toNativeSeparators(otherScenario.path())});
    other.start(win32Binary(QStringLiteral("x86_64"), QStringLiteral("sv-hostbridge")),
                {QStringLiteral("--folder"), m_desktop.path()});
    startHostAndBridge(scenario(QStringLiteral("chart")), QStringLiteral("x86_64"));
    const auto stopPrograms = qScopeGuard([&] { m_wine->stopPrograms(); });
    waitForHost();
    // Both bridges publish their programs.
    capture::RemoteDesktop desktop(m_desktop.path(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(desktop.servers().size() >= 2, kHostStartMs);

    QList<QVariant> first;
    for (int round = 0; round < 5; ++round) {
        m_boxes.clear();
        const QList<QVariant> report = captureInto(QStringLiteral("prefixes_%1").arg(round));
        QVERIFY2(!report.isEmpty(), qPrintable(QStringLiteral("Add %1 stored nothing: %2")
                                                   .arg(round + 1)
                                                   .arg(m_boxes.join(QLatin1Char(' ')))));
        QCOMPARE(m_boxes, QStringList());
        if (round == 0)
            first = report;
        QCOMPARE(report, first);
    }
}

int main(int argc, char* argv[]) {
    // The display, and so the clipboard, of this test, its stand-ins and its Wine alone.
    PrivateDisplay display;
    qputenv("LC_ALL", "en_US.UTF-8");
    shell::Application app(argc, argv);
    TestWineCapture test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_winecapture.moc"
