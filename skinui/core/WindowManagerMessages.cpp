/*
 * Turns the window messages of a manager's paint window into control events. MessageHandler first
 * offers a message to the registered pre-message filters, then, for layered windows, swallows
 * non-client messages, and finally switches on the message, keeping the shared state current:
 * m_mousePoint, the hovered, pressed, focused and key-down controls, mouse tracking and the
 * tooltip. It returns true when the message is consumed and result holds the answer, and false
 * when the window's default processing should still run. Event handlers may remove controls while
 * they run, so the code rereads shared pointers or holds the control in a HeldControl after each
 * call that can run one.
 */
#include "WindowManagerUI.h"

#include "ControlUI.h"
#include "FrameScope.h"

#include <windowsx.h>

namespace SkinUI {

namespace {

POINT PointOf(LPARAM lParam)
{
    // GET_X_LPARAM and GET_Y_LPARAM sign-extend, so points left of or above the window, and the
    // (-1, -1) sent on mouse leave, stay negative.
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

WORD LowKeys(WPARAM wParam)
{
    // For mouse messages the low word holds the button and modifier key flags.
    return static_cast<WORD>(wParam & 0xFFFF);
}

} // namespace

CControlUI *CWindowManagerUI::ControlAtPointOfThisManager(POINT point) const
{
    CControlUI *control = FindControlAtPoint(point);
    // Holds drops a control found under the point that this manager does not own.
    return Holds(control) ? control : nullptr;
}

bool CWindowManagerUI::StoreMouseFromFilter(UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        // These messages carry client coordinates; the two below carry screen coordinates and are
        // converted, so m_mousePoint stays in client space even when a filter consumes the
        // message.
        m_mousePoint = PointOf(lParam);
        return true;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL: {
        POINT point = PointOf(lParam);
        ScreenToClient(m_paintWindow, &point);
        m_mousePoint = point;
        return true;
    }
    default:
        return false;
    }
}

bool CWindowManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result)
{
    FrameScope frames;
    // Before Init gives the manager a window it claims nothing.
    if (!m_paintWindow)
        return false;

    // A filter may remove a later one while it runs: only filters still registered are asked.
    CPointerArray filters(m_messageFilters);
    // Indexing the copy keeps the loop steady while filters register and unregister during the
    // calls.
    for (int i = 0; i < filters.GetCount(); ++i) {
        if (m_messageFilters.Find(filters[i]) < 0)
            continue;
        bool handled = false;
        LRESULT answer = static_cast<IMessageFilterUI *>(filters[i])
                             ->MessageHandler(message, wParam, lParam, handled);
        if (handled) {
            result = answer;
            StoreMouseFromFilter(message, lParam);
            return true;
        }
    }

    if (m_layered) {
        switch (message) {
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            result = 0;
            return true;
        case WM_NCACTIVATE:
            if (!IsIconic(m_paintWindow)) {
                // A layered window draws no frame: deactivation is allowed by answering 1, and
                // activation answers 0.
                result = wParam == 0 ? 1 : 0;
                return true;
            }
            break;
        default:
            break;
        }
    }

    switch (message) {
    case kDrainMessage:
        DrainQueue();
        // Returns false so that default processing still sees the message.
        return false;
    case WM_SIZE:
        if (m_focus)
            SendEvent(m_focus, EventWindowSize, wParam, lParam);
        if (m_root)
            m_root->MarkNeedsLayout();
        if (m_layered)
            InvalidateAll();
        // Consumed, so the window's default processing does not run for WM_SIZE.
        return true;
    case WM_KILLFOCUS:
        HandleKillFocus(reinterpret_cast<HWND>(wParam));
        return false;
    case WM_PAINT:
        return HandlePaint();
    case WM_CLOSE:
        HandleClose();
        return false;
    case WM_ERASEBKGND:
        result = 1;
        // Answering 1 reports the background as erased; all drawing happens in WM_PAINT, so
        // erasing would only flicker.
        return true;
    case WM_SETCURSOR:
        return HandleSetCursor(lParam, result);
    case WM_MOUSEACTIVATE:
        if (!m_noActivate)
            return false;
        result = MA_NOACTIVATE;
        return true;
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        if (info) {
            const SIZE minimum = WithinScreens(m_minInfo);
            // Only positive values override, so 0 in m_minInfo or m_maxInfo keeps what earlier
            // handlers set.
            if (minimum.cx > 0)
                info->ptMinTrackSize.x = minimum.cx;
            if (minimum.cy > 0)
                info->ptMinTrackSize.y = minimum.cy;
            if (m_maxInfo.cx > 0)
                info->ptMaxTrackSize.x = m_maxInfo.cx;
            if (m_maxInfo.cy > 0)
                info->ptMaxTrackSize.y = m_maxInfo.cy;
        }
        return false;
    }
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        // Reflected back to the sending child as the message plus 0x2000, so the native control
        // behind it can answer its own notification.
        if (header)
            result = SendMessageW(header->hwndFrom, WM_NOTIFY + 0x2000, wParam, lParam);
        return true;
    }
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // A zero lParam names no child window, so there is nothing to reflect the message to.
        if (lParam == 0)
            return false;
        result = SendMessageW(reinterpret_cast<HWND>(lParam), message + 0x2000, wParam, lParam);
        return true;
    case WM_CONTEXTMENU: {
        // While the mouse is captured the context menu is left to default processing.
        if (!m_root || m_captured)
            return false;
        POINT point = PointOf(lParam);
        ScreenToClient(m_paintWindow, &point);
        m_mousePoint = point;
        if (m_pressed) {
            CControlUI *pressed = m_pressed;
            // The event carries the pressed control itself in lParam.
            SendEvent(pressed, EventContextMenu, wParam, reinterpret_cast<LPARAM>(pressed),
                      LowKeys(wParam));
            // No right-button up is handled here, so the context menu is what ends a right-button
            // press.
            m_pressed = nullptr;
        }
        return false;
    }
    case WM_KEYDOWN:
        if (!m_root)
            return false;
        // Recorded before the event: a handler that removes the control forgets it.
        if (m_focus) {
            m_keyDown = m_focus;
            SendEvent(m_keyDown, EventKeyDown, wParam, lParam, 0xFFFF,
                      static_cast<wchar_t>(wParam));
        }
        return false;
    case WM_KEYUP:
        if (!m_root)
            return false;
        // The key-up goes to the control that saw the key-down, even if focus has moved since.
        if (m_keyDown) {
            CControlUI *keyDown = m_keyDown;
            SendEvent(keyDown, EventKeyUp, wParam, lParam, 0xFFFF, static_cast<wchar_t>(wParam));
            m_keyDown = nullptr;
        }
        return false;
    case WM_CHAR:
        if (!m_root)
            return false;
        if (m_focus)
            SendEvent(m_focus, EventChar, wParam, lParam, 0xFFFF, static_cast<wchar_t>(wParam));
        return false;
    case WM_TIMER:
        HandleTimer(wParam, lParam);
        return false;
    case WM_MOUSEMOVE:
        HandleMouseMove(wParam, lParam);
        return false;
    case WM_LBUTTONDOWN: {
        if (!m_noActivate)
            ::SetFocus(m_paintWindow);
        if (!m_root)
            return false;
        m_mousePoint = PointOf(lParam);
        // HeldControl reads as empty once the control leaves the manager during an event, which
        // the checks after SetFocus rely on.
        HeldControl control(*this, ControlAtPointOfThisManager(m_mousePoint));
        if (!control)
            return false;
        m_pressed = control.Get();
        control->SetFocus();
        // The control may have left during its focus change: then nothing holds the mouse for
        // it, and the window's hover goes on.
        if (!control || m_pressed != control.Get())
            return false;
        // Capture keeps later moves and the button-up coming here even when the mouse leaves the
        // window.
        SetCapture();
        SendEvent(control.Get(), EventButtonDown, wParam, lParam, LowKeys(wParam));
        return false;
    }
    case WM_LBUTTONUP: {
        m_mousePoint = PointOf(lParam);
        if (!m_pressed) {
            // A capture is still released when no control was pressed.
            if (m_captured)
                ReleaseCapture();
            return false;
        }
        ReleaseCapture();
        CControlUI *pressed = m_pressed;
        m_pressed = nullptr;
        // m_pressed is cleared before the event, so its handler sees no press in progress.
        SendEvent(pressed, EventButtonUp, wParam, lParam, LowKeys(wParam));
        return false;
    }
    case WM_LBUTTONDBLCLK: {
        if (!m_noActivate)
            ::SetFocus(m_paintWindow);
        m_mousePoint = PointOf(lParam);
        if (!m_root)
            return false;
        // Unlike a single press, a double click does not move focus to the control.
        CControlUI *control = ControlAtPointOfThisManager(m_mousePoint);
        if (!control)
            return false;
        // Pressed before the event, so that a handler removing the control forgets it.
        m_pressed = control;
        SetCapture();
        SendEvent(control, EventDoubleClick, wParam, lParam, LowKeys(wParam));
        return false;
    }
    case WM_RBUTTONDOWN: {
        if (!m_noActivate)
            ::SetFocus(m_paintWindow);
        m_mousePoint = PointOf(lParam);
        if (!m_root)
            return false;
        HeldControl control(*this, ControlAtPointOfThisManager(m_mousePoint));
        if (!control)
            return false;
        // The right-button press is recorded, but the mouse is not captured.
        m_pressed = control.Get();
        control->SetFocus();
        if (control && m_pressed == control.Get())
            SendEvent(control.Get(), EventRightButtonDown, wParam, lParam, LowKeys(wParam));
        return false;
    }
    case WM_MOUSEWHEEL: {
        if (!m_root)
            return false;
        POINT point = PointOf(lParam);
        ScreenToClient(m_paintWindow, &point);
        m_mousePoint = point;
        CControlUI *control = ControlAtPointOfThisManager(point);
        if (!control)
            return false;
        int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        // The event's wParam is 1 for a turn toward the user, a negative delta, and 0 for a turn
        // away.
        SendEvent(control, EventScrollWheel, delta < 0 ? 1 : 0, lParam);
        // A synthesized move lets the hover follow content that scrolled under a still cursor.
        SendMessageW(m_paintWindow, WM_MOUSEMOVE, 0, MAKELPARAM(m_mousePoint.x, m_mousePoint.y));
        return false;
    }
    case WM_MOUSEHOVER:
        return HandleMouseHover(lParam);
    case WM_MOUSELEAVE:
        return HandleMouseLeave();
    case WM_PRINTCLIENT:
        HandlePrintClient(reinterpret_cast<HDC>(wParam), lParam);
        return false;
    default:
        return false;
    }
}

