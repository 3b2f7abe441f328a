#pragma once

#include "winhandles.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sv::bridge {

// One Windows program of the Wine desktop, published as one window server: its windows, messages and
// memory, each request answered with the real Win32 call and checked as the Linux server checks it.
// Window handles carry the program's server id in the high 32 bits and the HWND in the low ones.
class ServedProgram {
public:
    // `winePrefix` is the prefix's Unix folder, for clients that match the clipboard's X11 owner.
    ServedProgram(std::uint32_t id, DWORD windowsProcessId, std::string winePrefix);

    [[nodiscard]] std::uint32_t id() const { return m_id; }
    [[nodiscard]] DWORD windowsProcessId() const { return m_pid; }

    // The reply body, or nullopt for a malformed request. A post sets `noReply`: it is never answered.
    [[nodiscard]] std::optional<std::string> handle(std::uint8_t code, std::string_view body, bool* noReply);
    // True once after a request whose message the program left unanswered: its reply says so
    // instead of passing on a result the program never gave.
    [[nodiscard]] bool takeUnanswered() { return std::exchange(m_unanswered, false); }

    // Waits this long for a window's answer to a sent message, as long as a capture waits for a busy
    // host; a hung program costs no more.
    static constexpr UINT kSendTimeoutMs = 5000;

private:
    // The window when the handle names one of this program's windows, else null.
    [[nodiscard]] HWND own(std::uint64_t handle) const;
    [[nodiscard]] std::uint64_t handleOf(HWND window) const;
    [[nodiscard]] std::string handleList(const std::vector<HWND>& windows) const;
    [[nodiscard]] bool isCaptureSend(UINT message, std::uint64_t wParam, std::int64_t lParam);
    // True when `address` holds a TVITEM that asks for its text into a block of this server.
    [[nodiscard]] bool isTextItemInBlocks(std::uint64_t address);
    [[nodiscard]] std::int64_t send(HWND window, UINT message, std::uint64_t wParam, std::int64_t lParam,
                                    std::string* text);
    // SendMessageTimeout that notes a program which left the message unanswered.
    [[nodiscard]] bool sendWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   DWORD_PTR* result);
    [[nodiscard]] std::optional<std::wstring> readText(HWND window);
    [[nodiscard]] bool openProcess();
    [[nodiscard]] std::uint8_t pointerSize();
    // A 32-bit bridge cannot name a 64-bit program's addresses: it hands out no memory there.
    [[nodiscard]] bool reachesAllMemory();
    // True when [address, address + size) lies inside one block that this server allocated.
    [[nodiscard]] bool insideBlock(std::uint64_t address, std::uint64_t size) const;

    std::uint32_t m_id;
    DWORD m_pid;
    std::string m_winePrefix;
    UniqueHandle m_process;
    std::map<std::uint64_t, std::uint32_t> m_blocks; // base -> size
    std::uint64_t m_allocated = 0;
    bool m_unanswered = false;
};

} // namespace sv::bridge
