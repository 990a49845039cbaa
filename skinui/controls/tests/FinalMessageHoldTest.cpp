#include "ContainerUI.h"
#include "ControlUI.h"
#include "DialogBuilder.h"
#include "FreedMemoryWatch.h"
#include "Listener.h"
#include "OptionUI.h"
#include "TestWindow.h"
#include "WindowImplBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace SkinUI;
using namespace SkinUI::Testing;

// Windows that hold their final message while framework code runs, closed from loops that
// handlers run, and window objects deleted while their final message is held. Freed memory is
// kept aside: a final message that reaches a deleted object faults at once.
namespace {

const wchar_t kSkin[] = L"<Window size=\"200,120\"><VerticalLayout>"
                        L"<Button name=\"a\" height=\"40\"/><Button name=\"b\" height=\"40\"/>"
                        L"<Option name=\"o\" height=\"40\"/></VerticalLayout></Window>";
// Where the test clicks: the middle of "b" and of "o".
const LPARAM kAtB = MAKELPARAM(20, 60);
const LPARAM kAtOption = MAKELPARAM(20, 100);

// A window of the window class's own pattern: it holds its final message while framework code
// runs, and the final message deletes the object. It counts its final messages, and tells one
// that came while a message of its own was being handled.
class CountingFrame : public WindowImplBase
{
public:
    CountingFrame(int &finals, bool &early) : m_finals(finals), m_early(early) {}
    const wchar_t *GetWindowClassName() const override { return L"SkinUIFinalHoldFrame"; }
    const wchar_t *GetSkinFolder() override { return L""; }
    const wchar_t *GetSkinFile() override { return kSkin; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        ++m_handling;
        const LRESULT result = WindowImplBase::HandleMessage(message, wParam, lParam);
        --m_handling;
        return result;
    }
    void Notify(NotifyMessage &message) override
    {
        if (onNotify)
            onNotify(message);
        WindowImplBase::Notify(message);
    }
    void OnFinalMessage(HWND window) override
    {
        if (m_handling > 0)
            m_early = true;
        ++m_finals;
        WindowImplBase::OnFinalMessage(window);
        delete this;
    }
    CControlUI *Named(const wchar_t *name) { return m_manager.FindControlByName(name); }
    // Shown and laid out, without taking the focus; null if it could not be made.
    HWND Open(HWND owner)
    {
        HWND window = Create(owner, L"hold", WS_POPUP, 0, 0, 0, 200, 120);
        if (window) {
            ::ShowWindow(window, SW_SHOWNA);
            UpdateWindow(window);
        }
        return window;
    }

    std::function<void(NotifyMessage &)> onNotify;

private:
    int &m_finals;
    bool &m_early;
    int m_handling = 0;
};

// A framework dialog, owned by the window given or by none, whose modal loop runs until the
// action closes the window it was opened for: at the dialog's first timer tick, or at the
// focus change that a Tab key posted to it makes.
void RunDialogUntil(HWND owner, bool atFocusChange, const std::function<void()> &action,
                    int &finals, bool &early)
{
    auto *dialog = new CountingFrame(finals, early);
    HWND window = dialog->Open(owner);
    ASSERT_NE(nullptr, window);
    auto done = std::make_shared<bool>(false);
    dialog->onNotify = [=](NotifyMessage &message) {
        const bool focus = message.type == L"setfocus";
        if (*done || !(atFocusChange ? focus : message.type == L"timer"))
            return;
        *done = true;
        action();
        if (IsWindow(window))
            PostMessageW(window, WM_CLOSE, 0, 0);
    };
    dialog->GetManager().SetTimer(dialog->Named(L"a"), 1, 10);
    if (atFocusChange)
        PostMessageW(window, WM_KEYDOWN, VK_TAB, 1);
    dialog->ShowModal();
}

struct LoopCloseCase
{
    const char *what;
    // The notification whose handler runs the loop, from a control of the window.
    const wchar_t *handler;
    // Makes the window send that notification (from a message of its own or from a call of
    // the application).
    std::function<void(CountingFrame &frame, HWND window)> trigger;
    // The loop the handler runs, in which the window is destroyed.
    std::function<void(HWND window, int &dialogFinals, bool &dialogEarly)> loop;
};

void ClickB(CountingFrame &, HWND window)
{
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, kAtB);
    SendMessageW(window, WM_LBUTTONUP, 0, kAtB);
}

void Destroy(HWND window)
{
    DestroyWindow(window);
}

