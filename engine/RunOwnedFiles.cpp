#include "RunOwnedFiles.h"

#include "FolderEntries.h"
#include "LeftoverRemoval.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMultiHash>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RunOwnedFiles {
namespace {

struct Claim
{
    QString tag;
    int lock = -1; // held while the run lives
};

QMutex &claimsMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Claim> &claims()
{
    static QHash<QString, Claim> all;
    return all;
}

QString folderKey(const QString &folder)
{
    QString key = QDir::cleanPath(folder);
    return key == QLatin1String("/") ? QString() : key;
}

// The letters of a tag, as drawn and as told in names alike.
constexpr char kTagLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

QString newTag()
{
    QString tag = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(
            kTagLetters[QRandomGenerator::system()->bounded(int(sizeof(kTagLetters) - 1))]);
    return tag;
}

QString lockPath(const QString &folder, const QString &tag)
{
    return folder + QLatin1Char('/') + tag + QStringLiteral(".lock");
}

bool isTagLetter(char c)
{
    return c != '\0' && std::strchr(kTagLetters, c) != nullptr;
}

bool isAlphanumeric(char c)
{
    return isTagLetter(c) || (c >= 'A' && c <= 'Z');
}

// The length of the run's tag ("<digits>-<six of 0-9a-z>") that name begins with, or 0. Names
// are looked at as their bytes: one that is no text in the system's encoding is the run's all
// the same.
int tagLength(const QByteArray &name)
{
    int digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    if (digits == 0 || name.size() < digits + 7 || name[digits] != '-')
        return 0;
    for (int i = digits + 1; i < digits + 7; ++i) {
        if (!isTagLetter(name[i]))
            return 0;
    }
    return digits + 7;
}

// Whether rest is empty or "-" and six letters or digits: the name a lock is made under until
// it is held.
bool isPendingSuffix(const QByteArray &rest)
{
    if (rest.isEmpty())
        return true;
    if (rest.size() != 7 || rest[0] != '-')
        return false;
    return std::all_of(rest.begin() + 1, rest.end(), isAlphanumeric);
}

// The tag of the run whose lock name is ("<tag>.lock", or "<tag>.lock-XXXXXX" until it is
// held), or "". pending tells which.
QByteArray lockTag(const QByteArray &name, bool &pending)
{
    const int length = tagLength(name);
    const QByteArray rest = name.mid(length);
    if (length == 0 || !rest.startsWith(".lock") || !isPendingSuffix(rest.mid(5)))
        return QByteArray();
    pending = rest.size() > 5;
    return name.left(length);
}

// The tag of the run that a file of a run is named for ("<tag>-..."), or "".
QByteArray fileTag(const QByteArray &name)
{
    const int length = tagLength(name);
    return length > 0 && name.size() > length && name[length] == '-' ? name.left(length)
                                                                     : QByteArray();
}

// The names in folder as the file system keeps them; false when it could not be read whole.
bool readEntryNames(const QString &folder, QByteArrayList &names)
{
    return forEachFolderEntryName(folder, [&](const QByteArray &name) { names << name; }) ==
           FolderRead::Read;
}

#ifndef Q_OS_WIN
bool isSameFile(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The lock is made under a name of its own and takes its place only once it is held: a run
// that cleans up never finds this run's lock unheld. The lock, or -1.
int claimFolder(const QString &folder, const QString &tag)
{
    if (!QDir().mkpath(folder))
        return -1;
    const QByteArray lock = QFile::encodeName(lockPath(folder, tag));
    QByteArray pending = lock + "-XXXXXX";
    const int fd = ::mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::rename(pending.constData(), lock.constData()) == 0)
        return fd;
    // A run that cleans up took it for a leftover meanwhile.
    ::unlink(pending.constData());
    ::close(fd);
    return -1;
}

bool isPlainFile(const QByteArray &path)
{
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the lock at path was left by a run that has ended: then it is taken and fd holds it
// until the caller closes it.
bool takeEndedRunsLock(const QByteArray &path, int &fd)
{
    fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isSameFile(fd, path);
}
#endif

} // namespace

QString namePrefix(const QString &folder)
{
    const QString key = folderKey(folder);
    const QMutexLocker lock(&claimsMutex());
    Claim &claim = claims()[key];
    if (claim.tag.isEmpty())
        claim.tag = newTag();
#ifndef Q_OS_WIN
    if (claim.lock < 0)
        claim.lock = claimFolder(key, claim.tag);
#endif
    return key + QLatin1Char('/') + claim.tag + QLatin1Char('-');
}

void removeThoseOfEndedRuns(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
#else
    const QString key = folderKey(folder);
    QByteArrayList names;
    // A listing cut short may have missed some of a run's files: its lock then stays.
    const bool listedWhole = readEntryNames(key, names);
    QMultiHash<QByteArray, QByteArray> filesOfTag;
    for (const QByteArray &name : names) {
        const QByteArray tag = fileTag(name);
        if (!tag.isEmpty())
            filesOfTag.insert(tag, name);
    }
    const QByteArray base = QFile::encodeName(key) + '/';
    for (const QByteArray &name : names) {
        bool pending = false;
        const QByteArray tag = lockTag(name, pending);
        if (tag.isEmpty())
            continue;
        const QByteArray path = base + name;
        int fd = -1;
        if (takeEndedRunsLock(path, fd)) {
            bool removed = true;
            if (!pending) {
                for (const QByteArray &ended : filesOfTag.values(tag))
                    removed = removeLeftover(base + ended) && removed;
            }
            // The lock goes last, and only once all of its run's files have gone, so that a
            // clean-up cut short or refused is taken up again at a later start.
            if (removed && listedWhole)
                ::unlink(path.constData());
        }
        if (fd >= 0)
            ::close(fd);
    }
#endif
}

void removeFolderOfEndedRun(const QString &folder, const QByteArray &lockName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
    Q_UNUSED(lockName)
#else
    QByteArrayList names;
    if (!readEntryNames(folder, names))
        return;
    const QByteArray path = QFile::encodeName(folderKey(folder));
    QByteArrayList locks;
    for (const QByteArray &name : names) {
        if (name.startsWith(lockName) && isPendingSuffix(name.mid(lockName.size())))
            locks << name;
    }
    if (locks.isEmpty()) {
        // A run that is still placing its lock, or one that held none: only what its ended
        // runs named for themselves goes, and the folder once it is empty.
        removeThoseOfEndedRuns(folder);
        ::rmdir(path.constData());
        return;
    }
    // A lock name that holds no plain file (a folder, a link) is no run's claim: it goes as a
    // leftover does, last.
    std::vector<int> taken;
    bool ended = true;
    for (const QByteArray &lock : locks) {
        int fd = -1;
        const QByteArray lockPath = path + '/' + lock;
        ended = (takeEndedRunsLock(lockPath, fd) || !isPlainFile(lockPath)) && ended;
        if (fd >= 0)
            taken.push_back(fd);
    }
    // The locks go last, and only once all else has gone: what stays keeps its claim.
    if (ended)
        removeRunFolder(path, locks);
    for (const int fd : taken)
        ::close(fd);
#endif
}

void release(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
#else
    const QString key = folderKey(folder);
    const QMutexLocker lock(&claimsMutex());
    auto claim = claims().find(key);
    if (claim == claims().end() || claim->lock < 0)
        return;
    // Whatever of this run's is left, or cannot be seen for an unreadable folder, keeps the
    // claim, so that a later start removes it.
    const QByteArray ownTag = claim->tag.toLatin1();
    QByteArrayList names;
    if (!readEntryNames(key, names))
        return;
    for (const QByteArray &name : names) {
        if (fileTag(name) == ownTag)
            return;
    }
    ::unlink(QFile::encodeName(lockPath(key, claim->tag)).constData());
    ::close(claim->lock);
    claims().erase(claim);
#endif
}

} // namespace RunOwnedFiles
