/*
 * Tests IniFile and IniDocument on a file in a temporary folder, mostly by comparing the exact
 * bytes on disk before and after a change. IniDocument parses and rewrites text in memory, and
 * IniFile ties such a document to a path, picking up edits made on disk since its last call and
 * saving through update, which takes a function that edits the document. The rules checked are
 * these: lines that are not touched keep their bytes, names match without regard to case, and
 * malformed values fall back to the caller's default. Any failed or refused save must leave the
 * old file whole, with no extra file beside it.
 */
#include "filebytes.h"
#include "options/inifile.h"

#include "options/filemodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace sv::options;

class TestIniFile : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole test object; init removes sb.ini before every test function and
    // every data row, so each one starts without the file.
    QTemporaryDir m_dir;

    [[nodiscard]] QString iniPath() const { return m_dir.filePath(QStringLiteral("sb.ini")); }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        QFile::remove(iniPath());
    }

    // Writing changes our keys in place and keeps every other line as it was.
    void writeKeepsOtherText_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // A null array means no file is written at all; new sections appear in the order they were
        // first written, separated by a blank line.
        QTest::newRow("empty file") << QByteArray() << QByteArray("[Main]\nblMainLog=1\n\n[Form]\nTop=7\n");
        // Foreign text, including blanks after a value, must stay byte for byte, and a section
        // missing from the file goes at the end after a blank line.
        QTest::newRow("foreign sections and comments")
            << QByteArray("; written by hand\n[Other]\nx = keep me \n\n[Form]\nLeft=3\n")
            << QByteArray("; written by hand\n[Other]\nx = keep me "
                          "\n\n[Form]\nLeft=3\nTop=7\n\n[Main]\nblMainLog=1\n");
        // Existing headers and keys keep their spelling; only the value changes.
        QTest::newRow("case of existing names kept")
            << QByteArray("[MAIN]\nBLMAINLOG=0\nextra=1\n[form]\ntop=1\n")
            << QByteArray("[MAIN]\nBLMAINLOG=1\nextra=1\n[form]\ntop=7\n");
        // A key new to an existing section goes after that section's last key, ahead of the blank
        // line that parts it from the next section.
        QTest::newRow("new key before the gap to the next section")
            << QByteArray("[Main]\nblMainHint=0\n\n[Form]\nTop=1\n")
            << QByteArray("[Main]\nblMainHint=0\nblMainLog=1\n\n[Form]\nTop=7\n");
        // Neither "[Main" nor "=novalue" counts as a header or a key, so a proper [Main] section
        // is added and blMainLog=5 is left alone.
        QTest::newRow("broken lines kept")
            << QByteArray("garbage\n[Main\nblMainLog=5\n=novalue\n")
            << QByteArray("garbage\n[Main\nblMainLog=5\n=novalue\n\n[Main]\nblMainLog=1\n\n[Form]\nTop=7\n");
        // The Latin-1 and stray bytes must pass through unchanged even though they are not valid
        // UTF-8.
        QTest::newRow("bytes that are not UTF-8 kept")
            << QByteArray("[Other]\nname=caf\xE9 \xFF\xFE\n[Form]\nTop=1\n")
            << QByteArray("[Other]\nname=caf\xE9 \xFF\xFE\n[Form]\nTop=7\n\n[Main]\nblMainLog=1\n");
        // New lines take the file's CRLF endings, and the mark at the start stays where it is.
        QTest::newRow("CRLF and byte order mark kept")
            << QByteArray("\xEF\xBB\xBF[Form]\r\nTop=1\r\n")
            << QByteArray("\xEF\xBB\xBF[Form]\r\nTop=7\r\n\r\n[Main]\r\nblMainLog=1\r\n");
    }

    void writeKeepsOtherText() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isNull())
            writeBytes(iniPath(), before);
        IniFile ini(iniPath());
        ini.update([](IniDocument& doc) {
            doc.writeBool(QStringLiteral("Main"), QStringLiteral("blMainLog"), true);
            doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 7);
        });
        QCOMPARE(readBytes(iniPath()), after);
    }

    void oversizedFileIsNeitherReadNorRewritten() {
        QByteArray big("[Form]\nTop=5\n");
        // The header puts the file 13 bytes past kMaxSize, whatever that limit is.
        big += QByteArray(IniFile::kMaxSize, ';');
        writeBytes(iniPath(), big);
        IniFile ini(iniPath());
        QVERIFY(ini.isOversized());
        QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1), -1);
        QVERIFY_THROWS_EXCEPTION(IniFileError,
                                 ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 7));
        // The refused write must not have touched the file.
        QCOMPARE(readBytes(iniPath()), big);
    }

    void namesMatchWithoutCase_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("as written") << QStringLiteral("ChartEquity") << QStringLiteral("intChartEquityLoad");
        QTest::newRow("lower section")
            << QStringLiteral("chartequity") << QStringLiteral("intChartEquityLoad");
        QTest::newRow("upper key") << QStringLiteral("ChartEquity") << QStringLiteral("INTCHARTEQUITYLOAD");
        QTest::newRow("non-ASCII") << QStringLiteral("ÄRGER") << QStringLiteral("Schlüssel");
    }

    void namesMatchWithoutCase() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        // Blanks around the equals sign are ignored, and ÄRGER and Schlüssel find ärger and
        // SCHLÜSSEL, so case folding reaches beyond ASCII.
        const IniDocument doc =
            IniDocument::fromUtf8("[Chartequity]\nIntChartEquityLoad = "
                                  "1\n[ärger]\nSCHLÜSSEL=1\n[ChartEquity]\nintChartEquityLoad=2\n");
        // The first section of a name wins, as with the classic profile functions.
        QCOMPARE(doc.readInteger(section, key, -1), 1);
    }

    void integerTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        const int fallback = -77;
        QTest::newRow("plain") << QStringLiteral("42") << 42;
        QTest::newRow("blanks") << QStringLiteral("  42 ") << 42;
        QTest::newRow("plus") << QStringLiteral("+7") << 7;
        QTest::newRow("negative") << QStringLiteral("-5") << -5;
        // Written as a sum because 2147483648 does not fit in int, so the literal -2147483648
        // would not have type int.
        QTest::newRow("lowest") << QStringLiteral("-2147483648") << -2147483647 - 1;
        // One past the int maximum must fall back rather than wrap.
        QTest::newRow("too large") << QStringLiteral("2147483648") << fallback;
        QTest::newRow("empty") << QString() << fallback;
        QTest::newRow("trailing text") << QStringLiteral("12pt") << fallback;
        QTest::newRow("inner blank") << QStringLiteral("1 2") << fallback;
        QTest::newRow("hex") << QStringLiteral("0x10") << fallback;
        QTest::newRow("decimal point") << QStringLiteral("1.5") << fallback;
        QTest::newRow("two signs") << QStringLiteral("+-5") << fallback;
        QTest::newRow("lone sign") << QStringLiteral("-") << fallback;
        QTest::newRow("word") << QStringLiteral("yes") << fallback;
        // Only ASCII digits count; digits from another script fall back.
        QTest::newRow("arabic digits") << QStringLiteral("٤٢") << fallback;
    }

    void integerTexts() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const IniDocument doc = IniDocument::fromUtf8("[S]\nk=" + text.toUtf8() + "\n");
        QCOMPARE(doc.readInteger(QStringLiteral("S"), QStringLiteral("k"), -77), expected);
    }

    void typedValues() {
        const IniDocument doc =
            IniDocument::fromUtf8("[S]\nb2=2\nbneg=-1\nb0=0\nbx=x\nc=-16777201\ncbig=16777215\n");
        const QString s = QStringLiteral("S");
        // Any nonzero integer reads as true, negatives included, while a value that is not an
        // integer gives the default, just as a missing key does.
        QCOMPARE(doc.readBool(s, QStringLiteral("b2"), false), true);
        QCOMPARE(doc.readBool(s, QStringLiteral("bneg"), false), true);
        QCOMPARE(doc.readBool(s, QStringLiteral("b0"), true), false);
        QCOMPARE(doc.readBool(s, QStringLiteral("bx"), true), true);
        QCOMPARE(doc.readBool(s, QStringLiteral("missing"), true), true);
        // Colors are stored as signed 32-bit integers: -16777201 taken as unsigned is 2^32 -
        // 16777201 = 0xFF00000F.
        QCOMPARE(doc.readColor(s, QStringLiteral("c"), 0), 0xFF00000Fu);
        QCOMPARE(doc.readColor(s, QStringLiteral("cbig"), 0), 0x00FFFFFFu);

        IniDocument out;
        out.writeColor(s, QStringLiteral("c"), 0xFF00000Fu);
        out.writeBool(s, QStringLiteral("t"), true);
        // Writing reverses that mapping and stores true as 1; a new document gets no blank line
        // after its only section.
        QCOMPARE(out.toUtf8(), QByteArray("[S]\nc=-16777201\nt=1\n"));
    }

    // Keys under a header without its bracket must not be taken for keys of the section before.
    void brokenHeaderHidesItsKeys() {
        // "[Form" lacks its closing bracket, so b=2 belongs to no section, and the line without an
        // equals sign and the line without a key are skipped as well.
        const IniDocument doc =
            IniDocument::fromUtf8("[Main]\na=1\n[Form\nb=2\nno equals sign\n=3\n[Form]\nc=4\n");
        QCOMPARE(doc.keys(QStringLiteral("Main")), QStringList{QStringLiteral("a")});
        QCOMPARE(doc.readInteger(QStringLiteral("Main"), QStringLiteral("b"), 0), 0);
        QCOMPARE(doc.keys(QStringLiteral("Form")), QStringList{QStringLiteral("c")});
    }

    void textsSurviveRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("Tahoma");
        QTest::newRow("inner blanks") << QStringLiteral("Courier New");
        QTest::newRow("outer blanks") << QStringLiteral("  padded ");
        QTest::newRow("quoted") << QStringLiteral("\"quoted\"");
        QTest::newRow("one quote") << QStringLiteral("\"");
        QTest::newRow("equals and semicolon") << QStringLiteral("a=b;c [d]");
        QTest::newRow("non-ASCII") << QStringLiteral("Ärger ✓");
    }

    void textsSurviveRoundTrip() {
        QFETCH(QString, value);
        IniFile ini(iniPath());
        // The value is read back by a fresh IniFile through lower-case names; the default "?"
        // tells a lost key apart from an empty value.
        ini.writeString(QStringLiteral("HotKeys"), QStringLiteral("strHotKeysPasteScriptInWld"), value);
        QCOMPARE(IniFile(iniPath()).readString(QStringLiteral("hotkeys"),
                                               QStringLiteral("strhotkeyspastescriptinwld"),
                                               QStringLiteral("?")),
                 value);
    }

    void unstorableNamesAndValuesRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Stored as written, the line break would put a [Main] header and a key of the value's own
        // into the file.
        QTest::newRow("line break in value")
            << QStringLiteral("S") << QStringLiteral("k") << QStringLiteral("x\n[Main]\nblMainLog=0");
        QTest::newRow("equals in key") << QStringLiteral("S") << QStringLiteral("a=b") << QString();
        QTest::newRow("bracket in section") << QStringLiteral("S]x") << QStringLiteral("k") << QString();
        QTest::newRow("empty key") << QStringLiteral("S") << QString() << QString();
    }

    void unstorableNamesAndValuesRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeBytes(iniPath(), "[S]\nk=1\n");
        IniFile ini(iniPath());
        // Refused before the disk is touched, so the file keeps its bytes.
        QVERIFY_THROWS_EXCEPTION(IniFileError, ini.writeString(section, key, value));
        QCOMPARE(readBytes(iniPath()), QByteArray("[S]\nk=1\n"));
    }

    void handEditsAreSeen() {
        IniFile ini(iniPath());
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 1);
        QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 0), 1);
        // Same size, written at once: nothing but the content tells the two versions apart.
        writeBytes(iniPath(), "[Form]\nTop=2\n");
        // The same IniFile must read the new content here rather than answer from what it saw
        // before.
        QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 0), 2);
        writeBytes(iniPath(), "[Form]\nTop=3\nLeft=4\n");
        // A write starts from the file as it is now, so the hand-made Top=3 and Left=4 are kept.
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Width"), 5);
        QCOMPARE(readBytes(iniPath()), QByteArray("[Form]\nTop=3\nLeft=4\nWidth=5\n"));
    }

    void readingCreatesNoFile() {
        IniFile ini(iniPath());
        QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 500), 500);
        // Reading a missing file gives defaults only and leaves nothing behind.
        QVERIFY(!QFile::exists(iniPath()));
    }

    void writeIntoReadOnlyFolderFails() {
        writeBytes(iniPath(), "[Form]\nTop=1\n");
        // The folder becomes read and search only: sb.ini can still be read, but no new file can
        // be created beside it.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        IniFile ini(iniPath());
        bool thrown = false;
        {
            // Root ignores file modes, so these checks only mean something while the modes are
            // enforced, and the verify stops the test otherwise.
            FileModesEnforced modes;
            QVERIFY2(modes.isEnforced(), "cannot make root obey file modes");
            try {
                ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 2);
            } catch (const IniFileError& error) {
                thrown = true;
                // The error text has to name the file that could not be saved.
                QVERIFY2(QString::fromUtf8(error.what()).contains(iniPath()), error.what());
            }
        }
        // Write access comes back before any check that could end the test early, so the temporary
        // folder can still be removed.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(thrown);
        QCOMPARE(readBytes(iniPath()), QByteArray("[Form]\nTop=1\n"));
        // No temporary or backup file may be left beside sb.ini; Hidden makes the listing include
        // dot files too.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sb.ini")});
    }

    // A file we cannot read must not be replaced by one holding only our keys.
    void unreadableFileIsNotReplaced() {
        writeBytes(iniPath(), "[Form]\nTop=1\n");
        // Write-only: the file exists but its content cannot be read, so a save would have nothing
        // to merge with.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::WriteOwner));
        IniFile ini(iniPath());
        {
            FileModesEnforced modes;
            QVERIFY2(modes.isEnforced(), "cannot make root obey file modes");
            // An unreadable file reads like a missing one and gives the default.
            QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 500), 500);
            QVERIFY_THROWS_EXCEPTION(IniFileError,
                                     ini.writeInteger(QStringLiteral("Main"), QStringLiteral("x"), 1));
        }
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readBytes(iniPath()), QByteArray("[Form]\nTop=1\n"));
    }

    // The disk fills up in the middle of a save: the old file stays whole and no scrap is left.
    void failureWhileWritingKeepsOldFile() {
        const QByteArray old("[Form]\nTop=1\n");
        writeBytes(iniPath(), old);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it
        // turns the overrun into a failed write.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // 256 bytes is far less than 200 keys need, so the save fails partway through.
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool thrown = false;
        try {
            IniFile(iniPath()).update([](IniDocument& doc) {
                for (int i = 0; i < 200; ++i)
                    doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Key%1").arg(i), i);
            });
        } catch (const IniFileError&) {
            thrown = true;
        }
        // The limit and the handler are put back before the checks, since a failing QVERIFY
        // returns at once.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(thrown);
        QCOMPARE(readBytes(iniPath()), old);
        // No partly written temporary file may be left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sb.ini")});
    }

    void changeThatThrowsWritesNothing() {
        writeBytes(iniPath(), "[Form]\nTop=1\n");
        IniFile ini(iniPath());
        // The editing function's own exception must come out of update, and the edit made before
        // it must be dropped.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.update([](IniDocument& doc) {
            doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 2);
            throw std::runtime_error("stop");
        }));
        QCOMPARE(readBytes(iniPath()), QByteArray("[Form]\nTop=1\n"));
    }
};

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
