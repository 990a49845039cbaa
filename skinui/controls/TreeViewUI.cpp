/*
 * Shows a tree as a flat list: every tree node and each of its descendants is a row of the
 * underlying list, placed after its parent in depth-first order. Adding a node also adds its child
 * nodes and binds each one. Binding subscribes the view to the node's double clicks, folder button
 * and check box, and gives the node the view's shared settings. Removing a node unbinds and
 * removes its whole subtree. Folder and check box notifications then show or hide descendant rows
 * and copy check states down the subtree, while per-node settings are stored for new nodes and
 * pushed to each node already listed.
 */
#include "TreeViewUI.h"

#include "CheckBoxUI.h"
#include "Delegate.h"
#include "FrameScope.h"
#include "ListHeaderUI.h"
#include "TreeNodeUI.h"
#include "ValueText.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const CTreeViewUI::kClassName = L"TreeView";

namespace {

// Bind and Unbind build these for the same view and handler, so each Remove is given a delegate
// built the same way as the one Add got.
typedef CDelegate<CTreeViewUI, &CTreeViewUI::OnItemDoubleClick> DoubleClickDelegate;
typedef CDelegate<CTreeViewUI, &CTreeViewUI::OnFolderChanged> FolderDelegate;
typedef CDelegate<CTreeViewUI, &CTreeViewUI::OnCheckBoxChanged> CheckBoxDelegate;

using ValueText::Is;

// Null for a null control and for any control whose GetInterface gives nothing for "TreeNode", so
// callers skip list items that are not tree nodes.
CTreeNodeUI *NodeOf(CControlUI *control)
{
    return control != nullptr ? static_cast<CTreeNodeUI *>(control->GetInterface(L"TreeNode"))
                              : nullptr;
}

// The node of a part of its row: part -> row -> node.
CTreeNodeUI *NodeOfPart(CControlUI *part)
{
    // A part without a parent, or a row without one, gives null.
    CControlUI *row = part != nullptr ? part->GetParent() : nullptr;
    return NodeOf(row != nullptr ? row->GetParent() : nullptr);
}

// The folder button and check box handlers act only on this message type and ignore all others.
bool IsSelectChanged(void *message)
{
    return static_cast<NotifyMessage *>(message)->type == L"selectchanged";
}

} // namespace

// An item min width of 0 leaves each node its own minimum width; folder buttons start shown, check
// boxes hidden, and the list header starts hidden.
CTreeViewUI::CTreeViewUI() : m_itemMinWidth(0), m_visibleFolderBtn(true), m_visibleCheckBtn(false)
{
    GetHeader()->SetVisible(false);
}

CTreeViewUI::~CTreeViewUI() = default;

const wchar_t *CTreeViewUI::GetClass() const
{
    return kClassName;
}

void *CTreeViewUI::GetInterface(const wchar_t *name)
{
    if (name != nullptr && wcscmp(name, kClassName) == 0)
        return this;
    return CListUI::GetInterface(name);
}

CTreeNodeUI *CTreeViewUI::NodeAt(int index) const
{
    return NodeOf(GetItemAt(index));
}

template <class Action> void CTreeViewUI::ForEachNode(Action action)
{
    // Walks the list rows, not the tree, so every node in the view is visited once whatever its
    // depth; rows that are not tree nodes are skipped.
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI *node = NodeAt(i))
            action(*node);
}

// ---- Nodes in and out ----

void CTreeViewUI::Bind(CTreeNodeUI *node)
{
    // The view subscribes to the node's row and its two parts, then copies in its current
    // settings, so a node added after SetVisibleFolderBtn, SetVisibleCheckBtn or SetItemMinWidth
    // matches the nodes already shown.
    node->NotifyListeners.Add(DoubleClickDelegate(this));
    node->GetFolderButton()->NotifyListeners.Add(FolderDelegate(this));
    node->GetCheckBox()->NotifyListeners.Add(CheckBoxDelegate(this));
    node->GetFolderButton()->SetVisible(m_visibleFolderBtn);
    node->GetCheckBox()->SetVisible(m_visibleCheckBtn);
    // A width of 0 means none was set, so the node keeps its own minimum width.
    if (m_itemMinWidth != 0)
        node->SetMinWidth(m_itemMinWidth);
    node->SetTreeView(this);
}

void CTreeViewUI::Unbind(CTreeNodeUI *node)
{
    // Undoes the subscriptions and the tree link of Bind; the part visibility and min width it set
    // stay on the node.
    node->NotifyListeners.Remove(DoubleClickDelegate(this));
    node->GetFolderButton()->NotifyListeners.Remove(FolderDelegate(this));
    node->GetCheckBox()->NotifyListeners.Remove(CheckBoxDelegate(this));
    node->SetTreeView(nullptr);
}

