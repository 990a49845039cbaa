/*
 * Wraps windowless rich edit text services in a container control, through a text host object. The
 * host is made in DoInit once the window exists. From then on, window messages reach the text
 * through the manager's message filter and MessageHandler, which forwards them via TxSendMessage.
 * Control events mostly just track focus, timers and the cursor. The services report back through
 * OnTxNotify, which turns changes into "textchanged" and reflects other notifications to the
 * window as WM_NOTIFY. SetPos keeps the host's client rectangle and the scroll bars in step, and
 * DoPaint draws the text, children, a caret for layered windows, and the bars on top.
 */
#include "RichEditUI.h"

#include "FrameScope.h"
#include "ClipScope.h"
#include "ColorRef.h"
#include "GdiPainter.h"
#include "ScrollBarUI.h"
#include "TxtWinHost.h"
#include "ValueText.h"
#include "WindowManagerUI.h"
#include "WindowMessageRanges.h"

#include <imm.h>
#include <windowsx.h>

#include <cwchar>
#include <cwctype>
#include <vector>

namespace SkinUI {

const wchar_t *const CRichEditUI::kClassName = L"RichEdit";

namespace {

const int kDefaultMaxChars = 0x7FFF;
// Code page 1200 makes the text length and text requests work in UTF-16, the wchar_t form used
// here.
const WORD kUnicodeCodePage = 1200;

// The notifications the text services give that are passed on to the window as WM_NOTIFY.
bool IsReflectedNotification(DWORD code)
{
    switch (code) {
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE:
        return true;
    default:
        return false;
    }
}

bool Intersects(const RECT &a, const RECT &b)
{
    RECT overlap;
    return IntersectRect(&overlap, &a, &b) != FALSE;
}

bool Contains(const wchar_t *text, const wchar_t *word)
{
    return wcsstr(text, word) != nullptr;
}

} // namespace

CRichEditUI::CRichEditUI()
    : m_host(nullptr), m_autoShownVerticalBar(false), m_wantTab(true), m_wantReturn(true),
      m_wantCtrlReturn(true), m_transparent(true), m_richText(true), m_readOnly(false),
      m_textColor(0), m_fontId(-1), m_maxChars(kDefaultMaxChars), m_style(ES_MULTILINE),
      m_caretBlinkOn(true), m_initialised(false), m_textPadding{0, 0, 0, 0},
      m_filterRegistered(false)
{
}

// The host goes first: it deactivates and releases the text services, which may still call
// back into this control. Deleted from inside a call of the text services (a "textchanged"
// handler, say), the host and the library stay until that call has returned: the services'
// code is still on the stack.
CRichEditUI::~CRichEditUI()
{
    if (m_host != nullptr) {
        CTxtWinHost *host = m_host;
        m_host = nullptr;
        if (FrameScope::IsActive())
            FrameScope::ReleaseLater(
                [](void *object) { static_cast<CTxtWinHost *>(object)->Release(); }, host);
        else
            host->Release();
    }
    // The filter is removed only from a window it was added to; m_filterRegistered tracks that
    // across SetManager.
    if (m_filterRegistered && m_manager != nullptr)
        m_manager->RemoveMessageFilter(this);
}

const wchar_t *CRichEditUI::GetClass() const
{
    return kClassName;
}

void *CRichEditUI::GetInterface(const wchar_t *name)
{
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

UINT CRichEditUI::GetBehaviorFlags() const
{
    // A disabled box is neither a tab stop nor a setter of the cursor.
    return IsEnabled() ? BehaviorTabStop | BehaviorSetCursor : 0;
}

SIZE CRichEditUI::GetDesiredSize(SIZE)
{
    // The available size is ignored; the box asks only for its fixed size.
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

// ---- Text ----

const CWideString &CRichEditUI::GetText() const
{
    // m_readText is refilled on every call, so the returned reference holds only until the next
    // GetText. Without text services the result is empty, even if m_text holds text.
    m_readText.Empty();
    if (m_host == nullptr)
        return m_readText;
    ITextServices *services = m_host->GetTextServices();
    GETTEXTLENGTHEX lengthRequest = {GTL_DEFAULT, kUnicodeCodePage};
    LRESULT length = 0;
    services->TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthRequest), 0,
                            &length);
    if (length <= 0)
        return m_readText;
    // One extra zeroed element keeps the buffer terminated, and cb counts bytes including it. For
    // example, a length of 5 gives 6 elements and a cb of 12.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    GETTEXTEX textRequest = {};
    textRequest.cb = static_cast<DWORD>((length + 1) * sizeof(wchar_t));
    textRequest.flags = GT_DEFAULT;
    textRequest.codepage = kUnicodeCodePage;
    LRESULT copied = 0;
    services->TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&textRequest),
                            reinterpret_cast<LPARAM>(buffer.data()), &copied);
    m_readText = buffer.data();
    return m_readText;
}

