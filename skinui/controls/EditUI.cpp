/*
 * Turns a label into a text-entry control. While it has the focus, it lays a native edit box
 * (CEditWnd) over its text and otherwise paints the text itself, masked by the password character
 * or replaced by the tip value when empty. OpenBox makes the box on a focus, or on a click while
 * focused. SetPos and Move keep it placed over the control. It closes without reaching the control
 * again when the control is destroyed, leaves its window or is hidden. m_window is the only link
 * to the box, and the code below reads it before every use. State images follow m_editState: mouse
 * events set the hot bit, and each paint refreshes the focused and disabled bits.
 */
#include "EditUI.h"

#include "FrameScope.h"
#include "ControlState.h"
#include "EditWnd.h"
#include "GdiPainter.h"
#include "NativeChildHost.h"
#include "ValueText.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CEditUI::kClassName = L"Edit";

namespace {

using ValueText::Is;

// Sets or clears one bit and keeps the others, e.g. state 0x3 with bit 0x2 off gives 0x1.
void SetStateBit(UINT &state, UINT bit, bool on)
{
    if (on)
        state |= bit;
    else
        state &= ~bit;
}

} // namespace

CEditUI::CEditUI()
    : m_window(nullptr), m_maxChar(255), m_readOnly(false), m_password(false),
      m_autoSelectAll(false), m_passwordChar(L'*'), m_editState(0), m_nativeBkColor(0xFFFFFFFF),
      m_extraStyle(0), m_tipValueColor(0)
{
    // Text sits 4 pixels in from the sides and 3 from the top and bottom; the background is white
    // until a skin says otherwise.
    m_textPadding = RECT{4, 3, 4, 3};
    SetBkColor(0xFFFFFFFF);
}

// A box still open when the control goes is closed with it and never reaches it again.
CEditUI::~CEditUI()
{
    CloseBoxWithControl();
}

void CEditUI::CloseBoxWithControl()
{
    if (!m_window)
        return;
    // m_window is cleared and the box detached before its window is destroyed, so the messages
    // that destruction sends find no owner to write to.
    CEditWnd *window = m_window;
    m_window = nullptr;
    window->Detach();
    DestroyWindow(window->GetHWND());
}

const wchar_t *CEditUI::GetClass() const
{
    return kClassName;
}

void *CEditUI::GetInterface(const wchar_t *name)
{
    if (name && wcscmp(name, kClassName) == 0)
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetBehaviorFlags() const
{
    // A disabled edit is skipped by tabbing and sets no cursor: no flag at all.
    return IsEnabled() ? static_cast<UINT>(BehaviorTabStop | BehaviorSetCursor) : 0u;
}

// An open box is a child of the window the control leaves: it closes as it does when the
// control goes.
void CEditUI::SetManager(CWindowManagerUI *manager, CControlUI *parent, bool initialise)
{
    FrameScope frames;
    // IsLeaving is true for a move to another window or to none, so a move within the same window
    // keeps the box open.
    if (IsLeaving(manager))
        CloseBoxWithControl();
    CLabelUI::SetManager(manager, parent, initialise);
}

HWND CEditUI::GetNativeWindow() const
{
    return m_window ? m_window->GetHWND() : nullptr;
}

void CEditUI::SetText(const wchar_t *text)
{
    FrameScope frames;
    // Skips the label's setter: the text is stored directly, the size estimate is marked stale,
    // and an open box is given the same text.
    m_text = text;
    m_reEstimate = true;
    if (m_window)
        SetWindowTextW(m_window->GetHWND(), m_text.GetData());
    Invalidate();
}

void CEditUI::SetMaxChar(int maxChar)
{
    m_maxChar = maxChar;
    // The limit reaches an open box at once; without one it is only stored.
    if (m_window)
        m_window->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(m_maxChar));
}

void CEditUI::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (m_window)
        m_window->SendMessage(EM_SETREADONLY, readOnly);
    Invalidate();
}

void CEditUI::SetTipValue(const wchar_t *text)
{
    // Only a control without text takes the tip as its text, through the label's setter, so no
    // open box gets it; PaintText spots it by comparing with m_tipValue.
    if (m_text.IsEmpty())
        CLabelUI::SetText(text);
    m_tipValue = text;
}

