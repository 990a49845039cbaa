#pragma once

#include <functional>

namespace SkinUI {

class CContainerUI;

namespace Testing {

// Many items taken out of a window at once, as the tests and the benchmark of the list family
// time it: the owner of the items sits in a layout that is the window's root, and deferred
// deletion, the containers' default, deletes what goes once the window has handled its
// messages.
enum class RemovalWay
{
    All,             // the owner's RemoveAll
    EachFromTheLast, // the owner's RemoveAt of its last item, until none is left
    WithTheOwner,    // the owner removed from the root, and so deleted with its items
};

struct RemovalTiming
{
    // Processor time of the removal, and of the deletions the window makes after it.
    double removalCpuMs = 0.0;
    double deletionCpuMs = 0.0;
    // Nothing is left: the owner went, or it holds no item.
    bool emptied = false;
};

// A plain layout of buttons.
CContainerUI *NewButtonLayout(int count);

// Makes the owner, puts it in a window, paints the window, and times the removal.
RemovalTiming TimeRemoval(const std::function<CContainerUI *()> &makeOwner, RemovalWay way);

} // namespace Testing
} // namespace SkinUI
