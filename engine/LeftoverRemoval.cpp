#include "LeftoverRemoval.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QDir>
#include <QFile>
#include <QFileInfo>

// On Windows a link (or junction) is removed as itself, a folder with all in it, through
// Qt's own removal.
bool removeLeftover(const QByteArray &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo entry(QFile::decodeName(path));
    if (entry.isDir() && !entry.isSymLink())
        return QDir(entry.filePath()).removeRecursively();
    return QFile::remove(entry.filePath()) || !QFileInfo::exists(entry.filePath());
}

#else

#include <QByteArrayList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool removeAt(int parent, const char *name);

// The names in the folder open at folder, read before any of them goes. A listing cut short
// leaves the folder unremoved, which its removal reports.
void readNames(int folder, QByteArrayList &names)
{
    const int listing = ::dup(folder);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(entries);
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

#endif