RECT CEditUI::EditBoxRect()
{
    RECT rect = TextRect();
    if (m_manager) {
        // The box is centred vertically to one line of the font, e.g. a 30-pixel text rectangle
        // and a 16-pixel line give top + 7 and a 16-pixel height, then clipped to the ancestors'
        // client areas.
        const int lineHeight = m_manager->GetFontInfo(m_font)->metrics.tmHeight;
        const int height = rect.bottom - rect.top;
        if (lineHeight < height) {
            rect.top += (height - lineHeight) / 2;
            rect.bottom = rect.top + lineHeight;
        }
    }
    return NativeChildHost::ClipToAncestorClients(*this, rect);
}

void CEditUI::SetPos(RECT rect, bool invalidate)
{
    FrameScope frames;
    LifeCheck life(this);
    CControlUI::SetPos(rect, invalidate);
    // Its size listeners may have taken it away: with the delete operator, it is destroyed.
    if (life.IsGone())
        return;
    if (m_window)
        NativeChildHost::Place(m_window->GetHWND(), EditBoxRect());
}

void CEditUI::Move(int dx, int dy, bool invalidate)
{
    CControlUI::Move(dx, dy, invalidate);
    if (m_window)
        NativeChildHost::Place(m_window->GetHWND(), EditBoxRect());
}

// A hidden control gives up the window's focus, which closes its box.
void CEditUI::ClearWindowFocusIfHidden()
{
    // Clearing the window's focus takes it from this control, and losing the focus closes the box.
    if (!IsVisible() && m_window && m_manager)
        m_manager->SetFocus(nullptr);
}

void CEditUI::SetVisible(bool visible)
{
    FrameScope frames;
    CControlUI::SetVisible(visible);
    ClearWindowFocusIfHidden();
}

void CEditUI::SetInheritedVisible(bool visible)
{
    FrameScope frames;
    CControlUI::SetInheritedVisible(visible);
    ClearWindowFocusIfHidden();
}

void CEditUI::SetEnabled(bool enabled)
{
    FrameScope frames;
    CControlUI::SetEnabled(enabled);
    // A disabled control drops every state bit, so a hot state from before is not painted once it
    // is enabled again.
    if (!IsEnabled())
        m_editState = 0;
}

SIZE CEditUI::GetDesiredSize(SIZE)
{
    // A fixed height wins; otherwise one font line plus 8 pixels, e.g. 16 gives 24, with the fixed
    // width kept either way.
    if (m_fixedSize.cy != 0 || m_manager == nullptr)
        return m_fixedSize;
    return SIZE{m_fixedSize.cx, m_manager->GetFontInfo(m_font)->metrics.tmHeight + 8};
}

void CEditUI::OpenBox()
{
    auto *window = new CEditWnd;
    // m_window points at the box before Open, so handlers that opening reaches already see it; if
    // one of them took the box away, m_window no longer matches and nothing is finished here.
    m_window = window;
    // A window that was never made sends no final message: it is finished here.
    if (!window->Open(this) && m_window == window)
        window->OnFinalMessage(nullptr);
}

