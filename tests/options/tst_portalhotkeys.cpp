/*
 * Runs THotKeyManager with a PortalKeyGrabber against a fake GlobalShortcuts portal on a private
 * dbus-daemon. initTestCase starts the daemon and registers the fake under the portal's service
 * name. Each test gets a fresh manager with a 2-second answer timeout, and the fake's records and
 * switches are reset. The fake answers CreateSession and BindShortcuts with a request path and
 * then, unless silenced, sends a Response signal on that path. It records bindings and closed
 * sessions and can send Activated signals, which the manager turns into OnHotKeyPressed.
 */
#include "options/hotkeymanager.h"
#include "options/portalhotkeys.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace sv::options;

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// A desktop portal of the test's own: sessions, bindings and closings recorded; it refuses or stays
// silent when told to, and fires shortcuts on demand.
class FakePortal : public QDBusVirtualObject {
public:
    struct Binding {
        QString session;
        QString id;
        QString description;
        QString trigger;
    };

    // m_bus is the connection the fake is registered on, and activate sends its signals through
    // it.
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // The tests set and read these directly, and init clears them before each test.
    QList<Binding> bindings;
    QStringList closed;
    // refuse makes BindShortcuts answer with response code 1. silent sends no Response at all, so
    // the client waits out its timeout.
    bool refuse = false;
    bool silent = false;

    void activate(const QString& session, const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        // Sends the session path, the shortcut id, a zero timestamp and empty options.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        m_bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // The request path uses the caller's unique bus name without its leading colon and with
        // dots turned into underscores, so ":1.42" becomes "1_42".
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString member = message.member();
        // Close needs only an empty reply and a record of its path; it creates no request object.
        if (member == QStringLiteral("Close")) {
            closed << message.path();
            connection.send(message.createReply());
            return true;
        }
        QVariantMap results;
        uint code = 0;
        QString token;
        if (member == QStringLiteral("CreateSession")) {
            // The session path is built from the client's session_handle_token and returned in the
            // Response results.
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(0));
            token = options.value(QStringLiteral("handle_token")).toString();
            results[QStringLiteral("session_handle")] =
                portalPath + QStringLiteral("/session/") + sender + QLatin1Char('/') +
                options.value(QStringLiteral("session_handle_token")).toString();
        } else if (member == QStringLiteral("BindShortcuts")) {
            const QList<QVariant> arguments = message.arguments();
            const QString session = qdbus_cast<QDBusObjectPath>(arguments.at(0)).path();
            // Each element is a structure of a shortcut id and a property map, from which the
            // description and preferred_trigger are kept.
            const QDBusArgument list = arguments.at(1).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                Binding binding{session, {}, {}, {}};
                QVariantMap properties;
                list.beginStructure();
                list >> binding.id >> properties;
                list.endStructure();
                binding.description = properties.value(QStringLiteral("description")).toString();
                binding.trigger = properties.value(QStringLiteral("preferred_trigger")).toString();
                bindings << binding;
            }
            list.endArray();
            // The handle_token sits in the options map, which is the fourth argument.
            token = qdbus_cast<QVariantMap>(arguments.at(3)).value(QStringLiteral("handle_token")).toString();
            code = refuse ? 1 : 0;
        } else {
            // Any other method is left unhandled.
            return false;
        }
        // The reply carries the request path the client listens on, and the Response follows on
        // that same path.
        const QString request = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (!silent) {
            QDBusMessage response = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << results;
            connection.send(response);
        }
        return true;
    }

private:
    QDBusConnection m_bus;
};

} // namespace

// The desktop portal's global shortcuts, against a fake portal on a private session bus.
class TestPortalHotKeys : public QObject {
    Q_OBJECT

private:
    // The daemon runs for the whole test object, and every connection uses the address it prints.
    QProcess m_daemon;
    QString m_address;
    // m_manager is declared after m_portal, so it is destroyed first; cleanup and cleanupTestCase
    // also reset it explicitly.
    std::unique_ptr<FakePortal> m_portal;
    std::unique_ptr<THotKeyManager> m_manager;

    // Connects under the name "client", which the grabber and the isAvailable checks use.
    [[nodiscard]] QDBusConnection client() const {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
    }

private Q_SLOTS:
    void initTestCase() {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(m_daemon.waitForStarted(5000));
        // With --print-address the daemon writes its address as the first line, and QTRY_VERIFY
        // keeps polling until that line arrives.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());

        QDBusConnection bus = client();
        QVERIFY(bus.isConnected());
        // No portal service is registered yet, so the grabber must report the portal as absent.
        QVERIFY(!PortalKeyGrabber::isAvailable(bus));

        QDBusConnection portalBus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        m_portal = std::make_unique<FakePortal>(portalBus);
        // SubPath lets this one object answer for the request and session paths below the portal
        // path as well.
        QVERIFY(portalBus.registerVirtualObject(portalPath, m_portal.get(), QDBusConnection::SubPath));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QVERIFY(PortalKeyGrabber::isAvailable(bus));
    }

