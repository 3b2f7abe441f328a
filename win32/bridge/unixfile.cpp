/*
 * Lets the bridge ask the Linux kernel directly for a path's owner and mode, the user's id, and
 * folder creation or mode changes, with no Wine layer in between. Each call goes through
 * linuxCall, which issues a raw system call with the instruction and register layout of the
 * architecture being built. The kernel returns 0 or a small result on success and a negated error
 * number on failure, and the wrappers compare against that. runsOnLinux is the check that must
 * pass before any of the other calls mean anything.
 */
#include "unixfile.h"

#include <windows.h>

#include <cstring>

namespace sv::bridge {

namespace {

// Linux system calls and their numbers on the two architectures the bridge is built for.
#if defined(__x86_64__)
constexpr long kStatx = 332;
constexpr long kGetuid = 102;
constexpr long kMkdir = 83;
constexpr long kChmod = 90;

// The x86_64 kernel takes the number in rax and arguments in rdi, rsi, rdx, r10 and r8. The
// syscall instruction overwrites rcx and r11, so both are listed as clobbered.
std::intptr_t linuxCall(long number, std::intptr_t a = 0, std::intptr_t b = 0, std::intptr_t c = 0,
                        std::intptr_t d = 0, std::intptr_t e = 0) {
    std::intptr_t result = 0;
    register std::intptr_t r10 asm("r10") = d;
    register std::intptr_t r8 asm("r8") = e;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(std::intptr_t(number)), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                 : "rcx", "r11", "memory");
    return result;
}
#elif defined(__i386__)
constexpr long kStatx = 383;
constexpr long kGetuid = 199; // getuid32
constexpr long kMkdir = 39;
constexpr long kChmod = 15;

// The i386 kernel takes the number in eax and arguments in ebx, ecx, edx, esi and edi, entered
// through int 0x80. The result comes back in eax.
std::intptr_t linuxCall(long number, std::intptr_t a = 0, std::intptr_t b = 0, std::intptr_t c = 0,
                        std::intptr_t d = 0, std::intptr_t e = 0) {
    std::intptr_t result = 0;
    asm volatile("int $0x80"
                 : "=a"(result)
                 : "a"(std::intptr_t(number)), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e)
                 : "memory");
    return result;
}
#else
#error "the bridge is built for x86_64 and i686"
#endif

constexpr std::intptr_t kAtCurrentFolder = -100;
constexpr std::intptr_t kAtNoFollow = 0x100;
constexpr std::intptr_t kStatxTypeModeUid = 0x1 | 0x2 | 0x8;
constexpr std::intptr_t kNoEntry = -2; // -ENOENT
constexpr std::intptr_t kExists = -17; // -EEXIST
// struct statx: stx_uid at byte 20, stx_mode (16 bits) at byte 28; 256 bytes in all.
constexpr std::size_t kStatxSize = 256;
constexpr std::size_t kStatxUid = 20;
constexpr std::size_t kStatxMode = 28;

} // namespace

// Outside Wine, ntdll has no wine_get_host_version export, so hostVersion stays null, system stays
// null, and the function returns false.
bool runsOnLinux() {
    using HostVersion = void(CDECL*)(const char**, const char**);
    const auto hostVersion = reinterpret_cast<HostVersion>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll"), "wine_get_host_version")));
    const char* system = nullptr;
    const char* release = nullptr;
    if (hostVersion)
        hostVersion(&system, &release);
    return system && std::strcmp(system, "Linux") == 0;
}

// The path is resolved relative to the process's current folder, and a final symbolic link is
// examined itself. The buffer is zeroed and 8-aligned for the kernel's structure.
std::optional<UnixStatus> unixStatus(const std::string& path, bool* missing) {
    alignas(8) unsigned char buffer[kStatxSize] = {};
    const std::intptr_t r =
        linuxCall(kStatx, kAtCurrentFolder, reinterpret_cast<std::intptr_t>(path.c_str()), kAtNoFollow,
                  kStatxTypeModeUid, reinterpret_cast<std::intptr_t>(buffer));
    if (missing)
        *missing = r == kNoEntry;
    if (r != 0)
        return std::nullopt;
    UnixStatus status;
    std::uint16_t mode = 0;
    // Fields are copied out by byte offset. The 16-bit mode is widened into the 32-bit field.
    std::memcpy(&status.uid, buffer + kStatxUid, sizeof(status.uid));
    std::memcpy(&mode, buffer + kStatxMode, sizeof(mode));
    status.mode = mode;
    return status;
}

std::uint32_t unixUserId() {
    return std::uint32_t(linuxCall(kGetuid));
}

bool makeUnixFolder(const std::string& path, std::uint32_t mode, bool* exists) {
    const std::intptr_t r =
        linuxCall(kMkdir, reinterpret_cast<std::intptr_t>(path.c_str()), std::intptr_t(mode));
    *exists = r == kExists;
    return r == 0;
}

bool setUnixMode(const std::string& path, std::uint32_t mode) {
    return linuxCall(kChmod, reinterpret_cast<std::intptr_t>(path.c_str()), std::intptr_t(mode)) == 0;
}

} // namespace sv::bridge
