/*
 * Registers a system-wide key through the desktop's GlobalShortcuts portal over D-Bus. Each grab
 * turns a key combination into a portal trigger text, creates a portal session and binds one
 * shortcut to it, with an id taken from the combination, and records the session in m_sessions.
 * Portal methods answer later through a Response signal on a request object, so callRequest hooks
 * the shared PortalListener before calling and runs a local event loop until the answer arrives or
 * time runs out. Activated signals reach the listener, which passes them to every live grabber; a
 * grabber calls pressed only for a session and id it made. Closing a session, on ungrab or
 * destruction, releases its binding.
 */
#include "options/portalhotkeys.h"

#include "common/tracelog.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

// One entry of a shortcuts list: its id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Written as a D-Bus structure of a string and a variant map, the element type of the shortcuts
// list that BindShortcuts takes.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets QVariant::fromValue carry the shortcut list; the constructor also registers it with D-Bus
// marshalling.
Q_DECLARE_METATYPE(PortalShortcut)

namespace sv::options {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// The signature of the Activated arguments: session object path, shortcut id, time stamp and
// details map; the hook matches only signals of this shape.
const QString activatedSignature = QStringLiteral("osta{sv}");

} // namespace

// Receives the portal's signals. One for the whole run: Qt forgets a destroyed receiver's signal
// hooks only later, from its bus thread, and would take those of a new receiver at the same address.
class PortalListener : public QObject {
    Q_OBJECT

public:
    static PortalListener& instance() {
        // Created once and never deleted, so it outlives every grabber and keeps one address for
        // the whole run.
        static auto* listener = new PortalListener;
        return *listener;
    }

    std::vector<PortalKeyGrabber*> grabbers;
    // callRequest erases an entry before each call and again once it has read it, so an entry
    // means an answer not yet consumed.
    std::map<QString, std::pair<uint, QVariantMap>> answers; // by request path

public Q_SLOTS:
    void response(uint code, const QVariantMap& results, const QDBusMessage& message) {
        // Keyed by the signal's object path, which is the request path that callRequest waits on.
        answers[message.path()] = std::pair{code, results};
    }
    // Session handle, shortcut id, time stamp, details.
    void activated(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        // The handler needs the session and the id; shorter messages are ignored.
        if (arguments.size() < 2)
            return;
        const QString session = qdbus_cast<QDBusObjectPath>(arguments.at(0)).path();
        const QString id = arguments.at(1).toString();
        // Every grabber sees every activation and filters it against its own sessions.
        for (PortalKeyGrabber* grabber : grabbers)
            grabber->activated(session, id);
    }
};

namespace {

// The request object the portal answers on: fixed by our bus name and the token we pass.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    // The unique name without its leading colon, with dots replaced: ":1.42" becomes "1_42",
    // giving ".../request/1_42/stratovault3" for token "stratovault3".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Calls a portal method that answers through a request object; nothing when the call fails or no
// answer comes in time.
std::optional<std::pair<uint, QVariantMap>> callRequest(QDBusConnection& bus, const QString& token,
                                                        const QString& method, const QVariantList& arguments,
                                                        std::chrono::milliseconds answerTime) {
    PortalListener& listener = PortalListener::instance();
    const QString path = requestPath(bus, token);
    // Listen before calling: the answer may come before the call returns.
    bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), &listener,
                SLOT(response(uint, QVariantMap, QDBusMessage)));
    // Drops an answer left from an earlier call on the same path, so it cannot pass for this
    // call's answer.
    listener.answers.erase(path);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    // The answer is awaited with the event loop turning, as is the Response after it.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui);
    // The wait is skipped when the call failed or the answer is already in.
    if (reply.type() == QDBusMessage::ReplyMessage && !listener.answers.count(path)) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer poll;
        // The slot only fills the map, so the loop checks it every 10 ms to notice the answer.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (listener.answers.count(path))
                loop.quit();
        });
        // Bounds the wait; once answerTime passes the loop ends and the call counts as unanswered.
        timeout.start(answerTime);
        poll.start(10);
        loop.exec();
    }
    // Unhooked on every path, so later signals on this request path are not stored.
    bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), &listener,
                   SLOT(response(uint, QVariantMap, QDBusMessage)));
    const auto answer = listener.answers.find(path);
    if (reply.type() != QDBusMessage::ReplyMessage || answer == listener.answers.end())
        return std::nullopt;
    const auto result = answer->second;
    listener.answers.erase(answer);
    return result;
}

// Builds the key part of a trigger: digits and letters as lower-case characters, F1 to F24 as "F"
// and a number (kF1 + 4 gives "F5"), a few keys by name; any other key gives an empty string,
// which makes grab fail.
QString keyName(int virtualKey) {
    if ((virtualKey >= vk::kDigit0 && virtualKey <= vk::kDigit0 + 9))
        return QString(QChar(virtualKey));
    if (virtualKey >= vk::kLetterA && virtualKey <= vk::kLetterZ)
        return QString(QChar(virtualKey - vk::kLetterA + 'a'));
    if (virtualKey >= vk::kF1 && virtualKey <= vk::kF24)
        return QLatin1Char('F') + QString::number(virtualKey - vk::kF1 + 1);
    struct Named {
        int key;
        const char* name;
    };
    static constexpr Named names[] = {{8, "BackSpace"}, {9, "Tab"},     {13, "Return"}, {27, "Escape"},
                                      {32, "space"},    {33, "Prior"},  {34, "Next"},   {35, "End"},
                                      {36, "Home"},     {37, "Left"},   {38, "Up"},     {39, "Right"},
                                      {40, "Down"},     {45, "Insert"}, {46, "Delete"}};
    for (const Named& n : names) {
        if (n.key == virtualKey)
            return QLatin1String(n.name);
    }
    return {};
}

} // namespace

