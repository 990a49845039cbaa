/*
 * Implements the base control of a skinned UI tree: its rectangle, visibility, enabled and focus
 * state, text, tooltip and custom attributes, and its links to a parent, a window manager and one
 * "cover" control placed and painted over it. Deletion is deferred while a FrameScope is active:
 * Delete detaches the control and hands it to FrameScope, while DeleteNow runs the destroy
 * listeners first and then deletes, and operator delete also defers freeing the memory. LifeCheck
 * guards form a list headed in the control, and the control clears each guard's pointer when its
 * deletion starts, so code that calls listeners or notifications can stop once the control went.
 * Geometry and visibility setters push layout requests up through MarkParentNeedsLayout to the
 * manager; SetPos fires the size listeners, invalidates and places the cover; and Event runs the
 * listeners before DoEvent, which passes unhandled events up the parent chain.
 */
#include "ControlUI.h"

#include "ContainerUI.h"
#include "ControlState.h"
#include "FrameScope.h"
#include "ListInterfaces.h"
#include "WindowManagerUI.h"

#include <initializer_list>

namespace SkinUI {

// GetClass returns this name, and the base GetInterface answers only to it.
const wchar_t *const CControlUI::kClassName = L"Control";

namespace {

// Truncates toward zero: a ratio of 0.5 with length 101 gives 50, and -0.5 with 101 gives -50.
int TruncatedProduct(double ratio, int length)
{
    return static_cast<int>(ratio * length);
}

// The minimum is applied first, so when the minimum exceeds the maximum the maximum wins: Clamp(5,
// 10, 8) gives 8.
int Clamp(int value, int minimum, int maximum)
{
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    return value;
}

} // namespace

// m_maxSize starts at 9999 in both directions, and m_needsLayout starts true so the control's
// first layout pass places it.
CControlUI::CControlUI()
    : m_manager(nullptr), m_parent(nullptr), m_cover(nullptr), m_needsLayout(true),
      m_menuEnabled(false), m_itemRect{0, 0, 0, 0}, m_padding{0, 0, 0, 0}, m_floatOffset{0, 0},
      m_fixedSize{0, 0}, m_minSize{0, 0}, m_maxSize{9999, 9999}, m_visible(true),
      m_inheritedVisible(true), m_enabled(true), m_mouseEnabled(true), m_keyboardEnabled(true),
      m_focused(false), m_float(false), m_firingSizeListeners(false), m_shortcut(0), m_tag(0),
      m_bkColor1(0), m_bkColor2(0), m_bkColor3(0), m_borderColor(0), m_focusBorderColor(0),
      m_colorHsl(false), m_borderStyle(0),
      m_toolTipWidth(300), m_borderRound{0, 0}, m_paintRect{0, 0, 0, 0}, m_borderSize{0, 0, 0, 0},
      m_customAttributes(83)
{
}

void CControlUI::Delete()
{
    // Checked first so that a Delete reached during destruction only unlinks the control and never
    // schedules or runs a second deletion.
    if (m_destroying) {
        // Its destruction runs already (Delete from one of its destroy listeners, say), and
        // frees it: it only leaves its parent and window now.
        ReleaseFromTree();
        return;
    }
    // A deletion is already scheduled, so a repeated Delete does nothing.
    if (m_deleteLater)
        return;
    // With no frame on the stack, the listeners run and the control is freed right away.
    if (!FrameScope::IsActive()) {
        DeleteNow();
        return;
    }
    // The flag is set before ReleaseFromTree so that SetManager joins no window; guards up the
    // stack see the control as gone, and from here only destroy listeners may run.
    m_deleteLater = true;
    ClearLifeChecks();
    CloseListenersButDestroy();
    DestroyListeners.EndInvocations();
    ReleaseFromTree();
    FrameScope::DeleteLater(this);
}

// The destroy listeners run before anything of the control is destroyed, under a frame of
// the framework: one may delete the control itself, with Delete or the delete operator, and
// then the control is left to that deletion.
void CControlUI::DeleteNow()
{
    // Cleared so that a Delete from a destroy listener takes the deferred path again and is
    // noticed below, and so the destructor cancels nothing.
    m_deleteLater = false;
    m_deleting = true;
    // The listeners run at most once; inside this frame, a listener's delete or Delete leaves the
    // rest of the deletion to that call.
    if (!m_destroyListenersRan) {
        FrameScope frames;
        LifeCheck life(this);
        InvokeDestroyListeners();
        if (life.IsGone() || m_deleteLater)
            return;
    }
    // Set before delete so that code reached from the destructor sees the control as in
    // destruction.
    m_destroying = true;
    delete this;
}

void *CControlUI::operator new(size_t size)
{
    return ::operator new(size);
}

void CControlUI::operator delete(void *storage)
{
    // While a frame is active the memory stays allocated until FrameScope frees it, so code still
    // running in a deleted control's methods does not touch freed storage.
    if (FrameScope::IsActive())
        FrameScope::FreeLater(storage);
    else
        ::operator delete(storage);
}

CControlUI::~CControlUI()
{
    m_destroying = true;
    // A deletion that is still scheduled is cancelled so FrameScope does not delete the control a
    // second time.
    if (m_deleteLater)
        FrameScope::CancelDelete(this);
    ClearLifeChecks();
    // m_cover is cleared before the cover is deleted, so the cover's release finds no cover link
    // left in this control.
    if (m_cover) {
        CControlUI *cover = m_cover;
        m_cover = nullptr;
        cover->Delete();
    }
    // Each value is a CWideString allocated by StoreCustomAttribute and owned by the map.
    for (int i = 0; i < m_customAttributes.GetSize(); ++i)
        delete static_cast<CWideString *>(
            m_customAttributes.Find(m_customAttributes.GetKeyAt(i), false));
    m_customAttributes.RemoveAll();
    // This runs the destroy listeners only when DeleteNow did not, for example after a plain
    // delete.
    InvokeDestroyListeners();
    ReleaseFromTree();
    m_manager = nullptr;
    m_parent = nullptr;
}

namespace {

// A list or a combo box keeps its own account of its items (the selection, tree nodes, the
// items it lends its open drop-down), so it is the one that lets an item go.
IContainerUI *HolderOf(CControlUI *control, CControlUI *parent)
{
    // An item counts as held by its owner only when the owner's container really lists it (index 0
    // or more); otherwise the parent's container interface is used, which is null when the parent
    // is no container.
    if (auto *item = static_cast<IListItemUI *>(control->GetInterface(L"IListItem"))) {
        if (auto *owner = dynamic_cast<CControlUI *>(item->GetOwner())) {
            auto *holder = static_cast<IContainerUI *>(owner->GetInterface(L"IContainer"));
            if (holder != nullptr && holder->GetItemIndex(control) >= 0)
                return holder;
        }
    }
    return static_cast<IContainerUI *>(parent->GetInterface(L"IContainer"));
}

} // namespace

void CControlUI::ReleaseFromTree()
{
    // The control first leaves any cleanup queue, so that queue does not reach it after it is
    // freed.
    if (m_cleanupQueue)
        m_cleanupQueue->TakeOffCleanup(this);
    if (CControlUI *parent = m_parent) {
        // A cover is no container item, so only the parent's link to it is cleared.
        if (parent->m_cover == this) {
            parent->m_cover = nullptr;
        } else if (IContainerUI *holder = HolderOf(this, parent)) {
            holder->Remove(this, true);
        }
    }
    // Whatever links remain are dropped here, which releases the control from its window through
    // SetManager.
    if (m_manager || m_parent)
        SetManager(nullptr, nullptr, false);
}

void CControlUI::InvokeDestroyListeners()
{
    // The flag makes the listeners run once, whichever of DeleteNow and the destructor reaches
    // this first.
    if (m_destroyListenersRan)
        return;
    m_destroyListenersRan = true;
    // What its destroy listeners do may still reach the control (it stays in its tree while
    // they run), but only they run now.
    CloseListenersButDestroy();
    DestroyListeners.Invoke(this);
}

// No further listener of the control runs but those of its destruction: to the application it
// is gone.
void CControlUI::CloseListenersButDestroy()
{
    for (CDelegateList *listeners : {&InitListeners, &SizeListeners, &EventListeners,
                                     &NotifyListeners, &PaintListeners, &PostPaintListeners})
        listeners->Close();
}

void CControlUI::ClearLifeChecks()
{
    // Each guard on the list loses its pointer, and the head is reset so that the guards'
    // destructors, which return early on a null control, never touch this control.
    for (LifeCheck *check = m_lifeChecks; check; check = check->m_next)
        check->m_control = nullptr;
    m_lifeChecks = nullptr;
}

// The guard pushes itself onto the head of the control's list; with a null control it is inert.
CControlUI::LifeCheck::LifeCheck(CControlUI *control)
    : m_control(control), m_next(control ? control->m_lifeChecks : nullptr)
{
    if (control)
        control->m_lifeChecks = this;
}

CControlUI::LifeCheck::~LifeCheck()
{
    if (!m_control)
        return;
    // The guard searches the list for itself instead of assuming it is the head, so guards may end
    // in any order.
    for (LifeCheck **link = &m_control->m_lifeChecks; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            return;
        }
    }
}

