#pragma once

#include "options/options.h"
#include "options/shortcuts.h"

#include <QColor>
#include <QKeySequence>

#include <functional>

class QAction;

namespace sv::options {

// Shortcut value to Qt key sequence: Shift, Ctrl, Alt and Win become Shift, Ctrl, Alt and Meta;
// keypad keys carry the keypad modifier. A key Qt has no code for gives the empty sequence.
[[nodiscard]] QKeySequence toKeySequence(Shortcut value);

// The first key combination of a sequence as a shortcut value, 0 when its key has no virtual-key
// code. Punctuation follows the US layout's virtual-key codes; a shifted symbol (Shift+! as
// QKeySequenceEdit records it) gives the key that produces it (Shift+1).
[[nodiscard]] Shortcut fromKeySequence(const QKeySequence& sequence);

// Key names from Qt's native key texts: the texts users see in menus, in the language of the
// installed Qt translation. Take them once, after the application object exists.
[[nodiscard]] KeyboardNames systemKeyboardNames();

enum class CommandShortcuts { AddCommand, OtherCommands };

// Gives each command of the HotKeys table that `actionOf` has an action for (null: none)
// the shortcut of its text; a text that does not parse clears the shortcut. AddCommand handles
// ASave_Execute only, OtherCommands all the rest in table order, so that the system-wide key can
// be registered in between.
using CommandActions = std::function<QAction*(Command)>;
void applyCommandShortcuts(const CommandActions& actionOf, const Options& options, const KeyboardNames& names,
                           CommandShortcuts which);

// Colour values hold red in the low byte; the high byte (system colour flags) is not a colour.
[[nodiscard]] QColor toQColor(ColorValue value);
[[nodiscard]] ColorValue fromQColor(const QColor& color);

} // namespace sv::options