    void cleanupTestCase() {
        // The manager goes first, while the bus it talks to still exists; the daemon is killed
        // last.
        m_manager.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        m_portal.reset();
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    void init() {
        m_portal->bindings.clear();
        m_portal->closed.clear();
        m_portal->refuse = false;
        m_portal->silent = false;
        // 2000 ms bounds each wait for a portal Response, and portalThatNeverAnswers runs into
        // this limit.
        m_manager = std::make_unique<THotKeyManager>(
            std::make_unique<PortalKeyGrabber>(client(), std::chrono::milliseconds(2000)));
    }

    void cleanup() { m_manager.reset(); }

    void triggerText_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("trigger");
        // Modifiers are written in upper case, letters in lower case, and Win as LOGO.
        QTest::newRow("Ctrl+Alt+K") << 0xC04Bu << "CTRL+ALT+k";
        QTest::newRow("Win+F2") << 0x10071u << "LOGO+F2";
        QTest::newRow("Shift+BkSp") << 0x2008u << "SHIFT+BackSpace";
        QTest::newRow("digit") << 0x4031u << "CTRL+1";
        // A key the portal has no name for gives empty text.
        QTest::newRow("no name") << 0x40BAu << "";
    }

    void triggerText() {
        QFETCH(uint, value);
        QFETCH(QString, trigger);
        QCOMPARE(PortalKeyGrabber::triggerText(toKeyCombination(value)), trigger);
    }

    void boundKeyFires() {
        const quint16 id = m_manager->RegisterSystemKey(0xC04B);
        QVERIFY(id != 0);
        QCOMPARE(m_portal->bindings.size(), 1);
        const FakePortal::Binding binding = m_portal->bindings.first();
        // The trigger sent to the portal is the same text that triggerText builds for this value.
        QCOMPARE(binding.trigger, QStringLiteral("CTRL+ALT+k"));
        QCOMPARE(binding.description, QStringLiteral("Add Report"));

        QSignalSpy spy(m_manager.get(), &THotKeyManager::OnHotKeyPressed);
        // An id the manager never bound must not fire, so the spy count has to reach exactly 1.
        m_portal->activate(binding.session, QStringLiteral("12345")); // not ours
        m_portal->activate(binding.session, binding.id);
        QTRY_COMPARE(spy.count(), 1);
        // The signal carries the key value first and the registration id second.
        QCOMPARE(spy.at(0).at(0).toUInt(), 0xC04Bu);
        QCOMPARE(spy.at(0).at(1).value<quint16>(), id);
    }

    void unregisterClosesTheSession() {
        QVERIFY(m_manager->RegisterSystemKey(0xC04B) != 0);
        const QString session = m_portal->bindings.first().session;
        m_manager->UnregisterAllKeys();
        // UnregisterAllKeys closes the session the key was bound in.
        QTRY_COMPARE(m_portal->closed, QStringList{session});
        QSignalSpy spy(m_manager.get(), &THotKeyManager::OnHotKeyPressed);
        m_portal->activate(session, m_portal->bindings.first().id);
        // A later key of a live session shows the closed one was passed over.
        QVERIFY(m_manager->RegisterSystemKey(0x10071) != 0);
        m_portal->activate(m_portal->bindings.last().session, m_portal->bindings.last().id);
        // Exactly one signal, for Win+F2.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 0x10071u);
    }

    void refusedByThePortal() {
        m_portal->refuse = true;
        // A refused binding gives id 0, and the session opened for it is closed.
        QCOMPARE(m_manager->RegisterSystemKey(0xC04B), quint16(0));
        QTRY_COMPARE(m_portal->closed.size(), 1);
        QVERIFY(m_manager->registrations().empty());
    }

    void portalThatNeverAnswers() {
        m_portal->silent = true;
        // CreateSession gets no Response, so BindShortcuts is never sent and the call returns 0.
        QCOMPARE(m_manager->RegisterSystemKey(0xC04B), quint16(0));
        QVERIFY(m_portal->bindings.isEmpty());
    }
};

int main(int argc, char** argv) {
    // QCoreApplication supplies the event loop that D-Bus replies and the QTRY macros are
    // processed on.
    QCoreApplication app(argc, argv);
    TestPortalHotKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portalhotkeys.moc"
