// Loaded into a program under test (LD_PRELOAD), it exchanges a folder for a hard link to a
// file at the one moment of the program's removal of it when that can do the most harm: just
// before the folder's mode is changed, after the program has looked at it. The first time the
// program changes the mode of a folder named QUORVANE_SWAP_NAME (by chmod, fchmod or fchmodat,
// by its name or through a descriptor), the folder is moved aside (to that name with ".aside")
// and a hard link to the file QUORVANE_SWAP_TARGET takes its place, as a process of the same
// user could do. So the race is met on every run, not once in many.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int swapped = 0;

static const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The path that a descriptor's name under /proc/self/fd leads to, in resolved; path otherwise.
static const char *resolve(const char *path, char *resolved)
{
    if (strncmp(path, "/proc/self/fd/", 14) != 0)
        return path;
    const ssize_t length = readlink(path, resolved, PATH_MAX - 1);
    if (length < 0)
        return path;
    resolved[length] = '\0';
    return resolved;
}

// path is taken in the folder open at dirfd, as the *at() calls take it.
static void swapAt(int dirfd, const char *path)
{
    char resolved[PATH_MAX];
    char aside[PATH_MAX + sizeof(".aside")];
    const char *name = getenv("QUORVANE_SWAP_NAME");
    const char *target = getenv("QUORVANE_SWAP_TARGET");
    path = resolve(path, resolved);
    if (swapped || !name || !target || strcmp(baseName(path), name) != 0)
        return;
    swapped = 1;
    snprintf(aside, sizeof(aside), "%s.aside", path);
    if (renameat(dirfd, path, dirfd, aside) == 0)
        linkat(AT_FDCWD, target, dirfd, path, 0);
}

int fchmodat(int dirfd, const char *path, mode_t mode, int flags)
{
    int (*next)(int, const char *, mode_t, int) =
        (int (*)(int, const char *, mode_t, int))dlsym(RTLD_NEXT, "fchmodat");
    swapAt(dirfd, path);
    return next(dirfd, path, mode, flags);
}

int chmod(const char *path, mode_t mode)
{
    int (*next)(const char *, mode_t) = (int (*)(const char *, mode_t))dlsym(RTLD_NEXT, "chmod");
    swapAt(AT_FDCWD, path);
    return next(path, mode);
}

int fchmod(int fd, mode_t mode)
{
    int (*next)(int, mode_t) = (int (*)(int, mode_t))dlsym(RTLD_NEXT, "fchmod");
    char path[32];
    snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    swapAt(AT_FDCWD, path);
    return next(fd, mode);
}