// Returns false when the notification's handlers deleted the control or moved it to another window
// or out of any; with no manager nothing is sent and the result is true.
bool CControlUI::NotifyAndStay(const wchar_t *type, WPARAM wParam, LPARAM lParam)
{
    CWindowManagerUI *manager = m_manager;
    if (!manager)
        return true;
    FrameScope frames;
    LifeCheck life(this);
    manager->SendNotify(this, type, wParam, lParam, false);
    return !life.IsGone() && m_manager == manager;
}

// ---- Identity and tree ----

const CWideString &CControlUI::GetName() const
{
    return m_name;
}

// The manager's name index follows the name: the control is found under its present name
// only.
void CControlUI::SetName(const wchar_t *name)
{
    // A null name counts as empty, and an unchanged name leaves the index alone.
    if (m_name == (name ? name : L""))
        return;
    // The old name is copied before it is overwritten so the manager can drop the entry under that
    // key.
    const CWideString oldName = m_name;
    m_name = name;
    if (m_manager)
        m_manager->IndexName(this, oldName.GetData());
}

const wchar_t *CControlUI::GetClass() const
{
    return kClassName;
}

void *CControlUI::GetInterface(const wchar_t *name)
{
    // Derived controls answer to more names; the base answers to its class name only and returns
    // null for a null name.
    if (name && wcscmp(name, kClassName) == 0)
        return this;
    return nullptr;
}