bool CTreeViewUI::Add(CControlUI *control)
{
    // Controls that are not tree nodes are refused here, unlike Remove, which passes them to the
    // list.
    CTreeNodeUI *node = NodeOf(control);
    if (node == nullptr)
        return false;
    // Bound only once the list holds it: a refused node stays with the tree that has it.
    if (!CListUI::Add(node))
        return false;
    // Children go in through Add too, so each is appended after its parent with its own subtree
    // after it: node A with children B and C, where B has child D, gives rows A, B, D, C. A child
    // that fails is skipped.
    Bind(node);
    for (int i = 0; i < node->GetCountChild(); ++i)
        Add(node->GetChildNode(i));
    return true;
}

bool CTreeViewUI::AddAt(CControlUI *control, int index)
{
    // False when any row of the subtree failed, though rows already inserted stay.
    return AddAtIndex(control, index) >= 0;
}

// Inserting at the item count appends, so that the last node of the list can get children.
int CTreeViewUI::AddAtIndex(CControlUI *control, int index)
{
    CTreeNodeUI *node = NodeOf(control);
    if (node == nullptr || index < 0 || index > GetCount())
        return -1;
    if (!CListUI::AddAt(node, index))
        return -1;
    Bind(node);
    // Each child's subtree starts where the previous one ended, and the result is the row just
    // after the whole subtree. Example: a node with two leaf children inserted at 1 goes to 1, its
    // children to 2 and 3, and 4 is returned; the rows that were at 1 and up move down by three.
    int next = index + 1;
    // A failing child gives -1, which ends the loop and becomes the result.
    for (int i = 0; i < node->GetCountChild() && next >= 0; ++i)
        next = AddAtIndex(node->GetChildNode(i), next);
    return next;
}

bool CTreeViewUI::AddBefore(CControlUI *control, CControlUI *existing)
{
    if (control == nullptr || existing == nullptr)
        return false;
    // The new subtree takes the existing node's row, pushing that node and everything after it
    // below the inserted rows.
    const int index = GetItemIndex(existing);
    return index >= 0 && AddAtIndex(control, index) >= 0;
}

// The subtree goes with the node: its rows leave the list, and the node leaves its parent.
void CTreeViewUI::RemoveDescendants(CTreeNodeUI *node, bool doNotDelete)
{
    // Last child first, and each child's subtree before the child itself, so rows leave the list
    // deepest first; the child lists of the nodes are not changed here.
    for (int i = node->GetCountChild() - 1; i >= 0; --i) {
        CTreeNodeUI *child = node->GetChildNode(i);
        RemoveDescendants(child, doNotDelete);
        Unbind(child);
        CListUI::Remove(child, doNotDelete);
    }
}

bool CTreeViewUI::Remove(CControlUI *control, bool doNotDelete)
{
    FrameScope frames;
    CTreeNodeUI *node = NodeOf(control);
    // Controls that are not tree nodes are removed as plain list items.
    if (node == nullptr)
        return CListUI::Remove(control, doNotDelete);
    // A node this list does not hold is left untouched, with its parent link kept.
    if (GetItemIndex(node) < 0)
        return false;
    // Detaching from the parent node first means a later expand or check of that parent no longer
    // reaches the removed rows.
    if (node->GetParentNode() != nullptr)
        node->GetParentNode()->RemoveChildNode(node);
    RemoveDescendants(node, doNotDelete);
    Unbind(node);
    return CListUI::Remove(node, doNotDelete);
}

bool CTreeViewUI::RemoveAt(int index, bool doNotDelete)
{
    FrameScope frames;
    CControlUI *control = GetItemAt(index);
    // An index with no item gives false; a node row takes its subtree with it.
    return control != nullptr && Remove(control, doNotDelete);
}

void CTreeViewUI::RemoveAll()
{
    FrameScope frames;
    CListUI::RemoveAll();
}

// ---- Expanding and checking ----

void CTreeViewUI::SetItemExpand(bool expand, CTreeNodeUI *node)
{
    FrameScope frames;
    // Each child row is shown or hidden; a child's own children follow only while its folder
    // button is not selected, so a collapsed subfolder keeps its rows hidden when an ancestor
    // expands.
    auto show = [this, expand](CTreeNodeUI &child) {
        child.SetVisible(expand);
        if (child.GetCountChild() > 0 && !child.GetFolderButton()->IsSelected())
            SetItemExpand(expand, &child);
    };
    // With no node, every row of the list gets the rule, top-level and nested alike.
    if (node == nullptr) {
        ForEachNode(show);
        return;
    }
    for (int i = 0; i < node->GetCountChild(); ++i)
        show(*node->GetChildNode(i));
}

bool CTreeViewUI::SetItemCheckBox(bool checked, CTreeNodeUI *node)
{
    // Unlike expanding, checking reaches every descendant whatever its folder state.
    auto check = [this, checked](CTreeNodeUI &child) {
        child.GetCheckBox()->SetSelected(checked, true);
        if (child.GetCountChild() > 0)
            SetItemCheckBox(checked, &child);
    };
    if (node == nullptr) {
        ForEachNode(check);
        // Always true, with or without a node.
        return true;
    }
    for (int i = 0; i < node->GetCountChild(); ++i)
        check(*node->GetChildNode(i));
    return true;
}

