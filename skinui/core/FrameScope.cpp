#include "FrameScope.h"

#include "ControlUI.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace SkinUI {

int FrameScope::s_depth = 0;
bool FrameScope::s_pending = false;

namespace {

struct LaterRelease
{
    void (*release)(void *object);
    void *object;
};

struct Pending
{
    std::deque<CControlUI *> controls;
    std::deque<LaterRelease> releases;
    std::deque<LaterRelease> finalMessages;
    std::vector<void *> storage;

    bool IsEmptyButFinalMessages() const
    {
        return controls.empty() && releases.empty() && storage.empty();
    }
    bool IsEmpty() const { return IsEmptyButFinalMessages() && finalMessages.empty(); }
};

Pending &ThePending()
{
    static Pending pending;
    return pending;
}

// The framework's message-only window: a message posted to it is the turn of the loop that
// gives back what waits. One request is on its way at most.
struct ReleaseRequests
{
    static const UINT kReleaseMessage = WM_APP + 1;

    HWND window = nullptr;
    bool posted = false;

    ReleaseRequests() = default;
    ReleaseRequests(const ReleaseRequests &) = delete;
    ReleaseRequests &operator=(const ReleaseRequests &) = delete;
    ~ReleaseRequests()
    {
        if (window)
            DestroyWindow(window);
    }

    static ReleaseRequests &Get()
    {
        static ReleaseRequests requests;
        return requests;
    }

    // A request that cannot be posted leaves everything waiting for the next one.
    void Post()
    {
        if (!IsWindow(window)) {
            window = Create();
            posted = false;
        }
        if (posted)
            return;
        posted = window && PostMessageW(window, kReleaseMessage, 0, 0);
    }

    // The class belongs to the module of this code, whatever instance the program gives the
    // framework.
    static HWND Create()
    {
        static const wchar_t kClassName[] = L"SkinUIReleaseWindow";
        HMODULE instance = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&Procedure), &instance))
            return nullptr;
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return nullptr;
        return CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                               nullptr);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != kReleaseMessage)
            return DefWindowProcW(window, message, wParam, lParam);
        Get().posted = false;
        // A frame may still run (a loop nested in a handler turned this one): the end of the
        // outermost frame asks again.
        FrameScope::ReleaseIfIdle();
        return 0;
    }
};

// Controls removed one by one from the last are deleted in the reverse order of their making.
// Wine's heap, given its blocks back from the highest address down, keeps handing committed
// memory back to the system, at a cost that grows faster than the blocks; in rising address
// order each block joins the free one below it.
void FreeInAddressOrder(std::vector<void *> &storage)
{
    std::sort(storage.begin(), storage.end(), std::less<void *>());
    for (void *block : storage)
        ::operator delete(block);
}

} // namespace

void FrameScope::RequestRelease()
{
    ReleaseRequests::Get().Post();
}

void FrameScope::ReleaseIfIdle()
{
    if (s_depth == 0 && s_pending)
        ReleasePending(true);
}

void FrameScope::ReleaseIfIdleButFinalMessages()
{
    if (s_depth == 0 && s_pending)
        ReleasePending(false);
}

void FrameScope::DeleteLater(CControlUI *control)
{
    ThePending().controls.push_back(control);
    s_pending = true;
}

void FrameScope::CancelDelete(CControlUI *control)
{
    std::deque<CControlUI *> &controls = ThePending().controls;
    controls.erase(std::remove(controls.begin(), controls.end(), control), controls.end());
}

void FrameScope::FreeLater(void *storage)
{
    ThePending().storage.push_back(storage);
    s_pending = true;
}

bool FrameScope::IsAwaitingFree(const void *object)
{
    const std::vector<void *> &storage = ThePending().storage;
    return std::find(storage.begin(), storage.end(), object) != storage.end();
}

void FrameScope::ReleaseLater(void (*release)(void *object), void *object)
{
    ThePending().releases.push_back(LaterRelease{release, object});
    s_pending = true;
}

void FrameScope::DeliverAtLoopTurn(void (*deliver)(void *object), void *object)
{
    ThePending().finalMessages.push_back(LaterRelease{deliver, object});
    s_pending = true;
}

void FrameScope::CancelRelease(const void *object)
{
    auto isFor = [object](const LaterRelease &later) { return later.object == object; };
    for (std::deque<LaterRelease> *list : {&ThePending().releases, &ThePending().finalMessages})
        list->erase(std::remove_if(list->begin(), list->end(), isFor), list->end());
}

// What the deletions here delete in turn (a container's children, whatever a destroy
// listener takes away) joins the lists. Each is taken off the list as it goes, so that one
// deleted meanwhile by another's deletion (CancelDelete) is not reached again. A final
// message, which may delete its window's object and so more, comes once the rest is given
// back. The release is a frame of its own: what it leaves (the final messages a manager's
// deletion holds back) asks for a turn of the loop as it ends, since a loop that a handler
// here ran may have turned the request that was on its way.
void FrameScope::ReleasePending(bool finalMessagesToo)
{
    Pending &pending = ThePending();
    FrameScope frames;
    while (finalMessagesToo ? !pending.IsEmpty() : !pending.IsEmptyButFinalMessages()) {
        while (!pending.controls.empty()) {
            CControlUI *control = pending.controls.front();
            pending.controls.pop_front();
            control->DeleteNow();
        }
        while (!pending.releases.empty() && pending.controls.empty()) {
            const LaterRelease later = pending.releases.front();
            pending.releases.pop_front();
            later.release(later.object);
        }
        if (pending.controls.empty() && pending.releases.empty()) {
            std::vector<void *> storage;
            storage.swap(pending.storage);
            FreeInAddressOrder(storage);
        }
        if (finalMessagesToo && pending.IsEmptyButFinalMessages() &&
            !pending.finalMessages.empty()) {
            const LaterRelease later = pending.finalMessages.front();
            pending.finalMessages.pop_front();
            later.release(later.object);
        }
    }
    s_pending = !pending.IsEmpty();
}

} // namespace SkinUI
