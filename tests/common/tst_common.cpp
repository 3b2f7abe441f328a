/*
 * Checks the shared helpers. These are the trace log's line form, its flushing and on/off switch,
 * and how it reports files and folders it cannot write. The tests also cover separators taken from
 * a locale, reading a currency symbol from a registry text file, the program version text,
 * choosing program and resource folders from where the executable sits, and routing command errors
 * to an installed sink. File tests work in QTemporaryDir scratch folders. The entries helper lists
 * everything under a root, so programFolders can tell exactly what chooseProgramFolders created.
 */
#include "common/commandguard.h"
#include "common/formatsnapshot.h"
#include "common/programfolder.h"
#include "common/programversion.h"
#include "common/tracelog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <unistd.h>

using namespace sv;

class TestCommon : public QObject {
    Q_OBJECT

    static QStringList entries(const QString& base) {
        // Recursive and without "." and "..". The base prefix is cut off, so with base "/tmp/x/"
        // the folder "/tmp/x/data" is listed as "data".
        QStringList found;
        for (QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            found << it.next().mid(base.size());
        return found;
    }

private Q_SLOTS:
    void logLineForm_data() {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("line");
        // Milliseconds are padded to three digits, and the separator applies only between hours,
        // minutes and seconds; a dot always precedes the milliseconds. Lines end in CRLF.
        QTest::newRow("colon") << QChar(u':') << QStringLiteral("07:05:09.042 Load report\r\n");
        QTest::newRow("dot") << QChar(u'.') << QStringLiteral("07.05.09.042 Load report\r\n");
    }
    void logLineForm() {
        QFETCH(QChar, separator);
        QTEST(TraceLog::formatLine(QTime(7, 5, 9, 42), separator, QStringLiteral("Load report")), "line");
    }

    void logWritesFlushedLinesAndObeysSwitch() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        TraceLog log;
        QVERIFY(log.open(path));
        log.write(QStringLiteral("first"));
        // While disabled, lines are dropped, not held back: "hidden" never appears.
        log.setEnabled(false);
        log.write(QStringLiteral("hidden"));
        log.setEnabled(true);
        log.write(QStringLiteral("second"));
        // Lines are on disk before the log is closed.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The final newline leaves an empty third piece, so three pieces mean two lines; each
        // keeps its '\r'.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(" first\r"));
        QVERIFY(lines[1].endsWith(" second\r"));
    }

