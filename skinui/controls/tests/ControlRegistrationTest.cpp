#include "ButtonUI.h"
#include "DanglingRegistrations.h"
#include "FreedMemoryWatch.h"
#include "OptionUI.h"
#include "TestWindow.h"
#include "VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace SkinUI;
using namespace SkinUI::Testing;

// What a window records of a control (a timer, a post-paint or mouse-leave registration, a
// native window, an option group, the focus, a name, a queued notification, a binding) it
// takes only from a control its tree holds: a control of another window, one handed back, one
// queued for deletion or one not yet added is refused, so that when that control goes, through
// its own window or on its own, nothing of the first window reaches it. Freed memory is kept
// aside while a case runs: a pointer the window keeps to what went is seen, and a call through
// it faults at once.
namespace {

const wchar_t kFirstSkin[] = L"<Window><VerticalLayout name=\"home\">"
                             L"<Button name=\"b\" height=\"30\"/>"
                             L"<Button name=\"c\" height=\"30\"/>"
                             L"<Option name=\"o\" group=\"g\" height=\"30\"/>"
                             L"</VerticalLayout></Window>";
const wchar_t kSecondSkin[] = L"<Window><VerticalLayout name=\"home\">"
                              L"<Button name=\"x\" height=\"30\"/>"
                              L"</VerticalLayout></Window>";

// The two windows of a case, and a native child window of the first.
struct Windows
{
    TestWindow first{200, 100};
    TestWindow second{200, 100};
    HWND child = nullptr;

