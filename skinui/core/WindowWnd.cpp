/*
 * Binds native windows to CWindowWnd objects and sends their messages to HandleMessage,
 * registering either an own window class or a superclass of an existing one. Route binds the
 * object on WM_NCCREATE and counts nested handling. On WM_NCDESTROY it unbinds the object and
 * gives OnFinalMessage once no handling is under way, or at a turn of the message loop when the
 * object asks for that. FinalMessageHold holds the final message back in the same way. Creation, a
 * modal loop, centring, icons and message helpers sit on top of this.
 */
#include "WindowWnd.h"

#include "FrameScope.h"
#include "WindowManagerUI.h"

namespace SkinUI {

namespace {

// Window property under which superclassed windows keep their object pointer.
const wchar_t kObjectProperty[] = L"WndX";

// Binding of the window to its object, through the user data (own classes) or a window
// property (superclasses, whose user data belongs to the class they extend).
struct Binding
{
    // True for superclasses, whose user data belongs to the class they extend.
    bool useProperty;

    CWindowWnd *Get(HWND window) const
    {
        if (useProperty)
            return static_cast<CWindowWnd *>(GetPropW(window, kObjectProperty));
        return reinterpret_cast<CWindowWnd *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    void Set(HWND window, CWindowWnd *object) const
    {
        if (useProperty)
            SetPropW(window, kObjectProperty, object);
        else
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    }
};

} // namespace

// The frame of the message's own handling covers only the handling: whether framework code
// runs below decides where the final message goes.
LRESULT CWindowWnd::Route(bool useProperty, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Binding binding{useProperty};
    CWindowWnd *object = nullptr;
    // Create passes this object as the creation parameter, so it is bound from WM_NCCREATE onward.
    // Any earlier message finds no binding and goes to DefWindowProcW below.
    if (message == WM_NCCREATE) {
        object =
            static_cast<CWindowWnd *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        if (object) {
            object->m_hWnd = window;
            binding.Set(window, object);
        }
    } else {
        object = binding.Get(window);
        if (message == WM_NCDESTROY && object) {
            // The procedure of the class gets WM_NCDESTROY first. Only then is the binding
            // cleared, so nothing after it reaches the object through the window.
            LRESULT result = CallWindowProcW(object->m_oldWndProc, window, message, wParam, lParam);
            binding.Set(window, nullptr);
            object->m_hWnd = nullptr;
            // A handler of this object is still on the stack, and OnFinalMessage may delete the
            // object. For example, a WM_CLOSE handler calls DestroyWindow at depth 1: the flag is
            // set here, and EndHandling gives the final message when that handler returns.
            if (object->m_handlingDepth > 0) {
                object->m_finalPending = true;
                object->m_finalWindow = window;
            } else {
                object->GiveFinalMessage(window);
            }
            return result;
        }
    }
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);
    // Counted before handling, so messages sent from inside a handler nest above it.
    ++object->m_handlingDepth;
    LRESULT result = 0;
    {
        FrameScope frames;
        result = object->HandleMessage(message, wParam, lParam);
    }
    object->EndHandling();
    return result;
}

void CWindowWnd::EndHandling()
{
    // Only the end of the outermost handling or hold delivers a pending final message.
    if (--m_handlingDepth > 0 || !m_finalPending)
        return;
    m_finalPending = false;
    GiveFinalMessage(m_finalWindow);
}

void CWindowWnd::GiveFinalMessage(HWND window)
{
    // Held for a loop turn when the object asks for that and a frame is active. The window is kept
    // so the held call can pass it, and the flag lets the destructor cancel the call.
    if (m_finalWaitsForLoop && FrameScope::IsActive()) {
        m_finalWindow = window;
        m_finalWaitsInLoop = true;
        FrameScope::DeliverAtLoopTurn(&CWindowWnd::GiveHeldFinalMessage, this);
        return;
    }
    // Otherwise it is given at once, under a frame of its own.
    FrameScope frames;
    OnFinalMessage(window);
}

void CWindowWnd::GiveHeldFinalMessage(void *object)
{
    auto *window = static_cast<CWindowWnd *>(object);
    // Cleared before the call, since OnFinalMessage may delete the object.
    window->m_finalWaitsInLoop = false;
    window->OnFinalMessage(window->m_finalWindow);
}

// An object deleted some other way while its final message waited is not reached by it.
CWindowWnd::~CWindowWnd()
{
    if (m_finalWaitsInLoop)
        FrameScope::CancelRelease(this);
}

CWindowWnd::FinalMessageHold::FinalMessageHold(CWindowWnd &window) : m_window(window)
{
    // A hold counts as handling: a WM_NCDESTROY meanwhile leaves the final message pending until
    // the hold ends.
    ++m_window.m_handlingDepth;
}

CWindowWnd::FinalMessageHold::~FinalMessageHold()
{
    m_window.EndHandling();
}

// Own classes pass what HandleMessage leaves to the default procedure. RegisterSuperclass replaces
// this with the procedure of the extended class.
CWindowWnd::CWindowWnd() : m_hWnd(nullptr), m_oldWndProc(DefWindowProcW) {}

const wchar_t *CWindowWnd::GetSuperClassName() const
{
    return nullptr;
}
UINT CWindowWnd::GetClassStyle() const
{
    return 0;
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(m_oldWndProc, m_hWnd, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW windowClass = {};
    windowClass.style = GetClassStyle();
    windowClass.lpfnWndProc = &CWindowWnd::StaticWindowProc;
    windowClass.hInstance = CWindowManagerUI::GetInstance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = GetWindowClassName();
    // A class registered already counts as success, so every Create may register again.
    return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    const wchar_t *super = GetSuperClassName();
    // Looks up a system class first, then one of this module.
    if (!GetClassInfoExW(nullptr, super, &windowClass) &&
        !GetClassInfoExW(CWindowManagerUI::GetInstance(), super, &windowClass))
        return false;
    // Keeps the extended class's procedure for HandleMessage and WM_NCDESTROY. The copy is
    // registered under this object's own class name and instance.
    m_oldWndProc = windowClass.lpfnWndProc;
    windowClass.lpfnWndProc = &CWindowWnd::StaticSubclassProc;
    windowClass.hInstance = CWindowManagerUI::GetInstance();
    windowClass.lpszClassName = GetWindowClassName();
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t *title, DWORD style, DWORD extendedStyle, int x,
                        int y, int width, int height, HMENU menu)
{
    bool registered = GetSuperClassName() ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered)
        return nullptr;
    // On failure m_hWnd becomes null. On success Route has already set it during WM_NCCREATE.
    m_hWnd = CreateWindowExW(extendedStyle, GetWindowClassName(), title, style, x, y, width, height,
                             parent, menu, CWindowManagerUI::GetInstance(), this);
    return m_hWnd;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t *title, DWORD style, DWORD extendedStyle,
                        const RECT &rect, HMENU menu)
{
    // Turns the rectangle into a position and size.
    return Create(parent, title, style, extendedStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, menu);
}

LRESULT CALLBACK CWindowWnd::StaticWindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    // Own classes bind through the user data.
    return Route(false, window, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::StaticSubclassProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam)
{
    // Superclasses bind through the window property.
    return Route(true, window, message, wParam, lParam);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus)
{
    // Without takeFocus the window is shown without being activated.
    if (!IsWindow(m_hWnd))
        return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    // The object may delete itself on its final message: after the loop only locals are used.
    HWND window = m_hWnd;
    // The owner is disabled while the loop runs and enabled again on every way out.
    HWND owner = GetWindow(window, GW_OWNER);
    ::ShowWindow(window, SW_SHOWNORMAL);
    if (owner)
        EnableWindow(owner, FALSE);
    UINT result = 0;
    bool quit = false;
    WPARAM quitCode = 0;
    MSG message;
    // The loop ends when the window is destroyed, on WM_QUIT or when GetMessageW fails.
    while (IsWindow(window)) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = message.wParam;
            break;
        }
        if (got == -1)
            break;
        // WM_CLOSE carries the result in wParam. The owner is enabled before the window goes, so
        // activation can return to it.
        if (message.hwnd == window && message.message == WM_CLOSE) {
            result = static_cast<UINT>(message.wParam);
            if (owner) {
                EnableWindow(owner, TRUE);
                ::SetFocus(owner);
            }
        }
        // The framework's translation comes first; only messages it leaves reach the standard
        // translate and dispatch.
        if (!CWindowManagerUI::TranslateMessage(&message)) {
            ::TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Also covers exits that saw no WM_CLOSE: quit, failure or direct destruction.
    if (owner) {
        EnableWindow(owner, TRUE);
        ::SetFocus(owner);
    }
    // What the window's last messages deleted waits for a turn of a loop that may never come.
    FrameScope::ReleaseIfIdle();
    // WM_QUIT is posted again so the outer loop ends too, with the same code.
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

void CWindowWnd::Close(UINT result)
{
    // Posted, so the close is handled in the window's loop; ShowModal returns the result.
    if (IsWindow(m_hWnd))
        ::PostMessageW(m_hWnd, WM_CLOSE, result, 0);
}

void CWindowWnd::CenterWindow()
{
    if (!IsWindow(m_hWnd))
        return;
    RECT window;
    GetWindowRect(m_hWnd, &window);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // Uses the work area of the owner's monitor, or of this window's when it has no owner.
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;
    RECT centre = work;
    // Centres on the owner unless there is none or it is minimised; otherwise on the work area.
    // With the work area spanning 0 to 1920 and a window 800 wide, x is 960 - 400 = 560.
    if (owner && !IsIconic(owner))
        GetWindowRect(owner, &centre);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int x = (centre.left + centre.right) / 2 - width / 2;
    int y = (centre.top + centre.bottom) / 2 - height / 2;
    // Clamped into the work area. For example, an owner spanning 1500 to 2300 gives x = 1500;
    // since 1500 + 800 exceeds 1920, x becomes 1120.
    if (x < work.left)
        x = work.left;
    else if (x + width > work.right)
        x = work.right - width;
    if (y < work.top)
        y = work.top;
    else if (y + height > work.bottom)
        y = work.bottom - height;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId)
{
    HINSTANCE instance = CWindowManagerUI::GetInstance();
    // The icon is loaded at the large and small system sizes; a size that fails to load is
    // skipped.
    HANDLE big = LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
    if (big)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    HANDLE smallIcon = LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
    if (smallIcon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

} // namespace SkinUI
