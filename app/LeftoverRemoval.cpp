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

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool removeAt(int parent, const char *name);

// The names in the folder open at folder, read before any of them goes; false when the listing
// was cut short.
bool readNames(int folder, QByteArrayList &names)
{
    const int listing = ::dup(folder);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    bool whole = true;
    for (;;) {
        errno = 0; // the end and a failed read both give no entry; only a failure sets errno
        const dirent *entry = ::readdir(entries);
        if (!entry) {
            whole = errno == 0;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(entries);
    return whole;
}

// Empties the folder open at folder, lastOnes last; true when all went.
bool removeEntries(int folder, const QByteArrayList &lastOnes)
{
    QByteArrayList names;
    bool removed = readNames(folder, names);
    // Each is tried whatever became of the ones before it.
    for (const QByteArray &name : names) {
        if (!lastOnes.contains(name))
            removed = removeAt(folder, name.constData()) && removed;
    }
    if (!removed)
        return false;
    for (const QByteArray &name : lastOnes)
        removed = removeAt(folder, name.constData()) && removed;
    return removed;
}

bool removeFolderAt(int parent, const char *name, mode_t mode, const QByteArrayList &lastOnes)
{
    // A folder left read-only keeps its entries; it is this removal's own.
    if ((mode & S_IRWXU) != S_IRWXU)
        ::fchmodat(parent, name, (mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT;
    const bool emptied = removeEntries(folder, lastOnes);
    ::close(folder);
    return emptied && (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool removeAt(int parent, const char *name)
{
    struct stat status = {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(status.st_mode))
        return removeFolderAt(parent, name, status.st_mode, {});
    return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
}

} // namespace

bool removeLeftover(const QByteArray &path)
{
    return !path.isEmpty() && removeAt(AT_FDCWD, path.constData());
}

bool removeRunFolder(const QByteArray &path, const QByteArrayList &lastOnes)
{
    if (path.isEmpty())
        return false;
    struct stat status = {};
    if (::fstatat(AT_FDCWD, path.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return false; // not the folder the run made
    return removeFolderAt(AT_FDCWD, path.constData(), status.st_mode, lastOnes);
}

#endif
