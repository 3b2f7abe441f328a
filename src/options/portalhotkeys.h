#pragma once

#include "options/hotkeymanager.h"

#include <QDBusConnection>
#include <QHash>

#include <chrono>
#include <map>
#include <memory>

namespace sv::options {

class PortalListener;

// System-wide keys through the desktop portal's global-shortcuts interface, where no X server
// takes key grabs (Wayland). Each key gets a session of its own; the portal may ask the user to
// confirm, so binding waits for its answer while the event loop keeps turning.
class PortalKeyGrabber final : public SystemKeyGrabber {
public:
    explicit PortalKeyGrabber(QDBusConnection bus,
                              std::chrono::milliseconds answerTime = std::chrono::seconds(30));
    ~PortalKeyGrabber() override;
    PortalKeyGrabber(const PortalKeyGrabber&) = delete;
    PortalKeyGrabber& operator=(const PortalKeyGrabber&) = delete;

    // Whether the bus offers the portal at all.
    [[nodiscard]] static bool isAvailable(const QDBusConnection& bus);

    quint16 addAtom(const QString& name) override;
    void deleteAtom(quint16 atom) override;
    bool grab(const KeyCombination& combination) override;
    void ungrab(const KeyCombination& combination) override;

    // The portal's trigger text of a combination ("CTRL+ALT+k"), empty for keys it cannot name.
    [[nodiscard]] static QString triggerText(const KeyCombination& combination);

private:
    friend class PortalListener;
    void activated(const QString& session, const QString& shortcutId);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_answerTime;
    std::map<QString, KeyCombination> m_sessions; // session handle -> its key
    QHash<QString, quint16> m_atoms;
    quint16 m_nextAtom = 1;
    int m_requests = 0;
};

} // namespace sv::options
