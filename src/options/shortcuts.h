#pragma once

#include <QString>

#include <array>

namespace sv::options {

// A shortcut value: the virtual-key code in the low byte plus modifier bits; 0 means none.
using Shortcut = quint32;

inline constexpr Shortcut kShortcutShift = 0x2000;
inline constexpr Shortcut kShortcutCtrl = 0x4000;
inline constexpr Shortcut kShortcutAlt = 0x8000;
inline constexpr Shortcut kShortcutWin = 0x10000; // system-wide keys only

[[nodiscard]] constexpr int shortcutKey(Shortcut value) {
    return static_cast<int>(value & 0xFF);
}

// Virtual-key codes named in the text forms.
namespace vk {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDel = 46;
inline constexpr int kDigit0 = 48;
inline constexpr int kLetterA = 65;
inline constexpr int kLetterZ = 90;
inline constexpr int kNumpad0 = 96;
inline constexpr int kNumpad9 = 105;
inline constexpr int kF1 = 112;
inline constexpr int kF24 = 135;
inline constexpr int kBrowserBack = 166;
inline constexpr int kLaunchApp2 = 183;
} // namespace vk

// The names the user's keyboard layout gives to keys, taken once at start-up. `keys[vk]` names the
// key of virtual-key code vk, empty when the layout has no name for it; the cursor-block keys
// (33 to 40, 45, 46) carry their own names, not those of the keypad. The names of the keys 16, 17
// and 18 are the layout's names of Shift, Ctrl and Alt.
struct KeyboardNames {
    std::array<QString, 256> keys;

    [[nodiscard]] const QString& shiftName() const { return keys[vk::kShift]; }
    [[nodiscard]] const QString& ctrlName() const { return keys[vk::kControl]; }
    [[nodiscard]] const QString& altName() const { return keys[vk::kAlt]; }
    // "WIN" when the layout writes Alt in capital letters A to Z only, else "Win".
    [[nodiscard]] QString winName() const;
};

// The key's name from the layout; a browser or media key (166 to 183) the layout names with at
// most one character gets its English name instead.
[[nodiscard]] QString HotKeyKeyName(int virtualKey, const KeyboardNames& layout);

// The stored text of a shortcut: "Shift+", "Ctrl+", "Alt+" in that order, then the key's written
// name (keypad digits are written as plain digits). A key without a name gives the empty text.
// The Win bit is not written.
[[nodiscard]] QString FormatShortcut(Shortcut value, const KeyboardNames& layout);

// A command shortcut from its stored text, letter case ignored: "Shift+", "^" or "Ctrl+", "Alt+"
// prefixes and a written key name. Anything else gives 0.
[[nodiscard]] Shortcut ParseShortcut(const QString& text, const KeyboardNames& layout);

// The system-wide key from a text: "+"-separated modifier names (English or the layout's, "Win"
// or "Super") and a key name from the layout, letter case ignored. A modifier's exact name on its
// own, or anything that does not parse, gives 0.
[[nodiscard]] Shortcut ParseHotKey(const QString& text, const KeyboardNames& layout);

} // namespace sv::options
