#include "FrameScope.h"

#include "ControlUI.h"

#include <algorithm>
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
    std::vector<CControlUI *> controls;
    std::vector<LaterRelease> releases;
    std::vector<void *> storage;

    bool IsEmpty() const { return controls.empty() && releases.empty() && storage.empty(); }
};

Pending &ThePending()
{
    static Pending pending;
    return pending;
}

} // namespace

void FrameScope::DeleteLater(CControlUI *control)
{
    ThePending().controls.push_back(control);
    s_pending = true;
}

void FrameScope::CancelDelete(CControlUI *control)
{
    std::vector<CControlUI *> &controls = ThePending().controls;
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

// What the deletions here delete in turn (a container's children, whatever a destroy
// listener takes away) joins the lists and is taken in the next round.
void FrameScope::ReleasePending()
{
    Pending &pending = ThePending();
    ++s_depth;
    while (!pending.IsEmpty()) {
        std::vector<CControlUI *> controls;
        controls.swap(pending.controls);
        for (CControlUI *control : controls)
            control->DeleteNow();
        std::vector<LaterRelease> releases;
        releases.swap(pending.releases);
        for (const LaterRelease &later : releases)
            later.release(later.object);
        if (pending.controls.empty() && pending.releases.empty()) {
            std::vector<void *> storage;
            storage.swap(pending.storage);
            for (void *block : storage)
                ::operator delete(block);
        }
    }
    s_pending = false;
    --s_depth;
}

} // namespace SkinUI