UINT CControlUI::GetBehaviorFlags() const
{
    return 0;
}
HWND CControlUI::GetNativeWindow() const
{
    return nullptr;
}
bool CControlUI::Activate()
{
    FrameScope frames;
    // Activation succeeds only for a control that is both visible and enabled.
    return IsVisible() && IsEnabled();
}
CWindowManagerUI *CControlUI::GetManager() const
{
    return m_manager;
}

// A control that leaves a window (to another one, or out of any) leaves nothing in it, as if
// it had been deleted there: that window would otherwise reach it after the control was
// deleted, or the control would reach the window after it went. It has no focus in the
// window it goes to, and is found there by its name.
void CControlUI::SetManager(CWindowManagerUI *manager, CControlUI *parent, bool initialise)
{
    FrameScope frames;
    // A control on its way to deletion joins no window again.
    if (m_deleteLater)
        manager = nullptr;
    // The cover follows into the same window first, with this control as its parent.
    if (m_cover)
        m_cover->SetManager(manager, this, initialise);
    // Release and focus loss happen only when the control had a window and the new one differs:
    // moving from window A to B releases in A and binds in B, while passing A again does neither.
    if (IsLeaving(manager)) {
        m_manager->ReleaseControl(this);
        m_focused = false;
    }
    // This is computed before m_manager is overwritten, since it compares against the old window.
    const bool joining = manager != nullptr && manager != m_manager;
    m_manager = manager;
    m_parent = parent;
    if (joining)
        manager->BindControl(this);
    // Init runs only when asked for and a parent is given, so a root or a detached control is not
    // initialised here.
    if (initialise && parent)
        Init();
}

bool CControlUI::IsLeaving(const CWindowManagerUI *manager) const
{
    return m_manager != nullptr && manager != m_manager;
}

CControlUI *CControlUI::GetParent() const
{
    return m_parent;
}
bool CControlUI::IsHeld() const
{
    // True while anything still links to or is about to free the control; SetCover refuses such
    // controls, so a control is never the cover of two holders.
    return GetParent() != nullptr || (m_manager != nullptr && m_manager->GetRoot() == this) ||
           m_cleanupQueue != nullptr || m_deleteLater || m_deleting || m_destroying;
}

CControlUI *CControlUI::GetCover() const
{
    return m_cover;
}

// A cover given before the control has a manager is bound when the control is: SetManager
// passes the manager down to the cover.
void CControlUI::SetCover(CControlUI *cover)
{
    FrameScope frames;
    // Setting the same cover, or one already held elsewhere, is ignored.
    if (cover == m_cover || (cover != nullptr && cover->IsHeld()))
        return;
    // The previous cover is deleted, not just detached.
    if (m_cover)
        m_cover->Delete();
    m_cover = cover;
    if (!cover)
        return;
    cover->m_parent = this;
    // Without a manager the cover is only linked, and SetManager binds it later.
    if (m_manager)
        m_manager->InitControls(cover, this);
    // A hidden control passes its hidden state to the new cover; a visible one asks for a layout
    // pass that will place the cover.
    if (!IsVisible()) {
        cover->SetInheritedVisible(false);
    } else {
        m_needsLayout = true;
        Invalidate();
        if (m_manager)
            m_manager->MarkNeedsLayout();
    }
}

