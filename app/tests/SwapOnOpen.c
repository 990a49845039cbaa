// Loaded into a program under test (LD_PRELOAD), it swaps a folder for a link at one chosen
// moment of the program's removal of it, as a process outliving an engine could: the first time
// the program opens a folder named QUORVANE_SWAP_NAME (by open, openat or opendir), the folder
// is moved aside (to that name with ".aside") and a link to QUORVANE_SWAP_TARGET takes its
// place, either just before the open (QUORVANE_SWAP_WHEN=before: the open meets the link) or
// just after it (after: the folder was opened, its path now leads through the link). So the
// race is met on every run, not once in many.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int swapped = 0;

static const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int isChosen(const char *path)
{
    const char *name = getenv("QUORVANE_SWAP_NAME");
    return !swapped && path && name && getenv("QUORVANE_SWAP_TARGET") &&
           strcmp(baseName(path), name) == 0;
}

static int swapsBefore(void)
{
    const char *when = getenv("QUORVANE_SWAP_WHEN");
    return when && strcmp(when, "before") == 0;
}

// path is taken in the folder open at dirfd, as the *at() calls take it.
static void swapAt(int dirfd, const char *path)
{
    char aside[PATH_MAX];
    swapped = 1;
    snprintf(aside, sizeof(aside), "%s.aside", path);
    if (renameat(dirfd, path, dirfd, aside) == 0)
        symlinkat(getenv("QUORVANE_SWAP_TARGET"), dirfd, path);
}

static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

static int openAtSwapping(const char *real, int dirfd, const char *path, int flags, mode_t mode)
{
    int (*next)(int, const char *, int, ...) =
        (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, real);
    const int chosen = (flags & O_DIRECTORY) && isChosen(path);
    if (chosen && swapsBefore())
        swapAt(dirfd, path);
    const int fd = next(dirfd, path, flags, mode);
    if (chosen && !swapped)
        swapAt(dirfd, path);
    return fd;
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtSwapping("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtSwapping("openat64", dirfd, path, flags, mode);
}

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtSwapping("openat", AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtSwapping("openat64", AT_FDCWD, path, flags, mode);
}

DIR *opendir(const char *path)
{
    DIR *(*next)(const char *) = (DIR * (*)(const char *)) dlsym(RTLD_NEXT, "opendir");
    const int chosen = isChosen(path);
    if (chosen && swapsBefore())
        swapAt(AT_FDCWD, path);
    DIR *folder = next(path);
    if (chosen && !swapped)
        swapAt(AT_FDCWD, path);
    return folder;
}