void CRichEditUI::SetText(const wchar_t *text)
{
    FrameScope frames;
    // m_text is kept even before the host exists, because DoInit passes it as the text to create
    // the services with.
    m_text = text;
    if (m_host == nullptr)
        return;
    // The range 0 to -1 selects all text, so replacing the selection replaces everything. FALSE
    // makes the replacement impossible to undo.
    CHARRANGE all = {0, -1};
    TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), nullptr);
    TxSendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(m_text.GetData()), nullptr);
}

// ---- Properties that reach the text services ----

void CRichEditUI::SetFont(int fontId)
{
    m_fontId = fontId;
    // The font is applied only while both host and window exist; otherwise only the id is kept.
    if (m_host != nullptr && m_manager != nullptr)
        m_host->ApplyFont(m_manager->GetFont(fontId));
}

void CRichEditUI::SetTextColor(DWORD argb)
{
    m_textColor = argb;
    if (m_host != nullptr)
        m_host->SetTextColor(ToColorRef(argb));
}

void CRichEditUI::SetRichText(bool rich)
{
    m_richText = rich;
    if (m_host == nullptr)
        return;
    m_host->SetRichText(rich);
    // After the host's flag changes, the services are told which property bit changed and its new
    // value.
    m_host->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CRichEditUI::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    if (m_host == nullptr)
        return;
    m_host->SetTransparent(transparent);
    m_host->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CRichEditUI::SetTextPadding(RECT padding)
{
    // The padding is only stored here; SetPos applies it when it sets the host's client rectangle.
    m_textPadding = padding;
    Invalidate();
}

// ---- Messages to the text services ----

HRESULT CRichEditUI::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (m_host == nullptr)
        return S_FALSE;
    // Return is intercepted before the services see it. When return is unwanted, or ctrl is down
    // (negative GetKeyState) and ctrl+return is unwanted, a "return" notification goes to the
    // window instead and S_OK is returned.
    if (message == WM_KEYDOWN && LOWORD(wParam) == VK_RETURN) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        if (!m_wantReturn || (control && !m_wantCtrlReturn)) {
            SendReturn();
            return S_OK;
        }
    }
    LRESULT ignored = 0;
    // The services can call back into OnTxNotify, whose handlers may delete this control; the
    // LifeCheck tells whether members may still be touched afterwards.
    CControlUI::LifeCheck life(this);
    const HRESULT answer = m_host->GetTextServices()->TxSendMessage(
        message, wParam, lParam, result != nullptr ? result : &ignored);
    // After every message, whoever sent it: the window's input or the application itself.
    if (!life.IsGone() && m_host != nullptr)
        KeepSelectionInText();
    return answer;
}

void CRichEditUI::SendReturn()
{
    if (m_manager != nullptr)
        m_manager->SendNotify(this, L"return", 0, 0, false);
}

bool CRichEditUI::OnTxViewChanged()
{
    return true;
}

void CRichEditUI::OnTxNotify(DWORD code, void *data)
{
    // EN_CHANGE becomes the control's own "textchanged" notification and is not reflected.
    if (code == EN_CHANGE) {
        if (m_manager != nullptr)
            m_manager->SendNotify(this, L"textchanged", 0, 0, false);
        return;
    }
    if (!IsReflectedNotification(code) || data == nullptr || m_manager == nullptr)
        return;
    // The header the services filled in is completed with the paint window and its control id,
    // then sent synchronously to that window.
    HWND window = m_manager->GetPaintWindow();
    auto *header = static_cast<NMHDR *>(data);
    header->hwndFrom = window;
    header->idFrom = static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID));
    header->code = code;
    SendMessageW(window, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(data));
}

// ---- Life cycle ----

