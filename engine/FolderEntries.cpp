/*
 * Lists folder entries and reads file identities on Windows and on POSIX systems. On each platform
 * forEachEntry opens the folder once, passes every entry except "." and ".." to a visitor, and
 * reports Read, Missing or Unreadable; the public functions are thin wrappers around it.
 * Identities are always read without following links, and identityOf turns each platform's record
 * into a FileIdentity. An entry whose identity cannot be read during the listing is skipped and
 * does not make the read fail.
 */
#include "FolderEntries.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDir>

#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION &information)
{
    FileIdentity identity;
    identity.device = information.dwVolumeSerialNumber;
    // The 64-bit file number is built from two halves: high << 32 | low.
    identity.file = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.size = qint64((quint64(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    // In steps of 100 ns since 1601: whole seconds and the rest in nanoseconds.
    const quint64 ticks = (quint64(information.ftLastWriteTime.dwHighDateTime) << 32) |
                          information.ftLastWriteTime.dwLowDateTime;
    // For example, 12345678901 ticks give 1234 seconds, and the remainder 5678901 times 100 gives
    // 567890100 nanoseconds.
    identity.modifiedSeconds = qint64(ticks / 10000000);
    identity.modifiedNanoseconds = qint64(ticks % 10000000) * 100;
    // Only the directory and reparse-point attributes are checked, so any entry without either
    // counts as a regular file.
    identity.regularFile = (information.dwFileAttributes &
                            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    return identity;
}

// A link (reparse point) is opened as itself, a folder as well as a file.
bool readIdentityOfNative(const std::wstring &path, FileIdentity &identity)
{
    // Asks only for FILE_READ_ATTRIBUTES and shares read, write and delete, so the file's contents
    // are never opened. FILE_FLAG_BACKUP_SEMANTICS is required for CreateFileW to open a folder at
    // all.
    const HANDLE file = CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool read = GetFileInformationByHandle(file, &information) != FALSE;
    // The handle is closed before anything else happens, whether or not the read succeeded.
    CloseHandle(file);
    if (read)
        identity = identityOf(information);
    return read;
}

// visit(path of the entry, its name).
FolderRead forEachEntry(const QString &folder,
                        const std::function<void(const std::wstring &, const QString &)> &visit)
{
    // The trailing backslash lets base serve both as the search pattern (base + "*") and as the
    // prefix of each full path passed to visit.
    const std::wstring base = QDir::toNativeSeparators(folder).toStdWString() + L"\\";
    WIN32_FIND_DATAW found = {};
    const HANDLE search =
        FindFirstFileExW((base + L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? FolderRead::Missing
                   : FolderRead::Unreadable;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            visit(base + name, QString::fromStdWString(name));
    } while (FindNextFileW(search, &found));
    // When FindNextFileW stops, ERROR_NO_MORE_FILES means the listing finished. Any other error
    // means it was cut short: the result is Unreadable even though visit has already seen some
    // entries.
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return complete ? FolderRead::Read : FolderRead::Unreadable;
}

#else

FileIdentity identityOf(const struct stat &status)
{
    FileIdentity identity;
    identity.device = quint64(status.st_dev);
    identity.file = quint64(status.st_ino);
    identity.size = qint64(status.st_size);
    identity.modifiedSeconds = qint64(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = qint64(status.st_mtim.tv_nsec);
    identity.regularFile = S_ISREG(status.st_mode);
    return identity;
}

// visit(the open folder, for *at() calls, and the entry's raw name).
FolderRead forEachEntry(const QString &folder, const std::function<void(int, const char *)> &visit)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FolderRead::Missing : FolderRead::Unreadable;
    // On success fdopendir takes over fd, and closedir later closes it. On failure fd is still
    // ours, so it is closed by hand.
    DIR *entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return FolderRead::Unreadable;
    }
    bool complete = true;
    for (;;) {
        errno = 0; // the end and a failed read both give no entry; only a failure sets errno
        const dirent *entry = ::readdir(entries);
        if (!entry) {
            // A failed readdir gives Unreadable, but the entries visited before it are not undone.
            complete = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            visit(fd, entry->d_name);
    }
    ::closedir(entries);
    return complete ? FolderRead::Read : FolderRead::Unreadable;
}

#endif

} // namespace

#ifdef Q_OS_WIN

FolderRead forEachFolderEntry(const QString &folder, const FolderEntryVisitor &visit)
{
    return forEachEntry(folder, [&](const std::wstring &, const QString &name) { visit(name); });
}

bool canReadFolderEntries(const QString &folder)
{
    const std::wstring pattern = QDir::toNativeSeparators(folder).toStdWString() + L"\\*";
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND; // read, and empty
    FindClose(search);
    return true;
}

FolderRead readFolderIdentities(const QString &folder, std::vector<FileIdentity> &identities)
{
    return forEachEntry(folder, [&](const std::wstring &path, const QString &) {
        FileIdentity identity;
        // Each entry is opened by its full path, so an entry removed since the listing is simply
        // not added.
        if (readIdentityOfNative(path, identity))
            identities.push_back(identity);
    });
}

bool readFileIdentity(const QString &path, FileIdentity &identity)
{
    return readIdentityOfNative(QDir::toNativeSeparators(path).toStdWString(), identity);
}

#else

FolderRead forEachFolderEntry(const QString &folder, const FolderEntryVisitor &visit)
{
    return forEachEntry(folder, [&](int, const char *name) { visit(QFile::decodeName(name)); });
}

FolderRead forEachFolderEntryName(const QString &folder,
                                  const std::function<void(const QByteArray &name)> &visit)
{
    // The name is passed as the raw bytes from readdir, with no decoding.
    return forEachEntry(folder, [&](int, const char *name) { visit(QByteArray(name)); });
}

bool canReadFolderEntries(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!entries) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    errno = 0; // the end and a failed read both give no entry; only a failure sets errno
    // Reading a single entry tests read permission. A null result with errno still 0 means the
    // folder is empty, and that counts as readable.
    const bool read = ::readdir(entries) != nullptr || errno == 0;
    ::closedir(entries);
    return read;
}

FolderRead readFolderIdentities(const QString &folder, std::vector<FileIdentity> &identities)
{
    return forEachEntry(folder, [&](int folderFd, const char *name) {
        struct stat status = {};
        // Resolving the name against the open folder descriptor keeps the lookup inside the folder
        // being listed. If fstatat fails, for example because the entry has just gone, the entry
        // is left out.
        if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            identities.push_back(identityOf(status));
    });
}

bool readFileIdentity(const QString &path, FileIdentity &identity)
{
    struct stat status = {};
    // On failure identity is left unchanged.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    identity = identityOf(status);
    return true;
}

#endif
