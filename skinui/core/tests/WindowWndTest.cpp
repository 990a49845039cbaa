/*
 * Exercises the window wrapper, the notification pump, frame-scoped deferred releases and the
 * delegate list against real Win32 windows. Each window test first makes an InstanceSetUp so the
 * manager holds this module's instance, creates a popup with Create, drives it with SendMessage,
 * PostMessage or ShowModal, and destroys it with DestroyWindow while its object is still alive.
 * The notify tests chain static maps onto base maps and dispatch hand-built NotifyMessage values
 * to see which handler answers. The frame tests count calls of CountRelease to see whether a
 * queued release runs at the end of a frame, inside a nested loop, or at a loop turn with no frame
 * open.
 */
#include "ControlUI.h"
#include "Delegate.h"
#include "FrameScope.h"
#include "NotifyPump.h"
#include "ProbeControl.h"
#include "TestWindow.h"
#include "WindowManagerUI.h"
#include "WindowWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace SkinUI;
using SkinUI::Testing::TestWindow;

namespace {

// Logs every message id that reaches HandleMessage and the handle given to OnFinalMessage, so the
// tests can check when the object is bound to its window and when it is released.
class PlainWindow : public CWindowWnd
{
public:
    ~PlainWindow() = default;
    const wchar_t *GetWindowClassName() const override { return L"SkinUIPlainTestWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Pushed before forwarding, so the first entry is the first message the object saw; the
        // first test expects it to be WM_NCCREATE.
        messages.push_back(message);
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    void OnFinalMessage(HWND window) override { finalWindow = window; }

    std::vector<UINT> messages;
    HWND finalWindow = nullptr;
};

// Registers under its own class name but names WC_EDITW as the super class, so a test can check
// that the edit class's behaviour still runs beneath the object.
class EditSuperclass : public PlainWindow
{
public:
    const wchar_t *GetWindowClassName() const override { return L"SkinUITestEditWnd"; }
    const wchar_t *GetSuperClassName() const override { return WC_EDITW; }
};

// Each window test makes one before creating windows, so that CWindowManagerUI holds this module's
// instance handle.
struct InstanceSetUp
{
    InstanceSetUp() { CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr)); }
};

} // namespace

TEST(WindowWnd, BindsTheWindowToItsObjectFromCreationToTheFinalMessage)
{
    InstanceSetUp instance;
    PlainWindow window;
    // The handle returned here should already be stored in the object, and the logged messages
    // should begin at WM_NCCREATE.
    HWND handle = window.Create(nullptr, L"plain", WS_POPUP, 0, 10, 20, 120, 80);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(handle, window.GetHWND());
    EXPECT_EQ(WM_NCCREATE, window.messages.front());
    // SendMessage is synchronous, so by the time it returns the last logged message is WM_USER +
    // 5.
    window.SendMessage(WM_USER + 5);
    EXPECT_EQ(WM_USER + 5, window.messages.back());
    // After DestroyWindow the object should have dropped its handle and received the final-message
    // callback with the old handle.
    DestroyWindow(handle);
    EXPECT_EQ(nullptr, window.GetHWND());
    EXPECT_EQ(handle, window.finalWindow);
    window.Close(1); // harmless on a window that is gone
    // ShowWindow is likewise called with no live window behind the object; the test only needs
    // neither call to fail.
    window.ShowWindow(true);
}

TEST(WindowWnd, SuperclassKeepsTheExtendedClassBehaviour)
{
    InstanceSetUp instance;
    EditSuperclass edit;
    // The title is given at creation, and reading it back with GetWindowTextW shows that the edit
    // class stored it.
    HWND handle = edit.Create(nullptr, L"typed text", WS_POPUP, 0, 0, 0, 100, 30);
    ASSERT_NE(nullptr, handle);
    wchar_t text[32] = {};
    GetWindowTextW(handle, text, 32);
    EXPECT_STREQ(L"typed text", text) << "the edit class's own procedure runs";
    // The test expects the object pointer to be stored as a window property named "WndX" on the
    // superclassed window.
    EXPECT_EQ(&edit, GetPropW(handle, L"WndX"));
    DestroyWindow(handle);
    EXPECT_EQ(handle, edit.finalWindow);
}