const CWideString &CControlUI::GetText() const
{
    return m_text;
}

void CControlUI::SetText(const wchar_t *text)
{
    FrameScope frames;
    // Null text counts as empty, and unchanged text does not repaint.
    if (m_text == (text ? text : L""))
        return;
    m_text = text;
    Invalidate();
}

// ---- Geometry ----

const RECT &CControlUI::GetPos() const
{
    return m_itemRect;
}

RECT CControlUI::GetRelativePos() const
{
    // Without a parent the result is an empty rectangle, not the window position.
    if (!m_parent)
        return RECT{0, 0, 0, 0};
    // Example: a control at left 110, top 60 inside a parent at 100, 50 yields left 10, top 10.
    RECT rect = m_itemRect;
    const RECT &parentRect = m_parent->GetPos();
    OffsetRect(&rect, -parentRect.left, -parentRect.top);
    return rect;
}

RECT CControlUI::GetClientPos() const
{
    return m_itemRect;
}

bool CControlUI::ClipToAncestors(RECT &rect, bool checkVisible) const
{
    // The rectangle is narrowed by each ancestor up to the root; it returns false as soon as the
    // area is empty, or, when asked, an ancestor is hidden.
    for (CControlUI *ancestor = m_parent; ancestor; ancestor = ancestor->GetParent()) {
        if (checkVisible && !ancestor->IsVisible())
            return false;
        if (!IntersectRect(&rect, &rect, &ancestor->GetPos()))
            return false;
    }
    return true;
}

void CControlUI::InvalidateClipped(RECT area)
{
    // Unlike Invalidate, this also skips the repaint when any ancestor is hidden.
    if (ClipToAncestors(area, true) && m_manager)
        m_manager->Invalidate(area);
}

bool CControlUI::PassOnMouseWhenDisabled(ControlEvent &event)
{
    // Only mouse events of a mouse-disabled control are passed on; the parent's DoEvent receives
    // them without its event listeners, and a root falls back to the base handling.
    if (IsMouseEnabled() || !IsMouseEvent(event.type))
        return false;
    if (m_parent != nullptr)
        m_parent->DoEvent(event);
    else
        CControlUI::DoEvent(event);
    // True tells the caller the event was already handled elsewhere.
    return true;
}

bool CControlUI::TrackHotState(const ControlEvent &event, UINT &state)
{
    const bool inside = PtInRect(&m_itemRect, event.mousePoint) != FALSE;
    // On entering, the hot state is set only for an enabled control under the pointer, and the
    // result is always false.
    if (event.type == EventMouseEnter) {
        if (inside && IsEnabled()) {
            state |= StateHot;
            Invalidate();
        }
        return false;
    }
    // Any other event with the pointer inside keeps the control tracked for a mouse-leave and
    // returns true.
    if (inside) {
        if (m_manager != nullptr)
            m_manager->AddMouseLeaveListener(this);
        return true;
    }
    // Outside, the hot state is dropped and tracking ends.
    if (IsEnabled()) {
        state &= ~StateHot;
        Invalidate();
    }
    if (m_manager != nullptr)
        m_manager->RemoveMouseLeaveListener(this);
    return false;
}