    Windows()
    {
        first.AttachSkin(kFirstSkin);
        second.AttachSkin(kSecondSkin);
        first.Show();
        first.PaintWindow();
        second.PaintWindow();
        child = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 150, 0, 40, 20,
                                first.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~Windows()
    {
        if (child)
            DestroyWindow(child);
    }

    CControlUI *Named(TestWindow &window, const wchar_t *name)
    {
        return window.Manager().FindControlByName(name);
    }
    CContainerUI *Home(TestWindow &window)
    {
        return static_cast<CContainerUI *>(Named(window, L"home"));
    }
};

// A control the first window's tree does not hold, and the way it goes afterwards.
struct Stranger
{
    const char *what;
    std::function<CControlUI *(Windows &)> take;
    std::function<void(Windows &, CControlUI *)> end;
};

const Stranger kStrangers[] = {
    {"a control of another window, deleted through that window",
     [](Windows &w) { return w.Named(w.second, L"x"); },
     [](Windows &w, CControlUI *x) {
         w.Home(w.second)->SetDeferredDelete(false);
         w.Home(w.second)->Remove(x);
     }},
    {"a control handed back, deleted on its own",
     [](Windows &w) {
         CControlUI *b = w.Named(w.first, L"b");
         w.Home(w.first)->Remove(b, true);
         return b;
     },
     [](Windows &, CControlUI *b) { delete b; }},
    {"a control queued for deletion, deleted by its window",
     [](Windows &w) {
         CControlUI *b = w.Named(w.first, L"b");
         w.Home(w.first)->Remove(b);
         return b;
     },
     [](Windows &, CControlUI *) { TestWindow::PumpPending(); }},
    {"a control not yet added, deleted on its own", [](Windows &) { return new CButtonUI; },
     [](Windows &, CControlUI *control) { delete control; }},
};

// One kind of record: made with the stranger (true when the window kept it), then what of the
// first window would reach it.
struct Registration
{
    const char *what;
    std::function<bool(Windows &, CControlUI *)> make;
    std::function<void(Windows &)> reach;
};

const Registration kRegistrations[] = {
    {"a timer", [](Windows &w, CControlUI *c) { return w.first.Manager().SetTimer(c, 7, 60000); },
     [](Windows &w) {
         for (UINT id = 0; id < 256; ++id)
             w.first.Tick(id);
     }},
    {"a post-paint registration",
     [](Windows &w, CControlUI *c) { return w.first.Manager().AddPostPaint(c); },
     [](Windows &w) { w.first.PaintWindow(); }},
    {"a mouse-leave listener",
     [](Windows &w, CControlUI *c) { return w.first.Manager().AddMouseLeaveListener(c); },
     [](Windows &w) {
         w.first.MouseMove(20, 10);
         w.first.MouseMove(20, 45);
         w.first.MouseMove(20, 75);
     }},
    {"a native window",
     [](Windows &w, CControlUI *c) { return w.first.Manager().AddNativeWindow(c, w.child); },
     [](Windows &w) {
         SetFocus(w.first.Handle());
         SetFocus(w.child);
         SetFocus(w.first.Handle());
     }},
    {"an option group",
     [](Windows &w, CControlUI *c) { return w.first.Manager().AddOptionGroup(L"g", c); },
     [](Windows &w) {
         auto *option = static_cast<COptionUI *>(w.Named(w.first, L"o"));
         option->SetSelected(false);
         option->Activate();
     }},
    {"the focus",
     [](Windows &w, CControlUI *c) {
         w.first.Manager().SetFocus(c);
         return w.first.Manager().GetFocus() == c;
     },
     [](Windows &w) {
         w.first.KeyDown(VK_SPACE);
         w.first.KeyUp(VK_SPACE);
         w.Named(w.first, L"c")->SetFocus();
     }},
    {"a name",
     [](Windows &w, CControlUI *c) {
         return w.first.Manager().RenameControl(c, L"renamed") ||
                w.first.Manager().FindControlByName(L"renamed") == c;
     },
     [](Windows &w) { w.first.Manager().FindControlByName(L"renamed"); }},
    {"a binding",
     [](Windows &w, CControlUI *c) { return w.first.Manager().InitControls(c, w.Home(w.first)); },
     [](Windows &w) {
         w.first.PaintWindow();
         w.second.PaintWindow();
     }},
    {"a delayed clean-up",
     [](Windows &w, CControlUI *c) {
         CWindowManagerUI *manager = c->GetManager();
         CControlUI *parent = c->GetParent();
         w.first.Manager().AddDelayedCleanup(c);
         return c->GetManager() != manager || c->GetParent() != parent;
     },
     [](Windows &w) {
         TestWindow::PumpPending();
         w.second.PaintWindow();
     }},
};

// The stranger's notification queued in the first window is delivered after the stranger
// went: without a sender, never with a freed one.
const Registration kQueuedNotification = {"a queued notification",
                                          [](Windows &w, CControlUI *c) {
                                              w.first.Manager().SendNotify(c, L"queued", 0, 0,
                                                                           true);
                                              return false;
                                          },
                                          [](Windows &) { TestWindow::PumpPending(); }};

std::vector<std::string> LeftOf(Windows &w, const FreedMemoryWatch &freed)
{
    std::vector<std::string> left =
        DanglingRegistrations(w.first.Manager(), freed, {L"renamed"}, {L"g"});
    if (w.first.Manager().RemoveNativeWindow(w.child))
        left.push_back("native window");
    return left;
}

TEST(ControlRegistration, AWindowRecordsNothingOfAControlItsTreeDoesNotHold)
{
    std::vector<Registration> registrations(std::begin(kRegistrations), std::end(kRegistrations));
    registrations.push_back(kQueuedNotification);
    for (const Stranger &stranger : kStrangers) {
        for (const Registration &registration : registrations) {
            SCOPED_TRACE(std::string(registration.what) + " of " + stranger.what);
            FreedMemoryWatch freed;
            Windows w;
            CControlUI *control = stranger.take(w);
            EXPECT_FALSE(registration.make(w, control)) << "kept";
            stranger.end(w, control);
            const std::vector<std::string> left = LeftOf(w, freed);
            if (!left.empty()) {
                ADD_FAILURE() << "left behind: " << Joined(left);
                continue;
            }
            registration.reach(w);
            for (const RecordingNotifier::Record &record : w.first.Notifications().Of(L"queued"))
                EXPECT_EQ(nullptr, record.sender) << "a queued notification's sender";
            w.first.PaintWindow();
            TestWindow::PumpPending();
        }
    }
}

} // namespace
