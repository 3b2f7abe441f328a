#pragma once

#include "capture/desktop/hostdesktop.h"
#include "capture/desktop/hostprocess.h"

#include <QList>

#include <map>

namespace sv::capture {

// A desktop of programs living in this process: the windows are built by the caller (tests), sent
// messages run their handlers at once and posted ones wait in each program's queue until the caller
// dispatches them.
class LocalDesktop : public HostDesktop {
public:
    // The program is not owned; programs are offered in the order they were added.
    void addProcess(HostProcess* process);

    void enumTopLevelWindows(const std::function<bool(WindowHandle)>& callback) override;
    void enumDescendantWindows(WindowHandle parent,
                               const std::function<bool(WindowHandle)>& callback) override;
    [[nodiscard]] QString className(WindowHandle window, int bufferSize) override;
    [[nodiscard]] QString windowText(WindowHandle window, int bufferSize) override;
    [[nodiscard]] WindowHandle findChild(WindowHandle parent, const std::optional<QString>& className,
                                         const std::optional<QString>& caption) override;
    [[nodiscard]] WindowHandle firstChild(WindowHandle window) override;
    [[nodiscard]] WindowHandle nextSibling(WindowHandle window) override;
    bool postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) override;
    [[nodiscard]] ProcessId windowProcessId(WindowHandle window) override;
    [[nodiscard]] quint32 systemProcessId(ProcessId process) const override;
    [[nodiscard]] std::optional<HostConventions> hostConventions(ProcessId process) override;
    [[nodiscard]] ProcessHandle openProcess(quint32 access, ProcessId processId) override;
    bool closeProcess(ProcessHandle process) override;
    [[nodiscard]] RemoteAddress allocateMemory(ProcessHandle process, quint32 size, quint32 allocationType,
                                               quint32 protection) override;
    bool releaseMemory(ProcessHandle process, RemoteAddress address, quint32 size, quint32 freeType) override;
    bool writeMemory(ProcessHandle process, RemoteAddress address, std::span<const char> data) override;
    bool readMemory(ProcessHandle process, RemoteAddress address, std::span<char> buffer) override;

    // Process handles that were opened and not yet closed.
    [[nodiscard]] int openProcessCount() const { return int(m_opened.size()); }

protected:
    qint64 send(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam,
                std::span<char> localBuffer) override;

private:
    struct Opened {
        HostProcess* process = nullptr;
        quint32 access = 0;
    };

    [[nodiscard]] HostProcess* owner(WindowHandle window) const;
    [[nodiscard]] HostProcess* opened(ProcessHandle handle, quint32 neededAccess) const;

    QList<HostProcess*> m_processes;
    std::map<ProcessHandle, Opened> m_opened;
    ProcessHandle m_nextProcessHandle = 0x100;
};

} // namespace sv::capture
