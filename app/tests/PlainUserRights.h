#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the thread that made it meets file rights as a user without privileges
// does: the superuser's passing over the rights to read, write and search, and over whose a
// file is, is set aside, so that a folder of mode 0300 takes files but cannot be read, and a
// read-only folder keeps its entries. With asking too, the thread's real user becomes another
// one, so that asking whether this user may write a file (access(), which answers for the
// real user with all of the superuser's privileges) hears what such a user hears as well;
// files are still made as the superuser's own. All comes back at its end. For a user without
// privileges it changes nothing. Rights are the thread's own: only what this thread does meets
// them.
class PlainUserRights
{
public:
    enum Scope
    {
        Trying,
        TryingAndAsking
    };

    explicit PlainUserRights(Scope scope = Trying)
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int privilege : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[privilege / 32].effective &= ~(1u << (privilege % 32));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
        // The system call itself: the C library's setresuid() would change every thread.
        if (scope == TryingAndAsking && ::getuid() == 0)
            m_realUserChanged = ::syscall(SYS_setresuid, 65534, -1, -1) == 0;
    }

    ~PlainUserRights()
    {
        if (m_realUserChanged)
            ::syscall(SYS_setresuid, 0, -1, -1);
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    PlainUserRights(const PlainUserRights &) = delete;
    PlainUserRights &operator=(const PlainUserRights &) = delete;

private:
    __user_cap_header_struct m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
    bool m_realUserChanged = false;
};
