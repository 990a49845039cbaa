/*
 * CActiveXCtrl is the site object through which a hosted OLE control talks back to its CActiveXUI
 * owner. It answers client-site, in-place-site (windowed and windowless), control-site, container
 * and object-with-site calls. It reaches the control through the owner's m_oleObject and writes
 * the owner's m_hostWindow: the manager's paint window after a windowless activation, or else the
 * HWND of a CActiveXWnd child that it creates on demand and destroys on deactivation. The object
 * is reference counted from 1 and deletes itself when the count reaches zero. Most methods first
 * check m_owner and answer E_UNEXPECTED when it is null.
 */
#include "ActiveXCtrl.h"

#include "FrameScope.h"
#include "ActiveXEnum.h"
#include "ActiveXFrameWnd.h"
#include "ActiveXUI.h"
#include "ActiveXWnd.h"
#include "WindowManagerUI.h"

namespace SkinUI {

namespace {

// Copies the four edges into the RECTL form that IViewObject::Draw takes for its bounds.
RECTL ToRectL(const RECT &rect)
{
    return RECTL{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

// The count starts at 1, the reference that the creating CActiveXUI holds in m_site and drops in
// its ReleaseControl. The site counts as windowless until in-place activation decides otherwise.
CActiveXCtrl::CActiveXCtrl(CActiveXUI *owner)
    : m_refCount(1), m_owner(owner), m_window(nullptr), m_containerLocked(false), m_hasFocus(false),
      m_captured(false), m_uiActive(false), m_inPlaceActive(false), m_windowless(true),
      m_accelerators(nullptr)
{
}

// The child window goes first, then the held interfaces. The accelerator table exists only if
// GetWindowContext was called.
CActiveXCtrl::~CActiveXCtrl()
{
    DestroyChildWindow();
    m_outerSite.Reset();
    m_viewObject.Reset();
    m_inPlaceObject.Reset();
    if (m_accelerators != nullptr)
        DestroyAcceleratorTable(m_accelerators);
}

// Null before the owner has created its object, after it has released the object, or once the
// owner is gone.
IOleObject *CActiveXCtrl::Object() const
{
    return m_owner != nullptr ? m_owner->m_oleObject.Get() : nullptr;
}

HWND CActiveXCtrl::GetChildWindow() const
{
    return m_window != nullptr ? m_window->GetHWND() : nullptr;
}

// The object's rectangle in the window it draws in: the item rectangle in the manager's
// window, or the child window's area from its origin.
RECT CActiveXCtrl::ObjectRect() const
{
    RECT rect = m_owner->GetPos();
    if (!m_windowless)
        OffsetRect(&rect, -rect.left, -rect.top);
    return rect;
}

// An existing child is reused. If Init fails, the new window is deleted and E_FAIL is returned
// with the owner's host window left as it was.
HRESULT CActiveXCtrl::CreateChildWindow()
{
    if (m_window == nullptr) {
        m_window = new CActiveXWnd(this);
        if (m_window->Init(m_owner->GetManager()) == nullptr) {
            delete m_window;
            m_window = nullptr;
            return E_FAIL;
        }
    }
    m_owner->m_hostWindow = m_window->GetHWND();
    return S_OK;
}

// m_window is cleared before the delete, so any call that reaches this site while the window is
// torn down finds no child. The owner's host window is cleared only while it still names this
// child, not when it is the manager's paint window used for windowless hosting.
void CActiveXCtrl::DestroyChildWindow()
{
    if (m_window == nullptr)
        return;
    CActiveXWnd *window = m_window;
    m_window = nullptr;
    if (m_owner != nullptr && m_owner->m_hostWindow == window->GetHWND())
        m_owner->m_hostWindow = nullptr;
    delete window;
}

// Built on the first call and kept until the destructor frees it. GetWindowContext reports one
// entry to match this one-entry table.
HACCEL CActiveXCtrl::FrameAccelerators()
{
    if (m_accelerators == nullptr) {
        ACCEL empty = {0, 0, 0};
        m_accelerators = CreateAcceleratorTableW(&empty, 1);
    }
    return m_accelerators;
}

// ---- IUnknown ----

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID iid, void **object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // IUnknown and every in-place interface resolve to the same IOleInPlaceSiteWindowless pointer,
    // so all of them share one IUnknown identity.
    if (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceSite ||
        iid == IID_IOleInPlaceSiteEx || iid == IID_IOleInPlaceSiteWindowless)
        *object = static_cast<IOleInPlaceSiteWindowless *>(this);
    else if (iid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite *>(this);
    else if (iid == IID_IOleControlSite)
        *object = static_cast<IOleControlSite *>(this);
    else if (iid == IID_IOleContainer)
        *object = static_cast<IOleContainer *>(this);
    else if (iid == IID_IObjectWithSite)
        *object = static_cast<IObjectWithSite *>(this);
    else
        return E_NOINTERFACE;
    // Every successful query adds a reference that the caller must release.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

STDMETHODIMP_(ULONG) CActiveXCtrl::Release()
{
    // The decremented value is returned instead of m_refCount because the object may already be
    // deleted.
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

// ---- IOleClientSite ----

STDMETHODIMP CActiveXCtrl::SaveObject()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker **moniker)
{
    if (moniker != nullptr)
        *moniker = nullptr;
    return E_NOTIMPL;
}

// The outer site's container is preferred. A success that yields no pointer falls through, and the
// site then offers itself as the container.
STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer **container)
{
    if (container == nullptr)
        return E_POINTER;
    *container = nullptr;
    if (m_outerSite &&
        SUCCEEDED(
            m_outerSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void **>(container))) &&
        *container != nullptr)
        return S_OK;
    return QueryInterface(IID_IOleContainer, reinterpret_cast<void **>(container));
}

// Draws the view object, if there is one, into a device context of the host window, using the
// owner's position unchanged as the bounds. Without a host window or a DC it returns E_FAIL.
STDMETHODIMP CActiveXCtrl::ShowObject()
{
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    HWND window = m_owner->m_hostWindow;
    HDC dc = window != nullptr ? ::GetDC(window) : nullptr;
    if (dc == nullptr)
        return E_FAIL;
    if (m_viewObject) {
        const RECTL bounds = ToRectL(m_owner->GetPos());
        m_viewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, &bounds,
                           nullptr, 0);
    }
    ::ReleaseDC(window, dc);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// ---- IOleWindow and the in-place sites ----

STDMETHODIMP CActiveXCtrl::GetWindow(HWND *window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = nullptr;
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    // A control that asks for the window before activation makes the child window appear here,
    // provided the owner has a manager.
    if (m_owner->m_hostWindow == nullptr && m_owner->GetManager() != nullptr)
        CreateChildWindow();
    *window = m_owner->m_hostWindow;
    return *window != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate()
{
    return S_OK;
}

// Passing no flags means the windowless branch of OnInPlaceActivateEx is skipped, so this path
// always hosts the control in a child window.
STDMETHODIMP CActiveXCtrl::OnInPlaceActivate()
{
    BOOL noRedraw = FALSE;
    return OnInPlaceActivateEx(&noRedraw, 0);
}

STDMETHODIMP CActiveXCtrl::OnUIActivate()
{
    m_uiActive = true;
    return S_OK;
}

// The frame wraps the manager's paint window, and the position and clip are the same rectangle.
STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame **frame,
                                            IOleInPlaceUIWindow **document, LPRECT position,
                                            LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo)
{
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        frameInfo == nullptr)
        return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    if (m_owner == nullptr || m_owner->GetManager() == nullptr)
        return E_UNEXPECTED;
    HWND frameWindow = m_owner->GetManager()->GetPaintWindow();
    *frame = new CActiveXFrameWnd(frameWindow);
    // A windowless object sits at the item rectangle of the manager's window.
    RECT area = m_owner->GetPos();
    // With a child window, its client rectangle is used, so the origin is (0,0).
    if (m_window != nullptr)
        ::GetClientRect(m_window->GetHWND(), &area);
    *position = area;
    *clip = area;
    frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = frameWindow;
    frameInfo->haccel = FrameAccelerators();
    frameInfo->cAccelEntries = 1;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL)
{
    m_uiActive = false;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate()
{
    return OnInPlaceDeactivateEx(TRUE);
}

STDMETHODIMP CActiveXCtrl::DiscardUndoState()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::DeactivateAndUndo()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT)
{
    return E_NOTIMPL;
}

// Keeps the object running, then tries windowless hosting when the object asks for it. On success,
// the host window is the manager's paint window and the owner registers a message filter so the
// manager's messages reach the object through CActiveXUI::MessageHandler.
STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL *, DWORD flags)
{
    IOleObject *object = Object();
    if (object == nullptr || m_owner->GetManager() == nullptr)
        return E_UNEXPECTED;
    OleLockRunning(object, TRUE, FALSE);
    HRESULT result = E_FAIL;
    if (flags & ACTIVATE_WINDOWLESS) {
        m_windowless = true;
        result = m_inPlaceObject.QueryFrom(object, IID_IOleInPlaceObjectWindowless);
        if (SUCCEEDED(result)) {
            m_owner->m_hostWindow = m_owner->GetManager()->GetPaintWindow();
            m_owner->AddMessageFilter();
        }
    }
    // Reached when no windowless flag was passed or the windowless query failed. The filter is
    // dropped and a child window is created; if that fails, the method returns before any in-place
    // interface is queried.
    if (FAILED(result)) {
        m_windowless = false;
        m_owner->RemoveMessageFilter();
        result = CreateChildWindow();
        if (FAILED(result))
            return result;
        result = m_inPlaceObject.QueryFrom(object, IID_IOleInPlaceObject);
    }
    if (m_inPlaceObject) {
        const RECT rect = ObjectRect();
        m_inPlaceObject->SetObjectRects(&rect, &rect);
    }
    // Reflects only the last query, so the site is marked active only when the object gave an
    // in-place interface.
    m_inPlaceActive = SUCCEEDED(result);
    return result;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL)
{
    // Drops the in-place interface, the message filter and the child window, which undoes both
    // kinds of activation.
    m_inPlaceActive = false;
    m_inPlaceObject.Reset();
    if (m_owner != nullptr)
        m_owner->RemoveMessageFilter();
    DestroyChildWindow();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetCapture()
{
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    // Reports this site's own flag, set by SetCapture, not the system's capture state.
    return m_captured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL capture)
{
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    // Only the exact value TRUE captures. For example, passing 2 sets the flag false and releases
    // capture.
    m_captured = capture == TRUE;
    if (m_captured)
        ::SetCapture(m_owner->m_hostWindow);
    else
        ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus()
{
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    return m_hasFocus ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL focus)
{
    FrameScope frames;
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    // Gaining focus moves the owner's UI focus. Losing it only clears the flag.
    if (focus)
        m_owner->SetFocus();
    m_hasFocus = focus == TRUE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC *dc)
{
    if (dc == nullptr)
        return E_POINTER;
    *dc = nullptr;
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    // A windowless object gets S_FALSE and no device context.
    if (m_windowless)
        return S_FALSE;
    if (m_owner->m_hostWindow != nullptr)
        *dc = ::GetDC(m_owner->m_hostWindow);
    if (*dc == nullptr)
        return E_FAIL;
    // The background is filled over the item's size from the origin; a 100x50 item fills
    // (0,0,100,50). COLOR_WINDOW + 1 is the Win32 way of passing a system color as a brush.
    if (flags & OLEDC_PAINTBKGND) {
        RECT area = m_owner->GetPos();
        OffsetRect(&area, -area.left, -area.top);
        ::FillRect(*dc, &area, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC dc)
{
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    return ::ReleaseDC(m_owner->m_hostWindow, dc) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT rect, BOOL erase)
{
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    if (m_owner->m_hostWindow == nullptr)
        return E_FAIL;
    // The rectangle is taken as given, in the host window's coordinates.
    return ::InvalidateRect(m_owner->m_hostWindow, rect, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN region, BOOL erase)
{
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    if (m_owner->m_hostWindow == nullptr)
        return E_FAIL;
    return ::InvalidateRgn(m_owner->m_hostWindow, region, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                              LRESULT *result)
{
    if (result == nullptr)
        return E_POINTER;
    if (m_owner == nullptr)
        return E_UNEXPECTED;
    *result = ::DefWindowProcW(m_owner->m_hostWindow, message, wParam, lParam);
    return S_OK;
}

// ---- IOleControlSite ----

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch **control)
{
    if (control == nullptr)
        return E_POINTER;
    *control = nullptr;
    IOleObject *object = Object();
    if (object == nullptr)
        return E_UNEXPECTED;
    // Hands out the object's own IDispatch, with no extended-control wrapper around it.
    return object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(control));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL *, POINTF *, DWORD)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG *, DWORD)
{
    // S_FALSE tells the control that the container did not handle the key.
    return S_FALSE;
}

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL gotFocus)
{
    m_hasFocus = gotFocus == TRUE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame()
{
    return E_NOTIMPL;
}

// ---- IObjectWithSite ----

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown *site)
{
    // The site gets a reference here and is handed to m_outerSite. A null site clears it, and
    // GetContainer then falls back to this object.
    if (site != nullptr)
        site->AddRef();
    m_outerSite.Reset(site);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID iid, void **site)
{
    if (site == nullptr)
        return E_POINTER;
    *site = nullptr;
    // With no outer site, E_FAIL is returned and the out pointer stays null.
    if (!m_outerSite)
        return E_FAIL;
    return m_outerSite->QueryInterface(iid, site);
}

// ---- IOleContainer ----

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx *, LPOLESTR, ULONG *, IMoniker **)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown **enumerator)
{
    if (enumerator == nullptr)
        return E_POINTER;
    *enumerator = nullptr;
    IOleObject *object = Object();
    if (object == nullptr)
        return E_UNEXPECTED;
    *enumerator = new CActiveXEnum(object);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL lock)
{
    // Only records the lock; no other code shown reads m_containerLocked.
    m_containerLocked = lock != FALSE;
    return S_OK;
}

} // namespace SkinUI