bool CTreeViewUI::OnCheckBoxChanged(void *message)
{
    if (!IsSelectChanged(message))
        return true;
    auto *checkBox = static_cast<NotifyMessage *>(message)->sender;
    if (CTreeNodeUI *node = NodeOfPart(checkBox))
        SetItemCheckBox(node->GetCheckBox()->IsSelected(), node);
    return true;
}

// A selected folder button means a collapsed node.
bool CTreeViewUI::OnFolderChanged(void *message)
{
    if (!IsSelectChanged(message))
        return true;
    if (CTreeNodeUI *node = NodeOfPart(static_cast<NotifyMessage *>(message)->sender)) {
        const bool expanded = !node->GetFolderButton()->IsSelected();
        // The node records its state first, then its subtree rows are shown or hidden to match.
        node->SetNodeExpanded(expanded);
        SetItemExpand(expanded, node);
    }
    return true;
}

bool CTreeViewUI::OnItemDoubleClick(void *message)
{
    auto *notify = static_cast<NotifyMessage *>(message);
    // Other message types give false, where the folder and check box handlers give true.
    if (notify->type != L"itemdbclick")
        return false;
    CTreeNodeUI *node = NodeOf(notify->sender);
    if (node == nullptr)
        return true;
    CCheckBoxUI *folder = node->GetFolderButton();
    // The folder button is toggled, then its new state is read back for the same expand steps
    // OnFolderChanged takes.
    folder->SetSelected(!folder->IsSelected(), true);
    node->SetNodeExpanded(!folder->IsSelected());
    SetItemExpand(!folder->IsSelected(), node);
    return true;
}

// ---- Settings for every node ----

void CTreeViewUI::SetVisibleFolderBtn(bool visible)
{
    FrameScope frames;
    m_visibleFolderBtn = visible;
    // The stored flag is what Bind gives nodes added later.
    ForEachNode([visible](CTreeNodeUI &node) { node.GetFolderButton()->SetVisible(visible); });
}

bool CTreeViewUI::GetVisibleFolderBtn() const
{
    return m_visibleFolderBtn;
}

void CTreeViewUI::SetVisibleCheckBtn(bool visible)
{
    FrameScope frames;
    m_visibleCheckBtn = visible;
    ForEachNode([visible](CTreeNodeUI &node) { node.GetCheckBox()->SetVisible(visible); });
}

bool CTreeViewUI::GetVisibleCheckBtn() const
{
    return m_visibleCheckBtn;
}

void CTreeViewUI::SetItemMinWidth(int width)
{
    // Stored even when 0, though Bind then gives new nodes nothing while existing nodes get 0
    // here.
    m_itemMinWidth = width;
    ForEachNode([width](CTreeNodeUI &node) { node.SetMinWidth(width); });
    Invalidate();
}

int CTreeViewUI::GetItemMinWidth() const
{
    return m_itemMinWidth;
}

void CTreeViewUI::SetItemTextColor(DWORD color)
{
    // Colours are not stored, so nodes added later keep their own colours.
    ForEachNode([color](CTreeNodeUI &node) { node.SetItemTextColor(color); });
}

void CTreeViewUI::SetItemHotTextColor(DWORD color)
{
    ForEachNode([color](CTreeNodeUI &node) { node.SetItemHotTextColor(color); });
}

void CTreeViewUI::SetSelItemTextColor(DWORD color)
{
    ForEachNode([color](CTreeNodeUI &node) { node.SetSelItemTextColor(color); });
}

void CTreeViewUI::SetSelItemHotTextColor(DWORD color)
{
    ForEachNode([color](CTreeNodeUI &node) { node.SetSelItemHotTextColor(color); });
}

void CTreeViewUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    // A null name or value is ignored.
    if (name == nullptr || value == nullptr)
        return;
    // Each name listed here goes to its setter; any other name goes to the list's own attributes.
    if (Is(name, L"visiblefolderbtn"))
        SetVisibleFolderBtn(ValueText::IsTrue(value));
    else if (Is(name, L"visiblecheckbtn"))
        SetVisibleCheckBtn(ValueText::IsTrue(value));
    else if (Is(name, L"itemminwidth"))
        SetItemMinWidth(ValueText::ReadInteger(value));
    else if (Is(name, L"itemtextcolor"))
        SetItemTextColor(ValueText::ReadHexColor(value));
    else if (Is(name, L"itemhottextcolor"))
        SetItemHotTextColor(ValueText::ReadHexColor(value));
    else if (Is(name, L"selitemtextcolor"))
        SetSelItemTextColor(ValueText::ReadHexColor(value));
    else if (Is(name, L"selitemhottextcolor"))
        SetSelItemHotTextColor(ValueText::ReadHexColor(value));
    else
        CListUI::SetAttribute(name, value);
}

} // namespace SkinUI
