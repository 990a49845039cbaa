/*
 * A list element that lays its children out in a row along the owner's columns and draws the
 * column lines between them. Placement and painting both read the owner's item style: without one,
 * placement falls back to the container rules and nothing is painted.
 */
#include "ListHBoxElementUI.h"

#include "FrameScope.h"
#include "GdiPainter.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CListHBoxElementUI::kClassName = L"ListHBoxElement";

const wchar_t *CListHBoxElementUI::GetClass() const
{
    return kClassName;
}

void *CListHBoxElementUI::GetInterface(const wchar_t *name)
{
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CListContainerElementUI::GetInterface(name);
}

// Without columns every child covers the element; with columns child k takes column k, and
// children past the last column are not placed.
void CListHBoxElementUI::SetPos(RECT rect, bool invalidate)
{
    FrameScope frames;
    const ListItemStyle *style = m_core.Style();
    // Without a style the container rules place the children.
    if (style == nullptr) {
        CContainerUI::SetPos(rect, invalidate);
        return;
    }
    // The element's own rectangle is set first, since the children's places are read from
    // m_itemRect.
    LifeCheck life(this);
    CControlUI::SetPos(rect, invalidate);
    // Its size listeners may have taken it away: with the delete operator, it is destroyed.
    if (life.IsGone())
        return;
    // Counts only placed children, so a skipped child uses up no column.
    int column = 0;
    for (int i = 0; i < m_items.GetCount(); ++i) {
        CControlUI *child = ChildToLayOut(i);
        if (child == nullptr)
            continue;
        const RECT padding = child->GetPadding();
        RECT place = {m_itemRect.left + padding.left, m_itemRect.top + padding.top,
                      m_itemRect.right - padding.right, m_itemRect.bottom - padding.bottom};
        // Columns are taken as they stand: column 1 at 100..200, padding 2 each side and line size
        // 1 give the child 102..197.
        if (style->columnCount > 0) {
            if (column >= style->columnCount)
                continue;
            const RECT &cell = style->columns[column];
            place.left = cell.left + padding.left;
            place.right = cell.right - padding.right;
            if (style->vLineSize > 0 && column != style->columnCount - 1)
                place.right -= style->vLineSize;
            ++column;
        }
        child->SetPos(place, false);
    }
}

bool CListHBoxElementUI::DoPaint(HDC dc, const RECT &paintArea, CControlUI *stopControl)
{
    const ListItemStyle *style = m_core.Style();
    if (style == nullptr)
        return true;
    m_core.PaintBackground(*this, dc, m_bkImage);
    if (style->vLineSize > 0) {
        // One line for each column but the last: three columns, two lines.
        for (int i = 0; i + 1 < style->columnCount; ++i) {
            // Centred in the room the child leaves: right edge 200 and line size 4 give x 198.
            const int x = style->columns[i].right - style->vLineSize / 2;
            CGdiPainter::DrawLine(dc, RECT{x, m_itemRect.top, x, m_itemRect.bottom},
                                  style->vLineSize, HslAdjustedColor(style->vLineColor));
        }
    }
    return CContainerUI::DoPaint(dc, paintArea, stopControl);
}

} // namespace SkinUI
