#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace sv {

// The hourglass for the length of a scope; the error handler also restores the cursor, so a
// command that throws never leaves it behind.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() {
        if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Removes every wait cursor that is still set.
inline void clearWaitCursor() {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace sv
