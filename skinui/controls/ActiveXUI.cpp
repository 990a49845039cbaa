/*
 * CActiveXUI is a UI control that hosts an OLE control inside its item rectangle in a window
 * manager. A class text (a CLSID in braces or a ProgID) sets m_clsid, and DoCreateControl runs
 * either at once or at the first SetPos, depending on m_delayCreate. Creation makes the object,
 * attaches a CActiveXCtrl site and asks for in-place activation; the site then picks windowless or
 * child-window hosting and sets m_hostWindow. Later geometry and visibility changes are passed to
 * the object or its child window. Windowless objects are drawn in DoPaint and receive the
 * manager's messages through MessageHandler. ReleaseControl undoes creation before each new
 * creation and in the destructor.
 */
#include "ActiveXUI.h"

#include "FrameScope.h"
#include "ActiveXCtrl.h"
#include "ValueText.h"
#include "WindowManagerUI.h"
#include "WindowMessageRanges.h"

#include <windowsx.h>

#include <cwchar>

namespace SkinUI {

const wchar_t *const CActiveXUI::kClassName = L"ActiveX";

namespace {

// Signature of the DllGetClassObject function that a COM server DLL exports.
typedef HRESULT(STDAPICALLTYPE *DllGetClassObjectProc)(REFCLSID, REFIID, void **);

// Class texts are copied up to this many characters; anything longer is cut off before parsing.
const size_t kClassTextLimit = 99;

} // namespace

CActiveXUI::CActiveXUI()
    : m_clsid(GUID_NULL), m_created(false), m_delayCreate(true), m_site(nullptr),
      m_hostWindow(nullptr), m_filterRegistered(false), m_comInitialised(false)
{
    // The destructor uses this flag so that it uninitialises COM only after a successful
    // initialisation. S_FALSE also counts as success and needs the matching call.
    m_comInitialised = SUCCEEDED(CoInitialize(nullptr));
}

CActiveXUI::~CActiveXUI()
{
    // The object is closed and released while COM is still initialised for this control.
    CActiveXUI::ReleaseControl();
    if (m_comInitialised)
        CoUninitialize();
}

const wchar_t *CActiveXUI::GetClass() const
{
    return kClassName;
}

void *CActiveXUI::GetInterface(const wchar_t *name)
{
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CControlUI::GetInterface(name);
}

UINT CActiveXUI::GetBehaviorFlags() const
{
    return BehaviorTabStop;
}

HWND CActiveXUI::GetNativeWindow() const
{
    return m_hostWindow;
}

bool CActiveXUI::IsWindowless() const
{
    return m_site != nullptr && m_site->IsWindowless();
}

// E_PENDING lets a caller tell "no object yet" apart from an interface the object lacks.
HRESULT CActiveXUI::GetControl(REFIID iid, void **object) const
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (!m_oleObject)
        return E_PENDING;
    return m_oleObject->QueryInterface(iid, object);
}

// ---- Creation ----

bool CActiveXUI::CreateControl(const wchar_t *classText)
{
    if (classText == nullptr)
        return false;
    wchar_t text[kClassTextLimit + 1] = {};
    // The buffer is zero-filled and has one extra slot, so the copied text always ends in a
    // terminator.
    wcsncpy(text, classText, kClassTextLimit);
    CLSID clsid = GUID_NULL;
    // A leading brace selects CLSID parsing; any other text is looked up as a ProgID.
    const HRESULT parsed =
        text[0] == L'{' ? CLSIDFromString(text, &clsid) : CLSIDFromProgID(text, &clsid);
    if (FAILED(parsed))
        return false;
    return CreateControl(clsid);
}

bool CActiveXUI::CreateControl(const CLSID &clsid)
{
    // Returns true once a valid class is stored, even when an immediate creation then fails.
    // Clearing m_created lets the next SetPos create the object when creation is delayed.
    if (clsid == GUID_NULL)
        return false;
    m_created = false;
    m_clsid = clsid;
    if (!m_delayCreate)
        DoCreateControl();
    return true;
}

void CActiveXUI::SetDelayCreate(bool delayCreate)
{
    if (m_delayCreate == delayCreate)
        return;
    // Turning delay off with a class already set but not yet created creates the object now.
    // Turning delay on leaves an existing object alone.
    if (!delayCreate && !m_created && m_clsid != GUID_NULL)
        DoCreateControl();
    m_delayCreate = delayCreate;
}

