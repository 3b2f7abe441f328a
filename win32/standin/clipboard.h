#pragma once

#include "scenario.h"

#include <windows.h>

#include <map>
#include <string>
#include <string_view>

namespace sv::win32 {

// Puts UTF-8 text on the clipboard as CF_UNICODETEXT, owned by `owner`; false when the clipboard
// stays locked by another program.
bool putClipboardText(HWND owner, const std::string& text);

// Copies as the host's menu entries make them, misbehaving as the scenario asks: late copies wait
// for a timer of the owner window, which hands its WM_TIMER to onTimer.
class HostCopier {
public:
    explicit HostCopier(HWND owner) : m_owner(owner) {}

    // `name` is the copy's scenario name: "Performance", "Trades", "Equity" or "PriceData".
    void copy(const standin::Misbehaviour& misbehaviour, std::string_view name,
              const standin::CopySource& source, const std::string& text);
    // True when the timer was one of the late copies.
    bool onTimer(UINT_PTR timer);

private:
    struct Pending {
        std::string text;
        int silentMs = 0;
    };
    void put(const Pending& copy);

    HWND m_owner;
    std::map<UINT_PTR, Pending> m_pending;
    UINT_PTR m_nextTimer = 100;
};

} // namespace sv::win32