const LoopCloseCase kLoopCloses[] = {
    {"killfocus: an owned dialog's modal loop, its timer destroys the owner", L"killfocus", ClickB,
     [](HWND window, int &finals, bool &early) {
         RunDialogUntil(
             window, false, [window] { Destroy(window); }, finals, early);
     }},
    {"killfocus: a dialog of no owner, its timer destroys the window", L"killfocus",
     [](CountingFrame &frame, HWND) { frame.GetManager().SetFocus(frame.Named(L"b")); },
     [](HWND window, int &finals, bool &early) {
         RunDialogUntil(
             nullptr, false, [window] { Destroy(window); }, finals, early);
     }},
    {"click: an owned dialog's focus change closes the owner", L"click", ClickB,
     [](HWND window, int &finals, bool &early) {
         RunDialogUntil(
             window, true, [window] { SendMessageW(window, WM_CLOSE, 0, 0); }, finals, early);
     }},
    {"timer: a message box the window owns, the window's next tick destroys it", L"timer",
     [](CountingFrame &frame, HWND) { frame.GetManager().SetTimer(frame.Named(L"a"), 7, 10); },
     [](HWND window, int &, bool &) { MessageBoxW(window, L"closing", L"SkinUIHold", MB_OK); }},
    {"selection: a nested loop that ends runs the close posted to the window", L"selectchanged",
     [](CountingFrame &frame, HWND) {
         static_cast<COptionUI *>(frame.Named(L"o"))->SetSelected(true);
     },
     [](HWND window, int &, bool &) {
         PostMessageW(window, WM_CLOSE, 0, 0);
         MSG message;
         while (IsWindow(window) && GetMessageW(&message, nullptr, 0, 0) > 0)
             TestWindow::Dispatch(message);
     }},
    {"click on an option: a dialog's timer in the selection's loop destroys the window",
     L"selectchanged",
     [](CountingFrame &, HWND window) {
         SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, kAtOption);
         SendMessageW(window, WM_LBUTTONUP, 0, kAtOption);
     },
     [](HWND window, int &finals, bool &early) {
         RunDialogUntil(
             window, false, [window] { Destroy(window); }, finals, early);
     }},
};

// A window class that holds its final message, with a manager of its own, made by the
// program itself; the final message counts, and tells whether the object's destruction had
// begun. The manager, a member, goes after the destructor's body.
class HoldingWindow final : public CWindowWnd, public INotifyUI
{
public:
    HoldingWindow(int &finals, bool &intoDestruction)
        : m_finals(finals), m_intoDestruction(intoDestruction)
    {
        HoldFinalMessageWhileFrameworkRuns();
    }
    ~HoldingWindow() { m_destroying = true; }
    const wchar_t *GetWindowClassName() const override { return L"SkinUIHoldingWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CREATE) {
            m_manager.Init(m_hWnd);
            CDialogBuilder builder;
            m_manager.AttachRootControl(
                builder.CreateFromSource(kSkin, nullptr, nullptr, &m_manager));
            m_manager.AddNotifier(this);
        }
        LRESULT result = 0;
        if (m_manager.MessageHandler(message, wParam, lParam, result))
            return result;
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    void Notify(NotifyMessage &message) override
    {
        if (onNotify)
            onNotify(message);
    }
    void OnFinalMessage(HWND) override
    {
        ++m_finals;
        if (m_destroying)
            m_intoDestruction = true;
    }
    CWindowManagerUI &Manager() { return m_manager; }

    std::function<void(NotifyMessage &)> onNotify;

private:
    int &m_finals;
    bool &m_intoDestruction;
    bool m_destroying = false;
    CWindowManagerUI m_manager;
};

} // namespace

// A window destroyed from a loop that a handler of its own runs (a dialog's modal loop, a
// message box's, a nested one that ends) gets its final message once, at the first turn of
// the message loop with no framework code on the stack, and not while its own messages run.
TEST(FinalMessageHold, AWindowClosedFromALoopInsideAHandlerGetsItsFinalMessageOnce)
{
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    for (const LoopCloseCase &close : kLoopCloses) {
        SCOPED_TRACE(close.what);
        FreedMemoryWatch freed;
        int finals = 0;
        int dialogFinals = 0;
        bool early = false;
        bool dialogEarly = false;
        auto *frame = new CountingFrame(finals, early);
        HWND window = frame->Open(nullptr);
        ASSERT_NE(nullptr, window);
        frame->Named(L"a")->SetFocus();
        bool ran = false;
        frame->onNotify = [&](NotifyMessage &message) {
            // A timer of the window that goes on ticking inside the loop destroys it.
            if (ran && message.type == L"timer" && IsWindow(window))
                DestroyWindow(window);
            if (ran || message.type != close.handler)
                return;
            ran = true;
            close.loop(window, dialogFinals, dialogEarly);
        };
        close.trigger(*frame, window);
        if (!ran)
            TestWindow::PumpUntil([&] { return ran && !IsWindow(window); });
        EXPECT_TRUE(ran);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(TestWindow::PumpUntil([&] { return finals > 0; }));
        TestWindow::PumpPending();
        EXPECT_EQ(1, finals);
        EXPECT_FALSE(early) << "the final message came while the window's messages ran";
        EXPECT_LE(dialogFinals, 1);
        EXPECT_FALSE(dialogEarly);
        if (finals == 0 && !IsWindow(window))
            frame->onNotify = nullptr; // left to leak: its final message never came
    }
}