void CRichEditUI::DoInit()
{
    // Runs once: m_initialised is set even when creation produced no host, so it is not tried
    // again.
    if (m_initialised)
        return;
    // The text services measure through the window's DC: a window closed meanwhile (by a
    // handler, while the tree was being bound) has none, and the rich edit waits for another.
    if (m_manager == nullptr || !IsWindow(m_manager->GetPaintWindow()))
        return;
    TextHostCreation creation;
    creation.style = m_style;
    creation.text = m_text.GetData();
    CTxtWinHost::NewTextHost(this, &creation, &m_host);
    if (m_host != nullptr) {
        // Transparency set before the host existed only reached m_transparent, so it is passed on
        // now.
        if (m_transparent) {
            m_host->SetTransparent(true);
            m_host->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
        }
        // A value of zero clears every language option of the text services.
        TxSendMessage(EM_SETLANGOPTIONS, 0, 0, nullptr);
        m_host->ActivateInPlace();
        RegisterWithManager();
    }
    m_initialised = true;
}

void CRichEditUI::RegisterWithManager()
{
    if (m_manager == nullptr)
        return;
    // The filter is what brings window messages to MessageHandler. Its result decides whether the
    // destructor or SetManager must remove it later.
    m_filterRegistered = m_manager->AddMessageFilter(this);
    // Only layered windows get the caret timer, since there the control blinks and draws the caret
    // itself, at the system blink rate.
    if (m_manager->IsLayered())
        m_manager->SetTimer(this, kCaretTimerId, GetCaretBlinkTime());
}

// The window it goes to takes over as the window whose messages reach the text.
void CRichEditUI::SetManager(CWindowManagerUI *manager, CControlUI *parent, bool initialise)
{
    FrameScope frames;
    // IsLeaving is asked before the base call replaces m_manager, so the filter is removed from
    // the old window.
    if (m_filterRegistered && IsLeaving(manager)) {
        m_manager->RemoveMessageFilter(this);
        m_filterRegistered = false;
        m_registerOnJoin = true;
    }
    CContainerUI::SetManager(manager, parent, initialise);
    // m_registerOnJoin carries the registration over the switch; a box that was never registered
    // is not registered here.
    if (m_registerOnJoin && m_manager != nullptr) {
        m_registerOnJoin = false;
        RegisterWithManager();
    }
}

// ---- Events ----

void CRichEditUI::DoEvent(ControlEvent &event)
{
    if (PassOnMouseWhenDisabled(event))
        return;
    switch (event.type) {
    case EventSetCursor:
        if (IsEnabled()) {
            if (m_host != nullptr) {
                // The host picks the cursor. Inside its client rectangle that choice is final;
                // elsewhere, over a scroll bar for example, the container handles the event.
                m_host->HandleSetCursor(nullptr, event.mousePoint);
                if (PtInRect(&m_host->GetClientRect(), event.mousePoint))
                    return;
            }
            CContainerUI::DoEvent(event);
            return;
        }
        break;
    case EventWindowSize:
        if (m_host != nullptr)
            m_host->SetCaretMovedByResize();
        break;
    case EventSetFocus:
    case EventKillFocus:
        if (m_host != nullptr) {
            // Focus changes are forwarded as WM_SETFOCUS and WM_KILLFOCUS. m_focused drives the
            // blinking and drawing of the layered caret.
            m_host->ActivateInPlace();
            TxSendMessage(event.type == EventSetFocus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, nullptr);
        }
        m_focused = event.type == EventSetFocus;
        Invalidate();
        return;
    case EventTimer:
        // The caret timer is the control's own; any other timer id belongs to the text services
        // and goes back to them as WM_TIMER.
        if (event.wParam == kCaretTimerId)
            BlinkCaret();
        else if (m_host != nullptr)
            TxSendMessage(WM_TIMER, event.wParam, event.lParam, nullptr);
        return;
    case EventKeyDown:
    case EventKeyUp:
    case EventChar:
    case EventSysKey:
    case EventMouseMove:
    case EventButtonDown:
    case EventButtonUp:
    case EventDoubleClick:
        // The same input reaches the text services through the message filter.
        return;
    case EventScrollWheel:
        // Ctrl+wheel goes to the text services through the filter, since MessageHandler forwards
        // only that wheel; a plain wheel scrolls through the container.
        if (event.keyState & ModifierControl)
            return;
        break;
    default:
        break;
    }
    CContainerUI::DoEvent(event);
}

