#pragma once

#include <QSharedMemory>

#include <sys/shm.h>

// The shared-memory segment through which a second start hands off to the running instance,
// as the tests make it to read what the second start wrote. Its key is found through a file
// in the test's own temp folder, so that only runs of the same test meet there.
namespace HandOffSegment {

inline QString key()
{
    return QStringLiteral("quorvanetz");
}

// Makes the segment of size bytes in segment, or takes over the one that a run of the test
// killed mid-way left behind (nothing ran its removal): every later run would otherwise fail
// as "already exists". The segment goes with the test's last detach, however the test ends
// short of a kill, and a killed run's goes with the next run.
inline bool make(QSharedMemory &segment, int size)
{
    if (segment.create(size))
        return true;
    if (segment.error() != QSharedMemory::AlreadyExists || !segment.attach())
        return false;
    if (segment.size() >= size)
        return true;
    // Of another size than this run's: removed (nobody else holds it) and made anew.
    segment.detach();
    return segment.create(size);
}

// Leaves the segment as a run killed mid-way leaves it: made, attached by nobody, and not
// removed. Detached behind Qt's back, as a killed process is: Qt's own detach would remove it.
inline bool leaveAsAKilledRun(int size)
{
    QSharedMemory segment(key());
    return segment.create(size) && ::shmdt(segment.data()) == 0;
}

} // namespace HandOffSegment
