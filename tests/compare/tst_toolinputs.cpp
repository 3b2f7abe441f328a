// The script tools refuse inputs no script can be (an endless device, a file beyond 256 MB) with a
// message and exit status 1, before their memory grows: each runs under an address-space limit.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

namespace {

struct Run {
    int exitCode = -1;
    bool crashed = false;
    QByteArray errors;
};

// Runs a tool whose address space may not exceed `limitMb`.
Run runLimited(const QString& tool, const QStringList& arguments, int limitMb) {
    QProcess process;
    process.setChildProcessModifier([limitMb] {
        const rlimit limit{rlim_t(limitMb) << 20, rlim_t(limitMb) << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(SV_BIN_DIR "/") + tool, arguments);
    Run run;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    return run;
}

} // namespace

class TestToolInputs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void refusedInputs_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<int>("limitMb");
        // An endless input is read up to the limit; a large file is refused by its size alone.
        for (const char* tool : {"sv-diff", "sv-compare", "sv-tokens"}) {
            QTest::addRow("%s endless", tool) << QString::fromLatin1(tool) << true << 768;
            QTest::addRow("%s 300 MB file", tool) << QString::fromLatin1(tool) << false << 256;
        }
    }
    void refusedInputs() {
        QFETCH(QString, tool);
        QFETCH(bool, endless);
        QFETCH(int, limitMb);
        QString input = QStringLiteral("/dev/zero");
        if (!endless) {
            // Sparse: it takes no room on the disk.
            input = m_dir.filePath(QStringLiteral("large.txt"));
            QFile file(input);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(300LL << 20));
        }
        QStringList arguments{input};
        if (tool != QLatin1String("sv-tokens"))
            arguments << input;
        const Run run = runLimited(tool, arguments, limitMb);
        QVERIFY2(!run.crashed, run.errors.constData());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains("is larger than 256 MB"), run.errors.constData());
    }

    // Within the limit, the same tools still compare under a small address space.
    void smallInputsStillWork() {
        const QString a = m_dir.filePath(QStringLiteral("a.txt"));
        const QString b = m_dir.filePath(QStringLiteral("b.txt"));
        for (const auto& [path, text] : {std::pair{a, QByteArray("begin\nx := 1;\nend\n")},
                                         std::pair{b, QByteArray("begin\nx := 2;\nend\n")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        QCOMPARE(runLimited(QStringLiteral("sv-diff"), {a, b}, 256).exitCode, 0);
        QCOMPARE(runLimited(QStringLiteral("sv-compare"), {a, b}, 256).exitCode, 0);
        QCOMPARE(runLimited(QStringLiteral("sv-tokens"), {a}, 256).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestToolInputs)
#include "tst_toolinputs.moc"
