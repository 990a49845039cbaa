// Loaded into a program under test (LD_PRELOAD), it makes the listing of a folder fail part-way,
// as a failing disk or a lost network share can: a listing (readdir) that comes to the entry
// named QUORVANE_CUT_AT ends there with an input/output error, the entries before it given.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

static int isCut(const char *name)
{
    const char *cutAt = getenv("QUORVANE_CUT_AT");
    return cutAt && strcmp(name, cutAt) == 0;
}

struct dirent *readdir(DIR *folder)
{
    struct dirent *(*next)(DIR *) = (struct dirent * (*)(DIR *)) dlsym(RTLD_NEXT, "readdir");
    struct dirent *entry = next(folder);
    if (entry && isCut(entry->d_name)) {
        errno = EIO;
        return NULL;
    }
    return entry;
}

struct dirent64 *readdir64(DIR *folder)
{
    struct dirent64 *(*next)(DIR *) = (struct dirent64 * (*)(DIR *)) dlsym(RTLD_NEXT, "readdir64");
    struct dirent64 *entry = next(folder);
    if (entry && isCut(entry->d_name)) {
        errno = EIO;
        return NULL;
    }
    return entry;
}
