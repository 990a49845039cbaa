#include "LeftoverRemoval.h"

#include <QByteArrayList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool removeAt(int parent, const char *name);

// The names in the folder open at folder, read before any of them goes.
bool readNames(int folder, QByteArrayList &names)
{
    const int listing = ::dup(folder);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(entries);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    const bool complete = errno == 0;
    ::closedir(entries);
    return complete;
}

bool removeFolderAt(int parent, const char *name, mode_t mode)
{
    // A folder left read-only keeps its entries; it is this removal's own.
    if ((mode & S_IRWXU) != S_IRWXU)
        ::fchmodat(parent, name, (mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        QByteArrayList names;
        readNames(folder, names);
        for (const QByteArray &entry : names)
            removeAt(folder, entry.constData());
        ::close(folder);
    }
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool removeAt(int parent, const char *name)
{
    struct stat status = {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(status.st_mode))
        return removeFolderAt(parent, name, status.st_mode);
    return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
}

} // namespace

bool removeLeftover(const QByteArray &path)
{
    return !path.isEmpty() && removeAt(AT_FDCWD, path.constData());
}
