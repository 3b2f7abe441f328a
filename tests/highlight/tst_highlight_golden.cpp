// Runs the sv-tokens tool over every script in data/ and compares its listing with the reference
// beside it. After a deliberate change, regenerate with regen_refs.sh and review the diff.
#include <QDir>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kTool = QStringLiteral(SV_BIN_DIR "/sv-tokens");

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Result runTool(const QStringList& arguments) {
    QProcess process;
    process.start(kTool, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listing_data();
    void listing();
    void toolErrors();
};

void TestGolden::listing_data() {
    QTest::addColumn<QString>("script");
    const QDir data(QStringLiteral(SV_TESTDATA_DIR));
    const QStringList scripts = data.entryList({u"*.wld"_s}, QDir::Files, QDir::Name);
    QVERIFY(scripts.size() >= 4);
    for (const QString& name : scripts)
        QTest::newRow(qPrintable(name)) << data.filePath(name);
}

void TestGolden::listing() {
    QFETCH(QString, script);
    QFile refFile(script.chopped(4) + u".ref"_s);
    QVERIFY2(refFile.open(QIODevice::ReadOnly), qPrintable(refFile.fileName()));
    const QList<QByteArray> expected = refFile.readAll().split('\n');

    const Result result = runTool({script});
    QCOMPARE(result.exitCode, 0);
    const QList<QByteArray> actual = result.out.split('\n');
    // Line by line, so a failure names the first token that differs.
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

void TestGolden::toolErrors() {
    const Result noArgument = runTool({});
    QCOMPARE(noArgument.exitCode, 2);
    QVERIFY(noArgument.err.startsWith("usage: sv-tokens FILE"));

    const Result missing = runTool({QStringLiteral(SV_TESTDATA_DIR "/no-such-script.wld")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.out.isEmpty());
    QVERIFY(!missing.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestGolden)
#include "tst_highlight_golden.moc"
