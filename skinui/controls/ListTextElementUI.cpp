/*
 * Draws a list element's text in each column and keeps the links the markup painter reports. The
 * shown text comes from the owning list's text provider, else from the column texts, else from the
 * element's own text in column 0. DrawItemText resets the link count and draws each cell through
 * DrawCell, which hands out the link slots still free. It draws a vertical separator between
 * columns and then clears the unused slots. LinkAt and HandleLinkEvent use those rectangles
 * between paints for the hand cursor, the "link" notification and the hot link. Measuring uses the
 * columns' span as the preset width and forces a new measure when the span or the first column's
 * text changes.
 */
#include "ListTextElementUI.h"

#include "GdiPainter.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CListTextElementUI::kClassName = L"ListTextElement";

namespace {

// The span runs from the first column's left edge to the last one's right edge. Example: columns
// 0–100 and 100–250 give 250. With no columns it is 0, so measuring falls back to the text's own
// width.
int ColumnSpan(const ListItemStyle &style)
{
    const int count = style.columnCount;
    return count > 0 ? style.columns[count - 1].right - style.columns[0].left : 0;
}

} // namespace

CListTextElementUI::CListTextElementUI()
    : m_linkCount(0), m_links{}, m_hotLink(-1), m_lastMeasuredSpan(0)
{
}

CListTextElementUI::~CListTextElementUI()
{
    // The column texts are heap strings owned by the element.
    for (int i = 0; i < m_columnTexts.GetCount(); ++i)
        delete static_cast<CWideString *>(m_columnTexts[i]);
}

const wchar_t *CListTextElementUI::GetClass() const
{
    return kClassName;
}

void *CListTextElementUI::GetInterface(const wchar_t *name)
{
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CListLabelElementUI::GetInterface(name);
}

UINT CListTextElementUI::GetBehaviorFlags() const
{
    UINT flags = BehaviorListItem;
    // The hand-cursor behaviour is asked for only while the element is enabled and the last paint
    // found links.
    if (IsEnabled() && m_linkCount > 0)
        flags |= BehaviorSetCursor;
    return flags;
}

// The list the item's owner is, if it is one.
IListUI *CListTextElementUI::OwnerList() const
{
    // An owner that is not a list, such as a combo box, gives null, and then no text provider is
    // used.
    return dynamic_cast<IListUI *>(m_core.owner);
}

const wchar_t *CListTextElementUI::GetColumnText(int column) const
{
    auto *text = static_cast<CWideString *>(m_columnTexts.GetAt(column));
    return text != nullptr ? text->GetData() : nullptr;
}

void CListTextElementUI::SetColumnText(int column, const wchar_t *text)
{
    // Columns at or past kMaxColumns are ignored.
    if (column < 0 || column >= ListItemStyle::kMaxColumns)
        return;
    // Empty strings fill the array up to the column. Example: setting column 2 on an empty array
    // adds three. A failed Add returns before anything is set.
    while (m_columnTexts.GetCount() <= column)
        if (!m_columnTexts.Add(new CWideString))
            return;
    *static_cast<CWideString *>(m_columnTexts[column]) = text;
    // The new text changes both the measure and what is painted.
    m_needsMeasure = true;
    ListItemCore::InvalidateVisiblePart(*this);
}

// Without column texts the element's own text stands in the first column.
CWideString CListTextElementUI::GetShownText(int column)
{
    IListUI *list = OwnerList();
    IListTextProviderUI *provider = list != nullptr ? list->GetTextProvider() : nullptr;
    // A provider overrides the stored texts and is given the element's index in the list.
    if (provider != nullptr)
        return provider->GetItemText(this, m_core.index, column);
    // With no column texts, column 0 shows the element's own text and the other columns show
    // nothing.
    if (m_columnTexts.IsEmpty())
        return column == 0 ? m_text : CWideString();
    return CWideString(GetColumnText(column));
}

SIZE CListTextElementUI::MeasureDesiredSize(const ListItemStyle &style, SIZE available)
{
    const int span = ColumnSpan(style);
    const CWideString text = GetShownText(0);
    // The base cache does not track the column span or the shown text, so a change in either
    // forces a measure.
    const bool changed = span != m_lastMeasuredSpan || text != m_lastMeasuredText.GetData();
    const SIZE size = MeasuredSize(style, available, text.GetData(),
                                   m_fixedSize.cx > 0 ? m_fixedSize.cx : span, changed);
    // These are recorded only when a window exists, because without one nothing was measured and
    // the next call must still force.
    if (m_manager != nullptr) {
        m_lastMeasuredSpan = span;
        m_lastMeasuredText = text;
    }
    return size;
}