// The caret of a layered window blinks by this timer: its place is repainted in each phase
// while the window has the keyboard focus.
void CRichEditUI::BlinkCaret()
{
    if (m_host == nullptr || m_manager == nullptr || !m_manager->IsLayered() || !m_focused ||
        ::GetFocus() != m_manager->GetPaintWindow())
        return;
    // The phase flips before the visibility checks, so it keeps alternating even while the caret
    // is clipped away.
    m_caretBlinkOn = !m_caretBlinkOn;
    POINT caret = {0, 0};
    ::GetCaretPos(&caret);
    RECT area = {caret.x, caret.y, caret.x + m_host->GetCaretWidth(),
                 caret.y + m_host->GetCaretHeight()};
    // The caret cell is clipped to the box and then to each ancestor in turn; if nothing is left,
    // nothing is invalidated.
    if (!IntersectRect(&area, &area, &m_itemRect))
        return;
    for (CControlUI *ancestor = GetParent(); ancestor != nullptr;
         ancestor = ancestor->GetParent()) {
        if (!IntersectRect(&area, &area, &ancestor->GetPos()))
            return;
    }
    m_manager->Invalidate(area);
}

// ---- Window messages ----

POINT CRichEditUI::MousePoint(UINT message, LPARAM lParam) const
{
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_SETCURSOR carries no point, so the cursor position is read instead. That position and the
    // WM_MOUSEWHEEL point are in screen coordinates and are converted to client ones.
    if (message == WM_SETCURSOR)
        ::GetCursorPos(&point);
    if (message == WM_SETCURSOR || message == WM_MOUSEWHEEL)
        ::ScreenToClient(m_manager->GetPaintWindow(), &point);
    return point;
}

// A mouse message belongs to the text services when it falls on their area, no other control
// lies over the point and the manager holds no capture for another control; while the text
// services hold the capture every mouse message is theirs.
bool CRichEditUI::IsMouseForUs(UINT message, LPARAM lParam) const
{
    if (m_host->IsCaptured())
        return true;
    const POINT point = MousePoint(message, lParam);
    // The range covers the left and right button downs and ups and the left double click. For
    // these, the control under the point must be this one, so an overlapping control keeps its
    // clicks.
    if (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONUP &&
        m_manager->FindControlAtPoint(point) != this)
        return false;
    return PtInRect(&m_host->GetClientRect(), point) && !m_manager->IsCaptured();
}

LRESULT CRichEditUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool &handled)
{
    FrameScope frames;
    // Messages are taken only while the box is visible and enabled and has both its services and a
    // window.
    if (!IsVisible() || !IsEnabled() || m_host == nullptr || m_manager == nullptr)
        return 0;
    const bool mouse = IsMouseMessage(message);
    if (mouse && !IsMouseEnabled())
        return 0;
    if (message == WM_MOUSEWHEEL && !(LOWORD(wParam) & MK_CONTROL))
        return 0;

    bool handles = true;
    // The focus changes and the text services call out: a handler may take the box away, and
    // what is left of the message is then left undone.
    LifeCheck life(this);
    CWindowManagerUI *manager = m_manager;
    // taken also counts a move to another window, where the box is alive but the message belongs
    // to the old one.
    const auto taken = [&] { return life.IsGone() || m_manager != manager; };
    if (mouse || message == WM_SETCURSOR) {
        if (!IsMouseForUs(message, lParam))
            return 0;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) {
            // The window is focused first unless it must not activate, then the control. Either
            // step can run handlers that take the box away; then the click is marked handled and
            // never reaches the services.
            if (!m_manager->IsNoActivate())
                ::SetFocus(m_manager->GetPaintWindow());
            if (!taken())
                SetFocus();
            if (taken()) {
                handled = true;
                return 0;
            }
        }
        // WM_SETCURSOR still reaches the services but is never marked handled.
        handles = message != WM_SETCURSOR;
    } else if (IsKeyMessage(message)) {
        if (!IsFocused())
            return 0;
    } else if (message == WM_IME_COMPOSITION) {
        // Composition messages only place the input method's window; they are not forwarded to the
        // services.
        return IsFocused() ? PlaceComposition() : 0;
    } else if (message == WM_CONTEXTMENU) {
        // Context-menu points arrive in screen coordinates and are converted before the hit test.
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_manager->GetPaintWindow(), &point);
        if (m_manager->FindControlAtPoint(point) != this)
            return 0;
    } else if (message == WM_HELP) {
        // WM_HELP is forwarded but never marked handled; any message not listed above is ignored.
        handles = false;
    } else {
        return 0;
    }

    LRESULT result = 0;
    const HRESULT answer = TxSendMessage(message, wParam, lParam, &result);
    if (taken()) {
        handled = true;
        return result;
    }
    // The message is handled when the services answer S_OK. Key messages, WM_IME_CHAR and mouse
    // messages during the services' capture are handled whatever the answer.
    if (answer == S_OK || IsKeyMessage(message) || message == WM_IME_CHAR ||
        (mouse && m_host->IsCaptured()))
        handled = handles;
    return result;
}

