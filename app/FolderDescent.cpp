#include "FolderDescent.h"

#ifndef Q_OS_WIN

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many folders are held open at most: few beside the usual limit of 1,024 open files, and
// enough that a climb seldom needs to open one again.
constexpr size_t kHeldOpen = 16;

} // namespace

FolderDescent::FolderDescent(int base) : m_base(base) {}

FolderDescent::~FolderDescent()
{
    for (const Level &level : m_levels) {
        if (level.fd >= 0)
            ::close(level.fd);
    }
}

int FolderDescent::current() const
{
    return m_levels.empty() ? m_base : m_levels.back().fd;
}

int FolderDescent::enter(const char *name, struct stat &status)
{
    const int fd = ::openat(current(), name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return -1;
    }
    m_levels.push_back({status.st_dev, status.st_ino, fd});
    holdFewOpen();
    return fd;
}

void FolderDescent::holdFewOpen()
{
    if (m_levels.size() - m_firstHeld <= kHeldOpen)
        return;
    ::close(m_levels[m_firstHeld].fd);
    m_levels[m_firstHeld].fd = -1;
    ++m_firstHeld;
}

bool FolderDescent::leave()
{
    if (m_levels.empty())
        return false;
    const int below = m_levels.back().fd;
    const bool proven =
        m_levels.size() == 1 || m_levels[m_levels.size() - 2].fd >= 0 || reopenAbove(below);
    ::close(below);
    m_levels.pop_back();
    m_firstHeld = std::min(m_firstHeld, m_levels.size());
    return proven;
}

// The ".." of the folder below is the folder above unless one of them was moved meanwhile: it
// is taken only when it is the very folder the walk went down from.
bool FolderDescent::reopenAbove(int below)
{
    Level &above = m_levels[m_levels.size() - 2];
    const int fd = ::openat(below, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || status.st_dev != above.device ||
        status.st_ino != above.inode) {
        ::close(fd);
        return false;
    }
    above.fd = fd;
    m_firstHeld = m_levels.size() - 2;
    return true;
}

#endif
