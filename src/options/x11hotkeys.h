#pragma once

#include "options/hotkeymanager.h"
#include "options/shortcuts.h"

#include <memory>

namespace sv::options {

// The grabber of this desktop: keys grabbed on the X server's root window when the application
// runs on X11, the desktop portal's global shortcuts on Wayland where it offers them; elsewhere one
// that refuses every key and says once in the log why.
[[nodiscard]] std::unique_ptr<SystemKeyGrabber> createSystemKeyGrabber();

// Key names as the user sees them: Qt's key texts and modifier names, and for the punctuation
// keys the characters the X keyboard layout puts on them. Take them once, after the application
// object exists.
[[nodiscard]] KeyboardNames layoutKeyboardNames();

// The X key symbol of a virtual-key code (letters as small letters, keypad digits as keypad
// symbols), 0 for codes the X server knows by position only or not at all.
[[nodiscard]] quint32 keySymbolOf(int virtualKey);

// The X key code of the punctuation keys that a layout may label differently (the US key's
// position), 0 for other codes.
[[nodiscard]] quint8 punctuationKeyCode(int virtualKey);

} // namespace sv::options