bool CActiveXUI::CreateFromModule(IUnknown **object) const
{
    // Asks the named DLL's class factory directly, so the class need not be registered. The object
    // is requested as IOleObject.
    HMODULE module = LoadLibraryW(m_moduleName.GetData());
    if (module == nullptr)
        return false;
    auto getClassObject = reinterpret_cast<DllGetClassObjectProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
    if (getClassObject == nullptr)
        return false;
    CComReference<IClassFactory> factory;
    if (FAILED(getClassObject(m_clsid, IID_IClassFactory, factory.ReceiveVoid())) || !factory)
        return false;
    return SUCCEEDED(factory->CreateInstance(nullptr, IID_IOleObject,
                                             reinterpret_cast<void **>(object))) &&
           *object != nullptr;
}

// A module that cannot make the class leaves the registry to try.
bool CActiveXUI::CreateObject(IUnknown **object) const
{
    *object = nullptr;
    // Tried only when a module name is set. If it fails, the registry is asked for the class in
    // any server context.
    if (!m_moduleName.IsEmpty() && CreateFromModule(object))
        return true;
    *object = nullptr;
    return SUCCEEDED(CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl,
                                      reinterpret_cast<void **>(object))) &&
           *object != nullptr;
}

bool CActiveXUI::DoCreateControl()
{
    ReleaseControl();
    // Marked created before any step can fail, so SetPos does not retry a failing creation on
    // every call.
    m_created = true;

    CComReference<IUnknown> created;
    if (!CreateObject(created.Receive()))
        return false;
    if (FAILED(m_oleObject.QueryFrom(created.Get(), IID_IOleObject)) || !m_oleObject)
        return false;
    created.Reset();

    // m_site holds the site's initial reference.
    m_site = new CActiveXCtrl(this);
    DWORD status = 0;
    m_oleObject->GetMiscStatus(DVASPECT_CONTENT, &status);
    CComReference<IOleClientSite> clientSite;
    m_site->QueryInterface(IID_IOleClientSite, clientSite.ReceiveVoid());

    HRESULT result = S_OK;
    // The misc status decides whether the client site is set before or after InitNew.
    if (status & OLEMISC_SETCLIENTSITEFIRST)
        m_oleObject->SetClientSite(clientSite.Get());
    CComReference<IPersistStreamInit> persist;
    if (SUCCEEDED(persist.QueryFrom(m_oleObject.Get(), IID_IPersistStreamInit)) && persist)
        result = persist->InitNew();
    // An InitNew failure stops creation with the object still held, until the next ReleaseControl.
    if (FAILED(result))
        return false;

    if (!(status & OLEMISC_SETCLIENTSITEFIRST))
        m_oleObject->SetClientSite(clientSite.Get());
    IViewObject *view = nullptr;
    // Tries the richest view interface first, down to plain IViewObject.
    result = m_oleObject->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void **>(&view));
    if (FAILED(result))
        result = m_oleObject->QueryInterface(IID_IViewObject2, reinterpret_cast<void **>(&view));
    if (FAILED(result))
        result = m_oleObject->QueryInterface(IID_IViewObject, reinterpret_cast<void **>(&view));
    m_site->SetViewObject(SUCCEEDED(result) ? view : nullptr);
    m_oleObject->SetHostNames(L"UIActiveX", nullptr);
    if (m_manager != nullptr)
        m_manager->SendNotify(this, L"showactivex", 0, 0, false);
    if (!m_oleObject)
        return false; // a listener released the object
    if (!(status & OLEMISC_INVISIBLEATRUNTIME)) {
        HWND window = m_manager != nullptr ? m_manager->GetPaintWindow() : nullptr;
        // Activation calls back into the site's OnInPlaceActivate, which picks the hosting mode
        // and sets m_hostWindow. Objects invisible at run time skip it and keep the earlier
        // result.
        result = m_oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite.Get(), 0, window,
                                     &m_itemRect);
    }
    CComReference<IObjectWithSite> withSite;
    if (m_oleObject && SUCCEEDED(withSite.QueryFrom(m_oleObject.Get(), IID_IObjectWithSite)) &&
        withSite)
        withSite->SetSite(clientSite.Get());
    return SUCCEEDED(result);
}

