#pragma once

#include <windows.h>

namespace SkinUI {
namespace Testing {

// Puts the calling thread on the desktop of the thread threadId, as a thread a test starts to
// look at the test's windows must be: from another desktop none of them is listed, and none is
// visible. Wine gives a new thread its process's desktop, but not always: beside other programs
// on a busy machine, a test's new threads stood on one without a name. The calling thread must
// not have made a window or a hook yet. False when it could not be moved.
inline bool JoinDesktopOf(DWORD threadId)
{
    const HDESK desktop = GetThreadDesktop(threadId);
    return desktop != nullptr && SetThreadDesktop(desktop);
}

} // namespace Testing
} // namespace SkinUI