void CControlUI::SetPos(RECT rect, bool invalidate)
{
    FrameScope frames;
    // An inverted rectangle collapses to zero width or height.
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;

    // The old area is repainted along with the new one; on first placement the old area is empty,
    // so the new one is used.
    RECT area = IsRectEmpty(&m_itemRect) ? rect : m_itemRect;

    if (!m_float) {
        m_itemRect = rect;
    } else if (m_parent) {
        const RECT &parentRect = m_parent->GetPos();
        int width = parentRect.right - parentRect.left;
        int height = parentRect.bottom - parentRect.top;
        m_itemRect = rect;
        OffsetRect(&m_itemRect, parentRect.left, parentRect.top);
        // Offset and fixed size are derived so PlaceCover's formula rebuilds the same rectangle:
        // parent width 200, left and right ratios 0.5, rect 110..150 give offset.x = 110 - 100 =
        // 10 and fixed width 150 - 10 - 100 = 40.
        m_floatOffset.x = rect.left - TruncatedProduct(m_floatRatios.left, width);
        m_floatOffset.y = rect.top - TruncatedProduct(m_floatRatios.top, height);
        m_fixedSize.cx =
            rect.right - m_floatOffset.x - TruncatedProduct(m_floatRatios.right, width);
        m_fixedSize.cy =
            rect.bottom - m_floatOffset.y - TruncatedProduct(m_floatRatios.bottom, height);
    }

    // Without a window only the geometry is stored: no listeners, invalidation or cover placement.
    if (!m_manager)
        return;
    // The flag stops a size listener that calls SetPos from firing the listeners again; if the
    // control went, the flag is left as it is.
    if (!m_firingSizeListeners) {
        LifeCheck life(this);
        m_firingSizeListeners = true;
        SizeListeners.Invoke(this);
        if (life.IsGone())
            return;
        m_firingSizeListeners = false;
        // A listener took the control out of its window: nothing of the window is touched.
        if (!m_manager)
            return;
    }
    // This placement satisfies any pending layout request.
    m_needsLayout = false;

    // Old and new areas are repainted together, clipped to visible ancestors.
    if (invalidate && IsVisible()) {
        UnionRect(&area, &area, &m_itemRect);
        if (!ClipToAncestors(area, true))
            return;
        m_manager->Invalidate(area);
    }
    PlaceCover();
}

void CControlUI::PlaceCover()
{
    if (!m_cover || !m_cover->IsVisible())
        return;
    // A floating cover is placed by its ratios of this control's size plus its offset and fixed
    // size, relative to this control; SetPos then adds this control's origin.
    if (m_cover->IsFloat()) {
        int width = m_itemRect.right - m_itemRect.left;
        int height = m_itemRect.bottom - m_itemRect.top;
        FloatRatios ratios = m_cover->GetFloatRatios();
        POINT offset = m_cover->GetFloatOffset();
        RECT rect = {TruncatedProduct(ratios.left, width) + offset.x,
                     TruncatedProduct(ratios.top, height) + offset.y,
                     TruncatedProduct(ratios.right, width) + offset.x + m_cover->GetFixedWidth(),
                     TruncatedProduct(ratios.bottom, height) + offset.y +
                         m_cover->GetFixedHeight()};
        m_cover->SetPos(rect, false);
    } else {
        // A docked cover starts at this control's top-left, sized to the control within its own
        // limits: a 500 wide control and a cover limited to 300 give 300.
        int width = Clamp(m_itemRect.right - m_itemRect.left, m_cover->GetMinWidth(),
                          m_cover->GetMaxWidth());
        int height = Clamp(m_itemRect.bottom - m_itemRect.top, m_cover->GetMinHeight(),
                           m_cover->GetMaxHeight());
        RECT rect = {m_itemRect.left, m_itemRect.top, m_itemRect.left + width,
                     m_itemRect.top + height};
        m_cover->SetPos(rect, false);
    }
}

void CControlUI::Move(int dx, int dy, bool invalidate)
{
    // Moving shifts the rectangle only; no size listeners run and no layout is requested.
    RECT oldRect = m_itemRect;
    OffsetRect(&m_itemRect, dx, dy);
    if (invalidate && m_manager && IsVisible()) {
        RECT area;
        UnionRect(&area, &oldRect, &m_itemRect);
        if (!ClipToAncestors(area, true))
            return;
        m_manager->Invalidate(area);
    }
    // The visible cover moves by the same distance.
    if (m_cover && m_cover->IsVisible())
        m_cover->Move(dx, dy, false);
}

int CControlUI::GetWidth() const
{
    return m_itemRect.right - m_itemRect.left;
}
int CControlUI::GetHeight() const
{
    return m_itemRect.bottom - m_itemRect.top;
}
int CControlUI::GetX() const
{
    return m_itemRect.left;
}
int CControlUI::GetY() const
{
    return m_itemRect.top;
}
RECT CControlUI::GetPadding() const
{
    return m_padding;
}

void CControlUI::SetPadding(RECT padding)
{
    m_padding = padding;
    MarkParentNeedsLayout();
}

POINT CControlUI::GetFloatOffset() const
{
    return m_floatOffset;
}

void CControlUI::SetFloatOffset(POINT offset)
{
    m_floatOffset = offset;
    MarkParentNeedsLayout();
}

FloatRatios CControlUI::GetFloatRatios() const
{
    return m_floatRatios;
}

