/*
 * Translates between stored shortcut values (a virtual-key code plus modifier flags) and Qt's
 * QKeySequence. qtKeyOf and virtualKeyOf map key codes both ways, using computed ranges for
 * digits, letters, numpad digits and function keys and two tables for the rest. toKeySequence and
 * fromKeySequence add the modifiers around that mapping. systemKeyboardNames builds display names
 * for every code qtKeyOf knows, and applyCommandShortcuts parses each command's option text onto
 * its QAction. toQColor and fromQColor convert the packed colour values.
 */
#include "options/keysequence.h"

#include <QAction>
#include <QCoreApplication>

#include <cstring>

namespace sv::options {

namespace {

// The keypad flag marks codes of the numeric keypad, which the Qt side expresses through the
// keypad modifier rather than through a key of its own.
struct KeyPair {
    int virtualKey;
    int qtKey;
    bool keypad;
};

// Virtual-key codes and Qt keys, one line per code; when a Qt key appears twice the first line is
// its code.
constexpr KeyPair kKeyTable[] = {
    {8, Qt::Key_Backspace, false},
    {9, Qt::Key_Tab, false},
    {12, Qt::Key_Clear, false},
    {13, Qt::Key_Return, false},
    {16, Qt::Key_Shift, false},
    {17, Qt::Key_Control, false},
    {18, Qt::Key_Alt, false},
    {19, Qt::Key_Pause, false},
    {20, Qt::Key_CapsLock, false},
    {27, Qt::Key_Escape, false},
    {32, Qt::Key_Space, false},
    {33, Qt::Key_PageUp, false},
    {34, Qt::Key_PageDown, false},
    {35, Qt::Key_End, false},
    {36, Qt::Key_Home, false},
    {37, Qt::Key_Left, false},
    {38, Qt::Key_Up, false},
    {39, Qt::Key_Right, false},
    {40, Qt::Key_Down, false},
    {41, Qt::Key_Select, false},
    {42, Qt::Key_Printer, false},
    {43, Qt::Key_Execute, false},
    {44, Qt::Key_Print, false},
    {45, Qt::Key_Insert, false},
    {46, Qt::Key_Delete, false},
    {47, Qt::Key_Help, false},
    {91, Qt::Key_Meta, false},
    {93, Qt::Key_Menu, false},
    {95, Qt::Key_Sleep, false},
    {106, Qt::Key_Asterisk, true},
    {107, Qt::Key_Plus, true},
    {108, Qt::Key_Comma, true},
    {109, Qt::Key_Minus, true},
    {110, Qt::Key_Period, true},
    {111, Qt::Key_Slash, true},
    {144, Qt::Key_NumLock, false},
    {145, Qt::Key_ScrollLock, false},
    {166, Qt::Key_Back, false},
    {167, Qt::Key_Forward, false},
    {168, Qt::Key_Refresh, false},
    {169, Qt::Key_Stop, false},
    {170, Qt::Key_Search, false},
    {171, Qt::Key_Favorites, false},
    {172, Qt::Key_HomePage, false},
    {173, Qt::Key_VolumeMute, false},
    {174, Qt::Key_VolumeDown, false},
    {175, Qt::Key_VolumeUp, false},
    {176, Qt::Key_MediaNext, false},
    {177, Qt::Key_MediaPrevious, false},
    {178, Qt::Key_MediaStop, false},
    {179, Qt::Key_MediaTogglePlayPause, false},
    {180, Qt::Key_LaunchMail, false},
    {181, Qt::Key_LaunchMedia, false},
    {182, Qt::Key_Launch0, false},
    {183, Qt::Key_Launch1, false},
    {186, Qt::Key_Semicolon, false},
    {187, Qt::Key_Equal, false},
    {188, Qt::Key_Comma, false},
    {189, Qt::Key_Minus, false},
    {190, Qt::Key_Period, false},
    {191, Qt::Key_Slash, false},
    {192, Qt::Key_QuoteLeft, false},
    {219, Qt::Key_BracketLeft, false},
    {220, Qt::Key_Backslash, false},
    {221, Qt::Key_BracketRight, false},
    {222, Qt::Key_Apostrophe, false},
    {226, Qt::Key_Less, false},
    {250, Qt::Key_Play, false},
    {251, Qt::Key_Zoom, false},
};

// What X11 reports for a shifted key on the US layout, and the key that was pressed.
constexpr KeyPair kShiftedSymbols[] = {
    {49, Qt::Key_Exclam, false},      {50, Qt::Key_At, false},         {51, Qt::Key_NumberSign, false},
    {52, Qt::Key_Dollar, false},      {53, Qt::Key_Percent, false},    {54, Qt::Key_AsciiCircum, false},
    {55, Qt::Key_Ampersand, false},   {56, Qt::Key_Asterisk, false},   {57, Qt::Key_ParenLeft, false},
    {48, Qt::Key_ParenRight, false},  {186, Qt::Key_Colon, false},     {187, Qt::Key_Plus, false},
    {189, Qt::Key_Underscore, false}, {190, Qt::Key_Greater, false},   {191, Qt::Key_Question, false},
    {192, Qt::Key_AsciiTilde, false}, {219, Qt::Key_BraceLeft, false}, {220, Qt::Key_Bar, false},
    {221, Qt::Key_BraceRight, false}, {222, Qt::Key_QuoteDbl, false},  {9, Qt::Key_Backtab, false},
};

// The Qt key of a virtual-key code, with the keypad flag; {0, 0, false} when there is none.
KeyPair qtKeyOf(int virtualKey) {
    if ((virtualKey >= vk::kDigit0 && virtualKey <= vk::kDigit0 + 9) ||
        (virtualKey >= vk::kLetterA && virtualKey <= vk::kLetterZ))
        return {virtualKey, virtualKey, false}; // Qt uses the ASCII codes for these
    // Numpad digits become Qt's plain digit keys with the keypad flag set: kNumpad0 + 5 gives
    // Key_5.
    if (virtualKey >= vk::kNumpad0 && virtualKey <= vk::kNumpad9)
        return {virtualKey, Qt::Key_0 + virtualKey - vk::kNumpad0, true};
    // Function keys are contiguous on both sides, so the offset carries over: kF1 + 11 gives
    // Key_F12.
    if (virtualKey >= vk::kF1 && virtualKey <= vk::kF24)
        return {virtualKey, Qt::Key_F1 + virtualKey - vk::kF1, false};
    for (const KeyPair& pair : kKeyTable) {
        if (pair.virtualKey == virtualKey)
            return pair;
    }
    // The all-zero pair, which callers detect through qtKey == 0.
    return {};
}

// Reverse of qtKeyOf. The keypad flag chooses between the two codes some Qt keys have, and
// Key_Enter gets its code directly because no table row holds it.
int virtualKeyOf(int qtKey, bool keypad) {
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return keypad ? vk::kNumpad0 + qtKey - Qt::Key_0 : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::kF1 + qtKey - Qt::Key_F1;
    if (qtKey == Qt::Key_Enter)
        return vk::kEnter;
    // The keypad's operator keys have codes of their own; its other keys (Home, arrows without
    // Num Lock) are the same commands as the cursor block's.
    if (keypad) {
        // With the keypad flag, keypad rows are tried first, so Key_Asterisk gives 106. Without
        // the flag no plain row holds it, and kShiftedSymbols gives 56.
        for (const KeyPair& pair : kKeyTable) {
            if (pair.keypad && pair.qtKey == qtKey)
                return pair.virtualKey;
        }
    }
    // Keypad keys that have no keypad row, such as Key_Home, fall through to the plain row and get
    // the cursor block's code.
    for (const KeyPair& pair : kKeyTable) {
        if (!pair.keypad && pair.qtKey == qtKey)
            return pair.virtualKey;
    }
    // Only the key code comes from here; fromKeySequence keeps the Shift flag, so Shift+! becomes
    // Shift plus the code of 1.
    for (const KeyPair& pair : kShiftedSymbols) {
        if (pair.qtKey == qtKey)
            return pair.virtualKey;
    }
    return 0;
}

QString qtKeyText(int qtKey) {
    return QKeySequence(qtKey).toString(QKeySequence::NativeText);
}

} // namespace

// A key qtKeyOf does not know gives the empty sequence whatever the flags. Otherwise each flag is
// tested on its own, so a numpad 5 with the Ctrl flag becomes Ctrl plus keypad-modified Key_5.
QKeySequence toKeySequence(Shortcut value) {
    const KeyPair pair = qtKeyOf(shortcutKey(value));
    if (pair.qtKey == 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (value & kShortcutShift)
        modifiers |= Qt::ShiftModifier;
    if (value & kShortcutCtrl)
        modifiers |= Qt::ControlModifier;
    if (value & kShortcutAlt)
        modifiers |= Qt::AltModifier;
    if (value & kShortcutWin)
        modifiers |= Qt::MetaModifier;
    if (pair.keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(pair.qtKey)));
}

// Only the first combination counts, so a two-stroke sequence keeps its first stroke. The keypad
// modifier is consumed by virtualKeyOf and gets no flag of its own.
Shortcut fromKeySequence(const QKeySequence& sequence) {
    if (sequence.isEmpty())
        return 0;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const int key = virtualKeyOf(combination.key(), modifiers.testFlag(Qt::KeypadModifier));
    if (key == 0)
        return 0;
    Shortcut value = static_cast<Shortcut>(key);
    if (modifiers & Qt::ShiftModifier)
        value |= kShortcutShift;
    if (modifiers & Qt::ControlModifier)
        value |= kShortcutCtrl;
    if (modifiers & Qt::AltModifier)
        value |= kShortcutAlt;
    if (modifiers & Qt::MetaModifier)
        value |= kShortcutWin;
    return value;
}

// Fills names only for codes 1 to 255 that qtKeyOf maps; other entries keep whatever KeyboardNames
// starts with. Lookups use the "QShortcut" context, so the names follow the installed Qt
// translation.
KeyboardNames systemKeyboardNames() {
    KeyboardNames names;
    // The modifier keys are named as Qt writes them in front of a key ("Ctrl", or "Strg" in German).
    const auto modifierName = [](const char* english) {
        return QCoreApplication::translate("QShortcut", english);
    };
    const QString keypad = QCoreApplication::translate("QShortcut", "Num");
    for (int key = 1; key <= 255; ++key) {
        const KeyPair pair = qtKeyOf(key);
        if (pair.qtKey == 0)
            continue;
        QString& name = names.keys[static_cast<size_t>(key)];
        // The three modifier keys take the modifier spelling instead of the key text, so the same
        // word names the key and the prefix. Keypad keys get the "Num" prefix, as in "Num 5".
        if (key == vk::kShift)
            name = modifierName("Shift");
        else if (key == vk::kControl)
            name = modifierName("Ctrl");
        else if (key == vk::kAlt)
            name = modifierName("Alt");
        else if (pair.keypad)
            name = keypad + QLatin1Char(' ') + qtKeyText(pair.qtKey);
        else
            name = qtKeyText(pair.qtKey);
    }
    return names;
}

// Each call handles one side of the split, skipping commands for which actionOf returns null.
void applyCommandShortcuts(const CommandActions& actionOf, const Options& options, const KeyboardNames& names,
                           CommandShortcuts which) {
    for (const HotKeyCommand& command : hotKeyCommands()) {
        const bool isAdd = command.command == Command::ASave_Execute;
        if (isAdd != (which == CommandShortcuts::AddCommand))
            continue;
        if (QAction* action = actionOf(command.command))
            action->setShortcut(toKeySequence(ParseShortcut(options.*command.text, names)));
    }
}

// The low byte is red, the next is green and the third is blue, and the top byte is ignored.
// 0x0080FF gives red 255, green 128, blue 0.
QColor toQColor(ColorValue value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// toRgb first converts colours held in other specs. The top byte of the result is always 0, so
// flags in that byte do not survive a round trip through QColor.
ColorValue fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<ColorValue>(rgb.red()) | static_cast<ColorValue>(rgb.green()) << 8 |
           static_cast<ColorValue>(rgb.blue()) << 16;
}

} // namespace sv::options