// A window object deleted while its final message is held, by a handler of another window or
// by the program outside any message, never gets it: not as its manager goes with it, nor at a
// later turn of the loop.
TEST(FinalMessageHold, AWindowObjectDeletedWhileItsFinalMessageIsHeldNeverGetsIt)
{
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    for (const bool fromHandler : {true, false}) {
        SCOPED_TRACE(fromHandler ? "deleted by another window's click handler"
                                 : "deleted outside any message");
        FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
        int finals = 0;
        bool intoDestruction = false;
        auto *holding = new HoldingWindow(finals, intoDestruction);
        HWND window = holding->Create(nullptr, L"holding", WS_POPUP, 0, 0, 0, 200, 120);
        ASSERT_NE(nullptr, window);
        if (fromHandler) {
            int otherFinals = 0;
            bool otherEarly = false;
            auto *other = new CountingFrame(otherFinals, otherEarly);
            HWND otherWindow = other->Open(nullptr);
            ASSERT_NE(nullptr, otherWindow);
            other->onNotify = [&](NotifyMessage &message) {
                if (message.type != L"click" || !holding)
                    return;
                DestroyWindow(window);
                delete holding;
                holding = nullptr;
            };
            ClickB(*other, otherWindow);
            EXPECT_EQ(nullptr, holding);
            DestroyWindow(otherWindow);
        } else {
            holding->Manager().SetFocus(holding->Manager().FindControlByName(L"a"), false);
            holding->onNotify = [&](NotifyMessage &message) {
                if (message.type == L"killfocus")
                    DestroyWindow(window);
            };
            // A call of the program from outside any message whose handler destroys the
            // window: its final message waits for the loop.
            holding->Manager().SetFocus(holding->Manager().FindControlByName(L"b"), false);
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(0, finals);
            delete holding;
        }
        EXPECT_EQ(0, finals);
        EXPECT_FALSE(intoDestruction) << "the final message reached an object being destroyed";
        TestWindow::PumpPending();
        EXPECT_EQ(0, finals);
    }
}

// A manager deleted by the program outside any message gives back what waits, but holds the
// final messages back. A destroy listener it reaches there may run a loop of its own, which
// turns the request for the loop's turn that was on its way, and then destroy a window that
// holds its final message: that message still comes, at the next turn of the loop.
TEST(FinalMessageHold, AFinalMessageHeldWhileAManagerGoesComesAtTheNextTurn)
{
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    FreedMemoryWatch freed;
    int goingFinals = 0;
    bool intoDestruction = false;
    auto *going = new HoldingWindow(goingFinals, intoDestruction);
    HWND goingWindow = going->Create(nullptr, L"going", WS_POPUP, 0, 0, 0, 200, 120);
    ASSERT_NE(nullptr, goingWindow);
    int finals = 0;
    bool early = false;
    auto *frame = new CountingFrame(finals, early);
    HWND window = frame->Open(nullptr);
    ASSERT_NE(nullptr, window);
    Listener closeFrame([&](void *) {
        TestWindow::PumpPending();
        DestroyWindow(window);
        return true;
    });
    CControlUI *b = going->Manager().FindControlByName(L"b");
    ASSERT_NE(nullptr, b);
    b->DestroyListeners.Add(closeFrame.Delegate());
    // Taken out by a call of the program, the control and its listener wait for the loop.
    static_cast<CContainerUI *>(b->GetParent())->Remove(b);
    ASSERT_FALSE(freed.Contains(b));
    DestroyWindow(goingWindow);
    delete going;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(TestWindow::PumpUntil([&] { return finals > 0; }));
    TestWindow::PumpPending();
    EXPECT_EQ(1, finals);
    EXPECT_FALSE(early);
}
