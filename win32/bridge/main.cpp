// sv-hostbridge.exe: publishes the windows of the Wine desktop it runs on to Stratovault, which runs
// outside Wine, through window servers in Stratovault's desktop folder.
#include "bridgeserver.h"
#include "text.h"
#include "unixfile.h"

#include <windows.h>
#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::atomic<bool> g_stop{false};

BOOL WINAPI onConsoleEvent(DWORD) {
    g_stop = true;
    return TRUE;
}

std::wstring environment(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

// Wine's own translation of a Unix path into a drive path; the path itself elsewhere.
std::wstring windowsPath(const std::wstring& unixPath) {
    using DosName = WCHAR*(CDECL*)(LPCSTR);
    const auto toDos = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
    if (!toDos || unixPath.empty() || unixPath[0] != L'/')
        return unixPath;
    WCHAR* dos = toDos(sv::bridge::toUtf8(unixPath).c_str());
    if (!dos)
        return {};
    std::wstring result(dos);
    ::HeapFree(::GetProcessHeap(), 0, dos);
    return result;
}

// The Unix folder of the Wine prefix, which the X11 owner of copies made in it also names.
std::string winePrefix() {
    std::wstring prefix = environment(L"WINEPREFIX");
    if (prefix.empty() && !environment(L"HOME").empty())
        prefix = environment(L"HOME") + L"/.wine";
    return sv::bridge::toUtf8(prefix);
}

// Wine's Unix path of a drive path; empty when it has none.
std::string unixPath(const std::wstring& windowsPath) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    char* name = toUnix ? toUnix(windowsPath.c_str()) : nullptr;
    if (!name)
        return {};
    std::string result(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

struct Folder {
    std::wstring windows;
    std::string unix;
};

// The desktop folder: --folder <path>, else as Stratovault finds it.
Folder desktopFolder(int argc, wchar_t** argv) {
    std::wstring named;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wcscmp(argv[i], L"--folder") == 0)
            named = argv[i + 1];
    if (named.empty())
        named = environment(L"STRATOVAULT_DESKTOP_DIR");
    if (named.empty() && !environment(L"XDG_RUNTIME_DIR").empty())
        named = environment(L"XDG_RUNTIME_DIR") + L"/stratovault-desktop";
    if (named.empty())
        return {};
    if (named[0] == L'/')
        return {windowsPath(named), sv::bridge::toUtf8(named)};
    return {named, unixPath(named)};
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const Folder folder = desktopFolder(argc, argv);
    if (!sv::bridge::runsOnLinux()) {
        std::fwprintf(stderr, L"sv-hostbridge: runs only in Wine on Linux\n");
        return 2;
    }
    if (folder.windows.empty() || folder.unix.empty()) {
        std::fwprintf(stderr, L"sv-hostbridge: no desktop folder (--folder, STRATOVAULT_DESKTOP_DIR or "
                              L"XDG_RUNTIME_DIR)\n");
        return 2;
    }
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    int rc = 0;
    {
        sv::bridge::BridgeServer server(folder.windows, folder.unix, winePrefix());
        std::wstring error;
        if (server.start(g_stop, &error)) {
            std::fwprintf(stderr, L"sv-hostbridge: serving %ls\n", folder.windows.c_str());
            server.run(g_stop);
        } else {
            std::fwprintf(stderr, L"sv-hostbridge: %ls\n", error.c_str());
            rc = 1;
        }
    }
    ::WSACleanup();
    return rc;
}