void CControlUI::SetFloatRatios(FloatRatios ratios)
{
    m_floatRatios = ratios;
    MarkParentNeedsLayout();
}

int CControlUI::GetFixedWidth() const
{
    return m_fixedSize.cx;
}

void CControlUI::SetFixedWidth(int width)
{
    // Negative sizes are ignored; unlike the limit setters, an unchanged value still requests
    // layout.
    if (width < 0)
        return;
    m_fixedSize.cx = width;
    MarkParentNeedsLayout();
}

int CControlUI::GetFixedHeight() const
{
    return m_fixedSize.cy;
}

void CControlUI::SetFixedHeight(int height)
{
    if (height < 0)
        return;
    m_fixedSize.cy = height;
    MarkParentNeedsLayout();
}

namespace {

// The size-limit setters ignore negative and unchanged values.
bool StoreLimit(LONG &field, int value)
{
    // Returns true only when the stored value changed, so layout is requested only then.
    if (value < 0 || field == value)
        return false;
    field = value;
    return true;
}

} // namespace

int CControlUI::GetMinWidth() const
{
    return m_minSize.cx;
}

void CControlUI::SetMinWidth(int width)
{
    if (StoreLimit(m_minSize.cx, width))
        MarkParentNeedsLayout();
}

int CControlUI::GetMaxWidth() const
{
    // The larger of maximum and minimum is returned, so the minimum wins: min 50 and max 30 give
    // 50.
    return m_maxSize.cx > m_minSize.cx ? m_maxSize.cx : m_minSize.cx;
}

void CControlUI::SetMaxWidth(int width)
{
    if (StoreLimit(m_maxSize.cx, width))
        MarkParentNeedsLayout();
}

int CControlUI::GetMinHeight() const
{
    return m_minSize.cy;
}

void CControlUI::SetMinHeight(int height)
{
    if (StoreLimit(m_minSize.cy, height))
        MarkParentNeedsLayout();
}

int CControlUI::GetMaxHeight() const
{
    return m_maxSize.cy > m_minSize.cy ? m_maxSize.cy : m_minSize.cy;
}

void CControlUI::SetMaxHeight(int height)
{
    if (StoreLimit(m_maxSize.cy, height))
        MarkParentNeedsLayout();
}

// ---- Tooltip, shortcut, menu, user data ----

const CWideString &CControlUI::GetToolTip() const
{
    return m_toolTip;
}

void CControlUI::SetToolTip(const wchar_t *text)
{
    CWideString tip(text);
    // The "<n>" marker in tooltip text becomes a line break.
    tip.Replace(L"<n>", L"\r\n");
    m_toolTip = tip;
}

void CControlUI::SetToolTipWidth(int width)
{
    m_toolTipWidth = width;
}
int CControlUI::GetToolTipWidth() const
{
    return m_toolTipWidth;
}
wchar_t CControlUI::GetShortcut() const
{
    return m_shortcut;
}
void CControlUI::SetShortcut(wchar_t shortcut)
{
    m_shortcut = shortcut;
}
bool CControlUI::IsMenuEnabled() const
{
    return m_menuEnabled;
}
void CControlUI::SetMenuEnabled(bool enabled)
{
    m_menuEnabled = enabled;
}
const CWideString &CControlUI::GetUserData() const
{
    return m_userData;
}
void CControlUI::SetUserData(const wchar_t *text)
{
    m_userData = text;
}
UINT_PTR CControlUI::GetTag() const
{
    return m_tag;
}
void CControlUI::SetTag(UINT_PTR tag)
{
    m_tag = tag;
}

// ---- State ----

bool CControlUI::IsVisible() const
{
    // The effective visibility needs both the control's own flag and the one its holder passed
    // down.
    return m_visible && m_inheritedVisible;
}

void CControlUI::SetVisible(bool visible)
{
    FrameScope frames;
    if (m_visible == visible)
        return;
    // Taken before the change, to tell whether the effective visibility really changed.
    bool wasVisible = IsVisible();
    m_visible = visible;
    // The focus flag is dropped on every change, and the window's focus moves away when a focused
    // control hides.
    m_focused = false;
    if (!visible && m_manager && m_manager->GetFocus() == this)
        m_manager->SetFocus(nullptr, true);
    // Layout is requested only when the effective visibility changes; a control hidden by its
    // holder requests none.
    if (IsVisible() != wasVisible)
        MarkParentNeedsLayout();
    // The cover inherits the effective visibility, not just the control's own flag.
    if (m_cover)
        m_cover->SetInheritedVisible(IsVisible());
}