// Each text gets only the link slots the texts before it left free.
void CListTextElementUI::DrawCell(HDC dc, const RECT &rect, const CWideString &text, DWORD color,
                                  const ListItemStyle &style)
{
    // The slot count goes in as the number of free slots and comes back as the number of links
    // written.
    int slots = kMaxLinks - m_linkCount;
    ListItemCore::DrawStyledText(dc, m_manager, rect, text.GetData(), color, style,
                                 m_links + m_linkCount, m_linkNames + m_linkCount, &slots);
    // Links are counted only when the style shows html.
    if (style.showHtml)
        m_linkCount += slots;
}

// The style is the owner's, a list's or a combo box's alike. The rectangle is the element's
// own when it paints itself, and the face of a combo box that shows it as its selection.
void CListTextElementUI::DrawItemText(HDC dc, const RECT &rect)
{
    const ListItemStyle *owned = m_core.Style();
    if (owned == nullptr || m_manager == nullptr)
        return;
    const ListItemStyle &style = *owned;
    const DWORD color = m_core.TextColor(*this, style);
    // Links are collected afresh at each paint.
    m_linkCount = 0;
    // With no columns the whole padded rectangle is one cell. Otherwise each cell takes its
    // column's horizontal extent and the given rectangle's vertical extent.
    if (style.columnCount == 0) {
        DrawCell(dc, TextRect(rect, style), GetShownText(0), color, style);
    } else {
        for (int i = 0; i < style.columnCount; ++i) {
            RECT cell = {style.columns[i].left, rect.top, style.columns[i].right, rect.bottom};
            if (style.vLineSize > 0 && i != style.columnCount - 1) {
                // The separator sits at the cell's right edge, and the cell then gives up that
                // width. Example: a right edge of 100 and a line size of 2 put the line at x = 99,
                // and the cell ends at 98. The last column gets no separator.
                const int x = cell.right - style.vLineSize / 2;
                CGdiPainter::DrawLine(dc, RECT{x, cell.top, x, cell.bottom}, style.vLineSize,
                                      HslAdjustedColor(style.vLineColor));
                cell.right -= style.vLineSize;
            }
            DrawCell(dc, TextRect(cell, style), GetShownText(i), color, style);
        }
    }
    // Slots past the links found are emptied so GetLinkRect and GetLinkName show nothing stale for
    // them.
    for (int i = m_linkCount; i < kMaxLinks; ++i) {
        m_links[i] = RECT{0, 0, 0, 0};
        m_linkNames[i].Empty();
    }
}

int CListTextElementUI::LinkAt(const POINT &point) const
{
    // The first link in drawing order that holds the point wins.
    for (int i = 0; i < m_linkCount; ++i)
        if (PtInRect(&m_links[i], point))
            return i;
    return -1;
}

// True when the event ends here.
bool CListTextElementUI::HandleLinkEvent(ControlEvent &event)
{
    const int link = LinkAt(event.mousePoint);
    switch (event.type) {
    case EventSetCursor:
        // Away from a link the cursor is left to the base handler.
        if (link < 0)
            return false;
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return true;
    case EventButtonUp:
        // Releasing the mouse over a link on an enabled element sends "link" with the link's
        // index, and the event ends here.
        if (link < 0 || !IsEnabled())
            return false;
        if (m_manager != nullptr)
            m_manager->SendNotify(this, L"link", static_cast<WPARAM>(link));
        return true;
    case EventMouseMove:
        // Repaints only when the hot link actually changes. It returns false so the base still
        // keeps the item's hot state.
        if (m_linkCount > 0 && link != m_hotLink) {
            m_hotLink = link;
            ListItemCore::InvalidateVisiblePart(*this);
        }
        return false;
    case EventMouseLeave:
        if (m_hotLink < 0)
            return false;
        // While the pointer is still inside the hot link's rectangle, the element keeps its hot
        // link, adds itself as a mouse-leave listener and ends the event. Otherwise the hot link
        // is cleared, repainted and the listener removed.
        if (m_hotLink < m_linkCount && PtInRect(&m_links[m_hotLink], event.mousePoint)) {
            if (m_manager != nullptr)
                m_manager->AddMouseLeaveListener(this);
            return true;
        }
        m_hotLink = -1;
        ListItemCore::InvalidateVisiblePart(*this);
        if (m_manager != nullptr)
            m_manager->RemoveMouseLeaveListener(this);
        return false;
    default:
        return false;
    }
}

void CListTextElementUI::DoEvent(ControlEvent &event)
{
    // While the mouse is disabled, mouse events go to the owning list, or to the base handler when
    // the owner is not a list.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (IListUI *list = OwnerList())
            list->DoEvent(event);
        else
            CListLabelElementUI::DoEvent(event);
        return;
    }
    if (!HandleLinkEvent(event))
        CListLabelElementUI::DoEvent(event);
}

} // namespace SkinUI
