#pragma once

#include "options/shortcuts.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace sv::options {

// Modifier flags of a system-wide key combination.
enum class HotKeyFlag : quint32 { Alt = 1, Ctrl = 2, Shift = 4, Win = 8 };

struct KeyCombination {
    quint32 flags = 0; // HotKeyFlag bits
    int key = 0;       // virtual-key code

    bool operator==(const KeyCombination&) const = default;
};

[[nodiscard]] KeyCombination toKeyCombination(Shortcut value);
[[nodiscard]] Shortcut fromKeyCombination(const KeyCombination& combination);

// The name under which a registration's identifier is taken: "HotKeyManagerHotKey" and the value.
[[nodiscard]] QString hotKeyAtomName(Shortcut value);

// What the desktop offers for keys that work while another program is in front.
class SystemKeyGrabber {
public:
    virtual ~SystemKeyGrabber() = default;

    // An identifier for the name, 0 when none can be had.
    [[nodiscard]] virtual quint16 addAtom(const QString& name) = 0;
    virtual void deleteAtom(quint16 atom) = 0;
    // False when the desktop refuses, for example because another program holds the combination.
    [[nodiscard]] virtual bool grab(const KeyCombination& combination) = 0;
    virtual void ungrab(const KeyCombination& combination) = 0;

    // Called on the user-interface thread for every press of a grabbed combination.
    std::function<void(const KeyCombination&)> pressed;
};

// Registers system-wide keys and reports their presses.
class THotKeyManager : public QObject {
    Q_OBJECT

public:
    struct Registration {
        Shortcut value = 0;
        quint16 id = 0;
    };

    explicit THotKeyManager(std::unique_ptr<SystemKeyGrabber> grabber, QObject* parent = nullptr);
    ~THotKeyManager() override;

    // The registration's identifier, 0 when the value is 0 or the desktop refuses the combination.
    [[nodiscard]] quint16 RegisterSystemKey(Shortcut value);
    // Releases every key, the last registered first.
    void UnregisterAllKeys();

    [[nodiscard]] const std::vector<Registration>& registrations() const { return m_keys; }

Q_SIGNALS:
    void OnHotKeyPressed(quint32 HotKey, quint16 Index);

private:
    void keyPressed(const KeyCombination& combination);

    std::unique_ptr<SystemKeyGrabber> m_grabber;
    std::vector<Registration> m_keys;
};

} // namespace sv::options