    void unwritableLogNeverStopsTheProgram() {
        TraceLog log;
        // /dev/full opens, but every write to it fails for lack of space; the test is skipped
        // where it does not exist.
        if (!log.open(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QVERIFY(log.problem().isEmpty());
        // All these writes fail; none may throw or close the log.
        for (int i = 0; i < 10000; ++i)
            log.write(QStringLiteral("disk is full"));
        QVERIFY(log.isOpen());
        // The user learns that the log is lost and where.
        QVERIFY2(log.problem().contains(QStringLiteral("/dev/full")), qPrintable(log.problem()));
        QVERIFY(log.problem().contains(QStringLiteral("writable")));
    }

    void logInAFolderThatCannotBeWrittenSaysWhich() {
        QTemporaryDir dir;
        TraceLog log;
        // A name below a file is no folder, for root as for anyone.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The open fails because "plain" is a file, and the problem must name that path.
        QVERIFY(!log.open(dir.filePath(QStringLiteral("plain/log.txt"))));
        QVERIFY2(log.problem().contains(dir.filePath(QStringLiteral("plain"))), qPrintable(log.problem()));
        // Writing after a failed open must do nothing and not throw.
        log.write(QStringLiteral("goes nowhere"));
        // A later successful open clears the earlier problem.
        QVERIFY(log.open(dir.filePath(QStringLiteral("log.txt"))));
        QVERIFY(log.problem().isEmpty());
    }

    void timeSeparatorFromLocale() {
        // fi_FI writes times with "." and en_US with ":", so the separator comes from the locale,
        // not a fixed value.
        QCOMPARE(FormatSnapshot::fromLocale(QLocale(QStringLiteral("fi_FI"))).timeSeparator,
                 QStringLiteral("."));
        QCOMPARE(FormatSnapshot::fromLocale(QLocale(QStringLiteral("en_US"))).timeSeparator,
                 QStringLiteral(":"));
        QCOMPARE(FormatSnapshot::fromLocale(QLocale(QStringLiteral("de_DE"))).decimalSeparator,
                 QStringLiteral(","));
    }

    void hostCurrencySymbol() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user.reg"));
        QFile reg(path);
        QVERIFY(reg.open(QIODevice::WriteOnly));
        // CurrencySymbol appears under two keys; only the host program's own key counts. Its value
        // is an escaped code that must become one character with that code. A missing file gives
        // an empty string.
        reg.write("WINE REGISTRY Version 2\n\n"
                  "[Software\\\\Other] 1700000000\n\"CurrencySymbol\"=\"X\"\n\n"
                  "[Software\\\\Wealth-Lab\\\\Wealth-Lab Developer 3.0] 1700000000\n"
                  "#time=1d9a\n\"Other\"=\"1\"\n\"CurrencySymbol\"=\"\\x20ac\"\n");
        reg.close();
        QCOMPARE(readHostCurrencySymbol(path), QString(QChar(0x20ac)));
        QCOMPARE(readHostCurrencySymbol(dir.filePath(QStringLiteral("missing.reg"))), QString());
    }

    void versionText_data() {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("text");
        // The minor part is padded to two digits and the fourth part to four; the third part is
        // not shown. A fourth part longer than four digits, such as 12345, is kept whole.
        QTest::newRow("1.10.0.25") << QList<int>{1, 10, 0, 25} << QStringLiteral("1.10.0025");
        QTest::newRow("none") << QList<int>{0, 0, 0, 0} << QStringLiteral("0.00.0000");
        QTest::newRow("patch hidden") << QList<int>{2, 3, 7, 12345} << QStringLiteral("2.03.12345");
    }
    void versionText() {
        QFETCH(QList<int>, parts);
        QTEST(formatProgramVersion(parts[0], parts[1], parts[2], parts[3]), "text");
    }

    // Folder layouts under a scratch root: where the executable sits, whether the resources are
    // beside it, whether that folder is writable; and where the program writes and reads.
    void programFolders_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("resourcesBeside");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("resources");
        QTest::newRow("build folder") << "build/bin" << true << true << "build/bin/"
                                      << "build/bin/";
        QTest::newRow("read-only portable copy") << "opt/sv" << true << false << "data/"
                                                 << "opt/sv/";
        // Writable or not (root writes anywhere), an installed program writes only to the data folder.
        QTest::newRow("installed") << "usr/lib/stratovault" << false << false << "data/"
                                   << "usr/share/stratovault/";
        QTest::newRow("installed, writable") << "usr/lib/stratovault" << false << true << "data/"
                                             << "usr/share/stratovault/";
    }
    void programFolders() {
        QFETCH(QString, executable);
        QFETCH(bool, resourcesBeside);
        QFETCH(bool, writable);
        QFETCH(QString, program);
        QFETCH(QString, resources);
        // As root, the folder stays writable, so the read-only portable case cannot be made; the
        // installed rows give data/ either way and still run.
        if (!writable && ::geteuid() == 0 && resourcesBeside)
            QSKIP("root writes into any folder");
        QTemporaryDir root;
        const QString base = root.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(base + executable));
        QVERIFY(QDir().mkpath(base + "usr/share/stratovault"));
        const QString shipped =
            base + (resourcesBeside ? executable : QStringLiteral("usr/share/stratovault"));
        // An empty dictionary file marks where the resources are shipped.
        QFile dictionary(shipped + "/dictionary");
        QVERIFY(dictionary.open(QIODevice::WriteOnly));
        dictionary.close();
        // Drops write permission on the executable's folder for the read-only rows.
        if (!writable)
            QVERIFY(QFile::setPermissions(base + executable, QFile::ReadOwner | QFile::ExeOwner));

        const QStringList before = entries(base);
        const ProgramFolders folders = chooseProgramFolders(base + executable, base + "data");
        // Permissions are restored before the comparisons, so a failing check still leaves a
        // folder that QTemporaryDir can remove.
        QFile::setPermissions(base + executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(folders.program, base + program);
        QCOMPARE(folders.resources, base + resources);
        QVERIFY(QFileInfo(folders.program).isDir());
        // The data folder is the only thing made.
        QStringList added = entries(base);
        for (const QString& entry : before)
            added.removeOne(entry);
        // Only when the program folder is data/ may "data" be the single new entry; otherwise
        // nothing may be created.
        QCOMPARE(added, program == QStringLiteral("data/") ? QStringList{"data"} : QStringList{});
    }

    void commandErrorsGoToTheSink() {
        // Without a sink the error reaches the caller.
        installErrorSink({});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, guarded([] { throw std::runtime_error("no sink"); })());

        QStringList received;
        installErrorSink([&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                received << QString::fromUtf8(e.what());
            }
        });
        bool ranAfter = false;
        // With a sink installed, the exception goes to the sink instead of being thrown, and
        // runCommand still runs afterwards.
        guarded([] { throw std::runtime_error("disk full"); })();
        runCommand([&] { ranAfter = true; });
        // Clears the sink again so later code sees errors thrown as before.
        installErrorSink({});
        QCOMPARE(received, QStringList{QStringLiteral("disk full")});
        QVERIFY(ranAfter);
    }
};

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
