#include "options/hotkeyedit.h"

#include "options/keysequence.h"

namespace sv::options {

HotKeyEdit::HotKeyEdit(QWidget* parent) : QKeySequenceEdit(parent) {
    setClearButtonEnabled(true);
    // A shortcut is one combination: later ones typed within the recording time are dropped.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
        if (sequence.count() > 1)
            setKeySequence(QKeySequence(sequence[0]));
    });
}

Shortcut HotKeyEdit::shortcut() const {
    return fromKeySequence(keySequence());
}

void HotKeyEdit::setShortcut(Shortcut value) {
    setKeySequence(toKeySequence(value));
}

} // namespace sv::options
