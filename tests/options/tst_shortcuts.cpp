/*
 * Checks the two text parsers of key combinations, ParseShortcut for command keys and ParseHotKey
 * for system-wide keys, together with FormatShortcut and HotKeyKeyName, against fixed key-name
 * tables built here instead of a live keyboard. The tables index names by key code. A shortcut
 * value keeps the key code in its low byte and, as the rows show, adds 0x2000 for Shift, 0x4000
 * for Ctrl, 0x8000 for Alt and 0x10000 for Win. formatThenParse ties both sides together for keys
 * 8 to 255: what FormatShortcut writes must parse back to the same command key.
 */
#include "options/shortcuts.h"

#include <QTest>

using namespace sv::options;

namespace {

// Key names as a US English layout gives them, with the media keys unnamed or one character long.
KeyboardNames englishLayout() {
    KeyboardNames names;
    // Stores a name at the slot of its key code; codes not set here keep whatever a default
    // KeyboardNames holds.
    const auto set = [&](int key, const char* name) {
        names.keys[static_cast<size_t>(key)] = QString::fromUtf8(name);
    };
    set(8, "Backspace");
    set(9, "Tab");
    set(13, "Enter");
    set(16, "Shift");
    set(17, "Ctrl");
    set(18, "Alt");
    set(27, "Esc");
    set(32, "Space");
    // The cursor block takes codes 33 to 40 in this order, so Page Down is 34 and Down is 40.
    const char* cursor[] = {"Page Up", "Page Down", "End", "Home", "Left", "Up", "Right", "Down"};
    for (int i = 0; i < 8; ++i)
        set(33 + i, cursor[i]);
    set(45, "Insert");
    set(46, "Delete");
    // Digits and letters are named by their own character, and their key codes equal those
    // characters' codes, e.g. 'A' is 65.
    for (int key = '0'; key <= '9'; ++key)
        names.keys[static_cast<size_t>(key)] = QChar(key);
    for (int key = 'A'; key <= 'Z'; ++key)
        names.keys[static_cast<size_t>(key)] = QChar(key);
    // Keypad digits sit at 96 to 105 as "Num 0" to "Num 9".
    for (int i = 0; i <= 9; ++i)
        names.keys[static_cast<size_t>(96 + i)] = QStringLiteral("Num %1").arg(i);
    set(106, "Num *");
    set(107, "Num +");
    set(109, "Num -");
    // F1 to F24 take codes 112 to 135, so F7 is 118 and F2 is 113 (0x71).
    for (int i = 1; i <= 24; ++i)
        names.keys[static_cast<size_t>(111 + i)] = QStringLiteral("F%1").arg(i);
    set(173, "·");
    set(174, "Quieter");
    set(186, ";");
    set(187, "=");
    set(188, ",");
    return names;
}

KeyboardNames germanLayout() {
    KeyboardNames names = englishLayout();
    // Only Shift, Ctrl, Alt and Page Down are renamed; every other name comes from the English
    // table.
    names.keys[16] = QStringLiteral("Umschalt");
    names.keys[17] = QStringLiteral("Strg");
    names.keys[18] = QStringLiteral("ALT");
    names.keys[34] = QStringLiteral("Bild-Ab");
    return names;
}

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT

private:
    // Built once per test object and shared by every test function that parses or formats with the
    // English names.
    const KeyboardNames m_english = englishLayout();

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("shortcut"); // ParseShortcut
        QTest::addColumn<uint>("hotKey");   // ParseHotKey
        const auto row = [](const char* text, uint shortcut, uint hotKey) {
            QTest::newRow(text) << QString::fromUtf8(text) << shortcut << hotKey;
        };
        // 0xC041 is Ctrl 0x4000 plus Alt 0x8000 plus 'A' 0x41; letter case of both the modifiers
        // and the key is ignored by both parsers.
        row("Ctrl+Alt+A", 0xC041, 0xC041);
        row("CTRL+ALT+A", 0xC041, 0xC041);
        row("ctrl+alt+a", 0xC041, 0xC041);
        row("Alt+Down", 0x8028, 0x8028);
        row("ALT+Down", 0x8028, 0x8028);
        row("F7", 118, 118);
        row("f11", 122, 122);
        // The caret form of Ctrl is known to the command-key parser only.
        row("^A", 0x4041, 0);
        row("ALT+p", 0x8050, 0x8050);
        row("Alt+P", 0x8050, 0x8050);
        row("CTRL+ALT+L", 0xC04C, 0xC04C);
        // "Del" is a command-key spelling of key 46 (0x2E); the system-wide parser needs the
        // layout's "Delete".
        row("Shift+Ctrl+Alt+Del", 0xE02E, 0);
        row("Shift+Ctrl+Alt+Delete", 0xE02E, 0xE02E);
        row("Alt+Shift+1", 0xA031, 0xA031);
        // Win is known to the system-wide parser only: 0x10000 plus F2's 0x71 gives 0x10071.
        row("Win+F2", 0, 0x10071);
        row("Foo+A", 0, 0);
        // A modifier's exact name alone is nothing for the system-wide key; in other letter cases it
        // is looked up like any key name and gives the modifier key itself.
        row("Ctrl", 17, 0);
        row("ctrl", 17, 17);
        row("Win", 0, 0);
        row("Super", 0, 0);
        row("Super+F2", 0, 0x10071);
        row("Foo+Ctrl+A", 0, 0);
        row("Ctrl+Foo+A", 0, 0);
        // A trailing "+" with no key after it gives nothing in either parser.
        row("Ctrl+", 0, 0);
        row("Ctrl+Alt+", 0, 0);
        row("", 0, 0);
        row("Ctrl+Foo", 0, 0);
        // Our written names are the layout's only where they agree with it ("PgDn" is "Page Down"
        // to the layout); the spellings of Qt and of the layout give the same key in both parsers.
        row("Alt+PgDn", 0x8022, 0);
        row("BkSp", 8, 0);
        row("Ctrl+Page Down", 0x4022, 0x4022);
        row("Alt+PgDown", 0x8022, 0x8022);
        row("Enter", 13, 13);
        row("Return", 13, 13);
        row("Ctrl+return", 0x400D, 0x400D);
        row("Escape", 27, 27);
        row("Shift+Insert", 0x202D, 0x202D);
        row("Backspace", 8, 8);
        // The layout's names of other keys, and the keypad plus that the split at "+" cuts up.
        row("Ctrl+;", 0x40BA, 0x40BA);
        // "Num +" holds the separator itself, yet both parsers read it as key 107, here under Ctrl
        // as 0x406B.
        row("Ctrl+Num +", 0x406B, 0x406B);
        row("Num +", 107, 107);
        // Spaces around the names are accepted by the system-wide parser only.
        row(" Ctrl + Alt + A ", 0, 0xC041);
        // Key names absent from the table still give a system-wide key (166 here), but no command
        // key.
        row("Browser Back", 0, 166);
        row("Volume Mute", 0, 173);
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(uint, shortcut);
        QFETCH(uint, hotKey);
        QCOMPARE(ParseShortcut(text, m_english), shortcut);
        QCOMPARE(ParseHotKey(text, m_english), hotKey);
    }

    void format_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+Alt+A") << 0xC041u << QStringLiteral("Ctrl+Alt+A");
        // Modifiers are written in the fixed order Shift, Ctrl, Alt, whatever order the bits would
        // suggest.
        QTest::newRow("modifier order") << 0xE028u << QStringLiteral("Shift+Ctrl+Alt+Down");
        // 0x8061 is Alt with keypad 1 (97), written like the main-row digit as "Alt+1".
        QTest::newRow("keypad digit") << 0x8061u << QStringLiteral("Alt+1");
        QTest::newRow("F7") << 118u << QStringLiteral("F7");
        QTest::newRow("F24") << 135u << QStringLiteral("F24");
        // Written names such as "BkSp" and "PgDn" are this program's, not the layout's "Backspace"
        // and "Page Down".
        QTest::newRow("editing keys") << 0x2008u << QStringLiteral("Shift+BkSp");
        QTest::newRow("page down") << 34u << QStringLiteral("PgDn");
        QTest::newRow("layout name") << 0x40BAu << QStringLiteral("Ctrl+;");
        // The Win bit is dropped when writing: 0x10071 gives only "F2".
        QTest::newRow("win bit not written") << 0x10071u << QStringLiteral("F2");
        QTest::newRow("no key") << 0x4000u << QString();
        // A key whose table entry is empty, here 0xFF, produces no text at all, modifiers
        // included.
        QTest::newRow("key without name") << 0x40FFu << QString();
    }

    void format() {
        QFETCH(uint, value);
        QFETCH(QString, text);
        QCOMPARE(FormatShortcut(value, m_english), text);
    }

    // Whatever the options dialog stores reads back as the same command key; as the system-wide
    // key it gives the same key or none, never another one.
    void formatThenParse() {
        for (int key = 8; key <= 255; ++key) {
            // No modifier, Shift, Ctrl+Alt and Shift+Ctrl+Alt.
            for (const Shortcut modifiers : {0u, 0x2000u, 0xC000u, 0xE000u}) {
                const Shortcut value = static_cast<Shortcut>(key) | modifiers;
                const QString text = FormatShortcut(value, m_english);
                if (text.isEmpty())
                    continue;
                // Keypad digits are written as main-row digits, so they read back as 48 to 57,
                // e.g. 0x8061 writes "Alt+1" and parses as 0x8031 = 0x8061 - 96 + 48.
                const Shortcut expected = key >= 96 && key <= 105 ? value - 96 + 48 : value;
                QVERIFY2(ParseShortcut(text, m_english) == expected, qPrintable(text));
                const Shortcut hotKey = ParseHotKey(text, m_english);
                // The system-wide parser may refuse our spellings such as "PgDn" and return 0, but
                // must never return a different key.
                QVERIFY2(hotKey == 0 || hotKey == expected, qPrintable(text));
                // Letters, digits and function keys are named alike by both.
                if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 112 && key <= 135))
                    QVERIFY2(hotKey == expected, qPrintable(text));
            }
        }
    }

    void localizedModifierNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("hotKey");
        // 0x6041 is Ctrl 0x4000 plus Shift 0x2000 plus 'A' 0x41, with the German names in place of
        // the English ones.
        QTest::newRow("localized") << QStringLiteral("Strg+Umschalt+A") << 0x6041u;
        // Win, Alt and lower-case "strg" combine to 0x10000 + 0x8000 + 0x4000 + 'B' 0x42 =
        // 0x1C042.
        QTest::newRow("mixed") << QStringLiteral("strg+Alt+Win+B") << 0x1C042u;
        QTest::newRow("capital win") << QStringLiteral("WIN+ALT+C") << 0x18043u;
        QTest::newRow("lone localized modifier") << QStringLiteral("Strg") << 0u;
        QTest::newRow("localized modifier in other case") << QStringLiteral("strg") << 17u;
        // "Bild-Ab" is the German table's name of key 34, so under Ctrl it gives 0x4022.
        QTest::newRow("localized key name") << QStringLiteral("Strg+Bild-Ab") << 0x4022u;
    }

    void localizedModifierNames() {
        QFETCH(QString, text);
        QFETCH(uint, hotKey);
        // germanLayout builds a new table on every row.
        QCOMPARE(ParseHotKey(text, germanLayout()), hotKey);
    }

    void winName() {
        QCOMPARE(m_english.winName(), QStringLiteral("Win"));
        // The German table is expected to give "WIN" though it renames only Shift, Ctrl, Alt and
        // Page Down.
        QCOMPARE(germanLayout().winName(), QStringLiteral("WIN"));
    }

    void keyNames_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("letter") << 65 << QStringLiteral("A");
        QTest::newRow("cursor block") << 34 << QStringLiteral("Page Down");
        // Key 166 has no entry in the table, yet a name is expected for it.
        QTest::newRow("unnamed media key") << 166 << QStringLiteral("Browser Back");
        // Key 173's single-character entry is not used; a longer name is expected instead.
        QTest::newRow("one-character media name") << 173 << QStringLiteral("Volume Mute");
        QTest::newRow("named media key") << 174 << QStringLiteral("Quieter");
        // Key 183 has no entry in the table either and still gets a name.
        QTest::newRow("last media key") << 183 << QStringLiteral("Start Application 2");
        // Key 184, unnamed in the table, gets no name.
        QTest::newRow("unnamed other key") << 184 << QString();
    }

    void keyNames() {
        QFETCH(int, key);
        QFETCH(QString, name);
        QCOMPARE(HotKeyKeyName(key, m_english), name);
    }
};

// The tests need no application object, only the tables built above.
QTEST_APPLESS_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
