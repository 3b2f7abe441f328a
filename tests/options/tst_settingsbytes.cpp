// Saving the options keeps the bytes of every known key whose value the user did not change:
// values spelled otherwise than we would write them, and texts that are no UTF-8.
#include "options/formoptions.h"
#include "options/inifile.h"
#include "options/keysequence.h"
#include "options/options.h"
#include "options/shortcuts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::options;

namespace {

// Known keys in spellings this program would not write, and one foreign key.
const QByteArray kSettings = "[Script]\r\n"
                             "strScriptFontName=Caf\xe9 Mono\r\n"
                             "[TreeScript]\r\n"
                             "intTreeScriptRowHeight= +018\r\n"
                             "blTreeScriptRow=7\r\n"
                             "clrTreeScriptFontPos=00255\r\n"
                             "[HotKeys]\r\n"
                             "strHotKeysLoadDatabase=alt+ctrl+l\r\n"
                             "Foreign=\xff\xfe\r\n";

// Gives an empty array when the file cannot be opened, so lostLines then reports every non-empty
// line of the settings as lost.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of `settings` missing from `saved`.
QList<QByteArray> lostLines(const QByteArray& settings, const QByteArray& saved) {
    // Splitting at '\n' alone leaves each line's '\r' in place, so a line only counts as kept when
    // the saved text also ends it with CRLF.
    const QList<QByteArray> kept = saved.split('\n');
    QList<QByteArray> lost;
    // Each line is looked up anywhere in the saved text, so moved lines still count as kept;
    // neither order nor the number of copies is checked.
    for (const QByteArray& line : settings.split('\n'))
        if (!kept.contains(line))
            lost << line;
    return lost;
}

} // namespace

// Every test starts from the bytes of kSettings and compares the saved result with them line by
// line.
class TestSettingsBytes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unchangedValuesKeepTheirBytes() {
        IniDocument ini = IniDocument::fromUtf8(kSettings);
        // The options read are written back untouched, so every line must survive, the foreign
        // key's non-UTF-8 bytes and the Latin-1 font name included.
        WriteOptions(ini, ReadOptions(ini));
        QCOMPARE(lostLines(kSettings, ini.toUtf8()), QList<QByteArray>());
    }

    void changedValuesAreWritten_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("written");
        // Each row pairs an original line with the line expected once that key's value changes; no
        // other line may differ.
        QTest::newRow("text") << QByteArray("strScriptFontName=Caf\xe9 Mono")
                              << QByteArray("strScriptFontName=Mono");
        QTest::newRow("integer") << QByteArray("intTreeScriptRowHeight= +018")
                                 << QByteArray("intTreeScriptRowHeight=19");
        QTest::newRow("boolean") << QByteArray("blTreeScriptRow=7") << QByteArray("blTreeScriptRow=0");
        // The test sets 0x00FF00, which is 65280 in decimal, the form expected in the file.
        QTest::newRow("colour") << QByteArray("clrTreeScriptFontPos=00255")
                                << QByteArray("clrTreeScriptFontPos=65280");
    }
    void changedValuesAreWritten() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, written);
        IniDocument ini = IniDocument::fromUtf8(kSettings);
        Options options = ReadOptions(ini);
        // The key is the text before '=', e.g. "blTreeScriptRow=0" gives "blTreeScriptRow"; it
        // picks the field to change, and the last branch serves the colour row.
        const QByteArray key = written.left(written.indexOf('='));
        if (key == "strScriptFontName")
            options.strScriptFontName = QStringLiteral("Mono");
        else if (key == "intTreeScriptRowHeight")
            options.intTreeScriptRowHeight = 19;
        else if (key == "blTreeScriptRow")
            options.blTreeScriptRow = false;
        else
            options.clrTreeScriptFontPos = 0x00FF00;
        WriteOptions(ini, options);
        const QByteArray saved = ini.toUtf8();
        // The expected lost line gets its '\r' back, since lostLines splits at '\n' only.
        QCOMPARE(lostLines(kSettings, saved), QList<QByteArray>{line + '\r'});
        // The new value must be written with the same CRLF ending as the rest of the file.
        QVERIFY(saved.contains(written + "\r\n"));
    }

    // Options > OK without a change: the font the system lacks, the hot key Qt spells otherwise and
    // every other known key keep their bytes.
    void okWithoutChangesKeepsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sb.ini"));
        QFile file(path);
        // The raw bytes go to disk as they are, so the dialog reads the same non-UTF-8 texts as a
        // user's file would hold.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSettings);
        file.close();
        IniFile settings(path);
        Options model;
        QStringList bold;
        QStringList color;
        const KeyboardNames names;
        TFormOptions form(OptionsTarget{model,
                                        settings,
                                        bold,
                                        color,
                                        dir.filePath(QStringLiteral("stlbold")),
                                        dir.filePath(QStringLiteral("stlcolor")),
                                        names,
                                        {},
                                        {}});
        // Confirms the dialog without touching any field, then the file is read back from disk.
        form.confirm();
        QCOMPARE(lostLines(kSettings, contentOf(path)), QList<QByteArray>());
    }
};

QTEST_MAIN(TestSettingsBytes)
#include "tst_settingsbytes.moc"
