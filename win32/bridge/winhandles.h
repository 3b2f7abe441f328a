/*
 * Move-only owners of Win32 kernel handles and Winsock sockets, each closing its resource at most
 * once on reset, reassignment or destruction. Moving leaves the source empty, so only one owner
 * ever closes the resource.
 */
#pragma once

#include <windows.h>
#include <winsock2.h>

#include <utility>

namespace sv::bridge {

// Owns a kernel handle (process, file) and closes it once.
class UniqueHandle {
public:
    UniqueHandle() = default;
    // INVALID_HANDLE_VALUE is stored as null, so both failure values that Win32 calls return read
    // as empty and are never closed.
    explicit UniqueHandle(HANDLE h) : m_h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : m_h(std::exchange(o.m_h, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        // The self-move check keeps reset from closing the handle that is about to be kept.
        if (this != &o) {
            reset();
            m_h = std::exchange(o.m_h, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    [[nodiscard]] HANDLE get() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }
    // Clears the field after closing, so a second reset or the destructor does nothing.
    void reset() {
        if (m_h)
            ::CloseHandle(m_h);
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};

// Owns a socket and closes it once.
class UniqueSocket {
public:
    UniqueSocket() = default;
    explicit UniqueSocket(SOCKET s) : m_s(s) {}
    ~UniqueSocket() { reset(); }
    UniqueSocket(UniqueSocket&& o) noexcept : m_s(std::exchange(o.m_s, INVALID_SOCKET)) {}
    UniqueSocket& operator=(UniqueSocket&& o) noexcept {
        if (this != &o) {
            reset();
            m_s = std::exchange(o.m_s, INVALID_SOCKET);
        }
        return *this;
    }
    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;

    [[nodiscard]] SOCKET get() const { return m_s; }
    explicit operator bool() const { return m_s != INVALID_SOCKET; }
    void reset() {
        if (m_s != INVALID_SOCKET)
            ::closesocket(m_s);
        m_s = INVALID_SOCKET;
    }

private:
    SOCKET m_s = INVALID_SOCKET;
};

// Frees memory that a Win32 call handed over with LocalAlloc.
struct LocalFreer {
    // The deleter type for a std::unique_ptr holding memory that must be released with LocalFree.
    void operator()(void* p) const { ::LocalFree(p); }
};

} // namespace sv::bridge
