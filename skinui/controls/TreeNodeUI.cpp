/*
 * Builds a node of a tree that is shown as a flat list. Each node is a list element whose first
 * child is a horizontal row of an indenting dot line, a folder check box, an optional check box
 * and an option button that carries the text. Child nodes are kept in m_childNodes and, while the
 * node belongs to a tree view, are also placed in that view's list directly after the parent's
 * whole subtree, so the list order is a depth-first walk. PrepareChild links a child in by
 * deepening its indent, sharing the option group and copying the tree view pointer. The colour
 * setters store text colours that Select and the mouse enter and leave events apply to the option
 * button.
 */
#include "TreeNodeUI.h"

#include "FrameScope.h"
#include "CheckBoxUI.h"
#include "HorizontalLayoutUI.h"
#include "TreeViewUI.h"
#include "ValueText.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CTreeNodeUI::kClassName = L"TreeNode";

namespace {

const int kNodeHeight = 18;
const int kNodeWidth = 250;
const int kDotLineWidth = 2;
const int kCheckBoxWidth = 18;

using ValueText::Is;

CTreeNodeUI *NodeOf(CControlUI *control)
{
    // Finds a node through its interface, giving null for any control that does not answer to
    // "TreeNode".
    return control != nullptr ? static_cast<CTreeNodeUI *>(control->GetInterface(L"TreeNode"))
                              : nullptr;
}

} // namespace

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI *parent)
    : m_nodeExpanded(true), m_itemTextColor(0), m_itemHotTextColor(0), m_selItemTextColor(0),
      m_selItemHotTextColor(0), m_treeView(nullptr), m_row(new CHorizontalLayoutUI),
      m_folderButton(new CCheckBoxUI), m_dotLine(new CLabelUI), m_checkBox(new CCheckBoxUI),
      m_itemButton(new COptionUI), m_parentNode(nullptr)
{
    SetFixedHeight(kNodeHeight);
    SetFixedWidth(kNodeWidth);
    // The folder button is square, as wide as the 18-pixel row is high.
    m_folderButton->SetFixedWidth(GetFixedHeight());
    m_dotLine->SetFixedWidth(kDotLineWidth);
    m_dotLine->SetVisible(false);
    m_checkBox->SetFixedWidth(kCheckBoxWidth);
    m_checkBox->SetVisible(false);
    m_itemButton->SetAttribute(L"align", L"left");
    m_itemButton->SetMouseEnabled(false);
    if (parent != nullptr) {
        // A node built with a parent takes over its dot line visibility and one more indent step,
        // but it is not entered into the parent's m_childNodes here.
        m_dotLine->SetVisible(parent->m_dotLine->IsVisible());
        m_dotLine->SetFixedWidth(parent->m_dotLine->GetFixedWidth() + kIndent);
        m_parentNode = parent;
    }
    m_row->Add(m_dotLine);
    m_row->Add(m_folderButton);
    m_row->Add(m_checkBox);
    m_row->Add(m_itemButton);
    // The row is the node's first container child; child nodes live in m_childNodes, not in the
    // container.
    CContainerUI::AddAt(m_row, 0);
}

// A node that goes first lets its children go; one that goes after its parent leaves it.
// Children that no tree view's list holds (a node built or kept outside a tree view) have
// no other owner and go with the node.
CTreeNodeUI::~CTreeNodeUI()
{
    ReleaseFromTree();
    for (int i = 0; i < m_childNodes.GetCount(); ++i) {
        CTreeNodeUI *child = GetChildNode(i);
        // Cleared first, so a child deleted below does not call RemoveChildNode on this node and
        // change m_childNodes while the loop is walking it.
        child->m_parentNode = nullptr;
        if (child->m_treeView != nullptr)
            continue;
        // Bound to the manager first, so that what its subtree registered is undone.
        if (m_manager != nullptr)
            child->SetManager(m_manager, nullptr, false);
        child->Delete();
    }
    m_childNodes.Empty();
    // Once the children are handled, the node takes itself out of its parent's list, so the parent
    // keeps no pointer to it.
    if (m_parentNode != nullptr)
        m_parentNode->RemoveChildNode(this);
}