void CRichEditUI::KeepSelectionInText()
{
    ITextServices *services = m_host->GetTextServices();
    CHARRANGE selection = {0, 0};
    LRESULT ignored = 0;
    services->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection), &ignored);
    GETTEXTLENGTHEX request = {GTL_DEFAULT, kUnicodeCodePage};
    LRESULT length = 0;
    services->TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request), 0, &length);
    if (selection.cpMin > length)
        services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection), &ignored);
}

// The input method writes at the caret, in the control's font.
LRESULT CRichEditUI::PlaceComposition()
{
    HWND window = m_manager->GetPaintWindow();
    HIMC context = ImmGetContext(window);
    if (context == nullptr)
        return 0;
    POINT caret = {0, 0};
    ::GetCaretPos(&caret);
    COMPOSITIONFORM form = {};
    form.dwStyle = CFS_FORCE_POSITION;
    // For example, a caret at (40, 10) that is 2 wide places the composition at (42, 10).
    form.ptCurrentPos.x = caret.x + m_host->GetCaretWidth();
    form.ptCurrentPos.y = caret.y;
    ImmSetCompositionWindow(context, &form);
    LOGFONTW font = {};
    // The composition font is set only if the window's font for m_fontId can be read.
    if (GetObjectW(m_manager->GetFont(m_fontId), sizeof(font), &font))
        ImmSetCompositionFontW(context, &font);
    ImmReleaseContext(window, context);
    return 0;
}

// ---- Layout ----

LONG CRichEditUI::NaturalHeight(LONG width) const
{
    if (m_host == nullptr || m_manager == nullptr)
        return 0;
    const SIZEL extent = {-1, -1};
    LONG height = 0;
    // TXTNS_FITTOCONTENT asks for the height the text needs at the given width.
    m_host->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_host->TxGetDC(), nullptr,
                                                nullptr, TXTNS_FITTOCONTENT, &extent, &width,
                                                &height);
    return height;
}

