/*
 * A column header item: it draws a state image, a separator and its text, reports clicks as
 * "headerclick", and lets the user drag its separator to resize the column. A press on the
 * separator captures the item when dragging is allowed; each move then sets a new fixed width and
 * asks for layout through the parent, and the release ends the capture. Pushed, hot, focused and
 * captured states share m_buttonState, which painting reads. A negative separator width puts the
 * drag thumb on the left edge and turns the drag direction with it.
 */
#include "ListHeaderItemUI.h"

#include "FrameScope.h"
#include "ControlState.h"
#include "GdiPainter.h"
#include "TextStyleWords.h"
#include "ValueText.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CListHeaderItemUI::kClassName = L"ListHeaderItem";

namespace {

using ValueText::Is;

} // namespace

CListHeaderItemUI::CListHeaderItemUI()
    : m_lastMousePoint{0, 0}, m_dragable(true), m_buttonState(0), m_sepWidth(4), m_textColor(0),
      m_sepColor(0), m_font(-1), m_textStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE),
      m_showHtml(false), m_textPadding{2, 0, 2, 0}
{
    // A floor on the width, which also bounds dragging.
    SetMinWidth(kDefaultMinWidth);
}

const wchar_t *CListHeaderItemUI::GetClass() const
{
    return kClassName;
}

