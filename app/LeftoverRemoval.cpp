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

#include "FolderDescent.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The names in the folder open at folder, read before any of them goes; false when the listing
// was cut short.
bool readNames(int folder, QByteArrayList &names)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// Makes the folder open at folder (an O_PATH descriptor, which takes no fchmod()) its owner's
// to write and search. Its name under /proc/self/fd leads to the very folder the descriptor
// holds, whatever has come to stand under the folder's own name since it was opened. Without
// /proc nothing changes, and such a folder stays, as one that cannot be emptied does.
void makeOwnersOwn(int folder, mode_t mode)
{
    char path[32];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", folder);
    ::chmod(path, (mode & 07777) | S_IRWXU);
}

// A folder that the removal went into, with what is still to go in it.
struct Pending
{
    QByteArray name;      // in the folder above
    QByteArrayList names; // its entries, the last ones (a run's locks) at the end
    int lastFrom = 0;     // where the last ones begin
    int next = 0;         // the entry to remove next
    bool removed = true;  // whether all before next went, and the listing was whole
};

class Removal
{
public:
    explicit Removal(int parent) : m_descent(parent) {}

    // Removes the folder name in parent with all in it, lastOnes only once all else went.
    bool removeFolder(const char *name, const QByteArrayList &lastOnes)
    {
        if (!goInto(name, lastOnes))
            return errno == ENOENT;
        for (;;) {
            const size_t at = m_pending.size() - 1;
            Pending &folder = m_pending[at];
            // Each is tried whatever became of the ones before it; the last ones only once
            // all else went.
            if (folder.next < folder.lastFrom ||
                (folder.removed && folder.next < folder.names.size())) {
                const QByteArray entry = folder.names.at(folder.next++);
                if (!removeOrGoInto(entry.constData()))
                    m_pending[at].removed = false; // folder may have moved in memory
                continue;
            }
            const bool emptied = folder.removed;
            const QByteArray done = folder.name;
            m_pending.pop_back();
            if (!m_descent.leave())
                return false; // moved out from under the removal: all else stays as it is
            const bool removed =
                emptied && (::unlinkat(m_descent.current(), done.constData(), AT_REMOVEDIR) == 0 ||
                            errno == ENOENT);
            if (m_pending.empty())
                return removed;
            if (!removed)
                m_pending.back().removed = false;
        }
    }

private:
    // A folder left read-only keeps its entries; it is this removal's own. Its mode is changed
    // only through the descriptor the removal holds it by.
    bool goInto(const char *name, const QByteArrayList &lastOnes)
    {
        struct stat status = {};
        const int folder = m_descent.enter(name, status);
        if (folder < 0)
            return false;
        if ((status.st_mode & S_IRWXU) != S_IRWXU)
            makeOwnersOwn(folder, status.st_mode);
        Pending pending;
        pending.name = name;
        pending.removed = readNames(folder, pending.names);
        for (const QByteArray &last : lastOnes)
            pending.names.removeAll(last);
        pending.lastFrom = pending.names.size();
        pending.names << lastOnes;
        m_pending.push_back(std::move(pending));
        return true;
    }

    // Removes the entry name of the current folder when it is no folder; a folder is gone into,
    // and told of once all in it was tried. False when it stays.
    bool removeOrGoInto(const char *name)
    {
        if (::unlinkat(m_descent.current(), name, 0) == 0 || errno == ENOENT)
            return true;
        if (errno != EISDIR)
            return false;
        return goInto(name, {}) || errno == ENOENT;
    }

    FolderDescent m_descent;
    std::vector<Pending> m_pending;
};

bool removeAt(int parent, const char *name)
{
    struct stat status = {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(status.st_mode))
        return Removal(parent).removeFolder(name, {});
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
    return Removal(AT_FDCWD).removeFolder(path.constData(), lastOnes);
}

#endif
