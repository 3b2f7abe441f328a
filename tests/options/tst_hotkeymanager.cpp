/*
 * Checks THotKeyManager against a fake SystemKeyGrabber that writes every request into a
 * DesktopRecord, so each test can compare what the manager asked of the desktop with what it
 * should have asked. Registration is expected to take a named atom first and then grab the
 * combination, giving the atom back when the grab is refused. Releasing must run in reverse order
 * of registration, both through UnregisterAllKeys and on destruction. Presses are fed in through
 * pressed on the fake and must reach OnHotKeyPressed only for combinations that are still
 * registered.
 */
#include "options/hotkeymanager.h"

#include <QSignalSpy>
#include <QTest>

using namespace sv::options;

namespace {

// Records what the manager asks of the desktop; refuses the combinations it is told to.
struct DesktopRecord {
    QStringList atoms;
    QList<quint16> deletedAtoms;
    QList<Shortcut> grabs;
    QList<Shortcut> ungrabs;
    // Combinations that grab turns down; a test fills this before building the manager.
    QList<Shortcut> refused;
};

class RecordingGrabber : public SystemKeyGrabber {
public:
    // Holds only a reference, so the record must outlive the grabber, which the manager owns once
    // it is handed over.
    explicit RecordingGrabber(DesktopRecord& record) : m_record(record) {}
    quint16 addAtom(const QString& name) override {
        m_record.atoms << name;
        // Numbers atoms from 0xC001 upward, one per name asked for, so a test can predict the
        // identifier RegisterSystemKey returns.
        return static_cast<quint16>(0xC000 + m_record.atoms.size());
    }
    void deleteAtom(quint16 atom) override { m_record.deletedAtoms << atom; }
    bool grab(const KeyCombination& combination) override {
        const Shortcut value = fromKeyCombination(combination);
        // A refused combination is never recorded as grabbed, which lets a test check the
        // manager's cleanup after a failed grab.
        if (m_record.refused.contains(value))
            return false;
        m_record.grabs << value;
        return true;
    }
    void ungrab(const KeyCombination& combination) override {
        m_record.ungrabs << fromKeyCombination(combination);
    }

private:
    DesktopRecord& m_record;
};

} // namespace

class TestHotKeyManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void combination_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<int>("key");
        // The modifier bits sit above the key byte: 0xC041 splits into key 0x41 (65) and bits
        // 0xC000, which become flags 3, while 0x2000 alone becomes 4 and 0x10000 alone becomes 8.
        QTest::newRow("Ctrl+Alt+A") << 0xC041u << 3u << 65;
        QTest::newRow("Shift+F7") << 0x2076u << 4u << 118;
        QTest::newRow("Win+F2") << 0x10071u << 8u << 113;
        QTest::newRow("all four") << 0x1E041u << 15u << 65;
        QTest::newRow("no modifiers") << 118u << 0u << 118;
    }

    void combination() {
        QFETCH(uint, value);
        QFETCH(uint, flags);
        QFETCH(int, key);
        const KeyCombination combination = toKeyCombination(value);
        QCOMPARE(combination.flags, flags);
        QCOMPARE(combination.key, key);
        // Converting back must give the value the row started from, so the mapping loses nothing
        // for these rows.
        QCOMPARE(fromKeyCombination(combination), value);
    }

    void registerTakesANamedIdentifier() {
        DesktopRecord record;
        THotKeyManager manager(std::make_unique<RecordingGrabber>(record));
        const quint16 id = manager.RegisterSystemKey(0xC041);
        // The first atom of a fresh record, hence 0xC001.
        QCOMPARE(id, quint16(0xC001));
        // The atom name ends in the combination written in decimal: 0xC041 is 49217.
        QCOMPARE(record.atoms, QStringList{QStringLiteral("HotKeyManagerHotKey49217")});
        QCOMPARE(record.grabs, QList<Shortcut>{0xC041});
        QCOMPARE(manager.registrations().size(), size_t(1));
        QCOMPARE(manager.registrations().front().value, Shortcut(0xC041));
        QCOMPARE(manager.registrations().front().id, id);
    }

    void refusedCombinationGivesZero() {
        DesktopRecord record;
        record.refused << 0xC041;
        THotKeyManager manager(std::make_unique<RecordingGrabber>(record));
        QCOMPARE(manager.RegisterSystemKey(0xC041), quint16(0));
        // The atom taken before the refused grab must be handed back.
        QCOMPARE(record.deletedAtoms, QList<quint16>{0xC001});
        QVERIFY(manager.registrations().empty());
        // Nothing registered, nothing to release.
        manager.UnregisterAllKeys();
        QVERIFY(record.ungrabs.isEmpty());
    }

    void noKeyIsNeverRegistered_data() {
        QTest::addColumn<uint>("value");
        QTest::newRow("zero") << 0u;
        // Modifier bits with a key byte of 0 count as no key, and are turned away before any atom
        // is taken.
        QTest::newRow("modifiers only") << 0xC000u;
    }

    void noKeyIsNeverRegistered() {
        QFETCH(uint, value);
        DesktopRecord record;
        THotKeyManager manager(std::make_unique<RecordingGrabber>(record));
        QCOMPARE(manager.RegisterSystemKey(value), quint16(0));
        QVERIFY(record.atoms.isEmpty());
        QVERIFY(record.grabs.isEmpty());
    }

    void unregisterReleasesLastFirst() {
        DesktopRecord record;
        THotKeyManager manager(std::make_unique<RecordingGrabber>(record));
        const quint16 first = manager.RegisterSystemKey(0xC041);
        const quint16 second = manager.RegisterSystemKey(118);
        manager.UnregisterAllKeys();
        // Releasing runs in reverse: the later 118 is ungrabbed, and its atom deleted, before
        // 0xC041.
        QCOMPARE(record.ungrabs, (QList<Shortcut>{118, 0xC041}));
        QCOMPARE(record.deletedAtoms, (QList<quint16>{second, first}));
        QVERIFY(manager.registrations().empty());
    }

    void destructionReleasesEveryKey() {
        DesktopRecord record;
        {
            THotKeyManager manager(std::make_unique<RecordingGrabber>(record));
            QVERIFY(manager.RegisterSystemKey(0x10071) != 0);
        }
        // Leaving the scope destroys the manager, which must ungrab on its own without
        // UnregisterAllKeys being called.
        QCOMPARE(record.ungrabs, QList<Shortcut>{0x10071});
    }

    void pressesOfRegisteredKeysOnly() {
        DesktopRecord record;
        auto grabber = std::make_unique<RecordingGrabber>(record);
        RecordingGrabber* desktop = grabber.get();
        THotKeyManager manager(std::move(grabber));
        const quint16 id = manager.RegisterSystemKey(0xC041);
        QSignalSpy spy(&manager, &THotKeyManager::OnHotKeyPressed);
        desktop->pressed(toKeyCombination(0xC041));
        // Same key byte with a different set of modifiers, so it must not match 0xC041.
        desktop->pressed(toKeyCombination(0x4041)); // not registered
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 0xC041u);
        // The signal carries the combination as its first argument and the registration's id as
        // its second.
        QCOMPARE(spy.at(0).at(1).value<quint16>(), id);
        manager.UnregisterAllKeys();
        // Once the key is released, a press of the same combination must be ignored.
        desktop->pressed(toKeyCombination(0xC041));
        QCOMPARE(spy.count(), 1);
    }
};

// Runs the slots under a core application without any GUI.
QTEST_GUILESS_MAIN(TestHotKeyManager)
#include "tst_hotkeymanager.moc"
