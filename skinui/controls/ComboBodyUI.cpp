/*
 * Holds the combo box's items while its drop-down is open, lent rather than owned. It inserts them
 * bound to itself, hands every removal to the combo box, and paints them with the list body's
 * painter in the combo box's item style.
 */
#include "ComboBodyUI.h"

#include "ComboUI.h"
#include "ListBodyUI.h"

namespace SkinUI {

CComboBodyUI::CComboBodyUI(CComboUI *owner) : m_owner(owner)
{
    // Removal from the body must never delete an item, since the items stay the combo box's.
    SetDeleteChildrenOnRemove(false);
}

// The items go back to the combo box before its pop-up ends: here they are only let go.
CComboBodyUI::~CComboBodyUI()
{
    // Both delete flags are cleared and the list emptied directly, so no item is deleted with the
    // body.
    m_deferredDelete = false;
    m_deleteChildrenOnRemove = false;
    m_items.Empty();
}

bool CComboBodyUI::AddAt(CControlUI *control, int index)
{
    // A null item, or one already here, is refused, so each item is listed at most once.
    if (control == nullptr || GetItemIndex(control) >= 0)
        return false;
    return BindAndInsert(control, index);
}

bool CComboBodyUI::Remove(CControlUI *control, bool doNotDelete)
{
    if (GetItemIndex(control) < 0)
        return false;
    // The combo box does the removal, deletion included.
    return m_owner->Remove(control, doNotDelete);
}

bool CComboBodyUI::RemoveAt(int index, bool doNotDelete)
{
    CControlUI *control = GetItemAt(index);
    return control != nullptr && Remove(control, doNotDelete);
}

void CComboBodyUI::RemoveAll()
{
    // An empty body does nothing; otherwise the combo box clears all its items, which lets go of
    // the ones lent here.
    if (GetCount() > 0)
        m_owner->RemoveAll();
}

void CComboBodyUI::LetGoOfItems()
{
    // The base removal is used directly, bypassing the combo box, and with delete-on-remove off.
    CVerticalLayoutUI::RemoveAll();
}

bool CComboBodyUI::DoPaint(HDC dc, const RECT &paintArea, CControlUI *stopControl)
{
    // Without an owner the items are painted with no item style.
    return CListBodyUI::PaintItems(*this, m_owner != nullptr ? m_owner->GetItemStyle() : nullptr,
                                   dc, paintArea, stopControl);
}

} // namespace SkinUI
