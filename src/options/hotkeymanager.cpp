/*
 * Converts shortcut values to and from desktop key combinations and keeps the list of system-wide
 * registrations. Registering takes a named identifier from the grabber, then grabs the
 * combination, and gives the identifier back if the grab is refused. Presses reported by the
 * grabber are converted back to a shortcut value and matched against the list. The destructor
 * releases every key before dropping the callback.
 */
#include "options/hotkeymanager.h"

namespace sv::options {

namespace {

struct FlagBit {
    HotKeyFlag flag;
    Shortcut bit;
};
// Both conversions walk this table, one modifier at a time.
constexpr FlagBit kFlagBits[] = {{HotKeyFlag::Alt, kShortcutAlt},
                                 {HotKeyFlag::Ctrl, kShortcutCtrl},
                                 {HotKeyFlag::Shift, kShortcutShift},
                                 {HotKeyFlag::Win, kShortcutWin}};

} // namespace

KeyCombination toKeyCombination(Shortcut value) {
    KeyCombination combination{0, shortcutKey(value)};
    for (const FlagBit& f : kFlagBits) {
        if (value & f.bit)
            combination.flags |= static_cast<quint32>(f.flag);
    }
    return combination;
}

Shortcut fromKeyCombination(const KeyCombination& combination) {
    // Only the low eight bits of the key are kept: key 0x141 becomes 0x41 before the modifier bits
    // are added.
    Shortcut value = static_cast<Shortcut>(combination.key & 0xFF);
    for (const FlagBit& f : kFlagBits) {
        if (combination.flags & static_cast<quint32>(f.flag))
            value |= f.bit;
    }
    return value;
}

QString hotKeyAtomName(Shortcut value) {
    return QStringLiteral("HotKeyManagerHotKey") + QString::number(value);
}

THotKeyManager::THotKeyManager(std::unique_ptr<SystemKeyGrabber> grabber, QObject* parent)
    : QObject(parent), m_grabber(std::move(grabber)) {
    // The callback captures this, so the destructor clears it.
    m_grabber->pressed = [this](const KeyCombination& combination) { keyPressed(combination); };
}

THotKeyManager::~THotKeyManager() {
    UnregisterAllKeys();
    m_grabber->pressed = nullptr;
}

quint16 THotKeyManager::RegisterSystemKey(Shortcut value) {
    // A key without a virtual-key code can never be pressed.
    if (shortcutKey(value) == 0)
        return 0;
    const quint16 id = m_grabber->addAtom(hotKeyAtomName(value));
    if (id == 0)
        return 0;
    if (!m_grabber->grab(toKeyCombination(value))) {
        m_grabber->deleteAtom(id);
        return 0;
    }
    m_keys.push_back({value, id});
    return id;
}

void THotKeyManager::UnregisterAllKeys() {
    while (!m_keys.empty()) {
        const Registration last = m_keys.back();
        m_grabber->ungrab(toKeyCombination(last.value));
        m_grabber->deleteAtom(last.id);
        m_keys.pop_back();
    }
}

void THotKeyManager::keyPressed(const KeyCombination& combination) {
    const Shortcut value = fromKeyCombination(combination);
    // Only the first registration with that value is reported.
    for (const Registration& key : m_keys) {
        if (key.value == value) {
            Q_EMIT OnHotKeyPressed(key.value, key.id);
            return;
        }
    }
}

} // namespace sv::options