void CWindowManagerUI::HandleKillFocus(HWND gaining)
{
    // Focus going to no window at all changes nothing.
    if (!gaining)
        return;
    HWND child = ::GetFocus();
    HWND parent = child ? GetParent(child) : nullptr;
    // Climbs from the focused window to the paint window's direct child, which is the window a
    // control hosts.
    while (child && parent && parent != m_paintWindow) {
        child = parent;
        parent = GetParent(child);
    }
    if (!child || parent != m_paintWindow)
        return;
    int index = m_nativeWindows.Find(child);
    if (index < 0)
        return;
    // m_nativeWindows and m_nativeWindowControls are parallel: the window at an index belongs to
    // the control at the same index.
    auto *control = static_cast<CControlUI *>(m_nativeWindowControls[index]);
    if (control != m_focus)
        SetFocus(control, false);
}

void CWindowManagerUI::HandleClose()
{
    // Hover and press end with events, so controls do not keep those states after the close.
    if (m_hover)
        SendEvent(m_hover, EventMouseLeave);
    if (m_pressed)
        SendEvent(m_pressed, EventButtonUp);
    SetFocus(nullptr, true);
    // Focus goes to the parent for a child window and to the owner otherwise, so that window stays
    // focused once this one closes.
    if (GetActiveWindow() == m_paintWindow) {
        HWND owner = (GetWindowLongPtrW(m_paintWindow, GWL_STYLE) & WS_CHILD)
                         ? GetParent(m_paintWindow)
                         : GetWindow(m_paintWindow, GW_OWNER);
        if (owner)
            ::SetFocus(owner);
    }
    if (m_tooltipWindow) {
        DestroyWindow(m_tooltipWindow);
        m_tooltipWindow = nullptr;
    }
}

