#pragma once

#include "clipboard.h"
#include "hostformat.h"
#include "scenario.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace sv::win32 {

// One MDI child of the host: a ChartScript or a Simulator window with its controls.
class HostChild {
public:
    virtual ~HostChild() = default;
    // Builds the window's controls inside the MDI child and runs its first test.
    virtual void build(HWND child) = 0;
    virtual void layout(int width, int height) = 0;
};

// The host's main window: an MDI frame with a toolbar, the MDI client and a status bar, holding one
// child per scenario window.
class HostFrame {
public:
    HostFrame(standin::HostSetup setup, standin::HostFormat format);
    ~HostFrame();
    HostFrame(const HostFrame&) = delete;
    HostFrame& operator=(const HostFrame&) = delete;

    // Registers the classes and makes every window; false when Windows refuses.
    [[nodiscard]] bool create(HINSTANCE instance);
    [[nodiscard]] HWND window() const { return m_frame; }
    [[nodiscard]] HWND mdiClient() const { return m_mdiClient; }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void layout();

    standin::HostSetup m_setup;
    standin::HostFormat m_format;
    HWND m_frame = nullptr;
    HWND m_toolbar = nullptr;
    HWND m_mdiClient = nullptr;
    HWND m_status = nullptr;
    std::unique_ptr<HostCopier> m_copier;
    std::vector<std::unique_ptr<HostChild>> m_children;
};

} // namespace sv::win32