void CActiveXUI::ReleaseControl()
{
    // Cleared first; the object's site may set it again only while the object is still attached.
    m_hostWindow = nullptr;
    if (m_oleObject) {
        // Detaches in this order: the object's site, closing without saving, the client site, and
        // finally the reference.
        CComReference<IObjectWithSite> withSite;
        if (SUCCEEDED(withSite.QueryFrom(m_oleObject.Get(), IID_IObjectWithSite)) && withSite)
            withSite->SetSite(nullptr);
        withSite.Reset();
        m_oleObject->Close(OLECLOSE_NOSAVE);
        m_oleObject->SetClientSite(nullptr);
        m_oleObject.Reset();
    }
    if (m_site != nullptr) {
        CActiveXCtrl *site = m_site;
        m_site = nullptr;
        // The site loses its owner before the reference is dropped, so calls that reach it
        // afterwards answer E_UNEXPECTED instead of touching this control.
        site->ClearOwner();
        site->Release();
    }
    RemoveMessageFilter();
}

void CActiveXUI::AddMessageFilter()
{
    if (m_filterRegistered || m_manager == nullptr)
        return;
    // Registers only once, and records whether the manager accepted the filter.
    m_filterRegistered = m_manager->AddMessageFilter(this);
}

void CActiveXUI::RemoveMessageFilter()
{
    if (!m_filterRegistered)
        return;
    m_filterRegistered = false;
    if (m_manager != nullptr)
        m_manager->RemoveMessageFilter(this);
}

// A windowless object takes the messages of the window the control goes to.
void CActiveXUI::SetManager(CWindowManagerUI *manager, CControlUI *parent, bool initialise)
{
    FrameScope frames;
    if (m_filterRegistered && IsLeaving(manager)) {
        RemoveMessageFilter();
        m_filterOnJoin = true;
    }
    CControlUI::SetManager(manager, parent, initialise);
    if (m_filterOnJoin && m_manager != nullptr) {
        m_filterOnJoin = false;
        AddMessageFilter();
    }
}

// ---- Geometry and visibility ----

