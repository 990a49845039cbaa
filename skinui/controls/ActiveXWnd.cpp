/*
 * Runs the child window that hosts an ActiveX object which did not go windowless. Init creates it
 * under the manager's paint window. WM_CREATE registers it as the owner's native window and, in a
 * layered window, starts a 50 ms timer that registers it again and flips the caret phase on every
 * tenth tick. The picture comes from WM_PRINT, where the site's view object draws into the given
 * DC and the caret is drawn by hand, while WM_PAINT only validates. Focus and mouse activation
 * drive the object's in-place and UI activation through DoVerb, with the site as client site.
 */
#include "ActiveXWnd.h"

#include "FrameScope.h"
#include "ActiveXCtrl.h"
#include "ActiveXUI.h"
#include "WindowManagerUI.h"

namespace SkinUI {

const wchar_t *const CActiveXWnd::kWindowClassName = L"ActiveXWnd";

namespace {

const DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const UINT kRefreshPeriod = 50;
const int kTicksPerCaretPhase = 10;

} // namespace

// The caret starts hidden and the count at zero, so the first flip comes on the tenth tick.
CActiveXWnd::CActiveXWnd(CActiveXCtrl *site) : m_site(site), m_tickCount(0), m_caretShown(false) {}

CActiveXWnd::~CActiveXWnd()
{
    // The handle is checked to still name a window before it is destroyed.
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

HWND CActiveXWnd::Init(CWindowManagerUI *manager)
{
    FrameScope frames;
    // With no manager or no paint window there is no parent, so nothing is created and null is
    // returned.
    if (manager == nullptr || manager->GetPaintWindow() == nullptr)
        return nullptr;
    // Kept as a reference: IsLayered and OnFinalMessage test it before every use.
    m_manager.Reset(manager);
    // Created with an empty rectangle; nothing here gives it a size.
    return Create(manager->GetPaintWindow(), L"UIActiveX", kChildStyle, 0, RECT{0, 0, 0, 0});
}

const wchar_t *CActiveXWnd::GetWindowClassName() const
{
    return kWindowClassName;
}

bool CActiveXWnd::IsLayered() const
{
    return m_manager && m_manager->IsLayered();
}

void CActiveXWnd::OnFinalMessage(HWND window)
{
    if (m_manager)
        m_manager->RemoveNativeWindow(window);
}

void CActiveXWnd::DoVerb(LONG verb)
{
    CActiveXUI *owner = m_site->GetOwner();
    // Either the owner or its object may be gone; with either missing, the verb is dropped.
    IOleObject *object = owner != nullptr ? owner->m_oleObject.Get() : nullptr;
    if (object == nullptr)
        return;
    CComReference<IOleClientSite> clientSite;
    // The query's result is not checked: the object gets whatever client site the query yields.
    m_site->QueryInterface(IID_IOleClientSite, clientSite.ReceiveVoid());
    RECT area = owner->GetPos();
    // The owner's control rectangle is the object's position rectangle, and this window is its
    // parent.
    object->DoVerb(verb, nullptr, clientSite.Get(), 0, m_hWnd, &area);
}

LRESULT CActiveXWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_TIMER:
        if (wParam != kRefreshTimerId)
            break;
        return OnTimer(wParam);
    case WM_PRINT:
        OnPrint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Only validates the update region: the visible picture comes from WM_PRINT, so nothing is
        // drawn here.
        BeginPaint(m_hWnd, &paint);
        EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // With a view object the erase is reported done and skipped; without one the default
        // handler erases.
        if (m_site->GetViewObject() != nullptr)
            return 1;
        break;
    case WM_SETFOCUS:
        // Taking focus UI-activates the object unless the site says it already is.
        m_site->SetHasFocus(true);
        if (!m_site->IsUIActive())
            DoVerb(OLEIVERB_UIACTIVATE);
        break;
    case WM_KILLFOCUS:
        m_site->SetHasFocus(false);
        break;
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(message, wParam, lParam);
    case WM_MOUSEWHEEL:
        // Wheel messages are swallowed and never reach the default handler.
        return 0;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT CActiveXWnd::OnCreate()
{
    CActiveXUI *owner = m_site->GetOwner();
    // Registration ties this window to the owner control in the manager; it is skipped when the
    // owner is gone.
    if (owner != nullptr && m_manager)
        m_manager->AddNativeWindow(owner, m_hWnd);
    if (IsLayered())
        ::SetTimer(m_hWnd, kRefreshTimerId, kRefreshPeriod, nullptr);
    return 0;
}

// Registering again invalidates the window's area, which a layered window repaints from
// WM_PRINT.
LRESULT CActiveXWnd::OnTimer(WPARAM)
{
    // Without a layered manager, or with none, a tick does nothing.
    if (!IsLayered())
        return 0;
    CActiveXUI *owner = m_site->GetOwner();
    if (owner != nullptr)
        m_manager->AddNativeWindow(owner, m_hWnd);
    // Every tenth 50 ms tick flips the caret: ticks 10, 20 and 30 give shown, hidden, shown, a
    // change every 500 ms.
    if (++m_tickCount % kTicksPerCaretPhase == 0)
        m_caretShown = !m_caretShown;
    return 0;
}

void CActiveXWnd::OnPrint(HDC dc)
{
    IViewObject *view = m_site->GetViewObject();
    if (view == nullptr || dc == nullptr)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    const RECTL bounds = {client.left, client.top, client.right, client.bottom};
    // The client rectangle, as RECTL, is the bounds the object draws into; lindex -1 asks for the
    // whole content.
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    if (m_caretShown)
        DrawCaret(dc);
}

// A layered window shows no system caret: the thread's caret is drawn as a one-pixel line
// when it lies in this window.
void CActiveXWnd::DrawCaret(HDC dc)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    // Thread id 0 reads the foreground thread's state; with no caret window there is nothing to
    // draw.
    if (!GetGUIThreadInfo(0, &info) || info.hwndCaret == nullptr)
        return;
    // A caret in any window other than this one or a descendant is left alone.
    if (info.hwndCaret != m_hWnd && !IsChild(m_hWnd, info.hwndCaret))
        return;
    RECT caret = info.rcCaret;
    // The rectangle's two corners are mapped from the caret window's client space into this
    // window's.
    MapWindowPoints(info.hwndCaret, m_hWnd, reinterpret_cast<POINT *>(&caret), 2);
    RECT client;
    GetClientRect(m_hWnd, &client);
    POINT top = {caret.left, caret.top};
    // Only the top-left corner is tested, so a caret that starts outside the client area is not
    // drawn at all.
    if (!PtInRect(&client, top))
        return;
    // A fresh one-pixel black pen is selected, then swapped back out and deleted, so the DC keeps
    // its own pen.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, caret.left, caret.top, nullptr);
    LineTo(dc, caret.left, caret.bottom);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

LRESULT CActiveXWnd::OnMouseActivate(UINT message, WPARAM wParam, LPARAM lParam)
{
    CActiveXUI *owner = m_site->GetOwner();
    IOleObject *object = owner != nullptr ? owner->m_oleObject.Get() : nullptr;
    if (object == nullptr)
        return 0;
    DWORD status = 0;
    // The call's result is not checked: status stays 0 when it fails, and the object is then
    // activated.
    object->GetMiscStatus(DVASPECT_CONTENT, &status);
    // An object that refuses UI activation is not activated, and the message returns 0 without the
    // default handling.
    if (status & OLEMISC_NOUIACTIVATE)
        return 0;
    // Otherwise a click first activates the object in place, then gets the default
    // mouse-activation handling.
    if (!m_site->IsInPlaceActive())
        DoVerb(OLEIVERB_INPLACEACTIVATE);
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

} // namespace SkinUI