void *CListHeaderItemUI::GetInterface(const wchar_t *name)
{
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CControlUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetBehaviorFlags() const
{
    // The cursor is only asked for when the item is enabled and has a separator width.
    return IsEnabled() && m_sepWidth != 0 ? static_cast<UINT>(BehaviorSetCursor) : 0u;
}

void CListHeaderItemUI::SetEnabled(bool enabled)
{
    FrameScope frames;
    CControlUI::SetEnabled(enabled);
    if (!IsEnabled())
        m_buttonState = 0;
}

void CListHeaderItemUI::SetDragable(bool dragable)
{
    m_dragable = dragable;
    // Turning dragging off also ends a drag in progress.
    if (!dragable)
        m_buttonState &= ~StateCaptured;
}

bool CListHeaderItemUI::IsDragging() const
{
    return (m_buttonState & StateCaptured) != 0;
}

RECT CListHeaderItemUI::GetThumbRect() const
{
    // With width 4 on an item at 0..100 the thumb is 96..100; with -4 it is 0..4.
    if (m_sepWidth >= 0)
        return RECT{m_itemRect.right - m_sepWidth, m_itemRect.top, m_itemRect.right,
                    m_itemRect.bottom};
    return RECT{m_itemRect.left, m_itemRect.top, m_itemRect.left - m_sepWidth, m_itemRect.bottom};
}

// The new width is laid out by the list, which copies the header's columns to its items.
void CListHeaderItemUI::AskForLayout()
{
    if (m_parent != nullptr)
        m_parent->MarkParentNeedsLayout();
}

void CListHeaderItemUI::HandleButtonDown(const POINT &point)
{
    const RECT thumb = GetThumbRect();
    // A press on the separator is never a click: it starts a drag, or does nothing when dragging
    // is off.
    if (PtInRect(&thumb, point)) {
        if (m_dragable) {
            m_buttonState |= StateCaptured;
            m_lastMousePoint = point;
        }
        return;
    }
    m_buttonState |= StatePushed;
    // The handler may remove the item; it is repainted only when it stays.
    if (NotifyAndStay(L"headerclick"))
        Invalidate();
}

void CListHeaderItemUI::HandleButtonUp()
{
    if (IsDragging()) {
        m_buttonState &= ~StateCaptured;
        // The last width is laid out through the parent once the drag ends.
        AskForLayout();
    } else if (m_buttonState & StatePushed) {
        m_buttonState &= ~StatePushed;
        Invalidate();
    }
}

// The width grows with the mouse towards the separator's side; a width at or below the
// minimum is refused and the anchor stays where it was. Several moves may come before the
// next layout, so the width they change is the one the last move fixed.
void CListHeaderItemUI::Drag(const POINT &point)
{
    const int dx = point.x - m_lastMousePoint.x;
    // A set fixed width is the base, so moves before a layout add up: width 100, moves of +5 then
    // +3 give 105 then 108.
    const int current = m_fixedSize.cx > 0 ? m_fixedSize.cx : GetWidth();
    const int width = m_sepWidth >= 0 ? current + dx : current - dx;
    if (GetMinWidth() >= width)
        return;
    m_fixedSize.cx = width;
    // Example: minimum 20, width 25, anchor at x 300; a move to 290 asks 15 and is refused, then a
    // move to 296 asks 21 and is taken.
    m_lastMousePoint = point;
    AskForLayout();
}

void CListHeaderItemUI::DoEvent(ControlEvent &event)
{
    if (PassOnMouseWhenDisabled(event))
        return;
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        break;
    case EventMouseMove:
        // Moves without a drag are used up here and not passed to the control rules.
        if (IsDragging())
            Drag(event.mousePoint);
        return;
    case EventButtonDown:
    case EventDoubleClick:
        // A double click is handled as another press: it can start a drag or send another
        // "headerclick".
        if (IsEnabled())
            HandleButtonDown(event.mousePoint);
        return;
    case EventButtonUp:
        // A release is handled even when disabled, so a drag or push begun before does not stay
        // on.
        HandleButtonUp();
        return;
    case EventSetCursor: {
        const RECT thumb = GetThumbRect();
        // Only an enabled, dragable item shows the sizing cursor over its separator; otherwise the
        // control rules choose.
        if (IsEnabled() && m_dragable && PtInRect(&thumb, event.mousePoint)) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return;
        }
        break;
    }
    case EventMouseEnter:
    case EventMouseLeave:
        if (TrackHotState(event, m_buttonState))
            return;
        break;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

void CListHeaderItemUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (Is(name, L"dragable")) {
        SetDragable(ValueText::IsTrue(value));
    } else if (Is(name, L"align")) {
        TextStyleWords::ApplyHorizontal(m_textStyle, value);
    } else if (Is(name, L"valign")) {
        TextStyleWords::ApplyVertical(m_textStyle, value);
    } else if (Is(name, L"endellipsis")) {
        TextStyleWords::ApplyEndEllipsis(m_textStyle, ValueText::IsTrue(value));
    } else if (Is(name, L"multiline")) {
        TextStyleWords::ApplyMultiLine(m_textStyle, ValueText::IsTrue(value));
    } else if (Is(name, L"font")) {
        m_font = ValueText::ReadInteger(value);
    } else if (Is(name, L"textcolor")) {
        m_textColor = ValueText::ReadHexColor(value);
        Invalidate();
    } else if (Is(name, L"textpadding")) {
        int numbers[4];
        ValueText::ReadIntegerList(value, numbers, 4);
        m_textPadding = RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
        Invalidate();
    } else if (Is(name, L"showhtml")) {
        const bool showHtml = ValueText::IsTrue(value);
        if (showHtml != m_showHtml) {
            m_showHtml = showHtml;
            Invalidate();
        }
    } else if (Is(name, L"normalimage")) {
        SetImageText(m_normalImage, value);
    } else if (Is(name, L"hotimage")) {
        SetImageText(m_hotImage, value);
    } else if (Is(name, L"pushedimage")) {
        SetImageText(m_pushedImage, value);
    } else if (Is(name, L"focusedimage")) {
        SetImageText(m_focusedImage, value);
    } else if (Is(name, L"sepwidth")) {
        SetSepWidth(ValueText::ReadInteger(value));
    } else if (Is(name, L"sepcolor")) {
        m_sepColor = ValueText::ReadHexColor(value);
        Invalidate();
    } else if (Is(name, L"sepimage")) {
        SetImageText(m_sepImage, value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

SIZE CListHeaderItemUI::GetDesiredSize(SIZE available)
{
    // Without a fixed height the height follows the default font, text height plus 8 (16 gives
    // 24), keeping the fixed width.
    if (m_fixedSize.cy != 0 || m_manager == nullptr)
        return CControlUI::GetDesiredSize(available);
    return SIZE{m_fixedSize.cx, m_manager->GetDefaultFontInfo()->metrics.tmHeight + 8};
}

void CListHeaderItemUI::PaintStateImage(HDC dc)
{
    // Focus is read into the state bits at each paint, since focus events only repaint.
    if (IsFocused())
        m_buttonState |= StateFocused;
    else
        m_buttonState &= ~StateFocused;
    ImageDescriptor *state = nullptr;
    // Pushed outranks hot, hot outranks focused; a state image that does not draw falls back to
    // the normal image.
    if (m_buttonState & StatePushed)
        state = &m_pushedImage;
    else if (m_buttonState & StateHot)
        state = &m_hotImage;
    else if (m_buttonState & StateFocused)
        state = &m_focusedImage;
    if (state == nullptr || !DrawImage(dc, *state))
        DrawImage(dc, m_normalImage);
    // Only a positive separator width is painted.
    if (m_sepWidth <= 0)
        return;
    const RECT thumb = GetThumbRect();
    // Images are placed relative to the item, so the thumb is shifted to the item's origin.
    const RECT relative = {thumb.left - m_itemRect.left, thumb.top - m_itemRect.top,
                           thumb.right - m_itemRect.left, thumb.bottom - m_itemRect.top};
    // An image that draws wins; without one, a colour of zero draws nothing.
    if (DrawImageAt(dc, m_sepImage, relative) || m_sepColor == 0)
        return;
    // A line as thick as the separator through its middle: thumb 96..100 gives x 98.
    const int x = (thumb.left + thumb.right) / 2;
    CGdiPainter::DrawLine(dc, RECT{x, thumb.top, x, thumb.bottom}, m_sepWidth,
                          HslAdjustedColor(m_sepColor));
}

void CListHeaderItemUI::PaintText(HDC dc)
{
    if (m_manager == nullptr)
        return;
    // A zero text colour takes the window's default and keeps it from then on.
    if (m_textColor == 0)
        m_textColor = m_manager->GetDefaultFontColor();
    if (m_text.IsEmpty())
        return;
    RECT rect = {m_itemRect.left + m_textPadding.left, m_itemRect.top + m_textPadding.top,
                 m_itemRect.right - m_textPadding.right, m_itemRect.bottom - m_textPadding.bottom};
    if (m_showHtml) {
        int noLinks = 0;
        // HTML text is drawn without collecting links.
        CGdiPainter::DrawHtmlText(dc, m_manager, rect, m_text.GetData(), m_textColor, nullptr,
                                  nullptr, noLinks, m_font, m_textStyle);
    } else {
        CGdiPainter::DrawText(dc, m_manager, rect, m_text.GetData(), m_textColor, m_font,
                              m_textStyle);
    }
}

} // namespace SkinUI
