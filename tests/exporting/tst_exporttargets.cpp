// Exports never replace what they must not: the database being read, any other database, a FIFO, a
// device or a folder; "-" is standard output; the window asks before it replaces a file under the
// name it really writes (the chosen name with the extension added).
#include "common/messagebox.h"
#include "exporting/exportcommands.h"
#include "exporting/exportfile.h"
#include "highlight/attributes.h"
#include "listrows.h"
#include "store/databasefolder.h"
#include "store/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace sv::exporting;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty one give
// the same bytes here.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open is recorded by QVERIFY and ends only this helper, not the calling test; a write
// failure is not checked.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What is at a path, by its type and (for a file) its bytes, without following a link.
QString describe(const QString& path) {
    // lstat, unlike stat, reports a symbolic link itself, so a link that was replaced by a file or
    // folder shows up as a change.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISCHR(info.st_mode))
        return QStringLiteral("device");
    // A regular file is told apart by the hash of its bytes, so rewriting it with other content
    // changes the description, while rewriting it with the same bytes does not.
    return QStringLiteral("file ") + QString::number(qHash(contentOf(path)));
}

} // namespace

// Every test shares m_dir, so targets made for one row stay there for the later rows and tests.
class TestExportTargets : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of table R, the database that every sv-export run reads.
    QString m_database;
    // A second database, used directly as a target and as the source of the copy named like an
    // export.
    QString m_otherDatabase;

    // The special targets, made afresh.
    QString target(const QString& kind, const QString& extension = QStringLiteral(".csv")) {
        if (kind == QLatin1String("database"))
            return m_database;
        if (kind == QLatin1String("other database"))
            return m_otherDatabase;
        // The copy is a real database under an export name, so the window would write straight
        // onto it. QFile::copy does not overwrite, so a repeated call keeps the first copy.
        if (kind == QLatin1String("database named .csv")) {
            const QString path = m_dir.filePath(QStringLiteral("copy") + extension);
            QFile::copy(m_otherDatabase, path);
            return path;
        }
        if (kind == QLatin1String("fifo")) {
            const QString path = m_dir.filePath(QStringLiteral("pipe") + extension);
            // mkfifo fails on an existing path, so the check lets later rows reuse the pipe from
            // an earlier one.
            if (!QFileInfo::exists(path))
                ::mkfifo(QFile::encodeName(path).constData(), 0600);
            return path;
        }
        if (kind == QLatin1String("device")) {
            // A link to the null device: the export would follow it, and the test never risks
            // the real node.
            const QString path = m_dir.filePath(QStringLiteral("device") + extension);
            // QFile::link fails if the path exists, leaving the earlier link in place; the link
            // points to /dev/null, so following it reaches the device.
            QFile::link(QStringLiteral("/dev/null"), path);
            return path;
        }
        // Any other kind, "folder" included, gets a folder carrying the extension; mkpath also
        // succeeds when the folder already exists.
        const QString path = m_dir.filePath(QStringLiteral("folder") + extension);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    // Both fixture databases are written once, before any test, into the same db folder.
    void initTestCase() {
        QDir().mkpath(m_dir.filePath(QStringLiteral("db")));
        const sv::store::DatabaseFolder folder(m_dir.filePath(QStringLiteral("db")));
        sv::store::writeFixtureDatabase(folder, QStringLiteral("R"),
                                        QStringLiteral(SV_RESOURCES_DIR "/dictionary"), 5, 3);
        sv::store::writeFixtureDatabase(folder, QStringLiteral("Other"),
                                        QStringLiteral(SV_RESOURCES_DIR "/dictionary"), 2, 1);
        m_database = folder.tablePath(QStringLiteral("R"));
        m_otherDatabase = folder.tablePath(QStringLiteral("Other"));
        // The sv-export processes started later inherit this environment, so they use the
        // temporary directory as their home.
        qputenv("STRATOVAULT_HOME", m_dir.path().toUtf8());
    }

    // Each row pairs a target kind with text that the error output must contain.
    void svExportRefuses_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("its database") << "database"
                                      << "It is the file being exported.";
        QTest::newRow("another database") << "other database"
                                          << "It is a database.";
        QTest::newRow("fifo") << "fifo"
                              << "not a regular file";
        QTest::newRow("device") << "device"
                                << "not a regular file";
        QTest::newRow("folder") << "folder"
                                << "It is a folder.";
    }
    void svExportRefuses() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString out = target(kind);
        // Taken before the run, so comparing it afterwards catches a replaced file, a removed pipe
        // or a new link target.
        const QString before = describe(out);
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(SV_BIN_DIR "/sv-export"),
                      {m_database, QStringLiteral("reports"), QStringLiteral("csv"), out});
        // False when the process is still running after 60 seconds.
        QVERIFY(process.waitForFinished(60'000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Exit code 1 is the refusal; a crash would fail the exit-status check just above.
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(errors.contains(reason), qPrintable(errors));
        QCOMPARE(describe(out), before);
        // For the device row this proves the export did not write through the link and replace the
        // real node.
        QCOMPARE(describe(QStringLiteral("/dev/null")), QStringLiteral("device"));
        // Nothing was left beside it either.
        QCOMPARE(QDir(QFileInfo(out).path()).entryList({QStringLiteral("*.csv.*")}, QDir::Files),
                 QStringList());
    }

    // With "-" as the target, the rows go to standard output, starting with the CSV header.
    void dashIsStandardOutput() {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(SV_BIN_DIR "/sv-export"),
                      {m_database, QStringLiteral("reports"), QStringLiteral("csv"), QStringLiteral("-")});
        QVERIFY(process.waitForFinished(60'000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().startsWith("Script,Net Profit,"));
        // A file named "-" here would mean the dash was taken as a file name in the working
        // directory.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("-"))));
    }

    // Typing "mine" with *.html chosen writes mine.html; that is the file the question names.
    void windowAsksUnderTheWrittenName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("asked");
        // In the first two rows the file that already exists is the one actually written, so a
        // question is expected. In the third, only the typed name exists, so nothing is asked.
        QTest::newRow("extension added, keep") << "mine"
                                               << "mine.html" << false << true;
        QTest::newRow("extension added, replace") << "mine"
                                                  << "mine.html" << true << true;
        QTest::newRow("typed name exists, written one is new") << "new"
                                                               << "new" << false << false;
    }
    void windowAsksUnderTheWrittenName() {
        QFETCH(QString, chosen);
        QFETCH(QString, existing);
        QFETCH(bool, replace);
        QFETCH(bool, asked);
        // A fresh folder per row, so no row sees another row's files.
        QTemporaryDir folder;
        const QString old = folder.filePath(existing);
        writeFile(old, "keep me");
        QWidget window;
        ExportCommands commands(&window);
        commands.askFileName = [&](const QString&, const QString&, const QString&) {
            return folder.filePath(chosen);
        };
        QStringList questions;
        // Confirmations are recorded, and the return value answers them; other message kinds get
        // the same answer but are not recorded.
        sv::setMessagePresenter([&](sv::MessageKind kind, const QString& text) {
            if (kind == sv::MessageKind::Confirmation)
                questions << text;
            return replace;
        });
        const QString written =
            commands.exportScript({QStringLiteral("begin"), QStringLiteral("end;")}, DocumentFormat::Html,
                                  sv::highlight::HighlightAttributes(), {});
        // Reset before the checks, so a failing check cannot leave a presenter that captures this
        // row's locals.
        sv::setMessagePresenter({});
        const QString expected = folder.filePath(chosen + QStringLiteral(".html"));
        // Nothing was asked: the export went to a new name, and the typed-name file keeps its
        // bytes.
        if (!asked) {
            QVERIFY(questions.isEmpty());
            QCOMPARE(written, expected);
            QCOMPARE(contentOf(old), QByteArray("keep me"));
            return;
        }
        QCOMPARE(questions.size(), 1);
        // The question must name the file being replaced, written with the platform's separators.
        QVERIFY2(questions.first().contains(QDir::toNativeSeparators(old)), qPrintable(questions.first()));
        // Declining returns an empty path and leaves the old content in place; accepting returns
        // the written name.
        QCOMPARE(written, replace ? expected : QString());
        QCOMPARE(contentOf(old) == "keep me", !replace);
    }

    void windowRefusesSpecialTargets_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("database") << "database named .csv";
    }
    void windowRefusesSpecialTargets() {
        QFETCH(QString, kind);
        // The name a CSV export of the window really writes.
        const QString out = target(kind, QStringLiteral(".CSV"));
        const QString before = describe(out);
        QWidget window;
        ExportCommands commands(&window);
        commands.askFileName = [&](const QString&, const QString&, const QString&) { return out; };
        bool asked = false;
        // Any message sets asked and answers yes, so a replace question would lead to writing if
        // it were shown.
        sv::setMessagePresenter([&](sv::MessageKind, const QString&) { return asked = true; });
        ListRows rows = fixtureRows();
        // The refusal surfaces as an ExportError thrown from exportTable.
        QVERIFY_THROWS_EXCEPTION(ExportError, commands.exportTable(rows, ExportFormat::Csv));
        sv::setMessagePresenter({});
        QVERIFY(!asked); // refused outright, not offered for replacing
        QCOMPARE(describe(out), before);
    }
};

// QTEST_MAIN runs every private slot in order, each _data slot feeding the slot of the same name.
QTEST_MAIN(TestExportTargets)
#include "tst_exporttargets.moc"