const wchar_t *CTreeNodeUI::GetClass() const
{
    return kClassName;
}

void *CTreeNodeUI::GetInterface(const wchar_t *name)
{
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CListContainerElementUI::GetInterface(name);
}

CTreeNodeUI *CTreeNodeUI::GetChildNode(int index) const
{
    return static_cast<CTreeNodeUI *>(m_childNodes.GetAt(index));
}

CTreeNodeUI *CTreeNodeUI::GetLastDescendant()
{
    CTreeNodeUI *last = this;
    // Follows the last child at each level: with children B and C, and C holding D, the result is
    // D; a node without children gives itself.
    while (last->GetCountChild() > 0)
        last = last->GetChildNode(last->GetCountChild() - 1);
    return last;
}

// The list keeps its items' indexes, so a node finds its place without searching the list.
int CTreeNodeUI::GetTreeIndex() const
{
    if (m_treeView == nullptr)
        return -1;
    auto *self = const_cast<CTreeNodeUI *>(this);
    // The cached index from GetIndex is checked first, and the list is searched only when that
    // index is stale.
    if (m_treeView->GetItemAt(GetIndex()) == self)
        return GetIndex();
    return m_treeView->GetItemIndex(self);
}

// ---- Children ----

void CTreeNodeUI::PrepareChild(CTreeNodeUI *child)
{
    child->m_dotLine->SetVisible(true);
    // Each level adds kIndent to the dot line width: the child of a node whose line is 2 pixels
    // wide gets 2 + kIndent.
    child->m_dotLine->SetFixedWidth(m_dotLine->GetFixedWidth() + kIndent);
    child->m_parentNode = this;
    // The child's option button joins its parent's group.
    child->m_itemButton->SetGroup(m_itemButton->GetGroup().GetData());
    child->m_treeView = m_treeView;
}

bool CTreeNodeUI::Add(CControlUI *control)
{
    // Class names match without regard to case; any other control goes into the container after
    // the row, outside the tree.
    if (control != nullptr && _wcsicmp(control->GetClass(), kClassName) == 0)
        return AddChildNode(static_cast<CTreeNodeUI *>(control));
    return CContainerUI::AddAt(control, GetCount());
}

// In a tree view the child is shown right after the last node of this node's subtree.
bool CTreeNodeUI::AddChildNode(CTreeNodeUI *child)
{
    if (NodeOf(child) == nullptr)
        return false;
    PrepareChild(child);
    // Example: a node at tree index 3 whose subtree ends at index 5 puts the child at 6. When the
    // insertion fails, the parent link is cut again and the child is not entered in m_childNodes.
    if (m_treeView != nullptr &&
        m_treeView->AddAtIndex(child, GetLastDescendant()->GetTreeIndex() + 1) < 0) {
        child->m_parentNode = nullptr;
        return false;
    }
    m_childNodes.Add(child);
    return true;
}

bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI *child)
{
    const int index = m_childNodes.Find(child);
    if (index < 0)
        return false;
    // Only the link is cut; the child is neither deleted nor taken out of the tree view.
    m_childNodes.Remove(index);
    child->m_parentNode = nullptr;
    return true;
}

// A child appended goes before whatever follows this node's whole subtree in the tree
// view; one inserted goes before the child whose place it takes.
bool CTreeNodeUI::AddAt(CControlUI *control, int index)
{
    CTreeNodeUI *child = NodeOf(control);
    if (child == nullptr)
        return false;
    CControlUI *before = nullptr;
    // With no child at index the child is appended, and the list item that follows this node's
    // whole subtree, if there is one, is the one it goes before.
    if (m_childNodes.GetAt(index) == nullptr) {
        if (m_treeView != nullptr)
            before = m_treeView->GetItemAt(GetLastDescendant()->GetTreeIndex() + 1);
        m_childNodes.Add(child);
    } else {
        before = GetChildNode(index);
        m_childNodes.InsertAt(index, child);
    }
    PrepareChild(child);
    if (m_treeView == nullptr)
        return true;
    // A null before means the subtree ends the list, so the child goes at its end.
    return before != nullptr ? m_treeView->AddBefore(child, before) : m_treeView->Add(child);
}