void CActiveXUI::SetPos(RECT rect, bool invalidate)
{
    FrameScope frames;
    LifeCheck life(this);
    CControlUI::SetPos(rect, invalidate);
    // Its size listeners may have taken it away: with the delete operator, it is destroyed.
    if (life.IsGone())
        return;
    // Delayed creation happens here, on the first positioning.
    if (!m_created)
        DoCreateControl();
    if (!m_oleObject || m_site == nullptr)
        return;

    HDC screen = ::GetDC(nullptr);
    // Converts pixels to HIMETRIC as pixels * 2540 / dpi. For example, 192 pixels at 96 DPI gives
    // 5080.
    SIZEL extent = {
        MulDiv(m_itemRect.right - m_itemRect.left, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
        MulDiv(m_itemRect.bottom - m_itemRect.top, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ::ReleaseDC(nullptr, screen);
    m_oleObject->SetExtent(DVASPECT_CONTENT, &extent);

    const bool windowless = m_site->IsWindowless();
    if (IOleInPlaceObject *inPlace = m_site->GetInPlaceObject()) {
        RECT objectRect = m_itemRect;
        // A windowed object gets the item's size from the origin of its own child window. A
        // windowless object keeps manager-window coordinates.
        if (!windowless)
            OffsetRect(&objectRect, -objectRect.left, -objectRect.top);
        inPlace->SetObjectRects(&objectRect, &objectRect);
    }
    // The child window is moved onto the item rectangle; a windowless object has none.
    if (!windowless && m_site->GetChildWindow() != nullptr)
        MoveWindow(m_site->GetChildWindow(), m_itemRect.left, m_itemRect.top,
                   m_itemRect.right - m_itemRect.left, m_itemRect.bottom - m_itemRect.top, TRUE);
}

void CActiveXUI::Move(int dx, int dy, bool invalidate)
{
    CControlUI::Move(dx, dy, invalidate);
    // Only a child window follows the move here.
    if (m_site != nullptr && !m_site->IsWindowless() && m_site->GetChildWindow() != nullptr)
        MoveWindow(m_site->GetChildWindow(), m_itemRect.left, m_itemRect.top,
                   m_itemRect.right - m_itemRect.left, m_itemRect.bottom - m_itemRect.top, TRUE);
}

void CActiveXUI::SetVisible(bool visible)
{
    FrameScope frames;
    CControlUI::SetVisible(visible);
    // A child window is shown or hidden to match IsVisible after the base update. A windowless
    // object appears only through DoPaint.
    if (m_hostWindow != nullptr && !IsWindowless())
        ::ShowWindow(m_hostWindow, IsVisible() ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::SetInheritedVisible(bool visible)
{
    FrameScope frames;
    CControlUI::SetInheritedVisible(visible);
    if (m_hostWindow != nullptr && !IsWindowless())
        ::ShowWindow(m_hostWindow, IsVisible() ? SW_SHOW : SW_HIDE);
}

// ---- Attributes and painting ----

void CActiveXUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    // The attribute order matters. "modulename" takes effect only if it comes before creation
    // runs, which is when "clsid" is read with delay already off, or at "delaycreate" false after
    // "clsid".
    if (wcscmp(name, L"clsid") == 0)
        CreateControl(value);
    else if (wcscmp(name, L"modulename") == 0)
        SetModuleName(value);
    else if (wcscmp(name, L"delaycreate") == 0)
        SetDelayCreate(ValueText::IsTrue(value));
    else
        CControlUI::SetAttribute(name, value);
}

// Only windowless objects are drawn here, into the manager's DC at the item rectangle. Windowed
// objects paint in their own child window. It always returns true.
bool CActiveXUI::DoPaint(HDC dc, const RECT &, CControlUI *)
{
    if (IsWindowless() && m_site->GetViewObject() != nullptr) {
        const RECTL bounds = {m_itemRect.left, m_itemRect.top, m_itemRect.right, m_itemRect.bottom};
        m_site->GetViewObject()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds,
                                      &bounds, nullptr, 0);
    }
    return true;
}

// ---- Window messages of a windowless object ----

// Client coordinates of the mouse: the cursor position for WM_SETCURSOR (whose lParam holds
// no point), the screen point of a wheel message converted.
POINT CActiveXUI::MessagePoint(UINT message, LPARAM lParam) const
{
    // The lParam of a mouse message other than the wheel already holds client coordinates.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message == WM_SETCURSOR)
        GetCursorPos(&point);
    if ((message == WM_SETCURSOR || message == WM_MOUSEWHEEL) && m_manager != nullptr)
        ScreenToClient(m_manager->GetPaintWindow(), &point);
    return point;
}

bool CActiveXUI::IsHit(UINT message, LPARAM lParam) const
{
    // While the object has capture, every message counts as a hit.
    if (m_site->IsCaptured())
        return true;
    CComReference<IViewObjectEx> view;
    // An object without IViewObjectEx is never hit, so it receives no mouse or cursor messages
    // here.
    if (FAILED(view.QueryFrom(m_site->GetViewObject(), IID_IViewObjectEx)) || !view)
        return false;
    DWORD hit = HITRESULT_OUTSIDE;
    view->QueryHitPoint(DVASPECT_CONTENT, &m_itemRect, MessagePoint(message, lParam), 0, &hit);
    return hit == HITRESULT_HIT;
}

void CActiveXUI::FocusForClick()
{
    // The paint window takes system focus unless the manager is set to no-activate. The control
    // always takes UI focus.
    if (m_manager != nullptr && !m_manager->IsNoActivate())
        ::SetFocus(m_manager->GetPaintWindow());
    SetFocus();
}

LRESULT CActiveXUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool &handled)
{
    // Filters only for an in-place, windowless object. In that mode the site queried its in-place
    // object as IOleInPlaceObjectWindowless, which the cast below relies on.
    if (m_site == nullptr || !m_site->IsInPlaceActive() || !m_site->IsWindowless())
        return 0;
    auto *windowless = static_cast<IOleInPlaceObjectWindowless *>(m_site->GetInPlaceObject());
    if (windowless == nullptr)
        return 0;
    const bool mouse = IsMouseMessage(message);
    if (mouse && !IsMouseEnabled())
        return 0;

    bool handles = false;
    // Key messages reach the object only while this control has focus.
    if (IsKeyMessage(message)) {
        if (!IsFocused())
            return 0;
        handles = true;
    } else if (message == WM_HELP || message == WM_CONTEXTMENU) {
        // Help and context-menu messages are forwarded without a hit test but never marked
        // handled, so the manager still processes them.
        handles = false;
    } else if (!mouse && message != WM_SETCURSOR) {
        return 0;
    } else {
        if (!IsHit(message, lParam))
            return 0;
        // WM_SETCURSOR is forwarded on a hit but stays unhandled.
        if (message != WM_SETCURSOR) {
            if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                message == WM_RBUTTONDOWN)
                FocusForClick();
            handles = true;
        }
    }
    LRESULT result = 0;
    // The message is marked handled only when the object returns S_OK and the message is one this
    // control claims.
    if (windowless->OnWindowMessage(message, wParam, lParam, &result) == S_OK)
        handled = handles;
    return result;
}

} // namespace SkinUI