void CEditUI::DoEvent(ControlEvent &event)
{
    if (PassOnMouseWhenDisabled(event))
        return;
    if (NativeChildHost::HandleEvent(*this, GetNativeWindow(), event))
        return;
    // Mouse enter and leave test the point against the item rectangle, since the box over the
    // control can make them fire while the mouse stays inside.
    const bool inside = PtInRect(&m_itemRect, event.mousePoint) != FALSE;
    switch (event.type) {
    case EventSetFocus:
        if (IsEnabled() && !m_window) {
            OpenBox();
            Invalidate();
        }
        break;
    case EventMouseEnter:
        if (inside && IsEnabled() && !(m_editState & StateHot)) {
            m_editState |= StateHot;
            Invalidate();
        }
        break;
    case EventButtonDown:
    case EventRightButtonDown:
    case EventDoubleClick:
        if (!IsEnabled())
            return;
        if (m_manager)
            m_manager->ReleaseCapture();
        if (IsFocused() && !m_window) {
            OpenBox();
        } else if (m_window && !m_autoSelectAll) {
            m_window->SendMessage(EM_SETSEL, 0, 0);
            const int x = event.mousePoint.x - m_itemRect.left - m_textPadding.left;
            const int y = event.mousePoint.y - m_itemRect.top - m_textPadding.top;
            m_window->SendMessage(WM_LBUTTONDOWN, event.wParam, MAKELPARAM(x, y));
        }
        return;
    case EventMouseLeave:
        // A leave while the mouse is still over the item is not a real leave: the control asks the
        // window for the real one and keeps its hot state.
        if (inside) {
            if (m_manager)
                m_manager->AddMouseLeaveListener(this);
            return;
        }
        if (IsEnabled() && (m_editState & StateHot)) {
            m_editState &= ~StateHot;
            Invalidate();
        }
        if (m_manager)
            m_manager->RemoveMouseLeaveListener(this);
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (Is(name, L"readonly")) {
        SetReadOnly(ValueText::IsTrue(value));
    } else if (Is(name, L"numberonly")) {
        // ES_NUMBER is kept in m_extraStyle; an open box is not changed by it.
        if (ValueText::IsTrue(value))
            m_extraStyle |= ES_NUMBER;
        else
            m_extraStyle &= ~static_cast<DWORD>(ES_NUMBER);
    } else if (Is(name, L"password")) {
        m_password = ValueText::IsTrue(value);
        Invalidate();
    } else if (Is(name, L"autoselall")) {
        m_autoSelectAll = ValueText::IsTrue(value);
    } else if (Is(name, L"maxchar")) {
        SetMaxChar(ValueText::ReadInteger(value));
    } else if (Is(name, L"normalimage")) {
        SetImageText(m_normalImage, value);
    } else if (Is(name, L"hotimage")) {
        SetImageText(m_hotImage, value);
    } else if (Is(name, L"focusedimage")) {
        SetImageText(m_focusedImage, value);
    } else if (Is(name, L"disabledimage")) {
        SetImageText(m_disabledImage, value);
    } else if (Is(name, L"nativebkcolor")) {
        m_nativeBkColor = ValueText::ReadHexColor(value);
    } else if (Is(name, L"tipvalue")) {
        SetTipValue(value);
    } else if (Is(name, L"tipvaluecolor")) {
        m_tipValueColor = ValueText::ReadHexColor(value);
    } else if (Is(name, L"nativetextcolor")) {
        // Accepted for older skins: the box always takes the control's text colour.
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CEditUI::PaintStateImage(HDC dc)
{
    SetStateBit(m_editState, StateFocused, IsFocused());
    SetStateBit(m_editState, StateDisabled, !IsEnabled());
    ImageDescriptor *image = nullptr;
    // Disabled goes before focused, and focused before hot; with no chosen image, or one that
    // draws nothing, the normal image is drawn.
    if (m_editState & StateDisabled)
        image = &m_disabledImage;
    else if (m_editState & StateFocused)
        image = &m_focusedImage;
    else if (m_editState & StateHot)
        image = &m_hotImage;
    if (image == nullptr || !DrawImage(dc, *image))
        DrawImage(dc, m_normalImage);
}

CWideString CEditUI::ShownText() const
{
    if (m_text.IsEmpty())
        return m_tipValue;
    if (!m_password)
        return m_text;
    CWideString mask;
    // One mask character for each step of CharNextW, e.g. "ab" becomes "**".
    for (const wchar_t *at = m_text.GetData(); *at != L'\0'; at = CharNextW(at))
        mask += m_passwordChar;
    return mask;
}

void CEditUI::PaintText(HDC dc)
{
    if (m_manager == nullptr)
        return;
    TakeDefaultColors();
    // The tip colour applies when there is no text or the text is the tip itself; a disabled
    // control uses the disabled colour either way, always on one line.
    const bool showsTip = m_text.IsEmpty() || m_text == m_tipValue.GetData();
    const DWORD color = showsTip ? m_tipValueColor : m_textColor;
    const CWideString shown = ShownText();
    CGdiPainter::DrawText(dc, m_manager, TextRect(), shown.GetData(),
                          IsEnabled() ? color : m_disabledTextColor, m_font,
                          m_textStyle | DT_SINGLELINE);
}

} // namespace SkinUI
