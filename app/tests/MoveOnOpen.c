// Loaded into a program under test (LD_PRELOAD), it moves a folder elsewhere while the program
// works below it, as a process of the same user could: the first time the program opens a
// folder named QUORVANE_MOVE_WHEN_OPENING (by open or openat), the folder that QUORVANE_MOVE_FROM
// leads to (a link, so that a test can name a folder made after the program started) is renamed
// to QUORVANE_MOVE_TO just before the open.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

static int moved = 0;

static void moveWhenOpening(const char *path, int flags)
{
    const char *name = getenv("QUORVANE_MOVE_WHEN_OPENING");
    const char *slash = path ? strrchr(path, '/') : NULL;
    const char *base = slash ? slash + 1 : path;
    if (moved || !(flags & O_DIRECTORY) || !base || !name || strcmp(base, name) != 0)
        return;
    moved = 1;
    char from[PATH_MAX];
    if (getenv("QUORVANE_MOVE_FROM") && getenv("QUORVANE_MOVE_TO") &&
        realpath(getenv("QUORVANE_MOVE_FROM"), from))
        rename(from, getenv("QUORVANE_MOVE_TO"));
}

static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

static int openAtMoving(const char *real, int dirfd, const char *path, int flags, mode_t mode)
{
    int (*next)(int, const char *, int, ...) =
        (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, real);
    moveWhenOpening(path, flags);
    return next(dirfd, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtMoving("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtMoving("openat64", dirfd, path, flags, mode);
}

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtMoving("openat", AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtMoving("openat64", AT_FDCWD, path, flags, mode);
}