bool CWindowManagerUI::HandleSetCursor(LPARAM lParam, LRESULT &)
{
    if (!m_root || LOWORD(lParam) != HTCLIENT)
        return false;
    // While the mouse is captured the message is claimed, so the cursor is not reset.
    if (m_captured)
        return true;
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(m_paintWindow, &point);
    CControlUI *control = FindControlAtPoint(point);
    // Controls without BehaviorSetCursor leave the cursor to default processing.
    if (!control || !(control->GetBehaviorFlags() & BehaviorSetCursor))
        return false;
    SendEvent(control, EventSetCursor, 0, lParam);
    return true;
}

void CWindowManagerUI::HandleTimer(WPARAM wParam, LPARAM lParam)
{
    if (m_layered && wParam == kLayeredTimerId) {
        // The layered timer repaints only when an area is pending and the window is not minimised.
        if (!IsRectEmpty(&m_pendingUpdate) && !IsIconic(m_paintWindow)) {
            LRESULT ignored = 0;
            MessageHandler(WM_PAINT, 0, 0, ignored);
        }
        return;
    }
    // Windows timer ids are matched on their low word; the first live entry for this window gets
    // the event, which carries the entry's own local id.
    UINT windowsId = LOWORD(wParam);
    for (int i = 0; i < m_timers.GetCount(); ++i) {
        auto *entry = static_cast<TimerEntry *>(m_timers[i]);
        if (entry->window == m_paintWindow && entry->windowsId == windowsId && !entry->killed) {
            SendEvent(entry->sender, EventTimer, entry->localId, lParam);
            return;
        }
    }
}