// ---- Selection, events and colours ----

bool CTreeNodeUI::Select(bool select, bool takeFocus)
{
    FrameScope frames;
    const bool result = CListContainerElementUI::Select(select, takeFocus);
    // The colour follows the selection state the base call leaves, whatever result that call
    // gives.
    m_itemButton->SetTextColor(IsSelected() ? m_selItemTextColor : m_itemTextColor);
    return result;
}

void CTreeNodeUI::FollowMouse(bool entering)
{
    DWORD color;
    // A disabled node shows the item button's disabled colour. On entering, the selected hot
    // colour is used only when the node is selected and that colour is not 0, else the hot colour.
    // On leaving a selected node whose selected colour is 0, the current colour is kept.
    if (!IsEnabled())
        color = m_itemButton->GetDisabledTextColor();
    else if (entering)
        color =
            IsSelected() && m_selItemHotTextColor != 0 ? m_selItemHotTextColor : m_itemHotTextColor;
    else if (!IsSelected())
        color = m_itemTextColor;
    else if (m_selItemTextColor != 0)
        color = m_selItemTextColor;
    else
        return;
    m_itemButton->SetTextColor(color);
}

void CTreeNodeUI::DoEvent(ControlEvent &event)
{
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        // While the node ignores the mouse, mouse events go to its owner, or to the container's
        // handling when it has none.
        if (m_core.owner != nullptr)
            m_core.owner->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return;
    }
    CControlUI::LifeCheck life(this);
    CListContainerElementUI::DoEvent(event);
    // A handler of the item's own notifications may have deleted the node.
    if (life.IsGone())
        return;
    if (event.type == EventDoubleClick && IsEnabled()) {
        // The repaint runs only when NotifyAndStay gives true.
        if (NotifyAndStay(L"itemdbclick"))
            ListItemCore::InvalidateVisiblePart(*this);
    } else if (event.type == EventMouseEnter) {
        FollowMouse(true);
    } else if (event.type == EventMouseLeave) {
        FollowMouse(false);
    }
}

void CTreeNodeUI::SetItemTextColor(DWORD color)
{
    m_itemTextColor = color;
    // The plain colour is shown at once; the other three setters only repaint, and their colours
    // take effect at the next select or mouse change.
    m_itemButton->SetTextColor(color);
}

void CTreeNodeUI::SetItemHotTextColor(DWORD color)
{
    m_itemHotTextColor = color;
    ListItemCore::InvalidateVisiblePart(*this);
}

void CTreeNodeUI::SetSelItemTextColor(DWORD color)
{
    m_selItemTextColor = color;
    ListItemCore::InvalidateVisiblePart(*this);
}

void CTreeNodeUI::SetSelItemHotTextColor(DWORD color)
{
    m_selItemHotTextColor = color;
    ListItemCore::InvalidateVisiblePart(*this);
}

void CTreeNodeUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (Is(name, L"text"))
        m_itemButton->SetText(value);
    else if (Is(name, L"horizattr"))
        m_row->SetAttributeList(value);
    else if (Is(name, L"dotlineattr"))
        m_dotLine->SetAttributeList(value);
    else if (Is(name, L"folderattr"))
        m_folderButton->SetAttributeList(value);
    else if (Is(name, L"checkboxattr"))
        m_checkBox->SetAttributeList(value);
    else if (Is(name, L"itemattr"))
        m_itemButton->SetAttributeList(value);
    else if (Is(name, L"itemtextcolor"))
        SetItemTextColor(ValueText::ReadHexColor(value));
    else if (Is(name, L"itemhottextcolor"))
        SetItemHotTextColor(ValueText::ReadHexColor(value));
    else if (Is(name, L"selitemtextcolor"))
        SetSelItemTextColor(ValueText::ReadHexColor(value));
    else if (Is(name, L"selitemhottextcolor"))
        SetSelItemHotTextColor(ValueText::ReadHexColor(value));
    else
        CListContainerElementUI::SetAttribute(name, value);
}

} // namespace SkinUI
