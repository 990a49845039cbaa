/*
 * Implements a push button on top of the label. A bit set of hot, pushed, captured, focused and
 * disabled states picks the image, background colour and text colour it paints. Mouse events set
 * and clear those bits. A button-up inside a captured button, or Space or Return, activates it and
 * sends a click notification. With a fade delta, a change of the hot state starts a manager timer
 * whose ticks move a fade byte between 0 and 255, cross-fading the normal and hot images.
 * Attributes name the images and colours, and a colour of 0 counts as not set.
 */
#include "ButtonUI.h"

#include "FrameScope.h"
#include "GdiPainter.h"
#include "ValueText.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CButtonUI::kClassName = L"Button";

namespace {

using ValueText::Is;

} // namespace

// The fade byte starts at 255, wholly the normal image; a fade delta of 0 turns fading off.
CButtonUI::CButtonUI()
    : m_buttonState(0), m_hotBkColor(0), m_pushedBkColor(0), m_disabledBkColor(0),
      m_hotTextColor(0), m_pushedTextColor(0), m_focusedTextColor(0), m_fadeValue(255),
      m_fadeDelta(0)
{
    m_textStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

const wchar_t *CButtonUI::GetClass() const
{
    return kClassName;
}

void *CButtonUI::GetInterface(const wchar_t *name)
{
    if (name && wcscmp(name, kClassName) == 0)
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetBehaviorFlags() const
{
    // A disabled button asks for no cursor, and one with keyboard input disabled is no tab stop.
    UINT flags = 0;
    if (IsEnabled())
        flags |= BehaviorSetCursor;
    if (IsKeyboardEnabled())
        flags |= BehaviorTabStop;
    return flags;
}

bool CButtonUI::Activate()
{
    FrameScope frames;
    // When the base activation refuses, no click is sent.
    if (!CControlUI::Activate())
        return false;
    // False when the click's handler took the button away: subclasses go no further then.
    return NotifyAndStay(L"click");
}

void CButtonUI::SetEnabled(bool enabled)
{
    FrameScope frames;
    CControlUI::SetEnabled(enabled);
    // A disabled button drops every state bit, so it is not left hot, pushed or captured.
    if (!IsEnabled())
        m_buttonState = 0;
}

SIZE CButtonUI::GetDesiredSize(SIZE)
{
    // A fixed height, or no manager to measure with, returns the fixed size as it stands.
    if (m_fixedSize.cy != 0 || m_manager == nullptr)
        return m_fixedSize;
    // Otherwise the height is the font's text height plus 8 (a 16-pixel font gives 24), and the
    // width stays the fixed width, which may be 0.
    return SIZE{m_fixedSize.cx, m_manager->GetFontInfo(m_font)->metrics.tmHeight + 8};
}

void CButtonUI::StartFade()
{
    // No timer is started while fading is off.
    if (m_fadeDelta > 0 && m_manager)
        m_manager->SetTimer(this, kFadeTimerId, kFadePeriod);
}

// Hot fades the normal image out (towards 0), not hot fades it back in (towards 255).
void CButtonUI::StepFade()
{
    if (m_buttonState & StateHot) {
        // Steps down while more than one delta remains: with delta 60, from 255 it goes 195, 135,
        // 75, 15, then snaps to 0 and the timer stops.
        if (m_fadeDelta > 0 && m_fadeValue > m_fadeDelta) {
            m_fadeValue = static_cast<BYTE>(m_fadeValue - m_fadeDelta);
            Invalidate();
            return;
        }
        m_fadeValue = 0;
    } else {
        // Going up, the test is value < 255 - delta: with delta 60, from 0 it goes 60, 120, 180,
        // 240, then snaps to 255.
        if (m_fadeDelta > 0 && m_fadeValue < 255 - m_fadeDelta) {
            m_fadeValue = static_cast<BYTE>(m_fadeValue + m_fadeDelta);
            Invalidate();
            return;
        }
        m_fadeValue = 255;
    }
    // Reaching either end stops the timer and repaints once more at the final value.
    if (m_manager)
        m_manager->KillTimer(this, kFadeTimerId);
    Invalidate();
}

void CButtonUI::DoEvent(ControlEvent &event)
{
    if (PassOnMouseWhenDisabled(event))
        return;
    // Computed once from the event's mouse point and used by every case below.
    const bool inside = IsInside(event.mousePoint);
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        break;
    case EventKeyDown:
        if (IsKeyboardEnabled() && IsEnabled() &&
            (event.key == VK_SPACE || event.key == VK_RETURN)) {
            // Returns without the label's handling, since the click's handler may have removed the
            // button.
            Activate();
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        if (inside && IsEnabled()) {
            // A double click presses the button as a first click does; outside or while disabled
            // the event is still consumed.
            m_buttonState |= StateCaptured | StatePushed;
            Invalidate();
        }
        return;
    case EventMouseMove:
        // While captured, the pushed look follows whether the pointer is over the button.
        if (m_buttonState & StateCaptured) {
            if (inside)
                m_buttonState |= StatePushed;
            else
                m_buttonState &= ~StatePushed;
            Invalidate();
        }
        return;
    case EventButtonUp:
        if (m_buttonState & StateCaptured) {
            // The state is settled before the click, whose handler may do anything.
            const bool activate = inside && IsEnabled();
            // Both bits are cleared even when released outside, which cancels the click.
            m_buttonState &= ~(StateCaptured | StatePushed);
            Invalidate();
            if (activate)
                Activate();
        }
        return;
    case EventContextMenu:
        if (IsMenuEnabled() && IsEnabled() && m_manager)
            m_manager->SendNotify(this, L"menu", event.wParam, event.lParam);
        return;
    case EventMouseEnter:
        // Entering counts only once: an enter while already hot falls through to the label.
        if (inside && IsEnabled() && !(m_buttonState & StateHot)) {
            m_buttonState |= StateHot;
            Invalidate();
            // Fading follows every change of the hot state.
            StartFade();
            if (m_manager)
                m_manager->SendNotify(this, L"mouseenter", event.wParam, event.lParam);
            return;
        }
        // An enter that changes nothing still restarts the fade timer, so a fade already under way
        // runs on.
        StartFade();
        break;
    case EventMouseLeave:
        if (inside) {
            // Still over the button (over a control of its own): wait for the real leave.
            if (m_manager)
                m_manager->AddMouseLeaveListener(this);
            return;
        }
        if (IsEnabled() && (m_buttonState & StateHot)) {
            m_buttonState &= ~StateHot;
            Invalidate();
            StartFade();
            if (m_manager)
                m_manager->SendNotify(this, L"mouseleave", event.wParam, event.lParam);
            return;
        }
        // A leave with nothing to undo ends any pending leave listening.
        if (m_manager)
            m_manager->RemoveMouseLeaveListener(this);
        StartFade();
        break;
    case EventSetCursor:
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return;
    case EventTimer:
        // Any other timer goes to the label.
        if (event.wParam == kFadeTimerId) {
            StepFade();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (Is(name, L"normalimage"))
        SetImageText(m_normalImage, value);
    else if (Is(name, L"hotimage"))
        SetImageText(m_hotImage, value);
    else if (Is(name, L"pushedimage"))
        SetImageText(m_pushedImage, value);
    else if (Is(name, L"focusedimage"))
        SetImageText(m_focusedImage, value);
    else if (Is(name, L"disabledimage"))
        SetImageText(m_disabledImage, value);
    else if (Is(name, L"foreimage"))
        SetImageText(m_foreImage, value);
    else if (Is(name, L"hotforeimage"))
        SetImageText(m_hotForeImage, value);
    else if (Is(name, L"fivestatusimage"))
        SetFiveStatusImage(value);
    else if (Is(name, L"fadedelta"))
        m_fadeDelta = static_cast<BYTE>(ValueText::ReadInteger(value));
    else if (Is(name, L"hotbkcolor"))
        m_hotBkColor = ValueText::ReadHexColor(value);
    else if (Is(name, L"pushedbkcolor"))
        m_pushedBkColor = ValueText::ReadHexColor(value);
    else if (Is(name, L"disabledbkcolor"))
        m_disabledBkColor = ValueText::ReadHexColor(value);
    else if (Is(name, L"hottextcolor"))
        m_hotTextColor = ValueText::ReadHexColor(value);
    else if (Is(name, L"pushedtextcolor"))
        m_pushedTextColor = ValueText::ReadHexColor(value);
    else if (Is(name, L"focusedtextcolor"))
        m_focusedTextColor = ValueText::ReadHexColor(value);
    else
        CLabelUI::SetAttribute(name, value);
}

// One picture holds the five states side by side: normal, pushed, hot, focused, disabled.
void CButtonUI::SetFiveStatusImage(const wchar_t *text)
{
    // The order matches the picture's slices from left to right.
    ImageDescriptor *slices[] = {&m_normalImage, &m_pushedImage, &m_hotImage, &m_focusedImage,
                                 &m_disabledImage};
    for (ImageDescriptor *slice : slices) {
        slice->Clear();
        slice->text = text;
        // Called with a null DC, it loads the picture into the descriptor without painting.
        DrawImage(nullptr, *slice);
    }
    if (const ImageEntry *image = m_normalImage.image) {
        // The width is split by integer division: a 503-pixel picture gives 100-pixel slices at 0,
        // 100 … 400, and its last 3 columns go unused.
        const int width = image->width / 5;
        for (int i = 0; i < 5; ++i)
            slices[i]->source = RECT{i * width, 0, (i + 1) * width, image->height};
        // Only a floating button with no fixed size takes on one slice's size.
        if (m_float && m_fixedSize.cx == 0 && m_fixedSize.cy == 0) {
            SetFixedWidth(width);
            SetFixedHeight(image->height);
        }
    }
    Invalidate();
}

void CButtonUI::RefreshState()
{
    // State bits are refreshed from focus and enablement at each paint.
    if (IsFocused())
        m_buttonState |= StateFocused;
    else
        m_buttonState &= ~StateFocused;
    if (IsEnabled())
        m_buttonState &= ~StateDisabled;
    else
        m_buttonState |= StateDisabled;
}

// The fade byte is set after the descriptor was parsed, so that parsing cannot undo it.
bool CButtonUI::DrawFaded(HDC dc, ImageDescriptor &descriptor, BYTE fade)
{
    // A descriptor that fails to load paints nothing, and false is returned.
    if (!DrawImage(nullptr, descriptor))
        return false;
    descriptor.fade = fade;
    return DrawImage(dc, descriptor);
}

void CButtonUI::FillColor(HDC dc, DWORD color)
{
    // Zero means no colour was set, so nothing is filled; a set colour goes through
    // HslAdjustedColor first.
    if (color != 0)
        CGdiPainter::DrawColor(dc, m_paintRect, HslAdjustedColor(color));
}

void CButtonUI::PaintNormalImage(HDC dc)
{
    // Mid-fade the hot image goes under at the complement and the normal image on top at the fade
    // value: at fade 100, hot gets 155 and normal 100.
    if (m_fadeDelta > 0 && m_fadeValue < 255) {
        DrawFaded(dc, m_hotImage, static_cast<BYTE>(255 - m_fadeValue));
        DrawFaded(dc, m_normalImage, m_fadeValue);
    } else {
        DrawFaded(dc, m_normalImage, 255);
    }
}

void CButtonUI::PaintStateImage(HDC dc)
{
    RefreshState();
    // Precedence is disabled, pushed, hot, focused, then normal.
    if (m_buttonState & StateDisabled) {
        FillColor(dc, m_disabledBkColor);
        if (!DrawImage(dc, m_disabledImage))
            PaintNormalImage(dc);
    } else if (m_buttonState & StatePushed) {
        FillColor(dc, m_pushedBkColor);
        // Without a pushed image the plain normal image shows, not the faded pair.
        if (!DrawImage(dc, m_pushedImage))
            DrawImage(dc, m_normalImage);
    } else if (m_buttonState & StateHot) {
        FillColor(dc, m_hotBkColor);
        if (m_fadeDelta > 0) {
            // Fully faded out, only the hot image is drawn.
            if (m_fadeValue == 0) {
                DrawFaded(dc, m_hotImage, 255);
            } else {
                // Here the normal image goes under and the hot one on top, the reverse of
                // PaintNormalImage's order.
                DrawFaded(dc, m_normalImage, m_fadeValue);
                DrawFaded(dc, m_hotImage, static_cast<BYTE>(255 - m_fadeValue));
            }
        } else if (!DrawImage(dc, m_hotImage)) {
            DrawImage(dc, m_normalImage);
        }
        // A hot fore image takes the place of the plain one.
        if (DrawImage(dc, m_hotForeImage))
            return;
    } else if (m_buttonState & StateFocused) {
        if (!DrawImage(dc, m_focusedImage))
            PaintNormalImage(dc);
    } else {
        PaintNormalImage(dc);
    }
    DrawImage(dc, m_foreImage);
}

DWORD CButtonUI::StateTextColor() const
{
    // Pushed, then hot, then focused, each only when its colour is set; otherwise the normal or
    // the disabled text colour.
    if ((m_buttonState & StatePushed) && m_pushedTextColor != 0)
        return m_pushedTextColor;
    if ((m_buttonState & StateHot) && m_hotTextColor != 0)
        return m_hotTextColor;
    if ((m_buttonState & StateFocused) && m_focusedTextColor != 0)
        return m_focusedTextColor;
    return IsEnabled() ? m_textColor : m_disabledTextColor;
}

// Button text is placed by the drawing routines alone: no measuring and no GDI+ effects.
void CButtonUI::PaintText(HDC dc)
{
    RefreshState();
    // With no manager nothing is drawn, though the state has already been refreshed.
    if (m_manager == nullptr)
        return;
    TakeDefaultColors();
    if (m_text.IsEmpty())
        return;
    DrawPlainOrHtml(dc, TextRect(), StateTextColor());
}

} // namespace SkinUI