bool CWindowManagerUI::HandleMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (!m_root)
        return false;
    if (!m_mouseTracking) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_paintWindow;
        // The hover delay follows the tooltip's initial delay once a tooltip exists, and
        // m_hoverTime before that.
        track.dwHoverTime = m_tooltipWindow
                                ? static_cast<DWORD>(SendMessageW(m_tooltipWindow, TTM_GETDELAYTIME,
                                                                  TTDT_INITIAL, 0))
                                : m_hoverTime;
        TrackMouseEvent(&track);
        // Stays set until hover or leave arrive; each clears it, so a later move asks for tracking
        // again.
        m_mouseTracking = true;
    }
    m_mousePoint = PointOf(lParam);
    // A point over another manager's control is not ours; a point over nothing (the leave
    // message sends (-1, -1)) still ends the hover.
    CControlUI *underMouse = FindControlAtPoint(m_mousePoint);
    if (underMouse && !Holds(underMouse))
        return false;
    if (!m_captured) {
        CControlUI *candidate = underMouse;
        if (candidate != m_hover && m_hover) {
            CControlUI *leaving = m_hover;
            CPointerArray listeners(m_mouseLeaveListeners);
            for (int i = 0; i < listeners.GetCount(); ++i) {
                // A listener forgotten by an earlier one is skipped.
                if (m_mouseLeaveListeners.Find(listeners[i]) < 0)
                    continue;
                auto *listener = static_cast<CControlUI *>(listeners[i]);
                ControlEvent event;
                event.type = EventMouseLeave;
                event.sender = leaving;
                event.timestamp = GetTickCount();
                event.mousePoint = m_mousePoint;
                event.keyState = GetModifierKeyState();
                event.wParam = wParam;
                event.lParam = lParam;
                listener->Event(event);
            }
            // A listener may already have changed the hover, so the leaving control gets its own
            // leave event only if it is still the hover.
            if (m_hover == leaving)
                SendEvent(leaving, EventMouseLeave, wParam, lParam);
            m_hover = nullptr;
            if (m_tooltipWindow)
                SendMessageW(m_tooltipWindow, TTM_TRACKACTIVATE, FALSE,
                             reinterpret_cast<LPARAM>(&m_toolInfo));
        }
        // This second lookup sees layout changed by the leave handlers: the control entered must
        // still be under the point.
        if (candidate && candidate != m_hover && FindControlAtPoint(m_mousePoint) == candidate) {
            m_hover = candidate;
            SendEvent(candidate, EventMouseEnter, wParam, lParam);
        }
    }
    // A pressed control gets every move, even outside its area, until the button is released.
    CControlUI *target = m_pressed ? m_pressed : ControlAtPointOfThisManager(m_mousePoint);
    if (target)
        SendEvent(target, EventMouseMove, wParam, lParam);
    return false;
}

