#pragma once

#include "options/shortcuts.h"

#include <QKeySequenceEdit>

namespace sv::options {

// Captures one key combination as a shortcut value; cleared means no key.
class HotKeyEdit : public QKeySequenceEdit {
    Q_OBJECT

public:
    explicit HotKeyEdit(QWidget* parent = nullptr);

    [[nodiscard]] Shortcut shortcut() const;
    void setShortcut(Shortcut value);
};

} // namespace sv::options
