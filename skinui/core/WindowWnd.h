#pragma once

#include <windows.h>

namespace SkinUI {

// Wraps one native window: class registration (an own class or a superclass of another),
// creation, the static window procedures that bind the window to its object, show, a modal
// loop, centring, icon and close. The object is bound from WM_NCCREATE to WM_NCDESTROY;
// OnFinalMessage is where a window object may delete itself.
class CWindowWnd
{
public:
    CWindowWnd();
    CWindowWnd(const CWindowWnd &) = delete;
    CWindowWnd &operator=(const CWindowWnd &) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    bool RegisterWindowClass();
    bool RegisterSuperclass();
    HWND Create(HWND parent, const wchar_t *title, DWORD style, DWORD extendedStyle,
                int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int width = CW_USEDEFAULT,
                int height = CW_USEDEFAULT, HMENU menu = nullptr);
    HWND Create(HWND parent, const wchar_t *title, DWORD style, DWORD extendedStyle,
                const RECT &rect, HMENU menu = nullptr);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Runs a message loop until the window is gone; the result is the one given to Close.
    // What the window's handlers deleted is given back when the loop ends, at the latest.
    UINT ShowModal();
    void Close(UINT result = IDOK);
    void CenterWindow();
    void SetIcon(UINT resourceId);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual const wchar_t *GetWindowClassName() const = 0;
    virtual const wchar_t *GetSuperClassName() const;
    virtual UINT GetClassStyle() const;
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND window);

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
    static LRESULT CALLBACK StaticSubclassProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam);

protected:
    ~CWindowWnd();

    // For an object that owns a window's manager and may delete it with itself on its final
    // message: the manager's code may be running below, outside the window's messages (the
    // message loop's translation of a key, a call of the application) when a handler it
    // reached destroys the window. The final message then waits, like what that code deleted,
    // for the turn of the message loop that gives it back. An object deleted while its final
    // message waits (by the application, from a handler or from outside any message) never
    // gets it: the final message is not delivered at all, neither by the object's destruction
    // (its manager's going among it) nor later.
    void HoldFinalMessageWhileFrameworkRuns() { m_finalWaitsForLoop = true; }

    // Holds the final message back while code of the object runs outside its messages, as its
    // messages do (opening the window, say): a handler that code reaches may destroy the
    // window. The final message comes when the hold ends, and may delete the object then.
    class FinalMessageHold
    {
    public:
        explicit FinalMessageHold(CWindowWnd &window);
        FinalMessageHold(const FinalMessageHold &) = delete;
        FinalMessageHold &operator=(const FinalMessageHold &) = delete;
        ~FinalMessageHold();

    private:
        CWindowWnd &m_window;
    };

private:
    // Both window procedures: the object is bound through the user data of own classes and
    // through a window property of superclasses, whose user data belongs to the class they
    // extend.
    static LRESULT Route(bool useProperty, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND m_hWnd;
    WNDPROC m_oldWndProc;

private:
    // Ends one handling of the object's messages or one hold, and gives the final message that
    // waited for the last of them.
    void EndHandling();
    // Gives the final message now, or at the message loop's turn while framework code runs
    // below an object that asked for that.
    void GiveFinalMessage(HWND window);
    static void GiveHeldFinalMessage(void *object);

    // A handler may destroy the window while messages of it are being handled: the final
    // message, which may delete the object, then waits until the outermost handling is over.
    int m_handlingDepth = 0;
    bool m_finalPending = false;
    HWND m_finalWindow = nullptr;
    bool m_finalWaitsForLoop = false;
    bool m_finalWaitsInLoop = false;
};

} // namespace SkinUI