void CRichEditUI::SetPos(RECT rect, bool invalidate)
{
    FrameScope frames;
    LifeCheck life(this);
    CControlUI::SetPos(rect, invalidate);
    // Its size listeners may have taken it away: with the delete operator, it is destroyed.
    if (life.IsGone())
        return;
    // visible is the item rectangle less the inset; view is the whole scrolled content area. For
    // example, a box 100 high at top 0, with the vertical bar at 30 of a range of 200, gives a
    // view from -30 to 270.
    RECT visible = {m_itemRect.left + m_inset.left, m_itemRect.top + m_inset.top,
                    m_itemRect.right - m_inset.right, m_itemRect.bottom - m_inset.bottom};
    RECT view = visible;
    CScrollBarUI *vertical = m_verticalScrollBar;
    CScrollBarUI *horizontal = m_horizontalScrollBar;
    const bool verticalShown = vertical != nullptr && vertical->IsVisible();
    if (verticalShown) {
        view.top -= vertical->GetScrollPos();
        view.bottom -= vertical->GetScrollPos();
        view.bottom += vertical->GetScrollRange();
        // The bar's width is taken from both rectangles, keeping the bar out of the text area.
        view.right -= vertical->GetFixedWidth();
        visible.right -= vertical->GetFixedWidth();
    }
    if (horizontal != nullptr && horizontal->IsVisible()) {
        view.left -= horizontal->GetScrollPos();
        view.right -= horizontal->GetScrollPos();
        view.right += horizontal->GetScrollRange();
        view.bottom -= horizontal->GetFixedHeight();
        visible.bottom -= horizontal->GetFixedHeight();
    }

    if (m_host != nullptr) {
        // The host's client rectangle is the visible area less the text padding.
        m_host->UpdateClientRect(
            RECT{visible.left + m_textPadding.left, visible.top + m_textPadding.top,
                 visible.right - m_textPadding.right, visible.bottom - m_textPadding.bottom});
        // A bar the text services hid again while the text still does not fit comes back.
        if (verticalShown && (!vertical->IsVisible() || m_autoShownVerticalBar)) {
            const LONG viewWidth =
                view.right - view.left - m_textPadding.left - m_textPadding.right;
            const LONG viewHeight =
                view.bottom - view.top - m_textPadding.top - m_textPadding.bottom;
            // Adding the bar's width back measures the text as if the bar were gone. The bar is
            // shown, reset to the top, only when the text would still be taller than the view.
            if (NaturalHeight(vertical->GetFixedWidth() + viewWidth) > viewHeight) {
                vertical->SetVisible(true);
                vertical->SetScrollPos(0, true);
                m_autoShownVerticalBar = true;
            } else if (m_autoShownVerticalBar) {
                vertical->SetVisible(false);
                m_autoShownVerticalBar = false;
            }
        }
    }

    // Each shown bar is placed just outside the visible area, along its right or bottom edge.
    if (vertical != nullptr && vertical->IsVisible())
        vertical->SetPos(RECT{visible.right, visible.top, visible.right + vertical->GetFixedWidth(),
                              visible.bottom},
                         false);
    if (horizontal != nullptr && horizontal->IsVisible())
        horizontal->SetPos(RECT{visible.left, visible.bottom, visible.right,
                                visible.bottom + horizontal->GetFixedHeight()},
                           false);

    // Children are placed in the scrolled view rectangle, not the visible one.
    PlaceChildrenAt(view);
}

void CRichEditUI::Move(int dx, int dy, bool invalidate)
{
    CContainerUI::Move(dx, dy, invalidate);
    if (m_host == nullptr)
        return;
    // After a move the host's client rectangle follows, with the shown bars kept out of it.
    RECT client = {m_itemRect.left + m_inset.left, m_itemRect.top + m_inset.top,
                   m_itemRect.right - m_inset.right, m_itemRect.bottom - m_inset.bottom};
    if (IsVerticalBarShown())
        client.right -= m_verticalScrollBar->GetFixedWidth();
    if (IsHorizontalBarShown())
        client.bottom -= m_horizontalScrollBar->GetFixedHeight();
    m_host->UpdateClientRect(client);
}

// ---- Painting ----

bool CRichEditUI::DoPaint(HDC dc, const RECT &paintArea, CControlUI *stopControl)
{
    RECT visible;
    // true lets the caller go on; false comes back only when stopControl is reached or a child or
    // bar stops painting.
    if (!IntersectRect(&visible, &paintArea, &m_itemRect))
        return true;
    CClipScope clip;
    // Everything below is clipped to the part of the box inside the paint area.
    CClipScope::MakeRectClip(dc, visible, clip);
    CControlUI::DoPaint(dc, paintArea, stopControl);

    if (m_host != nullptr) {
        const RECT &client = m_host->GetClientRect();
        const RECTL bounds = {client.left, client.top, client.right, client.bottom};
        RECT update = paintArea;
        m_host->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr,
                                          &bounds, nullptr, &update, nullptr, 0, TXTVIEW_ACTIVE);
        // An auto-shown bar that is no longer needed at full width is hidden by the next layout,
        // in SetPos.
        if (m_autoShownVerticalBar && m_verticalScrollBar != nullptr &&
            NaturalHeight(m_verticalScrollBar->GetFixedWidth() + client.right - client.left) <=
                client.bottom - client.top)
            MarkNeedsLayout();
    }

    if (!m_items.IsEmpty() && !PaintChildren(dc, paintArea, stopControl))
        return false;

    // In a layered window the control draws the caret itself, in the blink phase kept by
    // BlinkCaret.
    if (m_host != nullptr && m_host->IsCaretShown() && m_manager != nullptr &&
        m_manager->IsLayered() && m_focused && m_caretBlinkOn)
        DrawCaret(dc);

    // Bars paint last so they lie over the text; reaching stopControl ends painting with false.
    for (CScrollBarUI *bar : {m_verticalScrollBar, m_horizontalScrollBar}) {
        if (bar == nullptr)
            continue;
        if (bar == stopControl)
            return false;
        if (bar->IsVisible() && Intersects(paintArea, bar->GetPos()) &&
            !bar->Paint(dc, paintArea, stopControl))
            return false;
    }
    return true;
}

