/*
 * Implements a slider as a progress bar with a draggable thumb. GetThumbRect turns the value into
 * a thumb position for painting and cursor checks, and ValueAtPoint turns a pointer position back
 * into a value. DoEvent sets and clears the captured and hot bits of m_sliderState, and
 * PaintStateImage reads them to pick the thumb image. A press captures the pointer and moves the
 * thumb, moves follow the pointer while it stays captured, and the release or a wheel step sends
 * "valuechanged".
 */
#include "SliderUI.h"

#include "FrameScope.h"
#include "ValueText.h"
#include "WindowManagerUI.h"

#include <climits>
#include <cwchar>

namespace SkinUI {

const wchar_t *const CSliderUI::kClassName = L"Slider";

namespace {

using ValueText::Is;

// Clamps a 64-bit intermediate into int, so a large range or a point far off the track cannot wrap
// the result.
int Saturated(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// A track shorter than the thumb counts as one pixel long.
long long TrackLength(long long length)
{
    // With a 10-pixel thumb in an 8-pixel item the length is -2 and 1 is used instead, which also
    // keeps ValueAtPoint from dividing by zero.
    return length > 0 ? length : 1;
}

} // namespace

CSliderUI::CSliderUI()
    : m_thumbWidth(10), m_thumbHeight(10), m_sliderState(0), m_step(1), m_immediate(false)
{
    // Text is centred on one line by default; the thumb defaults to 10 by 10 pixels and the wheel
    // step to 1.
    m_textStyle = DT_CENTER | DT_SINGLELINE;
}

const wchar_t *CSliderUI::GetClass() const
{
    return kClassName;
}

void *CSliderUI::GetInterface(const wchar_t *name)
{
    if (name && wcscmp(name, kClassName) == 0)
        return this;
    return CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetBehaviorFlags() const
{
    // Only an enabled slider is a tab stop and asks to set the cursor.
    return IsEnabled() ? UINT{BehaviorTabStop | BehaviorSetCursor} : 0u;
}

void CSliderUI::SetEnabled(bool enabled)
{
    FrameScope frames;
    CControlUI::SetEnabled(enabled);
    // Clearing both bits ends any drag in progress and drops the hot look, so a disabled slider
    // paints its plain thumb.
    if (!IsEnabled())
        m_sliderState = 0;
}

// Geometry runs in 64 bits and takes an empty range as one unit (Range), as the cursor
// may ask for the thumb before the first paint has repaired the range.
RECT CSliderUI::GetThumbRect() const
{
    const RECT &item = m_itemRect;
    const long long offset = static_cast<long long>(m_value) - m_min;
    if (m_horizontal) {
        const long long track = static_cast<long long>(item.right) - item.left - m_thumbWidth;
        // Example: item from 0 to 110, 10-pixel thumb, range 100 starting at 0, value 50: the
        // track is 100 and x = 0 + 50 * 100 / 100 = 50, so the thumb spans 50 to 60.
        const LONG x = static_cast<LONG>(item.left + offset * track / Range());
        const LONG y = (item.bottom + item.top - m_thumbHeight) / 2;
        return RECT{x, y, x + m_thumbWidth, y + m_thumbHeight};
    }
    const long long track = static_cast<long long>(item.bottom) - item.top - m_thumbHeight;
    const LONG x = (item.right + item.left - m_thumbWidth) / 2;
    // Vertical sliders count from the bottom, so the minimum puts the thumb on the bottom edge and
    // larger values move it up.
    const LONG bottom = static_cast<LONG>(item.bottom - track * offset / Range());
    return RECT{x, bottom - m_thumbHeight, x + m_thumbWidth, bottom};
}

int CSliderUI::ValueAtPoint(POINT point) const
{
    const RECT &item = m_itemRect;
    if (m_horizontal) {
        const int halfThumb = m_thumbWidth / 2;
        // Points within half a thumb of either end snap to the limits, so the thumb's centre can
        // reach both extreme values.
        if (point.x >= item.right - halfThumb)
            return m_max;
        if (point.x <= item.left + halfThumb)
            return m_min;
        const long long track =
            TrackLength(static_cast<long long>(item.right) - item.left - m_thumbWidth);
        // With the same item (0 to 110, thumb 10, range 100 from 0), x = 55 gives 0 + 100 * (55 -
        // 5 - 0) / 100 = 50, the value whose thumb is centred on 55.
        return Saturated(m_min + Range() * (point.x - halfThumb - item.left) / track);
    }
    const int halfThumb = m_thumbHeight / 2;
    // Inverted as in GetThumbRect: the bottom end gives the minimum and the top end the maximum.
    if (point.y >= item.bottom - halfThumb)
        return m_min;
    if (point.y <= item.top + halfThumb)
        return m_max;
    const long long track =
        TrackLength(static_cast<long long>(item.bottom) - item.top - m_thumbHeight);
    return Saturated(m_min +
                     (static_cast<long long>(item.bottom) - halfThumb - point.y) * Range() / track);
}

void CSliderUI::SetHot(bool hot)
{
    const UINT state = hot ? m_sliderState | StateHot : m_sliderState & ~StateHot;
    // Repaints only when the hot bit really changes, so repeated enter events cost nothing.
    if (state == m_sliderState)
        return;
    m_sliderState = state;
    Invalidate();
}

void CSliderUI::SendValueChanged()
{
    if (m_manager)
        m_manager->SendNotify(this, L"valuechanged");
}

void CSliderUI::DoEvent(ControlEvent &event)
{
    if (PassOnMouseWhenDisabled(event))
        return;
    // Read before the switch, so the release case sees the capture that the press set.
    const bool captured = (m_sliderState & StateCaptured) != 0;
    const bool inside = PtInRect(&m_itemRect, event.mousePoint) != FALSE;
    switch (event.type) {
    case EventButtonDown:
    case EventDoubleClick:
        if (!IsEnabled())
            break;
        // The press captures even when the value stays the same, so the following moves drag the
        // thumb; no notification goes out until the release.
        m_sliderState |= StateCaptured;
        {
            const int value = ValueAtPoint(event.mousePoint);
            // A result outside the range leaves the value unchanged.
            if (value != m_value && value >= m_min && value <= m_max) {
                m_value = value;
                Invalidate();
            }
        }
        return;
    case EventButtonUp:
        // A release the slider did not capture is not its own: the control rules pass it on.
        if (!captured)
            break;
        // The release takes the value at the release point, clears the capture and then notifies
        // once.
        m_value = ValueAtPoint(event.mousePoint);
        m_sliderState &= ~StateCaptured;
        Invalidate();
        SendValueChanged();
        return;
    case EventContextMenu:
        // Swallowed here, so the base handler never sees it.
        return;
    case EventScrollWheel:
        // wParam 0 adds one step and 1 subtracts one; any other wheel code goes to the base
        // handler. The sum is taken in 64 bits and saturated before SetValue.
        if (event.wParam == 0 || event.wParam == 1) {
            const long long step = event.wParam == 0 ? m_step : -static_cast<long long>(m_step);
            SetValue(Saturated(m_value + step));
            SendValueChanged();
            return;
        }
        break;
    case EventMouseMove:
        if (captured) {
            m_value = ValueAtPoint(event.mousePoint);
            // With "imm" set, every move during a drag notifies; otherwise only the release does.
            if (m_immediate)
                SendValueChanged();
            Invalidate();
        }
        return;
    case EventSetCursor: {
        const RECT thumb = GetThumbRect();
        // The hand cursor shows only over the thumb; elsewhere the base handler deals with the
        // cursor.
        if (IsEnabled() && PtInRect(&thumb, event.mousePoint)) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    }
    case EventMouseEnter:
        if (inside && IsEnabled())
            SetHot(true);
        break;
    case EventMouseLeave:
        // A leave reported while the pointer is still inside the item rect keeps the hot look and
        // registers with the manager for a later leave notice instead.
        if (inside) {
            if (m_manager)
                m_manager->AddMouseLeaveListener(this);
            return;
        }
        if (IsEnabled())
            SetHot(false);
        if (m_manager)
            m_manager->RemoveMouseLeaveListener(this);
        break;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

void CSliderUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (Is(name, L"thumbimage")) {
        SetImageText(m_thumbImage, value);
    } else if (Is(name, L"thumbhotimage")) {
        SetImageText(m_thumbHotImage, value);
    } else if (Is(name, L"thumbpushedimage")) {
        SetImageText(m_thumbPushedImage, value);
    } else if (Is(name, L"thumbsize")) {
        int size[2];
        ValueText::ReadIntegerList(value, size, 2);
        // The first value read is the width and the second the height.
        m_thumbWidth = size[0];
        m_thumbHeight = size[1];
    } else if (Is(name, L"step")) {
        m_step = ValueText::ReadInteger(value);
    } else if (Is(name, L"imm")) {
        m_immediate = ValueText::IsTrue(value);
    } else {
        CProgressUI::SetAttribute(name, value);
    }
}

void CSliderUI::PaintStateImage(HDC dc)
{
    CProgressUI::PaintStateImage(dc);
    RECT thumb = GetThumbRect();
    // Moves the thumb into coordinates relative to the item, the ones DrawImageAt is given here.
    OffsetRect(&thumb, -m_itemRect.left, -m_itemRect.top);
    // The pushed image is used while captured and the hot one while only hot; each falls through
    // to the plain thumb image when its draw gives false.
    if ((m_sliderState & StateCaptured) && DrawImageAt(dc, m_thumbPushedImage, thumb))
        return;
    if ((m_sliderState & StateHot) && !(m_sliderState & StateCaptured) &&
        DrawImageAt(dc, m_thumbHotImage, thumb))
        return;
    DrawImageAt(dc, m_thumbImage, thumb);
}

} // namespace SkinUI
