/*
 * The state and behaviour shared by the list item classes: owner, index, draw index, selection and
 * button state, with event handling, background painting and text drawing written once for them.
 * Each item forwards its calls here, passing itself. Selection goes through the owner, which may
 * refuse. Handlers reached from clicks, selection or activation may delete the item, so each step
 * after them is guarded by a life check. Repaints cover only the part of the item its ancestors
 * show.
 */
#include "ListItemCore.h"

#include "ControlState.h"
#include "ContainerUI.h"
#include "ControlUI.h"
#include "GdiPainter.h"
#include "WindowManagerUI.h"

namespace SkinUI {

IListOwnerUI *ListItemCore::OwnerOf(CControlUI *control)
{
    return control != nullptr ? static_cast<IListOwnerUI *>(control->GetInterface(L"IListOwner"))
                              : nullptr;
}

bool ListItemCore::TakeOwner(CControlUI &self, CControlUI *control)
{
    // A null control always succeeds and clears the owner.
    if (control == nullptr) {
        owner = nullptr;
        return true;
    }
    IListOwnerUI *candidate = OwnerOf(control);
    auto *items = static_cast<IContainerUI *>(control->GetInterface(L"IContainer"));
    // Only a control that is an owner and a container holding this item is taken; otherwise the
    // old owner stays.
    if (candidate == nullptr || items == nullptr || items->GetItemIndex(&self) < 0)
        return false;
    owner = candidate;
    return true;
}

bool ListItemCore::Select(CControlUI &self, bool select, bool takeFocus)
{
    if (!self.IsEnabled())
        return false;
    // The same state changes nothing, not even a repaint.
    if (selected == select)
        return true;
    selected = select;
    // The owner sets its selection before it tells the item, so it answers at once then.
    // Handlers of the selection may delete the item.
    CControlUI::LifeCheck life(&self);
    // A refusal counts only when the item still lives and the owner's selection is not this index:
    // an owner that selected it anyway has not refused.
    if (select && owner != nullptr && !owner->SelectItem(index, takeFocus, true) &&
        !life.IsGone() && owner->GetCurSel() != index) {
        // The owner refused (a selection change of its own runs): the item stays unselected.
        selected = false;
        return false;
    }
    if (!life.IsGone())
        InvalidateVisiblePart(self);
    return true;
}

void ListItemCore::ForgetSelectionIfHidden(CControlUI &self)
{
    // A visible item, or an unselected one, changes nothing.
    if (self.IsVisible() || !selected)
        return;
    selected = false;
    // The owner selects nothing, index -1, and notifies.
    if (owner != nullptr)
        owner->SelectItem(-1, false, true);
}

// The handler of the activation may delete the item at once.
void ListItemCore::ActivateAndRepaint(CControlUI &self)
{
    CControlUI::LifeCheck life(&self);
    self.Activate();
    if (!life.IsGone())
        InvalidateVisiblePart(self);
}

bool ListItemCore::HandleEvent(CControlUI &self, IListItemUI &item, ControlEvent &event)
{
    CWindowManagerUI *manager = self.GetManager();
    // A leave with the mouse still inside is a move onto a part of the item.
    const bool inside = PtInRect(&self.GetPos(), event.mousePoint) != FALSE;
    switch (event.type) {
    case EventMouseEnter:
        if (inside && self.IsEnabled()) {
            buttonState |= StateHot;
            InvalidateVisiblePart(self);
        }
        // False lets the owner see the enter as well.
        return false;
    case EventButtonDown:
    case EventRightButtonDown:
        if (self.IsEnabled()) {
            // Handlers may remove or delete the item; then nothing more is done with it.
            CControlUI::LifeCheck life(&self);
            // A handler that removed the item ends handling here, before any selection.
            if (!self.NotifyAndStay(L"itemclick"))
                return true;
            item.Select(true, true);
            if (!life.IsGone())
                InvalidateVisiblePart(self);
        }
        return true;
    case EventMouseMove:
    case EventButtonUp:
        // Used up so the owner does not act on them over an item.
        return true;
    case EventMouseLeave:
        if (inside) {
            // Over a part of the item: the real leave comes later.
            if (manager != nullptr)
                manager->AddMouseLeaveListener(&self);
            return true;
        }
        if (self.IsEnabled()) {
            buttonState &= ~StateHot;
            InvalidateVisiblePart(self);
        }
        if (manager != nullptr)
            manager->RemoveMouseLeaveListener(&self);
        return false;
    case EventDoubleClick:
        if (!self.IsEnabled())
            return false;
        ActivateAndRepaint(self);
        return true;
    case EventKeyDown:
        // Only Return activates, and only on an enabled item that takes the keyboard.
        if (event.key != VK_RETURN || !self.IsKeyboardEnabled() || !self.IsEnabled())
            return false;
        ActivateAndRepaint(self);
        return true;
    default:
        return false;
    }
}

// The colour by state, later states winning; the first image that draws ends the images.
void ListItemCore::PaintBackground(CControlUI &self, HDC dc, ImageDescriptor &ownBkImage)
{
    ListItemStyle *style = Style();
    if (style == nullptr)
        return;
    // With alternate backgrounds the odd draw indexes get no base colour or base image: rows 1, 3
    // and 5 show what is behind them.
    const bool bare = style->alternateBk && drawIndex % 2 == 1;
    const bool hot = (buttonState & StateHot) != 0;
    DWORD color = bare ? 0 : style->bkColor;
    if (hot)
        color = style->hotBkColor;
    if (selected)
        color = style->selectedBkColor;
    if (!self.IsEnabled())
        color = style->disabledBkColor;
    // Only a colour whose top byte is not zero is drawn: 0x00FF0000 is skipped, 0xFFFF0000 is
    // drawn.
    if ((color & 0xFF000000) != 0)
        CGdiPainter::DrawColor(dc, self.GetPos(), self.HslAdjustedColor(color));

    if (!self.IsEnabled() && self.DrawImage(dc, style->disabledImage))
        return;
    if (selected && self.DrawImage(dc, style->selectedImage))
        return;
    if (hot && self.DrawImage(dc, style->hotImage))
        return;
    // The item's own image comes before the style's base image, even on bare rows.
    if (self.DrawImage(dc, ownBkImage))
        return;
    if (!bare)
        self.DrawImage(dc, style->bkImage);
}

DWORD ListItemCore::TextColor(const CControlUI &self, const ListItemStyle &style) const
{
    // The same order as the background colour: disabled over selected over hot over plain.
    DWORD color = style.textColor;
    if (buttonState & StateHot)
        color = style.hotTextColor;
    if (selected)
        color = style.selectedTextColor;
    if (!self.IsEnabled())
        color = style.disabledTextColor;
    return color;
}

void ListItemCore::DrawStyledText(HDC dc, CWindowManagerUI *manager, RECT rect, const wchar_t *text,
                                  DWORD color, const ListItemStyle &style, RECT *links,
                                  CWideString *linkNames, int *linkCount)
{
    if (!style.showHtml) {
        CGdiPainter::DrawText(dc, manager, rect, text, color, style.font, style.textStyle);
        return;
    }
    int noLinks = 0;
    // Without a link count a local zero is passed, so no links are collected.
    CGdiPainter::DrawHtmlText(dc, manager, rect, text, color, links, linkNames,
                              linkCount != nullptr ? *linkCount : noLinks, style.font,
                              style.textStyle);
}

RECT ListItemCore::MeasureStyledText(CWindowManagerUI *manager, RECT rect, const wchar_t *text,
                                     const ListItemStyle &style)
{
    // Measured left-aligned: centring and right alignment are dropped from the format.
    const UINT format = style.textStyle & ~(DT_CENTER | DT_RIGHT);
    HDC dc = manager->GetPaintDC();
    if (!style.showHtml)
        return CGdiPainter::CalcTextRect(dc, manager, rect, text, style.font, format);
    int noLinks = 0;
    CGdiPainter::DrawHtmlText(dc, manager, rect, text, 0, nullptr, nullptr, noLinks, style.font,
                              format | DT_CALCRECT);
    return rect;
}

void ListItemCore::InvalidateVisiblePart(CControlUI &self)
{
    CControlUI *parent = self.GetParent();
    // Outside a container there is no client area to clip to, so the whole item is invalidated.
    if (parent == nullptr || parent->GetInterface(L"Container") == nullptr) {
        self.Invalidate();
        return;
    }
    RECT area = self.GetPos();
    const RECT client = parent->GetClientPos();
    // A part hidden by scrolling is not repainted; with nothing in view nothing is invalidated.
    if (!IntersectRect(&area, &area, &client))
        return;
    // Each ancestor clips further: an item at 0..300 in a body at 0..200 inside a list at 50..250
    // leaves 50..200.
    for (CControlUI *ancestor = parent; ancestor != nullptr; ancestor = ancestor->GetParent())
        if (!IntersectRect(&area, &area, &ancestor->GetPos()))
            return;
    if (self.GetManager() != nullptr)
        self.GetManager()->Invalidate(area);
}

} // namespace SkinUI
