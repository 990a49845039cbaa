/*
 * A list item that is a container: the shared item core keeps its index, owner, selection and hot
 * state, handles clicks, double clicks and Return, and paints the background from the owner's
 * style before the container paints the children. Events the core does not use, and mouse events
 * while the mouse is off, go to the owner, or to the container rules when there is none. Expanding
 * asks the owner by the item's index and tells the window.
 */
#include "ListContainerElementUI.h"

#include "FrameScope.h"
#include "ControlState.h"
#include "ValueText.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CListContainerElementUI::kClassName = L"ListContainerElement";

// Out of its list first, while it is still whole: the list that keeps its account of it
// (selection, order, a drop-down it lends it to) lets it go.
CListContainerElementUI::~CListContainerElementUI()
{
    ReleaseFromTree();
}

const wchar_t *CListContainerElementUI::GetClass() const
{
    return kClassName;
}

void *CListContainerElementUI::GetInterface(const wchar_t *name)
{
    // The list item interface is asked for first, then the class name; any other name goes to the
    // container rules.
    if (name != nullptr && wcscmp(name, L"IListItem") == 0)
        return static_cast<IListItemUI *>(this);
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

UINT CListContainerElementUI::GetBehaviorFlags() const
{
    return BehaviorListItem;
}

bool CListContainerElementUI::Activate()
{
    FrameScope frames;
    if (!CControlUI::Activate())
        return false;
    if (m_manager != nullptr)
        m_manager->SendNotify(this, L"itemactivate");
    return true;
}

void CListContainerElementUI::SetVisible(bool visible)
{
    FrameScope frames;
    CContainerUI::SetVisible(visible);
    // Hiding a selected item clears its selection and has the owner select nothing.
    m_core.ForgetSelectionIfHidden(*this);
}

void CListContainerElementUI::SetEnabled(bool enabled)
{
    FrameScope frames;
    CControlUI::SetEnabled(enabled);
    // A disabled item drops its hot state, so its background does not paint as hot.
    if (!IsEnabled())
        m_core.buttonState = 0;
}

bool CListContainerElementUI::IsHot() const
{
    return (m_core.buttonState & StateHot) != 0;
}

void CListContainerElementUI::PassOn(ControlEvent &event)
{
    if (m_core.owner != nullptr)
        m_core.owner->DoEvent(event);
    else
        CContainerUI::DoEvent(event);
}

void CListContainerElementUI::DoEvent(ControlEvent &event)
{
    // With the mouse off, mouse events skip the core: no hot state and no click selection.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        PassOn(event);
        return;
    }
    if (!m_core.HandleEvent(*this, *this, event))
        PassOn(event);
}

void CListContainerElementUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    // The attribute selects the item whatever its value, taking focus.
    if (wcscmp(name, L"selected") == 0)
        Select(true, true);
    else if (wcscmp(name, L"expandable") == 0)
        SetExpandable(ValueText::IsTrue(value));
    else
        CContainerUI::SetAttribute(name, value);
}

SIZE CListContainerElementUI::GetDesiredSize(SIZE)
{
    const ListItemStyle *style = m_core.Style();
    // A fixed height wins; without one the style's item height is used with the fixed width kept.
    if (style == nullptr || m_fixedSize.cy != 0)
        return m_fixedSize;
    return SIZE{m_fixedSize.cx, style->itemHeight};
}

bool CListContainerElementUI::DoPaint(HDC dc, const RECT &paintArea, CControlUI *stopControl)
{
    // The background goes first so the children paint over it.
    m_core.PaintBackground(*this, dc, m_bkImage);
    return CContainerUI::DoPaint(dc, paintArea, stopControl);
}

// Null: the item left its owner, which may go before it. Only the list or combo box that holds
// the item is taken.
void CListContainerElementUI::SetOwner(CControlUI *owner)
{
    m_core.TakeOwner(*this, owner);
}

bool CListContainerElementUI::Select(bool select, bool takeFocus)
{
    FrameScope frames;
    return m_core.Select(*this, select, takeFocus);
}

bool CListContainerElementUI::Expand(bool expand)
{
    FrameScope frames;
    // Without an owner there is nothing to expand through, and the state is left as it was.
    if (m_core.owner == nullptr)
        return false;
    if (m_expanded == expand)
        return true;
    // The flag is set before the expandable check, so a plain item records the state without
    // asking the owner or sending anything.
    m_expanded = expand;
    if (!m_expandable)
        return true;
    // When the owner refuses, false is returned and no notification goes out.
    if (!m_core.owner->ExpandItem(m_core.index, expand))
        return false;
    if (m_manager != nullptr)
        m_manager->SendNotify(this, expand ? L"itemexpand" : L"itemcollapse");
    return true;
}

} // namespace SkinUI
