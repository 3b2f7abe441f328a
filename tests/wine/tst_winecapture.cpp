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

#include <map>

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

private:
    // Runs Add once into table `table` and gives the stored row's values.
    QList<QVariant> captureInto(const QString& table);
    void waitForHost();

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

QList<QVariant> TestWineCapture::captureInto(const QString& table) {
    store::DatabaseFolder db(m_folder->path(QStringLiteral("db")));
    db.createTable(table, store::Dictionary::fromFile(m_folder->path(QStringLiteral("dictionary"))));
    {
        shell::TFormMain form;
        form.create();
        QComboBox* chooser = form.databases()->chooser();
        chooser->setCurrentIndex(chooser->findText(table));
        if (form.CurrentTableName() != table)
            return {};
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
    if (linux.isEmpty()) {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(QStringLiteral(SV_BIN_DIR "/sv-standin"), {scenario(scenarioName)});
        QVERIFY(host.waitForStarted(10000));
        waitForHost();
        linux = captureInto(QStringLiteral("linux_") + scenarioName);
        host.kill();
        host.waitForFinished(5000);
    }
    QCOMPARE(m_boxes, QStringList());
    QVERIFY(!linux.isEmpty());

    QList<QVariant> wine;
    {
        const QString tables = scenarioName + QLatin1Char('_') + hostArch;
        // The bridge is the 64-bit one a 64-bit prefix runs, whatever the host's architecture.
        QProcess* host = m_wine->start(win32Binary(hostArch, QStringLiteral("sv-standin-win32")),
                                       {QDir::toNativeSeparators(scenario(scenarioName))});
        m_wine->start(win32Binary(QStringLiteral("x86_64"), QStringLiteral("sv-hostbridge")),
                      {QStringLiteral("--folder"), m_desktop.path()});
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
