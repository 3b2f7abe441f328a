#include "filebytes.h"

#include "common/tracelog.h"
#include "options/hotkeymanager.h"
#include "options/x11hotkeys.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::options;

// Without an X server (here the offscreen platform, as in a Wayland session without XWayland)
// no key is registered, and the log says why once.
class TestNoDisplayKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedAndLoggedOnce() {
        QVERIFY(QGuiApplication::platformName() != QStringLiteral("xcb"));
        QTemporaryDir dir;
        sv::TraceLog log;
        QVERIFY(log.open(dir.filePath(QStringLiteral("log.txt"))));
        sv::installTraceLog(&log);
        {
            THotKeyManager manager(createSystemKeyGrabber());
            QCOMPARE(manager.RegisterSystemKey(0xC041), quint16(0));
            manager.UnregisterAllKeys();
            QCOMPARE(manager.RegisterSystemKey(0x10071), quint16(0));
            QVERIFY(manager.registrations().empty());
        }
        sv::installTraceLog(nullptr);
        log.close();
        const QList<QByteArray> lines = readBytes(dir.filePath(QStringLiteral("log.txt"))).split('\n');
        int said = 0;
        for (const QByteArray& line : lines)
            said += line.contains("System-wide key not registered: no X11 display") ? 1 : 0;
        QCOMPARE(said, 1);
    }

    void keyNamesWithoutX11() {
        // Qt's key texts still name the keys; the punctuation keys keep Qt's names.
        const KeyboardNames names = layoutKeyboardNames();
        QCOMPARE(names.ctrlName(), QStringLiteral("Ctrl"));
        QCOMPARE(ParseHotKey(QStringLiteral("Ctrl+Alt+Return"), names), Shortcut(0xC00D));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestNoDisplayKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nodisplaykeys.moc"