void CControlUI::SetInheritedVisible(bool visible)
{
    FrameScope frames;
    // There is no check for an unchanged value: the state is always passed on to the cover.
    m_inheritedVisible = visible;
    if (!visible && m_manager && m_manager->GetFocus() == this)
        m_manager->SetFocus(nullptr, true);
    if (m_cover)
        m_cover->SetInheritedVisible(IsVisible());
}

bool CControlUI::IsEnabled() const
{
    return m_enabled;
}

void CControlUI::SetEnabled(bool enabled)
{
    FrameScope frames;
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_mouseEnabled;
}
void CControlUI::SetMouseEnabled(bool enabled)
{
    m_mouseEnabled = enabled;
}
bool CControlUI::IsKeyboardEnabled() const
{
    return m_keyboardEnabled;
}
void CControlUI::SetKeyboardEnabled(bool enabled)
{
    m_keyboardEnabled = enabled;
}
bool CControlUI::IsFocused() const
{
    return m_focused;
}

void CControlUI::SetFocus()
{
    FrameScope frames;
    // The request goes to the manager; m_focused itself becomes true only when DoEvent receives
    // EventSetFocus.
    if (m_manager)
        m_manager->SetFocus(this, false);
}

bool CControlUI::IsFloat() const
{
    return m_float;
}

void CControlUI::SetFloat(bool floating)
{
    if (m_float == floating)
        return;
    m_float = floating;
    MarkParentNeedsLayout();
}

// ---- Search, life cycle, events ----

// The visitor may delete controls, this one among them: whatever it deletes is kept until
// the search has returned, and a control that went ends its part of the search.
CControlUI *CControlUI::FindControl(FindControlProc visitor, void *data, UINT flags)
{
    // In a hit test, data points to the POINT tested; controls outside it, and hidden or disabled
    // ones when so flagged, end the search for this subtree.
    bool hitTest = (flags & FindHitTest) != 0;
    if ((flags & FindVisibleOnly) && !IsVisible())
        return nullptr;
    if ((flags & FindEnabledOnly) && !IsEnabled())
        return nullptr;
    if (hitTest && !PtInRect(&m_itemRect, *static_cast<const POINT *>(data)))
        return nullptr;
    FrameScope frames;
    LifeCheck life(this);
    // With FindPrune, a non-null visitor result on this control skips its whole subtree.
    if ((flags & FindPrune) && visitor(this, data) != nullptr)
        return nullptr;
    if (life.IsGone())
        return nullptr;

    bool selfFirst = (flags & FindSelfFirst) != 0;
    // With FindSelfFirst the control is visited before its cover; a hit test skips a
    // mouse-disabled control.
    if (selfFirst && (!hitTest || m_mouseEnabled)) {
        if (CControlUI *found = visitor(this, data))
            return found;
        if (life.IsGone())
            return nullptr;
    }
    // The cover is searched before the control itself in the default order, so what lies on top is
    // found first.
    if (m_cover) {
        if (CControlUI *found = m_cover->FindControl(visitor, data, flags))
            return found;
        if (life.IsGone())
            return nullptr;
    }
    // The control itself was either visited already or, being mouse-disabled in a hit test, is
    // never the result.
    if (selfFirst || (hitTest && !m_mouseEnabled))
        return nullptr;
    return visitor(this, data);
}

void CControlUI::Init()
{
    FrameScope frames;
    // The control's own initialisation runs before the init listeners.
    DoInit();
    InitListeners.Invoke(this);
}

void CControlUI::DoInit() {}

void CControlUI::Event(ControlEvent &event)
{
    FrameScope frames;
    LifeCheck life(this);
    CWindowManagerUI *manager = m_manager;
    // When there are listeners, a false result from them stops the event before DoEvent.
    if (EventListeners && !EventListeners.Invoke(&event))
        return;
    // A listener may have deleted the control, or taken it out of its window.
    if (life.IsGone() || m_manager != manager)
        return;
    DoEvent(event);
    // What its own handling of the focus reached (a native window it opened, a handler that
    // took it out of its window or gave the focus on) may have left the window's focus
    // elsewhere: the control shows no focus its window does not give it.
    if (event.type == EventSetFocus && !life.IsGone() &&
        (m_manager == nullptr || m_manager->GetFocus() != this))
        m_focused = false;
}