bool CWindowManagerUI::HandleMouseHover(LPARAM lParam)
{
    if (!m_root)
        return false;
    m_mouseTracking = false;
    POINT point = PointOf(lParam);
    HeldControl control(*this, FindControlAtPoint(point));
    // Nothing under the point means no hover event is sent.
    if (!control)
        return false;
    // The hover event goes to the current hover control, which may differ from the one under the
    // point; the tooltip comes from the one under the point.
    if (m_hover)
        SendEvent(m_hover, EventMouseHover, 0, lParam);
    if (!control)
        return true;
    CWideString tip = control->GetToolTip();
    if (tip.IsEmpty())
        return true;
    ReplaceLanguageTokens(tip);
    m_toolInfo = TOOLINFOW{};
    m_toolInfo.cbSize = sizeof(TOOLINFOW);
    // TTF_IDISHWND with uId set to the window makes one tool for the whole window, and rect holds
    // the control's area.
    m_toolInfo.uFlags = TTF_IDISHWND;
    m_toolInfo.hwnd = m_paintWindow;
    m_toolInfo.uId = reinterpret_cast<UINT_PTR>(m_paintWindow);
    m_toolInfo.hinst = GetInstance();
    m_toolInfo.lpszText = const_cast<wchar_t *>(tip.GetData());
    m_toolInfo.rect = control->GetPos();
    if (!m_tooltipWindow) {
        m_tooltipWindow =
            CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            m_paintWindow, nullptr, GetInstance(), nullptr);
        if (!m_tooltipWindow)
            return true;
        if (m_tooltipWidth >= 0)
            m_tooltipWidth = static_cast<int>(
                SendMessageW(m_tooltipWindow, TTM_SETMAXTIPWIDTH, 0, m_tooltipWidth));
        SendMessageW(m_tooltipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    }
    // Each hover applies the control's own tooltip width before the tip is shown.
    SendMessageW(m_tooltipWindow, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    SendMessageW(m_tooltipWindow, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    SendMessageW(m_tooltipWindow, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_toolInfo));
    return true;
}

bool CWindowManagerUI::HandleMouseLeave()
{
    if (!m_root)
        return false;
    if (m_tooltipWindow)
        SendMessageW(m_tooltipWindow, TTM_TRACKACTIVATE, FALSE,
                     reinterpret_cast<LPARAM>(&m_toolInfo));
    if (m_mouseTracking) {
        POINT cursor;
        GetCursorPos(&cursor);
        RECT window;
        GetWindowRect(m_paintWindow, &window);
        // The leave may come while the cursor is still over this window; it counts as inside only
        // if the window is active, not minimised, and its own hit test still says client.
        bool inside = !IsIconic(m_paintWindow) && GetActiveWindow() == m_paintWindow &&
                      PtInRect(&window, cursor) &&
                      SendMessageW(m_paintWindow, WM_NCHITTEST, 0,
                                   MAKELPARAM(cursor.x, cursor.y)) == HTCLIENT;
        LPARAM where = -1;
        if (inside) {
            ScreenToClient(m_paintWindow, &cursor);
            where = MAKELPARAM(cursor.x, cursor.y);
        }
        // Outside, where stays -1, whose two halves both read as -1 through PointOf, so the move
        // ends the hover at the point (-1, -1).
        SendMessageW(m_paintWindow, WM_MOUSEMOVE, 0, where);
    }
    // Cleared only after the synthesized move, so that move does not ask for tracking again; the
    // next real move does.
    m_mouseTracking = false;
    return false;
}

void CWindowManagerUI::HandlePrintClient(HDC dc, LPARAM flags)
{
    if (!m_root || !dc)
        return;
    RECT client;
    GetClientRect(m_paintWindow, &client);
    int saved = SaveDC(dc);
    // The root paints the whole client area into the caller's dc.
    m_root->Paint(dc, client, nullptr);
    if (flags & PRF_CHILDREN) {
        for (HWND child = GetWindow(m_paintWindow, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            RECT position;
            GetWindowRect(child, &position);
            MapWindowPoints(nullptr, m_paintWindow, reinterpret_cast<POINT *>(&position), 2);
            // A window origin of (-left, -top) puts logical (0, 0) at the child's place, so each
            // child prints where it sits; RestoreDC undoes the origin changes.
            SetWindowOrgEx(dc, -position.left, -position.top, nullptr);
            SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
        }
    }
    RestoreDC(dc, saved);
}

} // namespace SkinUI
