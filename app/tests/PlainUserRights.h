#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the thread that made it meets file rights as a user without privileges
// does: the superuser's passing over the rights to read, write and search, and over whose a
// file is, is set aside, so that a folder of mode 0300 takes files but cannot be read, and a
// read-only folder keeps its entries. The privileges stay permitted and come back at its
// end. For a user without them it changes nothing. Rights are the thread's own: only what
// this thread does meets them.
class PlainUserRights
{
public:
    PlainUserRights()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int privilege : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[privilege / 32].effective &= ~(1u << (privilege % 32));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }

    ~PlainUserRights()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    PlainUserRights(const PlainUserRights &) = delete;
    PlainUserRights &operator=(const PlainUserRights &) = delete;

private:
    __user_cap_header_struct m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};