void CControlUI::DoEvent(ControlEvent &event)
{
    switch (event.type) {
    // Each handled event returns; unhandled ones go up to the parent's DoEvent.
    case EventSetCursor:
        ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return;
    case EventSetFocus:
        m_focused = true;
        Invalidate();
        return;
    case EventKillFocus:
        m_focused = false;
        Invalidate();
        return;
    // Timer and context-menu events reach the application as the "timer" and "menu" notifications.
    case EventTimer:
        if (m_manager)
            m_manager->SendNotify(this, L"timer", event.wParam, event.lParam, false);
        return;
    case EventContextMenu:
        // When the menu is disabled, the context menu is passed to the parent like any unhandled
        // event.
        if (IsMenuEnabled()) {
            if (m_manager)
                m_manager->SendNotify(this, L"menu", event.wParam, event.lParam, false);
            return;
        }
        break;
    default:
        break;
    }
    if (m_parent)
        m_parent->DoEvent(event);
}

CWideString CControlUI::GetAttribute(const wchar_t *)
{
    return CWideString();
}
CWideString CControlUI::GetAttributeList(bool)
{
    return CWideString();
}
SIZE CControlUI::GetDesiredSize(SIZE)
{
    // The available size is ignored; the fixed size is returned, zero where none was set.
    return m_fixedSize;
}

bool CControlUI::Paint(HDC dc, const RECT &paintArea, CControlUI *stopControl)
{
    FrameScope frames;
    // False stops painting: it is returned when the stop control is reached, and it comes back
    // through DoPaint.
    if (this == stopControl)
        return false;
    // m_paintRect keeps the part of this control to repaint; a control outside the area is skipped
    // with true so painting goes on.
    if (!IntersectRect(&m_paintRect, &paintArea, &m_itemRect))
        return true;
    if (PaintListeners) {
        LifeCheck life(this);
        CWindowManagerUI *manager = m_manager;
        // A false result from a paint listener skips the control's own painting and its cover's.
        if (!PaintListeners.Invoke(this) || life.IsGone() || m_manager != manager)
            return true;
    }
    if (!DoPaint(dc, paintArea, stopControl))
        return false;
    // The cover is painted after the control, over it, and with no stop control.
    return m_cover ? m_cover->Paint(dc, paintArea, nullptr) : true;
}

void CControlUI::PostPaint(HDC, const RECT &)
{
    FrameScope frames;
    PostPaintListeners.Invoke(this);
}

// ---- Not virtual ----

void CControlUI::SetVirtualWnd(const wchar_t *name)
{
    m_virtualWnd = name;
    // Setting a name switches the window to virtual-window handling.
    if (m_manager)
        m_manager->SetUseVirtualWindows(true);
}

CWideString CControlUI::GetVirtualWnd() const
{
    // A control without its own name takes the nearest named ancestor's.
    if (!m_virtualWnd.IsEmpty())
        return m_virtualWnd;
    if (m_parent)
        return m_parent->GetVirtualWnd();
    return CWideString();
}

void CControlUI::StoreCustomAttribute(const wchar_t *name, const wchar_t *value)
{
    // Empty names and values are ignored, and the first value stored for a name is kept.
    if (!name || !*name || !value || !*value)
        return;
    if (m_customAttributes.Find(name, false))
        return;
    auto *copy = new CWideString(value);
    // When the map refuses the entry, the copy is freed here.
    if (!m_customAttributes.Insert(name, copy))
        delete copy;
}

const wchar_t *CControlUI::GetCustomAttribute(const wchar_t *name) const
{
    if (!name || !*name)
        return nullptr;
    auto *value = static_cast<CWideString *>(m_customAttributes.Find(name, false));
    return value ? value->GetData() : nullptr;
}

void CControlUI::Invalidate()
{
    // Only this control's own visibility is checked; ancestors clip the area without a visibility
    // check.
    if (!IsVisible())
        return;
    RECT area = m_itemRect;
    if (ClipToAncestors(area, false) && m_manager)
        m_manager->Invalidate(area);
}

void CControlUI::MarkNeedsLayout()
{
    if (!IsVisible())
        return;
    m_needsLayout = true;
    Invalidate();
    if (m_manager)
        m_manager->MarkNeedsLayout();
}

void CControlUI::MarkParentNeedsLayout()
{
    // Without a parent the control requests its own layout.
    CControlUI *target = m_parent ? m_parent : this;
    if (target->IsVisible()) {
        target->m_needsLayout = true;
        target->Invalidate();
        if (target->m_manager)
            target->m_manager->MarkNeedsLayout();
    }
    // The manager is told in any case, even when the target is hidden.
    if (m_parent)
        m_parent->Invalidate();
    if (m_manager)
        m_manager->MarkNeedsLayout();
}

} // namespace SkinUI
