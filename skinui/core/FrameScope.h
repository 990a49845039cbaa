#pragma once

namespace SkinUI {

class CControlUI;

// The framework's code calls out to the application (notifiers, listeners, filters, timers)
// and goes on afterwards with the controls and windows it was using, while the handler it
// called may have deleted any of them; so does a public call that the application makes from
// outside any message, after the notification it sent. A control deleted while any frame of
// the framework is on the stack is therefore detached from its window and its parent at once,
// but its memory, and whatever native objects the running code may still be inside, are given
// back only by the thread's message loop, at a turn with no frame on the stack. The end of
// the outermost frame is no such point: a public call without a frame of its own may be below
// it. Everything runs on the windows' one thread.
class FrameScope
{
public:
    FrameScope() { ++s_depth; }
    ~FrameScope()
    {
        if (--s_depth == 0 && s_pending)
            RequestRelease();
    }
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;

    static bool IsActive() { return s_depth > 0; }

    // A control whose Delete came while frames run: it is deleted by the message loop.
    static void DeleteLater(CControlUI *control);
    // Takes a control back off that list (it is being deleted some other way).
    static void CancelDelete(CControlUI *control);
    // The storage of an object already destroyed, freed by the message loop.
    static void FreeLater(void *storage);
    // Whether the object was destroyed and waits only for its storage to be freed.
    static bool IsAwaitingFree(const void *object);
    // Something native the running frames may still be inside of (a library, a COM object).
    static void ReleaseLater(void (*release)(void *object), void *object);
    // A window's final message held while frames run: the object it reaches may be deleted
    // by the program at any point outside them, so only a turn of a message loop delivers it,
    // never a window deleted outside any message (its object may be the one being deleted).
    static void DeliverAtLoopTurn(void (*deliver)(void *object), void *object);
    // Takes back what waits to be released or delivered for the object (it went some other
    // way).
    static void CancelRelease(const void *object);

    // Gives back what waits when no frame is on the stack: the turn of the message loop that
    // the outermost frame asked for, and a message loop that ends (no later turn may come).
    static void ReleaseIfIdle();
    // The same from a window deleted outside any message: held final messages wait on.
    static void ReleaseIfIdleButFinalMessages();

private:
    // The outermost frame ended with something waiting: it asks for a turn of the message
    // loop, through a window of the framework.
    static void RequestRelease();
    static void ReleasePending(bool finalMessagesToo);

    static int s_depth;
    static bool s_pending;
};

} // namespace SkinUI
