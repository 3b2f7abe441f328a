#include "../wine/winesession.h"
#include "childrun.h"
#include "qtstandin.h"
#include "scenario.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace sv::standin;

namespace {

QString readUtf8(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", so its comparison fails with a visible word instead of
    // matching an empty expected text.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

} // namespace

// sv-standin-win32.exe under Wine, driven by the probe with the capture's messages: every copy is
// the text the shared core writes for the scenario's active window.
class TestStandinWin32 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void copies_data();
    void copies();

private:
    // Holds each case's copies, one subfolder per architecture and scenario pair.
    QTemporaryDir m_copies;
    std::unique_ptr<WineSession> m_wine;
};

void TestStandinWin32::initTestCase() {
    SKIP_UNLESS_WINE_RUNS(QStringLiteral("x86_64"));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "Wine needs an X server (./test runs under xvfb-run)");
    // Makes the private prefix once, so each case pays only for its own programs.
    m_wine = std::make_unique<WineSession>();
    QVERIFY(m_wine->boot());
}

void TestStandinWin32::cleanupTestCase() {
    m_wine.reset();
}

void TestStandinWin32::copies_data() {
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QString>("scenario");
    // Two architectures times two scenarios give four rows, such as "i686 chart".
    for (const char* architecture : {"x86_64", "i686"})
        for (const char* scenario : {"chart", "simulator"})
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(architecture), QLatin1String(scenario))))
                << QString::fromLatin1(architecture) << QString::fromLatin1(scenario);
}

void TestStandinWin32::copies() {
    QFETCH(QString, architecture);
    QFETCH(QString, scenario);
    // Each row is skipped on its own when Wine cannot run its architecture.
    SKIP_UNLESS_WINE_RUNS(architecture);
    const QString folder = QStringLiteral(SV_TESTDATA_DIR "/") + scenario;
    const QString bin = QStringLiteral(SV_BIN_DIR "/win32-") + architecture;
    const QString out = m_copies.filePath(architecture + scenario);
    QVERIFY(QDir().mkpath(out));

    QProcess* host = m_wine->start(bin + QStringLiteral("/sv-standin-win32.exe"), {folder});
    QProcess* probe = m_wine->start(bin + QStringLiteral("/sv-standin-probe.exe"), {out});
    // The probe has up to three minutes; its exit code is read before anything is stopped.
    const bool probed = probe->waitForFinished(180000);
    const int probeExit = probe->exitCode();
    // The host is ended whatever the probe's result, and all programs are stopped before the
    // verify, so a failed case leaves none running.
    host->kill();
    host->waitForFinished(10000);
    m_wine->stopPrograms();
    QVERIFY2(probed && probeExit == 0, "the probe failed; its messages are above");

    const HostSetup setup = hostSetupFromFolder(folder);
    const ChildSetup& active = setup.children[size_t(setup.active)];
    const ChildTexts texts = childTexts(active, runChild(active), setup.format.appliedTo(HostFormat{}));
    // When the scenario's child writes an empty last line, one CR LF is added to each table copy;
    // the script and data source copies get none.
    const QString tableEnd = active.misbehaviour.emptyLastLine ? QStringLiteral("\r\n") : QString();
    QList<std::pair<QString, QString>> expected{
        {QStringLiteral("performance.txt"), qtText(texts.performance) + tableEnd},
        {QStringLiteral("trades.txt"), qtText(texts.trades) + tableEnd},
        {QStringLiteral("equity.txt"), qtText(texts.equity) + tableEnd},
    };
    // Chart scripts add the price data and the script, while simulators add the data source.
    if (active.kind == ChildKind::ChartScript) {
        expected.append({QStringLiteral("pricedata.txt"), qtText(texts.priceData) + tableEnd});
        expected.append({QStringLiteral("script.txt"), qtText(texts.script)});
    } else {
        expected.append({QStringLiteral("datasource.txt"), qtText(active.dataSource)});
    }
    for (const auto& [file, text] : expected) {
        const QString copied = readUtf8(out + QLatin1Char('/') + file);
        // A mismatch prints the file name and the first 300 characters of the copy.
        QVERIFY2(copied == text, qPrintable(file + QStringLiteral(": ") + copied.left(300)));
    }

    // The active window leads the MDI client's children.
    const QStringList tree = readUtf8(out + QStringLiteral("/tree.txt")).split(QLatin1Char('\n'));
    // More than four lines, so the indexes up to 3 used below exist.
    QVERIFY(tree.size() > 4);
    QCOMPARE(tree[0], QStringLiteral("TfrmMain \"%1\"").arg(qtText(setup.caption)));
    QCOMPARE(tree[2], QStringLiteral("  MDIClient \"\""));
    const QString activeClass = active.kind == ChildKind::ChartScript ? QStringLiteral("TfrmChartScript")
                                                                      : QStringLiteral("TfrmSimulator");
    QCOMPARE(tree[3], QStringLiteral("    %1 \"%2\"").arg(activeClass, qtText(active.effectiveCaption())));
}

QTEST_GUILESS_MAIN(TestStandinWin32)
#include "tst_standinwin32.moc"