TEST(WindowWnd, ModalLoopReturnsTheCloseResultAndPassesQuitOn)
{
    InstanceSetUp instance;
    {
        PlainWindow window;
        window.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 50, 50);
        // Close is called before the modal loop starts, and ShowModal is still expected to return
        // its 42.
        window.Close(42);
        EXPECT_EQ(42u, window.ShowModal());
    }
    {
        PlainWindow window;
        window.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 50, 50);
        // A WM_QUIT that is already waiting ends the modal loop with 0, and the loop is expected
        // to post it again with code 7 so that an enclosing loop still quits.
        PostQuitMessage(7);
        EXPECT_EQ(0u, window.ShowModal());
        MSG message;
        ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            << "the quit message is posted again for the outer loop";
        EXPECT_EQ(7u, message.wParam);
        // The quit ended the loop but not the window, so the window is destroyed here.
        DestroyWindow(window.GetHWND());
    }
}

TEST(WindowWnd, CentringKeepsALargeWindowInsideTheWorkArea)
{
    InstanceSetUp instance;
    PlainWindow window;
    // At 5000 x 4000, on a work area smaller than that, centring would push the corner off the
    // top-left. The checks expect the corner to be pinned to rcWork's left and top.
    window.Create(nullptr, L"big", WS_POPUP, 0, 300, 300, 5000, 4000);
    window.CenterWindow();
    RECT rect;
    GetWindowRect(window.GetHWND(), &rect);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // MONITOR_DEFAULTTONEAREST gives a monitor even when the window extends past every screen.
    GetMonitorInfoW(MonitorFromWindow(window.GetHWND(), MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_EQ(monitor.rcWork.left, rect.left);
    EXPECT_EQ(monitor.rcWork.top, rect.top);
    DestroyWindow(window.GetHWND());
}

namespace {

// The virtual destructor and the field put this base at the start of Listener, so CNotifyPump sits
// at a nonzero offset inside the object.
class SecondBase
{
public:
    virtual ~SecondBase() = default;
    int padding = 0;
};

// The pump is not the first base, so the handlers need their object offset.
class Listener : public SecondBase, public CNotifyPump
{
public:
    // kMap chains kDerivedEntries over kBaseListenerMap, which in turn chains over the pump's own
    // kMessageMap.
    const NotifyMap *GetMessageMap() const override { return &kMap; }
    bool OnNamedClick(NotifyMessage &) { return record(L"named"); }
    bool OnAnyClick(NotifyMessage &) { return record(L"any"); }
    bool OnLaterAnyClick(NotifyMessage &) { return record(L"later-any"); }
    // Takes the message's wParam and lParam directly; for wParam 3 and lParam 4 the test expects
    // the record "change 3,4".
    bool OnChange(WPARAM wParam, LPARAM lParam)
    {
        return record(L"change " + std::to_wstring(wParam) + L"," + std::to_wstring(lParam));
    }

    std::vector<std::wstring> calls;
    static const NotifyMap kMap;

private:
    bool record(const std::wstring &call)
    {
        calls.push_back(call);
        return true;
    }
};

// An empty name matches any sender, and "closebtn" matches only a control with that name.
const NotifyMapEntry kListenerEntries[] = {NotifyOn(L"click", L"", &Listener::OnAnyClick),
                                           NotifyOn(L"click", L"closebtn", &Listener::OnNamedClick),
                                           NotifyOn(L"textchanged", L"", &Listener::OnChange),
                                           NotifyMapEnd()};
// Two any-sender click entries; the test expects the later one, OnLaterAnyClick, to be the one
// that runs.
const NotifyMapEntry kDerivedEntries[] = {NotifyOn(L"click", L"", &Listener::OnAnyClick),
                                          NotifyOn(L"click", L"", &Listener::OnLaterAnyClick),
                                          NotifyMapEnd()};
const NotifyMap kBaseListenerMap = {&CNotifyPump::kMessageMap, kListenerEntries};
const NotifyMap Listener::kMap = {&kBaseListenerMap, kDerivedEntries};

// Uses the base map alone, so the named-sender and textchanged entries are reached without the
// derived any-sender clicks taking them over.
class BaseOnly : public Listener
{
public:
    const NotifyMap *GetMessageMap() const override { return &kBaseListenerMap; }
};

// Sets only type, sender and the two parameters; every other field keeps NotifyMessage's default.
NotifyMessage Notification(const wchar_t *type, CControlUI *sender, WPARAM wParam = 0,
                           LPARAM lParam = 0)
{
    NotifyMessage message;
    message.type = type;
    message.sender = sender;
    message.wParam = wParam;
    message.lParam = lParam;
    return message;
}

} // namespace

TEST(NotifyPump, FindsHandlersBySenderNameTypeAndBaseMaps)
{
    CControlUI close;
    close.SetName(L"closebtn");
    CControlUI other;
    other.SetName(L"other");

    BaseOnly base;
    // Trace of the cases: "closebtn" picks the named entry over the any-sender one, a null sender
    // falls to the any-sender entry, and selectchanged matches nothing in either map, so Dispatch
    // returns false and records nothing.
    struct Case
    {
        NotifyMessage message;
        bool handled;
        const wchar_t *call;
    } cases[] = {{Notification(L"click", &close), true, L"named"},
                 {Notification(L"click", &other), true, L"any"},
                 {Notification(L"click", nullptr), true, L"any"},
                 {Notification(L"textchanged", &other, 3, 4), true, L"change 3,4"},
                 {Notification(L"selectchanged", &other), false, nullptr}};
    for (Case &c : cases) {
        // Cleared for each case, so every expectation sees only the calls of that one dispatch.
        base.calls.clear();
        EXPECT_EQ(c.handled, base.Dispatch(c.message)) << c.message.type.GetData();
        if (c.call)
            EXPECT_EQ((std::vector<std::wstring>{c.call}), base.calls);
        else
            EXPECT_TRUE(base.calls.empty());
    }

    // The derived map wins, and of two any-sender entries the later one is used.
    Listener derived;
    // Even from "closebtn", the derived map's later any-sender entry answers before the base map's
    // named entry is looked at.
    NotifyMessage click = Notification(L"click", &close);
    EXPECT_TRUE(derived.Dispatch(click));
    EXPECT_EQ((std::vector<std::wstring>{L"later-any"}), derived.calls);
    NotifyMessage change = Notification(L"textchanged", &close, 1, 2);
    // The derived map has no textchanged entry, so lookup falls back to kBaseListenerMap.
    EXPECT_TRUE(derived.Dispatch(change)) << "from the base map";
}

TEST(NotifyPump, VirtualWindowsGetTheirNotificationsFirst)
{
    CControlUI sender;
    BaseOnly host;
    BaseOnly page;
    // Registered as "Page" while the message names "page", so the lookup is expected to ignore
    // case.
    ASSERT_TRUE(host.AddVirtualWnd(L"Page", &page));
    NotifyMessage click = Notification(L"click", &sender);
    click.virtualWindow = L"page";
    // The host reports the message as handled, yet only the page records a call.
    EXPECT_TRUE(host.Dispatch(click));
    EXPECT_EQ(1u, page.calls.size());
    EXPECT_TRUE(host.calls.empty());
}

namespace {

// Logs each parameter it is called with and returns answer, so the list's order and its stop at
// false can be observed.
struct Counter
{
    bool Count(void *parameter)
    {
        seen.push_back(parameter);
        return answer;
    }
    std::vector<void *> seen;
    bool answer = true;
};

} // namespace

// ---- What frames give back, and when ----

namespace {

// Adds one to the int behind count; the tests read it to see how many times a queued release ran.
void CountRelease(void *count)
{
    ++*static_cast<int *>(count);
}

// A window whose message WM_USER has something native given back later, and whose message
// WM_USER + 1 does the same and destroys the window.
class ReleasingWindow : public CWindowWnd
{
public:
    // Keeps a reference to the caller's counter, so that counter must outlive the window.
    explicit ReleasingWindow(int &released) : m_released(released) {}
    const wchar_t *GetWindowClassName() const override { return L"SkinUIReleasingTestWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER || message == WM_USER + 1) {
            // Queued while a message is being handled; the tests expect it to wait for a later
            // loop turn rather than run when the handler returns.
            FrameScope::ReleaseLater(&CountRelease, &m_released);
            if (message == WM_USER + 1)
                DestroyWindow(m_hWnd);
            return 0;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }

private:
    int &m_released;
};

struct ReleaseCase
{
    const char *what;
    // Makes something wait to be given back while frames run, and ends them.
    std::function<void(int &released)> run;
};

// Each case queues exactly one release in a different way; the test then expects 0 right after run
// and 1 after a pump.
const ReleaseCase kReleaseCases[] = {
    {"a frame entered from outside any message",
     [](int &released) {
         // This frame is the outermost one, yet its end still leaves the release queued.
         FrameScope frame;
         FrameScope::ReleaseLater(&CountRelease, &released);
     }},
    {"a window procedure entered through SendMessage by code with no frame",
     [](int &released) {
         ReleasingWindow window(released);
         window.Create(nullptr, L"releasing", WS_POPUP, 0, 0, 0, 50, 50);
         window.SendMessage(WM_USER);
         DestroyWindow(window.GetHWND());
     }},
    {"a message loop nested in a frame, which turns while the frame runs",
     [](int &released) {
         {
             FrameScope frame;
             FrameScope::ReleaseLater(&CountRelease, &released);
         }
         FrameScope outer;
         // The loop turns while outer is open, so the release left by the closed frame must stay
         // queued.
         TestWindow::PumpPending();
         EXPECT_EQ(0, released) << "given back under a frame";
     }},
};

} // namespace

// The outermost frame's end is not a safe point: code with no frame of its own may be below
// it. What frames leave is given back at a turn of the message loop with no frame on the
// stack.
TEST(FrameScope, WhatFramesLeaveIsGivenBackByTheMessageLoopWithNoFrameOnTheStack)
{
    InstanceSetUp instance;
    for (const ReleaseCase &release : kReleaseCases) {
        SCOPED_TRACE(release.what);
        int released = 0;
        release.run(released);
        EXPECT_EQ(0, released) << "given back at the end of the outermost frame";
        // A loop turn with no frame on the stack is where the queued release is expected to run,
        // exactly once.
        TestWindow::PumpPending();
        EXPECT_EQ(1, released);
    }
}

// A modal loop that ends because its window went gives back what the window's last messages
// left, as no later turn of a loop may come.
TEST(FrameScope, AModalLoopThatEndsGivesBackWhatWaits)
{
    InstanceSetUp instance;
    int released = 0;
    ReleasingWindow window(released);
    window.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 50, 50);
    // Posted, not sent, so it is handled inside ShowModal's loop; the window then destroys itself,
    // ending the loop with a release still waiting.
    window.PostMessage(WM_USER + 1);
    window.ShowModal();
    // Given back as the modal loop ended; the later pump finds nothing left, so the count stays at
    // 1.
    EXPECT_EQ(1, released);
    TestWindow::PumpPending();
    EXPECT_EQ(1, released);
}

// A window that the program deletes while no framework code runs gives its controls back at
// once: it may go after the last turn of a loop, as a program's main window does.
TEST(FrameScope, AWindowDeletedOutsideAnyMessageGivesBackItsControlsAtOnce)
{
    bool deleted = false;
    auto window = std::make_unique<TestWindow>(100, 50);
    auto *root = new SkinUI::Testing::ProbeParent;
    auto *child = new SkinUI::Testing::ProbeControl;
    child->deletedFlag = &deleted;
    root->Add(child, RECT{0, 0, 10, 10});
    window->Attach(root);
    // Deleting the window here, with no message in progress, is expected to delete the child
    // immediately rather than queue it.
    window.reset();
    EXPECT_TRUE(deleted);
}

TEST(DelegateList, KeepsOneCopyPerObjectAndFunctionAndStopsAtFalse)
{
    Counter first;
    Counter second;
    CDelegateList list;
    EXPECT_FALSE(static_cast<bool>(list));
    EXPECT_TRUE(list.Invoke(nullptr)) << "an empty list";

    CDelegate<Counter, &Counter::Count> firstDelegate(&first);
    list.Add(firstDelegate);
    // Same object and method as firstDelegate, so this one is not added; the second object's
    // delegate is, which makes the count 2.
    list.Add(CDelegate<Counter, &Counter::Count>(&first));
    list.Add(CDelegate<Counter, &Counter::Count>(&second));
    EXPECT_EQ(2, list.GetCount());

    int parameter = 0;
    // Both delegates receive the same pointer, and first logs it only once, which shows the
    // duplicate was not kept.
    EXPECT_TRUE(list.Invoke(&parameter));
    EXPECT_EQ(1u, first.seen.size());
    EXPECT_EQ(&parameter, second.seen[0]);

    first.answer = false;
    // first now answers false, so the list stops before reaching second and reports false.
    EXPECT_FALSE(list.Invoke(nullptr));
    EXPECT_EQ(1u, second.seen.size()) << "not reached after a false";

    // Removing by an equal delegate leaves only second, which answers true.
    EXPECT_TRUE(list.Remove(firstDelegate));
    EXPECT_TRUE(list.Invoke(nullptr));
}
