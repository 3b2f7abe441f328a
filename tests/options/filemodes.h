#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

// Root passes every permission check, so a read-only folder stops nobody when the tests run as
// root (as in containers). While this guard lives, the calling thread drops the capabilities that
// override file modes and obeys them like any user.
class FileModesEnforced {
public:
    FileModesEnforced() {
        if (geteuid() != 0) {
            m_enforced = true;
            return;
        }
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
        m_enforced = m_dropped;
    }
    ~FileModesEnforced() {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    FileModesEnforced(const FileModesEnforced&) = delete;
    FileModesEnforced& operator=(const FileModesEnforced&) = delete;

    [[nodiscard]] bool isEnforced() const { return m_enforced; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
    bool m_enforced = false;
};
