#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <sys/types.h>

#include <vector>

struct stat;

// The folders that a walk down a tree has gone into, from the first to the one it is in, each
// known by its device and inode. However deep the walk goes, only the few nearest folders are
// held open: one further up is opened again when the walk climbs back to it, through the ".."
// of the folder below, and taken only when it is the very folder the walk went down from. So a
// tree of any depth is walked under a small limit of open files, and a folder moved elsewhere
// meanwhile ends the climb instead of leading it into a folder outside the tree. The
// descriptors are O_PATH ones: they serve as the folders of *at() calls, and need no right to
// read or search the folder.
class FolderDescent
{
public:
    // base: the folder the first name is taken in (AT_FDCWD for the working folder); the
    // caller keeps it open for as long as this lives.
    explicit FolderDescent(int base);
    ~FolderDescent();

    FolderDescent(const FolderDescent &) = delete;
    FolderDescent &operator=(const FolderDescent &) = delete;

    // Goes into the folder name in the current one (base before the first), never through a
    // link: its descriptor, with status as it stands, or -1 with errno set.
    int enter(const char *name, struct stat &status);

    // The folder the walk is in (base before the first).
    int current() const;

    // Goes back up out of the current folder, closing it, to the folder above (base at the
    // top); false when that can no longer be proven to be the folder the walk went down from:
    // the walk is over then.
    bool leave();

private:
    struct Level
    {
        dev_t device = 0;
        ino_t inode = 0;
        int fd = -1; // -1 once given up to keep few open
    };

    void holdFewOpen();
    bool reopenAbove(int below);

    const int m_base;
    std::vector<Level> m_levels;
    size_t m_firstHeld = 0; // the levels before it have given up their descriptors
};

#endif