void CRichEditUI::DrawCaret(HDC dc)
{
    POINT caret = {0, 0};
    // No caret is drawn when its position can't be read or lies outside the box.
    if (!::GetCaretPos(&caret) || !PtInRect(&m_itemRect, caret))
        return;
    const RECT line = {caret.x, caret.y, caret.x, caret.y + m_host->GetCaretHeight()};
    CGdiPainter::DrawLine(dc, line, m_host->GetCaretWidth(), 0xFF000000, PS_SOLID);
}

// ---- Scrolling through the text services ----

void CRichEditUI::Scroll(UINT message, WORD code)
{
    // The code goes in the low word of wParam, as in a scroll-bar message.
    TxSendMessage(message, code, 0, nullptr);
}

void CRichEditUI::LineUp()
{
    Scroll(WM_VSCROLL, SB_LINEUP);
}

// In plain text the text services may stop a line short of the end: the bar then goes
// to its end itself.
void CRichEditUI::LineDown()
{
    CScrollBarUI *bar = m_verticalScrollBar;
    const int before = bar != nullptr ? bar->GetScrollPos() : 0;
    Scroll(WM_VSCROLL, SB_LINEDOWN);
    // For example, a bar at 300 before that is still at 300 after the line-down is moved to its
    // full range.
    if (!m_richText && m_host != nullptr && IsVerticalBarShown() && bar->GetScrollPos() <= before)
        bar->SetScrollPos(bar->GetScrollRange(), true);
}

void CRichEditUI::PageUp()
{
    Scroll(WM_VSCROLL, SB_PAGEUP);
}

void CRichEditUI::PageDown()
{
    Scroll(WM_VSCROLL, SB_PAGEDOWN);
}

void CRichEditUI::ScrollToTop()
{
    Scroll(WM_VSCROLL, SB_TOP);
}

void CRichEditUI::ScrollToBottom()
{
    Scroll(WM_VSCROLL, SB_BOTTOM);
}

void CRichEditUI::LineLeft()
{
    Scroll(WM_HSCROLL, SB_LINELEFT);
}

void CRichEditUI::LineRight()
{
    Scroll(WM_HSCROLL, SB_LINERIGHT);
}

void CRichEditUI::PageLeft()
{
    Scroll(WM_HSCROLL, SB_PAGELEFT);
}

void CRichEditUI::PageRight()
{
    Scroll(WM_HSCROLL, SB_PAGERIGHT);
}

void CRichEditUI::ScrollToLeftEdge()
{
    Scroll(WM_HSCROLL, SB_LEFT);
}

void CRichEditUI::ScrollToRightEdge()
{
    Scroll(WM_HSCROLL, SB_RIGHT);
}

// The bars move first; the text services follow to the bars' new positions.
void CRichEditUI::SetScrollPos(SIZE position)
{
    int dx = 0;
    int dy = 0;
    if (IsVerticalBarShown()) {
        const int old = m_verticalScrollBar->GetScrollPos();
        m_verticalScrollBar->SetScrollPos(position.cy, true);
        dy = m_verticalScrollBar->GetScrollPos() - old;
    }
    if (IsHorizontalBarShown()) {
        const int old = m_horizontalScrollBar->GetScrollPos();
        m_horizontalScrollBar->SetScrollPos(position.cx, true);
        dx = m_horizontalScrollBar->GetScrollPos() - old;
    }
    // The services get the bar's clamped position as a thumb position. In plain text, a downward
    // move that leaves the bar at or below that position puts the bar back on it; a request for
    // 500 with a range of 400 sends 400.
    if (dy != 0) {
        const int before = m_verticalScrollBar->GetScrollPos();
        TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, before), 0, nullptr);
        if (!m_richText && m_host != nullptr && dy > 0 && IsVerticalBarShown() &&
            m_verticalScrollBar->GetScrollPos() <= before)
            m_verticalScrollBar->SetScrollPos(before, true);
    }
    if (dx != 0)
        TxSendMessage(WM_HSCROLL,
                      MAKEWPARAM(SB_THUMBPOSITION, m_horizontalScrollBar->GetScrollPos()), 0,
                      nullptr);
}