PortalKeyGrabber::PortalKeyGrabber(QDBusConnection bus, std::chrono::milliseconds answerTime)
    : m_bus(std::move(bus)), m_answerTime(answerTime) {
    // Must be registered before any call sends the shortcut list.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    PortalListener& listener = PortalListener::instance();
    // Each grabber adds itself; the listener forwards activations to all grabbers in this list.
    listener.grabbers.push_back(this);
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"),
                  activatedSignature, &listener, SLOT(activated(QDBusMessage)));
}

PortalKeyGrabber::~PortalKeyGrabber() {
    // Closes each session without waiting for a reply, releasing its binding.
    for (const auto& [session, combination] : m_sessions)
        m_bus.call(
            QDBusMessage::createMethodCall(portalService, session, sessionInterface, QStringLiteral("Close")),
            QDBus::NoBlock);
    PortalListener& listener = PortalListener::instance();
    std::erase(listener.grabbers, this);
    // The Activated hook is removed only when the last grabber is gone.
    if (listener.grabbers.empty())
        m_bus.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"),
                         activatedSignature, &listener, SLOT(activated(QDBusMessage)));
}

bool PortalKeyGrabber::isAvailable(const QDBusConnection& bus) {
    // Available only when the bus is connected and the portal service is registered on it.
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(portalService).value();
}

quint16 PortalKeyGrabber::addAtom(const QString& name) {
    // The same name always gives the same number; new names take increasing numbers from
    // m_nextAtom.
    auto it = m_atoms.find(name);
    if (it == m_atoms.end())
        it = m_atoms.insert(name, m_nextAtom++);
    return it.value();
}

// Does nothing: atoms stay in m_atoms.
void PortalKeyGrabber::deleteAtom(quint16) {}

QString PortalKeyGrabber::triggerText(const KeyCombination& combination) {
    const QString key = keyName(combination.key);
    if (key.isEmpty())
        return {};
    QString text;
    // Modifiers are added in a fixed order: Ctrl+Alt+F5 becomes "CTRL+ALT+F5", and Win is written
    // as "LOGO".
    if (combination.flags & static_cast<quint32>(HotKeyFlag::Shift))
        text += QStringLiteral("SHIFT+");
    if (combination.flags & static_cast<quint32>(HotKeyFlag::Ctrl))
        text += QStringLiteral("CTRL+");
    if (combination.flags & static_cast<quint32>(HotKeyFlag::Alt))
        text += QStringLiteral("ALT+");
    if (combination.flags & static_cast<quint32>(HotKeyFlag::Win))
        text += QStringLiteral("LOGO+");
    return text + key;
}

bool PortalKeyGrabber::grab(const KeyCombination& combination) {
    const QString trigger = triggerText(combination);
    if (trigger.isEmpty())
        return false;
    // The counter gives each grab its own tokens, so request paths of successive grabs never
    // collide; the bind token reuses the number with another prefix.
    const QString number = QString::number(++m_requests);
    const QString token = QStringLiteral("stratovault") + number;
    const auto created = callRequest(m_bus, token, QStringLiteral("CreateSession"),
                                     {QVariantMap{{QStringLiteral("handle_token"), token},
                                                  {QStringLiteral("session_handle_token"), token}}},
                                     m_answerTime);
    // A code other than 0 means the portal did not create the session.
    if (!created || created->first != 0) {
        writeLog(QStringLiteral("System-wide key not registered: the desktop portal gave no session"));
        return false;
    }
    const QString session = created->second.value(QStringLiteral("session_handle")).toString();

    const QString bindToken = QStringLiteral("stratovaultbind") + number;
    // The id is the decimal combination value; activated compares incoming ids against this same
    // text.
    const QString id = QString::number(fromKeyCombination(combination));
    const QList<PortalShortcut> shortcuts{{id,
                                           {{QStringLiteral("description"), QStringLiteral("Add Report")},
                                            {QStringLiteral("preferred_trigger"), trigger}}}};
    const auto bound =
        callRequest(m_bus, bindToken, QStringLiteral("BindShortcuts"),
                    {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString(),
                     QVariantMap{{QStringLiteral("handle_token"), bindToken}}},
                    m_answerTime);
    if (!bound || bound->first != 0) {
        // Closes the session created above, since nothing was bound to it.
        m_bus.call(
            QDBusMessage::createMethodCall(portalService, session, sessionInterface, QStringLiteral("Close")),
            QDBus::NoBlock);
        writeLog(QStringLiteral("System-wide key not registered: the desktop portal refused it"));
        return false;
    }
    // Sessions are keyed by handle, so grabbing the same combination twice keeps two sessions.
    m_sessions[session] = combination;
    return true;
}

void PortalKeyGrabber::ungrab(const KeyCombination& combination) {
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        // Only the first session holding this combination is closed; an unknown combination does
        // nothing.
        if (it->second == combination) {
            m_bus.call(QDBusMessage::createMethodCall(portalService, it->first, sessionInterface,
                                                      QStringLiteral("Close")),
                       QDBus::NoBlock);
            m_sessions.erase(it);
            return;
        }
    }
}

void PortalKeyGrabber::activated(const QString& session, const QString& shortcutId) {
    const auto it = m_sessions.find(session);
    // Ignores signals for another grabber's session or for an id other than this session's.
    if (it == m_sessions.end() || shortcutId != QString::number(fromKeyCombination(it->second)))
        return;
    // pressed may be unset, and then the activation is dropped.
    if (pressed)
        pressed(it->second);
}

} // namespace sv::options

#include "portalhotkeys.moc"
