/*
 * Checks the mapping between packed shortcut values and Qt key sequences, and the text parsers and
 * formatter built on it. A value is a key code with modifier flags added above it, as the rows
 * show: Ctrl+Alt+A is 0xC041, Alt+Down 0x8028 and Shift+BkSp 0x2008. initTestCase loads the
 * keyboard names once, and every parse and format call uses them. Later tests apply command
 * shortcuts from an options set to QAction objects found by object name and check each action's
 * resulting key. The last test converts packed colours to QColor and back.
 */
#include "options/keysequence.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace sv::options;

class TestKeySequence : public QObject {
    Q_OBJECT

private:
    // Key and modifier names read by ParseHotKey, ParseShortcut and FormatShortcut; filled once
    // before the first test and shared by all of them.
    KeyboardNames m_names;

private Q_SLOTS:
    void initTestCase() { m_names = systemKeyboardNames(); }

    void conversion_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QKeySequence>("sequence");
        // From the rows, Ctrl adds 0x4000 and Alt adds 0x8000 to the key code, so Ctrl+Alt+A is
        // 0x4000 + 0x8000 + 0x41 = 0xC041.
        QTest::newRow("Ctrl+Alt+A") << 0xC041u << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A);
        QTest::newRow("Alt+Down") << 0x8028u << QKeySequence(Qt::ALT | Qt::Key_Down);
        QTest::newRow("F7") << 118u << QKeySequence(Qt::Key_F7);
        QTest::newRow("F24") << 135u << QKeySequence(Qt::Key_F24);
        QTest::newRow("Shift+BkSp") << 0x2008u << QKeySequence(Qt::SHIFT | Qt::Key_Backspace);
        QTest::newRow("Enter") << 13u << QKeySequence(Qt::Key_Return);
        // The Win flag sits above 16 bits: 0x10000 plus F2's code 0x71, which is F7's 118 (0x76)
        // less five.
        QTest::newRow("Win+F2") << 0x10071u << QKeySequence(Qt::META | Qt::Key_F2);
        // Keypad keys keep Qt's KeypadModifier in both directions: Alt with keypad 1 is 0x8061,
        // which is not the top-row 1 (0x31 in the shifted digit row below).
        QTest::newRow("keypad digit")
            << 0x8061u << QKeySequence(QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_1));
        QTest::newRow("keypad plus") << 0x406Bu
                                     << QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier,
                                                                     Qt::Key_Plus));
        QTest::newRow("minus key") << 0x40BDu << QKeySequence(Qt::CTRL | Qt::Key_Minus);
        QTest::newRow("media key") << 179u << QKeySequence(Qt::Key_MediaTogglePlayPause);
        // An empty sequence and the value 0 map to each other, so 0 stands for no shortcut.
        QTest::newRow("none") << 0u << QKeySequence();
    }

    // Each row is checked both ways, so every pair here must map one-to-one.
    void conversion() {
        QFETCH(uint, value);
        QFETCH(QKeySequence, sequence);
        QCOMPARE(toKeySequence(value), sequence);
        QCOMPARE(fromKeySequence(sequence), value);
    }

    // Key events as X11 reports them, recorded by a key sequence field.
    void recordedKeys_data() {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<uint>("value");
        // Qt records the shifted symbol "!", but the value stores the key under it: Shift plus
        // 0x31.
        QTest::newRow("shifted digit") << QKeySequence(Qt::SHIFT | Qt::Key_Exclam) << 0x2031u;
        QTest::newRow("shifted bracket") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceLeft) << 0x60DBu;
        // Backtab comes back as Shift with the Tab code 9.
        QTest::newRow("back tab") << QKeySequence(Qt::SHIFT | Qt::Key_Backtab) << 0x2009u;
        // Keypad Enter and keypad Home drop the KeypadModifier and give the plain codes 13 and 36,
        // unlike the keypad digit and plus rows above, which keep it.
        QTest::newRow("keypad enter") << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << 13u;
        QTest::newRow("keypad home") << QKeySequence(Qt::KeypadModifier | Qt::Key_Home) << 36u;
        // A key with no matching code gives 0 for the whole sequence, so the Ctrl is dropped as
        // well.
        QTest::newRow("no virtual key") << QKeySequence(Qt::CTRL | Qt::Key_Dead_Grave) << 0u;
        // Only the first chord is stored: Ctrl+K, Ctrl+D gives Ctrl+K alone, 0x404B.
        QTest::newRow("second chord ignored")
            << QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D) << 0x404Bu;
    }

    // Checked one way only, so these sequences need not come back from toKeySequence unchanged.
    void recordedKeys() {
        QFETCH(QKeySequence, sequence);
        QFETCH(uint, value);
        QCOMPARE(fromKeySequence(sequence), value);
    }

    // The names Qt shows must carry the hot-key parser just as a keyboard layout would.
    void systemNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("hotKey");
        QTest::newRow("Ctrl+Alt+A") << QStringLiteral("Ctrl+Alt+A") << 0xC041u;
        QTest::newRow("Alt+Down") << QStringLiteral("Alt+Down") << 0x8028u;
        QTest::newRow("Win+F2") << QStringLiteral("Win+F2") << 0x10071u;
        QTest::newRow("Qt's page name") << QStringLiteral("Ctrl+PgDown") << 0x4022u;
        // Qt's short name and the layout's long name for the same key must give the same value,
        // 0x4022 here.
        QTest::newRow("layout's page name") << QStringLiteral("Ctrl+Page Down") << 0x4022u;
        QTest::newRow("Qt's Enter") << QStringLiteral("Ctrl+Return") << 0x400Du;
        // Super is read as Win and gives the same value as the Win+F2 row.
        QTest::newRow("Super") << QStringLiteral("Super+F2") << 0x10071u;
        QTest::newRow("keypad plus") << QStringLiteral("Shift+Num +") << 0x206Bu;
        QTest::newRow("punctuation") << QStringLiteral("Alt+;") << 0x80BAu;
        // Text that names no key, or that holds a name the parser does not know, gives 0 rather
        // than a partial value.
        QTest::newRow("lone modifier") << QStringLiteral("Ctrl") << 0u;
        QTest::newRow("unknown modifier") << QStringLiteral("Foo+A") << 0u;
    }

    void systemNames() {
        QFETCH(QString, text);
        QFETCH(uint, hotKey);
        // Rows whose value has the Win flag skip the ParseShortcut check. In every other row
        // ParseShortcut must agree with ParseHotKey, with one exception: a lone "Ctrl" gives 0 as
        // a hot key but 17 as a command shortcut.
        QCOMPARE(ParseHotKey(text, m_names), hotKey);
        // Command shortcuts read the same keys, apart from the Win key they cannot hold.
        if (!(hotKey & kShortcutWin))
            QCOMPARE(ParseShortcut(text, m_names),
                     hotKey == 0 && text == QStringLiteral("Ctrl") ? 17u : hotKey);
    }

    // Every key Qt can name survives the dialog's path: key sequence, stored text, both parsers,
    // key sequence again.
    void storedTextRoundTrip() {
        // Counts the codes that have a Qt sequence. Each of the 248 codes from 8 to 255 is tried
        // with Ctrl and Alt held.
        int named = 0;
        for (int key = 8; key <= 255; ++key) {
            const Shortcut value = static_cast<Shortcut>(key) | kShortcutCtrl | kShortcutAlt;
            const QKeySequence sequence = toKeySequence(value);
            // Codes with no Qt key are skipped and are not counted.
            if (sequence.isEmpty())
                continue;
            const QString text = FormatShortcut(fromKeySequence(sequence), m_names);
            QVERIFY2(!text.isEmpty(), qPrintable(sequence.toString()));
            ++named;
            // The parser returns keypad digits as top-row digits. For example, Ctrl+Alt with code
            // 97 is 0xC061 and is expected back as 0xC031, since 97 - 96 + 48 = 49.
            const Shortcut expected = key >= 96 && key <= 105 ? value - 96 + 48 : value;
            QVERIFY2(ParseShortcut(text, m_names) == expected, qPrintable(text));
            // The system-wide parser knows the layout's names only: our short names that Qt spells
            // otherwise ("BkSp") give no key, never another one.
            const Shortcut hotKey = ParseHotKey(text, m_names);
            QVERIFY2(hotKey == 0 || hotKey == expected, qPrintable(text));
            // Digits, letters, and F1 to F24 (codes 112 to 135, with F7 = 118 and F24 = 135 as in
            // the rows above) must also be known to the system-wide parser; other keys may give 0
            // there.
            if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 112 && key <= 135))
                QVERIFY2(hotKey == expected, qPrintable(text));
            QCOMPARE(fromKeySequence(toKeySequence(ParseShortcut(text, m_names))), expected);
        }
        // More than 100 of the 248 codes must get a text, so a mapping that names almost nothing
        // fails.
        QVERIFY(named > 100);
    }

    // Without a settings file each command gets its built-in key; the design's own keys go.
    void defaultCommandShortcuts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("shortcut");
        const auto row = [](const char* action, QKeySequence shortcut) {
            QTest::newRow(action) << QString::fromLatin1(action) << shortcut;
        };
        row("ASave_Execute", {});
        row("AReport_Delete", {});
        row("ADatabase_Load", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
        row("ADatabase_Add", {});
        row("ADatabase_Delete", {});
        row("AViewTabs_Performance", QKeySequence(Qt::ALT | Qt::Key_P));
        row("AViewTabs_Trades", QKeySequence(Qt::ALT | Qt::Key_T));
        row("AViewTabs_Profit", QKeySequence(Qt::ALT | Qt::Key_O));
        row("AViewTabs_Script", QKeySequence(Qt::ALT | Qt::Key_E));
        row("AViewTabs_Comparison", QKeySequence(Qt::ALT | Qt::Key_C));
        row("ACompare_First", QKeySequence(Qt::ALT | Qt::Key_1));
        row("ACompare_Second", QKeySequence(Qt::ALT | Qt::Key_2));
        row("ACompare_Compare", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
        row("ACompare_NextDiff", QKeySequence(Qt::ALT | Qt::Key_Down));
        row("ACompare_PrevDiff", QKeySequence(Qt::ALT | Qt::Key_Up));
        row("AView_Note", QKeySequence(Qt::Key_F7));
        row("AView_ReportsPanel", QKeySequence(Qt::Key_F8));
        row("AView_DataPanel", QKeySequence(Qt::Key_F9));
        row("AView_ReportsAndDataPanel", QKeySequence(Qt::Key_F10));
        row("AView_FullScreen", QKeySequence(Qt::Key_F11));
        row("AOptions_Options", QKeySequence(Qt::Key_F12));
    }

    void defaultCommandShortcuts() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, shortcut);
        QObject window;
        std::map<Command, QAction*> actions;
        // The Options command comes first, followed by one entry per hot-key command.
        QList<Command> commands{Command::AOptions_Options};
        for (const HotKeyCommand& command : hotKeyCommands())
            commands.append(command.command);
        for (Command command : commands) {
            auto* a = new QAction(&window);
            a->setObjectName(QLatin1String(commandSpec(command).name));
            // Each action starts with a key set by the design: F12 for Options, Ctrl+S for the
            // rest. A row that expects an empty sequence therefore shows that applying the options
            // cleared that key.
            a->setShortcut(command == Command::AOptions_Options ? QKeySequence(Qt::Key_F12)
                                                                : QKeySequence(Qt::CTRL | Qt::Key_S));
            // The object name taken from commandSpec is what findChild looks up at the end.
            actions[command] = a;
        }
        // Looks up the action by command; operator[] answers null for a command that has no action
        // here.
        const auto actionOf = [&](Command command) { return actions[command]; };
        QTemporaryDir dir;
        // The file is never written, so ReadOptions finds no file and gives its defaults.
        const Options options = ReadOptions(IniFile(dir.filePath(QStringLiteral("sb.ini"))));
        // Both passes run, AddCommand first, so every listed command receives its key.
        applyCommandShortcuts(actionOf, options, m_names, CommandShortcuts::AddCommand);
        applyCommandShortcuts(actionOf, options, m_names, CommandShortcuts::OtherCommands);
        QCOMPARE(window.findChild<QAction*>(action)->shortcut(), shortcut);
    }

    void addCommandAppliedAlone() {
        QObject window;
        auto* add = new QAction(&window);
        add->setObjectName(QStringLiteral("ASave_Execute"));
        auto* load = new QAction(&window);
        load->setObjectName(QStringLiteral("ADatabase_Load"));
        const auto actionOf = [&](Command command) -> QAction* {
            return command == Command::ASave_Execute    ? add
                   : command == Command::ADatabase_Load ? load
                                                        : nullptr;
        };
        Options options = defaultOptions();
        // Lower-case text still parses. Only ASave_Execute is set, and ADatabase_Load, although
        // actionOf reaches it, keeps its empty shortcut in this pass.
        options.strHotKeysSaveReports = QStringLiteral("ctrl+alt+a");
        applyCommandShortcuts(actionOf, options, m_names, CommandShortcuts::AddCommand);
        QCOMPARE(add->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
        QVERIFY(load->shortcut().isEmpty());
        // Text that fails to parse clears the key applied just before instead of keeping it.
        options.strHotKeysSaveReports = QStringLiteral("Foo+A");
        applyCommandShortcuts(actionOf, options, m_names, CommandShortcuts::AddCommand);
        QVERIFY(add->shortcut().isEmpty());
    }

    void colors() {
        // Colour values keep red in the low byte: 0x0000FF is pure red, and 8388736 = 0x800080 is
        // red 128 with blue 128.
        QCOMPARE(toQColor(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(toQColor(8388736), QColor(128, 0, 128));
        // In the other direction, red 1, green 2, blue 3 packs as 0x030201.
        QCOMPARE(fromQColor(QColor(1, 2, 3)), 0x030201u);
        QCOMPARE(fromQColor(toQColor(8421376)), 8421376u);
    }
};

QTEST_MAIN(TestKeySequence)
#include "tst_keysequence.moc"