// ---- Attributes ----

CWideString CRichEditUI::GetAttribute(const wchar_t *name)
{
    // Only wanttab is answered here; every other name goes to the container.
    if (name != nullptr && wcscmp(name, L"wanttab") == 0)
        return CWideString(m_wantTab ? L"true" : L"false");
    return CContainerUI::GetAttribute(name);
}

// The style bits are read once, when the text services are made.
bool CRichEditUI::SetStyleAttribute(const wchar_t *name, const wchar_t *value)
{
    const bool isTrue = ValueText::IsTrue(value);
    // Most style bits are only ever added, so a false value leaves them as they were. Multiline is
    // cleared only by the exact text "false".
    if (wcscmp(name, L"autohscroll") == 0) {
        if (isTrue)
            m_style |= ES_AUTOHSCROLL;
    } else if (wcscmp(name, L"multiline") == 0) {
        if (wcscmp(value, L"false") == 0)
            m_style &= ~ES_MULTILINE;
    } else if (wcscmp(name, L"readonly") == 0) {
        if (isTrue) {
            m_style |= ES_READONLY;
            m_readOnly = true;
        }
    } else if (wcscmp(name, L"password") == 0) {
        if (isTrue)
            m_style |= ES_PASSWORD;
    } else if (wcscmp(name, L"align") == 0) {
        // The checks run left, then center, then right, so with several words the last of them
        // wins. For example, "center right" ends with ES_RIGHT alone.
        if (Contains(value, L"left"))
            m_style &= ~(ES_CENTER | ES_RIGHT);
        if (Contains(value, L"center")) {
            m_style |= ES_CENTER;
            m_style &= ~ES_RIGHT;
        }
        if (Contains(value, L"right")) {
            m_style |= ES_RIGHT;
            m_style &= ~ES_CENTER;
        }
    } else {
        return false;
    }
    return true;
}

void CRichEditUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    const bool isTrue = ValueText::IsTrue(value);
    // These three names set style bits and then fall through. Since they are not style attributes,
    // they also reach the container's SetAttribute.
    if (wcscmp(name, L"vscrollbar") == 0 && isTrue)
        m_style |= WS_VSCROLL | ES_DISABLENOSCROLL;
    if (wcscmp(name, L"autovscroll") == 0) {
        if (isTrue)
            m_style |= ES_AUTOVSCROLL;
    } else if (wcscmp(name, L"hscrollbar") == 0 && isTrue) {
        m_style |= WS_HSCROLL | ES_DISABLENOSCROLL;
    }

    if (SetStyleAttribute(name, value))
        return;
    if (wcscmp(name, L"wanttab") == 0) {
        SetWantTab(isTrue);
    } else if (wcscmp(name, L"wantreturn") == 0) {
        SetWantReturn(isTrue);
    } else if (wcscmp(name, L"wantctrlreturn") == 0) {
        SetWantCtrlReturn(isTrue);
    } else if (wcscmp(name, L"transparent") == 0) {
        SetTransparent(isTrue);
    } else if (wcscmp(name, L"rich") == 0) {
        SetRichText(isTrue);
    } else if (wcscmp(name, L"font") == 0) {
        SetFont(ValueText::ReadInteger(value));
    } else if (wcscmp(name, L"textcolor") == 0) {
        // Leading spaces and control characters are skipped before the hex colour is read.
        while (*value != L'\0' && *value <= L' ')
            ++value;
        SetTextColor(ValueText::ReadHexColor(value));
    } else if (wcscmp(name, L"textpadding") == 0) {
        // The four numbers give left, top, right and bottom, and each starts at 0.
        int numbers[4] = {0, 0, 0, 0};
        ValueText::ReadIntegerList(value, numbers, 4);
        SetTextPadding(RECT{numbers[0], numbers[1], numbers[2], numbers[3]});
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

} // namespace SkinUI
