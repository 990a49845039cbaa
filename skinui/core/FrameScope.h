#pragma once

namespace SkinUI {

class CControlUI;

// The framework's code calls out to the application (notifiers, listeners, filters, timers)
// and goes on afterwards with the controls and windows it was using, while the handler it
// called may have deleted any of them. So while any frame of the framework is on the stack, a
// control that is deleted is detached from its window and its parent at once, but its memory,
// and whatever native objects the running frames may still be inside, are given back only
// when the outermost frame has returned. Everything runs on the windows' one thread.
class FrameScope
{
public:
    FrameScope() { ++s_depth; }
    ~FrameScope()
    {
        if (--s_depth == 0 && s_pending)
            ReleasePending();
    }
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;

    static bool IsActive() { return s_depth > 0; }

    // A control whose Delete came while frames run: it is deleted once they have returned.
    static void DeleteLater(CControlUI *control);
    // Takes a control back off that list (it is being deleted some other way).
    static void CancelDelete(CControlUI *control);
    // The storage of an object already destroyed, freed once the frames have returned.
    static void FreeLater(void *storage);
    // Whether the object was destroyed and waits only for its storage to be freed.
    static bool IsAwaitingFree(const void *object);
    // Something native the running frames may still be inside of (a library, a COM object).
    static void ReleaseLater(void (*release)(void *object), void *object);

private:
    static void ReleasePending();

    static int s_depth;
    static bool s_pending;
};

} // namespace SkinUI
