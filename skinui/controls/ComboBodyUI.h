#pragma once

#include "VerticalLayoutUI.h"

namespace SkinUI {

class CComboUI;

// The root of a combo box's pop-up: a vertical layout of the combo box's items that paints
// them as a list body does. The items stay the combo box's: it never deletes one itself, and
// hands a removal to the combo box.
class CComboBodyUI : public CVerticalLayoutUI
{
public:
    explicit CComboBodyUI(CComboUI *owner);
    ~CComboBodyUI() override;

    // The combo box's items are lent here while it holds them.
    bool AddAt(CControlUI *control, int index) override;
    // An item taken from here (by these, or by its own deletion, which asks its parent) is
    // taken from the combo box: the combo box keeps the account of its items, and an item it
    // still listed would be reached after it went.
    bool Remove(CControlUI *control, bool doNotDelete = false) override;
    bool RemoveAt(int index, bool doNotDelete = false) override;
    void RemoveAll() override;
    bool DoPaint(HDC dc, const RECT &paintArea, CControlUI *stopControl) override;

private:
    friend class CComboUI;
    friend class CComboWnd;

    // Lets go of the lent items, which stay the combo box's.
    void LetGoOfItems();

    CComboUI *m_owner;
};

} // namespace SkinUI
