/*
 * Builds button layouts and times how long it takes to remove many items from a window.
 * TimeRemoval puts the caller's owner under a root layout and paints once. It then measures thread
 * CPU time for the removal itself, and separately for the deferred deletions that PumpPending runs
 * afterwards.
 */
#include "ItemRemovals.h"

#include "ButtonUI.h"
#include "LargeLists.h"
#include "TestWindow.h"
#include "VerticalLayoutUI.h"

namespace SkinUI {
namespace Testing {

CContainerUI *NewButtonLayout(int count)
{
    auto *layout = new CVerticalLayoutUI;
    for (int i = 0; i < count; ++i) {
        auto *button = new CButtonUI;
        button->SetFixedHeight(20);
        layout->Add(button);
    }
    return layout;
}

namespace {

void Remove(CContainerUI &root, CContainerUI &owner, RemovalWay way)
{
    switch (way) {
    case RemovalWay::All:
        owner.RemoveAll();
        break;
    case RemovalWay::EachFromTheLast:
        // Always takes the last item, so no later item has to shift down at each step.
        while (owner.GetCount() > 0)
            owner.RemoveAt(owner.GetCount() - 1);
        break;
    case RemovalWay::WithTheOwner:
        root.Remove(&owner);
        break;
    }
}

} // namespace

RemovalTiming TimeRemoval(const std::function<CContainerUI *()> &makeOwner, RemovalWay way)
{
    TestWindow window(400, 400);
    auto *root = new CVerticalLayoutUI;
    window.Attach(root);
    CContainerUI *owner = makeOwner();
    root->Add(owner);
    window.PaintWindow();
    RemovalTiming timing;
    const double cpuStart = ThreadCpuMs();
    Remove(*root, *owner, way);
    const double removed = ThreadCpuMs();
    // The containers defer deletion, so the deletions happen during this pump and are timed apart
    // from the removal.
    TestWindow::PumpPending();
    timing.removalCpuMs = removed - cpuStart;
    timing.deletionCpuMs = ThreadCpuMs() - removed;
    // If the owner went with the root, the root is empty and the short-circuit never reads the
    // deleted owner.
    timing.emptied = root->GetCount() == 0 || owner->GetCount() == 0;
    return timing;
}

} // namespace Testing
} // namespace SkinUI
