/*
 * Exercises system-wide keys against a live X server: keys are parsed with the names of the
 * server's own layout, grabbed through a THotKeyManager built on the system key grabber, and
 * pressed by a separate X client that holds the focus. Each test function gets a fresh manager in
 * init and loses it in cleanup. Registration is expected to return a non-zero id that is an X atom
 * named after the shortcut value. The OnHotKeyPressed signal must then carry that value and id.
 * The later tests check grab conflicts in both directions.
 */
#include "../capture/privatedisplay.h"
#include "xclient.h"

#include "options/hotkeymanager.h"
#include "options/x11hotkeys.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace sv::options;

using Symbols = std::vector<xcb_keysym_t>;
// Lets a vector of key symbols serve as a column of test data.
Q_DECLARE_METATYPE(Symbols)

// System-wide keys on a real X server of this test alone: grabbed on the root window, pressed by
// another client while this program has no window in front.
class TestX11HotKeys : public QObject {
    Q_OBJECT

private:
    KeyboardNames m_names;
    std::unique_ptr<THotKeyManager> m_manager;

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Names come from the server's current layout, not from a fixed table.
        m_names = layoutKeyboardNames();
    }
    // A new manager for every test function, destroyed after it, so no test sees another's
    // registrations.
    void init() { m_manager = std::make_unique<THotKeyManager>(createSystemKeyGrabber()); }
    void cleanup() { m_manager.reset(); }

    void layoutNames() {
        // The US layout of the virtual server: punctuation from its key symbols, modifiers by name.
        QCOMPARE(m_names.keys[186], QStringLiteral(";"));
        QCOMPARE(m_names.keys[222], QStringLiteral("'"));
        QCOMPARE(m_names.ctrlName(), QStringLiteral("Ctrl"));
        QCOMPARE(ParseHotKey(QStringLiteral("Ctrl+;"), m_names), Shortcut(0x40BA));
    }

    void pressReachesTheProgram_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Symbols>("keys");
        QTest::addColumn<xcb_keysym_t>("lock");
        // Not Ctrl+Alt and a function key: the server switches terminals on those.
        const Symbols ctrlAltK{keysym::controlL, keysym::altL, keysym::k};
        // Rows with a lock key have it switched on before the press and off after it, so the grab
        // must also catch the combination with that lock modifier set.
        QTest::newRow("Ctrl+Alt+K") << "Ctrl+Alt+K" << ctrlAltK << xcb_keysym_t(0);
        QTest::newRow("Caps Lock on") << "Ctrl+Alt+K" << ctrlAltK << keysym::capsLock;
        QTest::newRow("Num Lock on") << "Ctrl+Alt+K" << ctrlAltK << keysym::numLock;
        QTest::newRow("Alt+F5") << "Alt+F5" << Symbols{keysym::altL, keysym::f5} << keysym::numLock;
        QTest::newRow("Super as Win") << "Super+F2" << Symbols{keysym::superL, keysym::f2} << xcb_keysym_t(0);
        QTest::newRow("Shift+Ctrl+A")
            << "Shift+Ctrl+A" << Symbols{keysym::shiftL, keysym::controlL, keysym::a} << keysym::capsLock;
    }

    void pressReachesTheProgram() {
        QFETCH(QString, text);
        QFETCH(Symbols, keys);
        QFETCH(xcb_keysym_t, lock);
        OtherXClient other;
        QVERIFY(other.isConnected());
        other.showFocusedWindow();
        QVERIFY(other.hasFocus());

        const Shortcut value = ParseHotKey(text, m_names);
        QVERIFY(value != 0);
        const quint16 id = m_manager->RegisterSystemKey(value);
        QVERIFY(id != 0);
        // The id is looked up as an atom from the other connection, so the atom name must be known
        // to the whole server.
        QCOMPARE(other.atomName(id), QStringLiteral("HotKeyManagerHotKey") + QString::number(value));

        QSignalSpy spy(m_manager.get(), &THotKeyManager::OnHotKeyPressed);
        if (lock)
            other.press({lock});
        // An unregistered combination is pressed first; a count of exactly one shows that it did
        // not fire.
        other.press({keysym::controlL, keysym::a}); // not registered
        other.press(keys);
        if (lock)
            other.press({lock});
        // Waits while the event loop runs, since the key event arrives asynchronously from the
        // server.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), value);
        QCOMPARE(spy.at(0).at(1).value<quint16>(), id);
        // The program must react without taking the focus from the other client's window.
        QVERIFY(other.hasFocus());
    }

    void atomNameOfCtrlAltA() {
        OtherXClient other;
        const quint16 id = m_manager->RegisterSystemKey(0xC041);
        QVERIFY(id != 0);
        // 0xC041 is 49152 + 65 = 49217, the decimal value in the atom name.
        QCOMPARE(other.atomName(id), QStringLiteral("HotKeyManagerHotKey49217"));
    }

    void heldByAnotherClient() {
        OtherXClient other;
        // Control together with Mod1, the mask of Ctrl+Alt.
        const quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QVERIFY(other.grab(keysym::f9, ctrlAlt));
        QCOMPARE(m_manager->RegisterSystemKey(ParseHotKey(QStringLiteral("Ctrl+Alt+F9"), m_names)),
                 quint16(0));
        // A refused key must leave no registration behind.
        QVERIFY(m_manager->registrations().empty());
        // What was refused leaves the other client's grab alone.
        QVERIFY(!OtherXClient().grab(keysym::f9, ctrlAlt));
        other.ungrab(keysym::f9, ctrlAlt);
        QVERIFY(m_manager->RegisterSystemKey(ParseHotKey(QStringLiteral("Ctrl+Alt+F9"), m_names)) != 0);
    }

    void releasedKeyIsFreeForOthers() {
        const quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QVERIFY(m_manager->RegisterSystemKey(ParseHotKey(QStringLiteral("Ctrl+Alt+F5"), m_names)) != 0);
        OtherXClient other;
        QVERIFY(!other.grab(keysym::f5, ctrlAlt));
        // The manager is expected to hold the Caps Lock variant too, so that one is refused as
        // well.
        QVERIFY(!other.grab(keysym::f5, ctrlAlt | XCB_MOD_MASK_LOCK));
        m_manager->UnregisterAllKeys();
        // After UnregisterAllKeys both the plain and the Caps Lock variants are free again.
        QVERIFY(other.grab(keysym::f5, ctrlAlt));
        QVERIFY(other.grab(keysym::f5, ctrlAlt | XCB_MOD_MASK_LOCK));
    }
};

int main(int argc, char* argv[]) {
    // The display object is built first and destroyed last, since locals are destroyed in reverse
    // order.
    PrivateDisplay display;
    QGuiApplication app(argc, argv);
    TestX11HotKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11hotkeys.moc"
