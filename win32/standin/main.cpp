// The stand-in host with real Win32 windows, run under Wine: the same scenario folders and texts as
// sv-standin, behind the window classes, controls and menus the capture meets in the real host.
//
//     sv-standin-win32.exe [SCENARIO_FOLDER]

#include "hostwindows.h"
#include "localeformat.h"
#include "scenario.h"
#include "wintext.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace {

int usage() {
    std::fputs("usage: sv-standin-win32.exe [SCENARIO_FOLDER]\n", stderr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::optional<std::filesystem::path> folder;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--help" || arg == L"-h")
            return usage();
        if (arg == L"--screenshot" || arg == L"--foreign-clipboard") {
            std::fprintf(stderr, "sv-standin-win32: %ls is not supported here\n", arg.c_str());
            return 2;
        }
        if (arg.starts_with(L"-") || folder)
            return usage();
        folder = std::filesystem::path(arg);
    }
    sv::standin::HostSetup setup;
    try {
        setup = folder ? sv::standin::HostSetup::fromFolder(*folder) : sv::standin::HostSetup::defaults();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sv-standin-win32: %s\n", e.what());
        return 2;
    }
    // Pinned conventions go into the prefix's locale first, so that what the locale tells other
    // programs (the bridge) is what the texts are written with.
    if (const std::string problems =
            sv::win32::pinUserLocale(setup.format, sv::standin::HostFormat().currencySymbol);
        !problems.empty())
        std::fprintf(stderr,
                     "sv-standin-win32: the user locale does not hold the scenario's conventions:\n%s",
                     problems.c_str());
    sv::win32::HostFrame frame(setup, setup.format.appliedTo(sv::win32::userLocaleFormat()));
    if (!frame.create(GetModuleHandleW(nullptr))) {
        std::fprintf(stderr, "sv-standin-win32: cannot create the windows (error %lu)\n", GetLastError());
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!TranslateMDISysAccel(frame.mdiClient(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return int(message.wParam);
}
