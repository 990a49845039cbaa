/*
 * Tests that application code run by the framework in the middle of its own work can delete,
 * remove or reselect controls without the framework reading freed memory or looping forever. That
 * code is a FindControl visitor, a destroy listener, or a selection handler. Each case builds a
 * TestWindow or frame from an inline skin and finds controls by name through the manager. It hooks
 * a callback (a FindControl visitor, a Listener delegate in DestroyListeners, or an OnNotify
 * handler on the manager), starts the framework's work, and then checks what remains. A
 * FreedMemoryWatch in Unmapped mode spans each case, so a read of a freed control crashes the run,
 * and its Contains check proves the control really was released. Table rows run under
 * SCOPED_TRACE, so a failure names its variant.
 */
#include "ComboUI.h"
#include "ContainerUI.h"
#include "FreedMemoryWatch.h"
#include "ListBodyUI.h"
#include "ListUI.h"
#include "Listener.h"
#include "OnNotify.h"
#include "SelfDeletingFrame.h"
#include "TabLayoutUI.h"
#include "TestWindow.h"
#include "TreeViewUI.h"
#include "WindowImplBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace SkinUI;
using namespace SkinUI::Testing;

// Application code that the framework calls in the middle of its own work (visitors of a
// search, destroy listeners, selection handlers) and that takes away, deletes or changes what
// that work goes on with. Freed memory is unmapped while a case runs: a read of it ends the
// program.
namespace {

// Looks a control up by its name attribute through the window's manager. The tests treat a null
// result as proof that the control has left the tree.
CControlUI *Named(TestWindow &window, const wchar_t *name)
{
    return window.Manager().FindControlByName(name);
}

// Deletes a control either with the delete operator or through its Delete method, so that each
// case can exercise both ways for a control to go.
void DeleteBy(bool byOperator, CControlUI *control)
{
    if (byOperator)
        delete control;
    else
        control->Delete();
}

// ---- A search whose visitor deletes controls ----

const wchar_t kNested[] = L"<Window><VerticalLayout name=\"home\">"
                          L"<VerticalLayout name=\"box\"><Button name=\"b0\"/>"
                          L"<Button name=\"b1\"/><Button name=\"b2\"/></VerticalLayout>"
                          L"<Button name=\"b3\"/></VerticalLayout></Window>";

// One row of the visitor test: a trace label, the flags passed to FindControl, and the names of
// the control that triggers the deletion and the control deleted.
struct VisitorDeletion
{
    const char *what;
    // Passed unchanged as FindControl's flags. The rows use 0, FindTopFirst or FindSelfFirst,
    // which set the visiting order that the row descriptions name.
    UINT flags;
    // Visiting this control, the visitor deletes the other.
    const wchar_t *visited;
    const wchar_t *deleted;
};

// The rows delete the visited control itself, siblings before and after it, the container being
// walked, and a control of the outer container not yet reached. The search must therefore cope
// with deletions behind, ahead of and around its position.
const VisitorDeletion kVisitorDeletions[] = {
    {"the visited control", 0, L"b0", L"b0"},
    {"a later sibling", 0, L"b0", L"b1"},
    {"an earlier sibling", 0, L"b1", L"b0"},
    {"an earlier sibling, the last visited first", FindTopFirst, L"b1", L"b2"},
    {"the container being searched", 0, L"b1", L"box"},
    {"the visited container, visited first", FindSelfFirst, L"box", L"box"},
    {"a control of the outer container not reached yet", 0, L"b1", L"b3"},
};

// The application searches the tree from outside any message: the search goes on over what
// is left, visits every control still there once and no control after it went.
TEST(HandlerReentry, ASearchWhoseVisitorDeletesControlsGoesOnOverWhatIsLeft)
{
    // Every row runs twice, once for each way of deleting, and each run gets a fresh window and
    // watch.
    for (const VisitorDeletion &deletion : kVisitorDeletions) {
        for (const bool byOperator : {false, true}) {
            SCOPED_TRACE(deletion.what);
            SCOPED_TRACE(byOperator ? "the delete operator" : "Delete");
            // The watch is declared before the window, so it outlives the window and also covers
            // the tree's teardown at the end of each iteration.
            FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
            TestWindow window{200, 200};
            ASSERT_NE(nullptr, window.AttachSkin(kNested));
            CControlUI *root = window.Manager().GetRoot();
            CControlUI *trigger = Named(window, deletion.visited);
            CControlUI *doomed = Named(window, deletion.deleted);
            // Pointers and names are taken before the search. Afterwards the pointers of deleted
            // controls dangle, and only a name lookup can tell what is still in the tree.
            std::vector<std::pair<CControlUI *, std::wstring>> before;
            for (const wchar_t *name : {L"box", L"b0", L"b1", L"b2", L"b3"})
                before.emplace_back(Named(window, name), name);
            // The visitor reaches this state through FindControl's void pointer. The deleted flag
            // makes the deletion happen at most once, even if the trigger were visited again.
            struct Walk
            {
                CControlUI *trigger;
                CControlUI *doomed;
                bool byOperator;
                bool deleted;
                std::vector<CControlUI *> visits;
            } walk{trigger, doomed, byOperator, false, {}};
            // The visitor records every call and always returns null, so the search never stops at
            // a match and walks the whole remaining tree.
            root->FindControl(
                [](CControlUI *visited, void *data) -> CControlUI * {
                    auto *walk = static_cast<Walk *>(data);
                    walk->visits.push_back(visited);
                    if (visited == walk->trigger && !walk->deleted) {
                        walk->deleted = true;
                        DeleteBy(walk->byOperator, walk->doomed);
                    }
                    return nullptr;
                },
                &walk, deletion.flags);
            // If the trigger was never visited, the row cannot test anything, so the case stops
            // here.
            ASSERT_TRUE(walk.deleted);
            // Which controls the deletion took: those no longer below the root.
            std::map<std::wstring, int> visitsAfter;
            // deletedAt is the position of the first visit to the trigger, and visits after it
            // happened once the doomed control was gone. Example: with b0 visited and b1 deleted,
            // an entry of b1's pointer after b0's would count as a visit to a freed control.
            const auto deletedAt =
                std::find(walk.visits.begin(), walk.visits.end(), trigger) - walk.visits.begin();
            for (const auto &control : before) {
                // A control counts as gone when its name no longer resolves. Deleting box takes
                // b0, b1 and b2 with it, so all four are then gone.
                const bool gone = Named(window, control.second.c_str()) == nullptr;
                const auto visits =
                    std::count(walk.visits.begin(), walk.visits.end(), control.first);
                const auto visitsAfterDeletion = std::count(walk.visits.begin() + deletedAt + 1,
                                                            walk.visits.end(), control.first);
                // A gone control may rightly have been visited before the deletion, so only its
                // later visits are checked. Every surviving control must have been visited exactly
                // once in all.
                if (gone)
                    visitsAfter[control.second] = static_cast<int>(visitsAfterDeletion);
                else
                    EXPECT_EQ(1, visits)
                        << "visits of "
                        << std::string(control.second.begin(), control.second.end());
            }
            for (const auto &after : visitsAfter)
                EXPECT_EQ(0, after.second) << "a deleted control was visited";
            // Pending messages run before the freed check, so that a release done through the
            // message queue is covered too. The final paint shows that the remaining tree can
            // still be drawn.
            window.PumpPending();
            EXPECT_TRUE(freed.Contains(doomed));
            window.PaintWindow();
        }
    }
}

// ---- Destroy listeners ----

const wchar_t kFrameSkin[] =
    L"<Window size=\"200,120\"><VerticalLayout name=\"home\">"
    L"<VerticalLayout name=\"box\" height=\"60\"><Button name=\"b0\" height=\"30\"/>"
    L"</VerticalLayout><Button name=\"b1\" height=\"30\"/><Edit name=\"edit\" "
    L"height=\"30\"/></VerticalLayout></Window>";

// One row of the closing test: the control to delete, the control whose destroy listener closes
// the window, and how the deletion is done. The frame is passed in so that rows can reach other
// controls by name.
struct FrameClosingDeletion
{
    const char *what;
    // The control deleted, and the one whose destroy listener closes the window.
    const wchar_t *deleted;
    const wchar_t *listening;
    std::function<void(SelfDeletingFrame &, CControlUI *)> deleteIt;
};

// For a container the listener sits on its child b0, so it fires during the container's teardown.
// Other rows remove a button through home's Remove, delete an edit box that holds the focus, or
// remove a button and then delete it.
const FrameClosingDeletion kFrameClosingDeletions[] = {
    {"a button, with the delete operator", L"b1", L"b1",
     [](SelfDeletingFrame &, CControlUI *control) { delete control; }},
    {"a button, with Delete", L"b1", L"b1",
     [](SelfDeletingFrame &, CControlUI *control) { control->Delete(); }},
    {"a container, with the delete operator", L"box", L"b0",
     [](SelfDeletingFrame &, CControlUI *control) { delete control; }},
    {"a container, with Delete", L"box", L"b0",
     [](SelfDeletingFrame &, CControlUI *control) { control->Delete(); }},
    {"a button removed from its container", L"b1", L"b1",
     [](SelfDeletingFrame &frame, CControlUI *control) {
         static_cast<CContainerUI *>(frame.Named(L"home"))->Remove(control);
     }},
    {"a focused edit box, with the delete operator", L"edit", L"edit",
     [](SelfDeletingFrame &, CControlUI *control) {
         control->SetFocus();
         delete control;
     }},
    {"a button removed from its container, then with the delete operator", L"b1", L"b1",
     [](SelfDeletingFrame &frame, CControlUI *control) {
         static_cast<CContainerUI *>(frame.Named(L"home"))->Remove(control);
         delete control;
     }},
};

// The application deletes a control from outside any message, and a destroy listener closes
// the control's window, whose final message deletes the window's manager: the deletion ends
// without the manager, and the window is gone once the message loop has turned.
TEST(HandlerReentry, ADestroyListenerThatClosesItsWindowLeavesTheDeletionNoManagerToReach)
{
    // CWindowManagerUI is given the module instance before any frame window is created.
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    for (const FrameClosingDeletion &deletion : kFrameClosingDeletions) {
        SCOPED_TRACE(deletion.what);
        FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
        bool gone = false;
        // The frame is allocated with new and given gone to report its end; the test never deletes
        // the frame itself.
        auto *frame = new SelfDeletingFrame(kFrameSkin, gone);
        HWND window = frame->Create(nullptr, L"closing", WS_POPUP, 0, 0, 0, 200, 120);
        ASSERT_NE(nullptr, window);
        // The frame is shown without activation and painted once, so that the controls are laid
        // out before anything is deleted.
        ShowWindow(window, SW_SHOWNA);
        UpdateWindow(window);
        CControlUI *deleted = frame->Named(deletion.deleted);
        CControlUI *listening = frame->Named(deletion.listening);
        ASSERT_NE(nullptr, deleted);
        ASSERT_NE(nullptr, listening);
        int closes = 0;
        // The listener counts its runs and destroys the native window from inside the deletion.
        // DestroyWindow sends the window's final messages before it returns, so the window ends
        // while the deletion is still under way.
        Listener closeIt([&](void *) {
            ++closes;
            DestroyWindow(window);
            return true;
        });
        // Added to the listening control, which for the container rows is a child of the control
        // that is deleted.
        listening->DestroyListeners.Add(closeIt.Delegate());
        deletion.deleteIt(*frame, deleted);
        // The message loop is turned until the frame reports its end; the check fails if that
        // never happens.
        EXPECT_TRUE(TestWindow::PumpUntil([&] { return gone; }));
        // The listener must run exactly once, whether its control goes directly, with its
        // container, or by removal.
        EXPECT_EQ(1, closes);
        EXPECT_FALSE(IsWindow(window));
        // The deleted control must really have been released, even though its window and manager
        // went in the middle of the release.
        EXPECT_TRUE(freed.Contains(deleted));
        TestWindow::PumpPending();
        // If the frame never ended, its window is destroyed here so that it does not outlive the
        // case.
        if (!gone)
            DestroyWindow(window);
    }
}

const wchar_t kButtons[] =
    L"<Window><VerticalLayout name=\"home\">"
    L"<Button name=\"b\" height=\"40\"/><Button name=\"other\" height=\"40\"/>"
    L"</VerticalLayout></Window>";

// One way for button b to leave. The window holder is passed by reference so that a row can end
// the whole window by resetting it.
struct ControlGoing
{
    const char *what;
    // With the delete operator the listeners run inside the destructor, where the control
    // cannot be deleted again.
    bool byOperator;
    std::function<void(std::unique_ptr<TestWindow> &, CControlUI *)> go;
};

// b leaves through Delete, through the delete operator, through Delete in its own click
// notification, or through removal from home. The removal happens either outside any message or
// during a click on the other button at y 60, which lies in other's 40 to 80 band. In the last row
// b leaves because its window ends.
const ControlGoing kControlGoings[] = {
    {"Delete outside any message", false,
     [](std::unique_ptr<TestWindow> &, CControlUI *b) { b->Delete(); }},
    {"the delete operator outside any message", true,
     [](std::unique_ptr<TestWindow> &, CControlUI *b) { delete b; }},
    {"Delete from its own click", false,
     [](std::unique_ptr<TestWindow> &window, CControlUI *) {
         OnNotify deleter(window->Manager(), L"click",
                          [&](NotifyMessage &message) { message.sender->Delete(); });
         window->Click(20, 20);
         // A failed assert here returns only from this lambda. The click on b at (20, 20) must
         // have taken b out of the tree.
         ASSERT_EQ(nullptr, Named(*window, L"b"));
     }},
    {"a removal from its container", false,
     [](std::unique_ptr<TestWindow> &window, CControlUI *b) {
         static_cast<CContainerUI *>(Named(*window, L"home"))->Remove(b);
     }},
    {"a removal from its container while a message runs", false,
     [](std::unique_ptr<TestWindow> &window, CControlUI *b) {
         OnNotify remover(window->Manager(), L"click", [&](NotifyMessage &) {
             static_cast<CContainerUI *>(Named(*window, L"home"))->Remove(b);
         });
         window->Click(20, 60);
     }},
    {"its window's end", false,
     [](std::unique_ptr<TestWindow> &window, CControlUI *) { window.reset(); }},
};

// A destroy listener deletes the very control being destroyed: the control goes once.
TEST(HandlerReentry, ADestroyListenerThatDeletesItsOwnControlLetsItGoOnce)
{
    for (const ControlGoing &going : kControlGoings) {
        for (const bool listenerByOperator : {false, true}) {
            // A control deleted with the operator is already inside its destructor when the
            // listener runs, so that pairing is skipped.
            if (going.byOperator && listenerByOperator)
                continue;
            SCOPED_TRACE(going.what);
            SCOPED_TRACE(listenerByOperator ? "the listener uses the delete operator"
                                            : "the listener uses Delete");
            FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
            // The window is held in a unique_ptr so that the last row can destroy it mid-case;
            // afterwards it is null and the tree checks below are skipped.
            auto window = std::make_unique<TestWindow>(200, 100);
            ASSERT_NE(nullptr, window->AttachSkin(kButtons));
            window->Show();
            window->PaintWindow();
            CControlUI *b = Named(*window, L"b");
            int runs = 0;
            // The listener receives the control being destroyed and deletes it again in the chosen
            // way, re-entering the destruction already under way.
            Listener deleteIt([&](void *control) {
                ++runs;
                DeleteBy(listenerByOperator, static_cast<CControlUI *>(control));
                return true;
            });
            b->DestroyListeners.Add(deleteIt.Delegate());
            going.go(window, b);
            TestWindow::PumpPending();
            // One run and one release: the second deletion did not start another destruction, and
            // the control was freed.
            EXPECT_EQ(1, runs);
            EXPECT_TRUE(freed.Contains(b));
            if (window) {
                EXPECT_EQ(nullptr, Named(*window, L"b"));
                window->PaintWindow();
            }
        }
    }
}

// ---- Items reordered through a list's body ----

// A window of the kind named, from its skin.
struct SkinCase
{
    const char *what;
    const wchar_t *skin;
};

// A flat list and a tree with the same four items, i0 to i3, so each move is checked on both kinds
// of owner.
const SkinCase kBodyOrders[] = {
    {"a list", L"<Window><List name=\"list\"><ListLabelElement name=\"i0\" text=\"a\" "
               L"height=\"20\"/><ListLabelElement name=\"i1\" text=\"b\" height=\"20\"/>"
               L"<ListLabelElement name=\"i2\" text=\"c\" height=\"20\"/><ListLabelElement "
               L"name=\"i3\" text=\"d\" height=\"20\"/></List></Window>"},
    {"a tree", L"<Window><TreeView name=\"list\"><TreeNode name=\"i0\" text=\"a\"/>"
               L"<TreeNode name=\"i1\" text=\"b\"/><TreeNode name=\"i2\" text=\"c\"/>"
               L"<TreeNode name=\"i3\" text=\"d\"/></TreeView></Window>"},
};

// A reorder done directly on the owner's body, and the expected item names in index order after
// it.
struct BodyMove
{
    const char *what;
    std::function<bool(CContainerUI &body, TestWindow &)> move;
    std::vector<const wchar_t *> order;
};

// The expected orders follow from four items i0 i1 i2 i3. SetItemIndex(i1, 3) takes i1 out and
// puts it last, giving i0 i2 i3 i1. SetItemIndex(i3, 0) gives i3 i0 i1 i2. MoveItemRange from i0
// puts i0 and i1 behind the other two, giving i2 i3 i0 i1.
const BodyMove kBodyMoves[] = {
    {"SetItemIndex of the selected item",
     [](CContainerUI &body, TestWindow &window) {
         return body.SetItemIndex(Named(window, L"i1"), 3);
     },
     {L"i0", L"i2", L"i3", L"i1"}},
    {"SetItemIndex of another item over the selected one",
     [](CContainerUI &body, TestWindow &window) {
         return body.SetItemIndex(Named(window, L"i3"), 0);
     },
     {L"i3", L"i0", L"i1", L"i2"}},
    {"MoveItemRange over the selected item",
     [](CContainerUI &body, TestWindow &window) {
         return body.MoveItemRange(Named(window, L"i0"), 2, 2);
     },
     {L"i2", L"i3", L"i0", L"i1"}},
};

// Returns the IListItem interface of a control, the interface that carries the item's index and
// selected state.
IListItemUI *ItemOf(CControlUI *control)
{
    return static_cast<IListItemUI *>(control->GetInterface(L"IListItem"));
}

// Items moved by a call on the body itself keep their numbers, and the list its selection:
// the list selects and reaches the items where they are now.
TEST(HandlerReentry, ItemsMovedThroughTheBodyKeepTheListsAccountOfThem)
{
    for (const SkinCase &list : kBodyOrders) {
        for (const BodyMove &move : kBodyMoves) {
            SCOPED_TRACE(list.what);
            SCOPED_TRACE(move.what);
            TestWindow window{200, 200};
            ASSERT_NE(nullptr, window.AttachSkin(list.skin));
            window.Show();
            window.PaintWindow();
            auto *owner = static_cast<CListUI *>(Named(window, L"list"));
            // i1 is selected first, so each move shifts either the selected item itself or items
            // across it.
            ASSERT_TRUE(owner->SelectItem(1));
            // The reorder goes through the body rather than the owner, and the call must report
            // success.
            ASSERT_TRUE(move.move(*owner->GetBody(), window));
            std::vector<std::wstring> order;
            // Each item's own index must match its position in the owner after the move.
            for (int i = 0; i < owner->GetCount(); ++i) {
                CControlUI *item = owner->GetItemAt(i);
                order.push_back(item->GetName().GetData());
                EXPECT_EQ(i, ItemOf(item)->GetIndex()) << "the number of item " << i;
            }
            EXPECT_EQ(std::vector<std::wstring>(move.order.begin(), move.order.end()), order);
            CControlUI *selected = Named(window, L"i1");
            // The owner's current selection must follow i1 to its new position, for example to
            // index 3 after the first move.
            EXPECT_EQ(owner->GetItemIndex(selected), owner->GetCurSel());
            // A click selects the item under the mouse (the list lays out first).
            window.PaintWindow();
            const RECT place = Named(window, L"i2")->GetPos();
            window.Click((place.left + place.right) / 2, (place.top + place.bottom) / 2);
            EXPECT_EQ(owner->GetItemIndex(Named(window, L"i2")), owner->GetCurSel());
            EXPECT_TRUE(ItemOf(Named(window, L"i2"))->IsSelected());
            // The click also clears the selected state of i1, the item selected before.
            EXPECT_FALSE(ItemOf(selected)->IsSelected());
        }
    }
}

// ---- Selection handlers that select again ----

const SkinCase kSelectingLists[] = {
    {"a list", L"<Window><List name=\"list\"><ListLabelElement name=\"i0\" text=\"a\" "
               L"height=\"20\"/><ListLabelElement name=\"i1\" text=\"b\" height=\"20\"/>"
               L"<ListLabelElement name=\"i2\" text=\"c\" height=\"20\"/></List></Window>"},
    {"a tree", L"<Window><TreeView name=\"list\"><TreeNode name=\"i0\" text=\"a\"/>"
               L"<TreeNode name=\"i1\" text=\"b\"/><TreeNode name=\"i2\" text=\"c\"/>"
               L"</TreeView></Window>"},
    {"a combo box", L"<Window><VerticalLayout><Combo name=\"list\" height=\"30\">"
                    L"<ListLabelElement name=\"i0\" text=\"a\" height=\"20\"/>"
                    L"<ListLabelElement name=\"i1\" text=\"b\" height=\"20\"/>"
                    L"<ListLabelElement name=\"i2\" text=\"c\" height=\"20\"/>"
                    L"</Combo></VerticalLayout></Window>"},
};

// How the first selection is made: through the owner's SelectItem or through the item's own
// Select.
struct FirstSelection
{
    const char *what;
    std::function<void(IListOwnerUI &, TestWindow &)> select;
};

const FirstSelection kFirstSelections[] = {
    {"the owner's SelectItem", [](IListOwnerUI &owner, TestWindow &) { owner.SelectItem(0); }},
    {"the item's Select",
     [](IListOwnerUI &, TestWindow &window) { ItemOf(Named(window, L"i0"))->Select(true); }},
};

// The handler of a selection selects another item, whose selection's handler selects the
// first one back: every change ends, and the list, its items and what the handlers were told
// agree on one selected item.
TEST(HandlerReentry, ASelectionHandlerThatSelectsBackEnds)
{
    for (const SkinCase &list : kSelectingLists) {
        for (const FirstSelection &first : kFirstSelections) {
            SCOPED_TRACE(list.what);
            SCOPED_TRACE(first.what);
            FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
            TestWindow window{200, 200};
            ASSERT_NE(nullptr, window.AttachSkin(list.skin));
            window.Show();
            window.PaintWindow();
            CControlUI *control = Named(window, L"list");
            // The list, the tree and the combo box must all expose IListOwner, and the test drives
            // selection only through that interface.
            auto *owner = static_cast<IListOwnerUI *>(control->GetInterface(L"IListOwner"));
            ASSERT_NE(nullptr, owner);
            // The handlers give up after some hundred rounds, so that a selection that
            // recurses fails here and not by the stack's overflow.
            int handled = 0;
            // Each itemselect from the owner asks for the other of items 0 and 1, read from wParam
            // as the newly selected index. Unless the framework ends the exchange, the handlers
            // would bounce forever, up to the cap of 200.
            OnNotify pingPong(window.Manager(), L"itemselect", [&](NotifyMessage &message) {
                if (message.sender == control && ++handled < 200)
                    owner->SelectItem(message.wParam == 0 ? 1 : 0);
            });
            first.select(*owner, window);
            // Fewer than ten handled notifications means the exchange ended on its own, well short
            // of the cap.
            EXPECT_LT(handled, 10);
            const int selection = owner->GetCurSel();
            // Only 0 or 1 can win, since the handlers never ask for anything else.
            ASSERT_TRUE(selection == 0 || selection == 1) << selection;
            for (const wchar_t *name : {L"i0", L"i1", L"i2"}) {
                CControlUI *item = Named(window, name);
                // Exactly the item whose index equals the owner's selection reports being
                // selected, so i2, which was never asked for, must stay unselected.
                EXPECT_EQ(ItemOf(item)->GetIndex() == selection, ItemOf(item)->IsSelected())
                    << "item " << std::string(name, name + 2);
            }
            const auto told = window.Notifications().Of(L"itemselect");
            ASSERT_FALSE(told.empty());
            // The last itemselect must name the selection that stuck, so that no handler is left
            // holding a stale index.
            EXPECT_EQ(static_cast<WPARAM>(selection), told.back().wParam);
            window.PaintWindow();
            // The final paint and pump run any deferred work on the list while the watch still
            // catches reads of freed memory.
            window.PumpPending();
        }
    }
}

// The same with the pages of a tab layout: "tabselect" of one page selects the other, and
// that one's selects the first back.
TEST(HandlerReentry, ATabSelectionHandlerThatSelectsBackEnds)
{
    FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
    TestWindow window{200, 200};
    // selectedid 1 makes p1 the page shown at first, so the later request for page 0 is a real
    // change.
    ASSERT_NE(nullptr, window.AttachSkin(L"<Window><TabLayout name=\"tabs\" selectedid=\"1\">"
                                         L"<Button name=\"p0\"/><Button name=\"p1\"/>"
                                         L"</TabLayout></Window>"));
    window.Show();
    window.PaintWindow();
    auto *tabs = static_cast<CTabLayoutUI *>(Named(window, L"tabs"));
    int handled = 0;
    OnNotify pingPong(window.Manager(), L"tabselect", [&](NotifyMessage &message) {
        if (message.sender == tabs && ++handled < 200)
            tabs->SelectItem(message.wParam == 0 ? 1 : 0);
    });
    tabs->SelectItem(0);
    EXPECT_LT(handled, 10);
    const int selection = tabs->GetCurSel();
    // Unlike the list rows, the tab case requires the first request, page 0, to be the one that
    // stays.
    EXPECT_EQ(0, selection);
    // Only the selected page is visible.
    EXPECT_TRUE(Named(window, L"p0")->IsVisible());
    EXPECT_FALSE(Named(window, L"p1")->IsVisible());
    const auto told = window.Notifications().Of(L"tabselect");
    ASSERT_FALSE(told.empty());
    // As with the lists, the last tabselect told must carry the final selection.
    EXPECT_EQ(static_cast<WPARAM>(selection), told.back().wParam);
    window.PaintWindow();
    window.PumpPending();
}

} // namespace
