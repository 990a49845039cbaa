/*
 * Runs one skinned window: it holds the paint window and its DC, the control tree under m_root, a
 * name index, and lists that controls and callers register into, plus the window's attributes and
 * layered or alpha state. Init binds a window and enters the manager once in the process-wide
 * manager list. Dismantle, run by the destructor, is the one path that takes everything apart and
 * leaves that list. Controls enter through BindControl, which gives each a slot in
 * m_boundControls; Holds accepts a control only while it has a slot, points at this manager and is
 * not queued for deletion. m_controlsByName maps each name to one control, while m_nameCounts
 * counts the bound controls that carry each name, so that when the indexed control goes, another
 * control with the same name can take its place.
 */
#include "WindowManagerUI.h"

#include "ControlUI.h"
#include "FrameScope.h"
#include "ManagerProcessState.h"
#include "ValueText.h"

#include <cwchar>

namespace SkinUI {

namespace {

// Same signature as User32's SetLayeredWindowAttributes, so the entry found at run time can be
// called through it.
typedef BOOL(WINAPI *SetLayeredWindowAttributesProc)(HWND, COLORREF, BYTE, DWORD);

// Looks only in a User32 that is already loaded and adds no module reference; returns null when
// the module or the entry is not there.
FARPROC User32Entry(const char *name)
{
    HMODULE user32 = GetModuleHandleW(L"User32.dll");
    return user32 ? GetProcAddress(user32, name) : nullptr;
}

bool HasUpdateLayeredWindow()
{
    // A function-local static, so the lookup runs once, on the first call, and its result holds
    // for the whole process.
    static FARPROC entry = User32Entry("UpdateLayeredWindow");
    return entry != nullptr;
}

// Returns null when User32 has no such entry; SetOpacity then does nothing beyond storing the
// value.
SetLayeredWindowAttributesProc SetLayeredWindowAttributesEntry()
{
    // Through the generic function type, which any entry point may be cast from.
    static auto entry = reinterpret_cast<SetLayeredWindowAttributesProc>(
        reinterpret_cast<void (*)()>(User32Entry("SetLayeredWindowAttributes")));
    return entry;
}

void SetExtendedStyleBit(HWND window, LONG_PTR bit, bool on)
{
    // Writes the style only when the bit actually changes; for example, with WS_EX_LAYERED already
    // set and on true, wanted equals style and no write is made.
    LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    LONG_PTR wanted = on ? (style | bit) : (style & ~bit);
    if (wanted != style)
        SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
}

// The four integers are read in the order left, top, right, bottom.
RECT ReadRect(const wchar_t *text)
{
    int values[4];
    ValueText::ReadIntegerList(text, values, 4);
    return RECT{values[0], values[1], values[2], values[3]};
}

SIZE ReadSize(const wchar_t *text)
{
    int values[2];
    ValueText::ReadIntegerList(text, values, 2);
    return SIZE{values[0], values[1]};
}

// Takes out only the first occurrence; returns false when the item is absent or the removal fails.
bool RemoveFirst(CPointerArray &list, void *item)
{
    int index = list.Find(item);
    return index >= 0 && list.Remove(index);
}

// The parent holds the control already, as a child or as its cover.
bool IsHeldBy(const CControlUI *control, const CControlUI *parent)
{
    return control->GetParent() == parent || parent->GetCover() == control;
}

} // namespace

CWindowManagerUI::CWindowManagerUI()
    : m_paintWindow(nullptr), m_paintDC(nullptr), m_offscreenDC(nullptr), m_backgroundDC(nullptr),
      m_offscreenBitmap(nullptr), m_offscreenBits(nullptr), m_backgroundBitmap(nullptr),
      m_backgroundBits(nullptr), m_tooltipWidth(-1), m_tooltipWindow(nullptr), m_toolInfo{},
      m_hoverTime(1000), m_noActivate(false), m_showDirty(false), m_root(nullptr), m_focus(nullptr),
      m_hover(nullptr), m_pressed(nullptr),
      m_keyDown(nullptr), m_mousePoint{-1, -1}, m_minInfo{0, 0}, m_maxInfo{0, 0},
      m_initialSize{0, 0}, m_sizeBox{0, 0, 0, 0}, m_roundCorner{0, 0}, m_caption{0, 0, 0, 0},
      m_timerCounter(4096), m_windowInitPending(true), m_layoutNeeded(false), m_focusNeeded(false),
      m_offscreen(true), m_layeredOpacity(255), m_layered(false),
      m_layeredFullUpdate(false), m_pendingUpdate{0, 0, 0, 0}, m_mouseTracking(false),
      m_captured(false), m_painting(false), m_useVirtualWindows(false), m_notifyPosted(false),
      m_controlsByName(kMapBuckets), m_customAttributes(kMapBuckets), m_optionGroups(kMapBuckets),
      m_alwaysShareResources(false), m_defaultColors{}, m_fonts(kMapBuckets), m_images(kMapBuckets),
      m_defaultAttributeLists(kMapBuckets), m_nameCounts(kMapBuckets)
{
    // The first manager sets up the process defaults before the shared colors are read, so the
    // read sees them; SetWindowAttribute later changes only this manager's m_defaultColors.
    ManagerProcessState &process = ManagerProcessState::Get();
    if (IsFirstManager())
        InitProcessDefaults();
    m_defaultColors =
        DefaultColors{process.sharedColors[0], process.sharedColors[1], process.sharedColors[2],
                      process.sharedColors[3], process.sharedColors[4]};
}

// The per-window resources and the name are reset on every call, even when the window is the same
// one.
void CWindowManagerUI::Init(HWND window, const wchar_t *name)
{
    m_controlsByName.Resize(kMapBuckets);
    RemoveAllFonts(false);
    RemoveAllImages(false);
    RemoveAllDefaultAttributeLists(false);
    DeleteCustomAttributes();
    DeleteOptionGroups();
    RemoveAllTimers();
    m_name.Empty();
    if (name)
        m_name = name;
    // Same window: its DC and the manager's place in the process list stay as they are.
    if (window == m_paintWindow)
        return;
    // Moving to another window gives back the old window's DC and keeps the manager listed
    // once, so the process-wide list never holds a manager twice.
    ReleasePaintDC();
    m_paintWindow = window;
    // Init with a null window leaves the manager with no DC, though it is still listed.
    m_paintDC = window ? GetDC(window) : nullptr;
    CPointerArray &managers = ManagerProcessState::Get().managers;
    if (managers.Find(this) < 0)
        managers.Add(this);
}

// Gives null once the window is destroyed, so no caller draws on a DC the system may have handed
// to another window.
HDC CWindowManagerUI::GetPaintDC() const
{
    return m_paintDC && IsWindow(m_paintWindow) ? m_paintDC : nullptr;
}

// A window destroyed gives its DC back to the system itself, which hands the same DC to the
// next window that asks: released again here, it would be taken from that window.
void CWindowManagerUI::ReleasePaintDC()
{
    if (m_paintDC && IsWindow(m_paintWindow))
        ReleaseDC(m_paintWindow, m_paintDC);
    m_paintDC = nullptr;
}

CWindowManagerUI::~CWindowManagerUI()
{
    Dismantle();
    // Deleted by the program's own code while no framework code runs (after its last message
    // loop, say), the window gives its controls back now: no later turn of a loop may come.
    // A held final message waits on: the object it reaches may be the one whose deletion
    // deletes this manager.
    FrameScope::ReleaseIfIdleButFinalMessages();
}

void CWindowManagerUI::Dismantle()
{
    FrameScope frames;
    // Listeners run first, while every control is still in the tree and bound.
    InvokeTreeDestroyListeners();
    DeleteDelayedCleanups();
    DeleteQueuedNotifications();
    // The controls that go take their native windows' registrations with them.
    const CPointerArray nativeWindows(m_nativeWindows);
    // The index is emptied before the tree is deleted, so a name lookup made while controls are
    // being deleted finds none of them.
    m_controlsByName.RemoveAll();
    if (m_root) {
        // Kept in a local: deleting the root can reach ReleaseControl, which sets m_root to null
        // on its own.
        CControlUI *root = m_root;
        root->Delete();
        m_root = nullptr;
    }
    // Any control still bound after the tree is gone has its manager pointer cleared.
    ReleaseBoundControls();
    EndNativeWindows(nativeWindows);
    if (m_defaultFont.font)
        DeleteObject(m_defaultFont.font);
    RemoveAllFonts(false);
    RemoveAllImages(false);
    RemoveAllDefaultAttributeLists(false);
    DeleteCustomAttributes();
    DeleteOptionGroups();
    RemoveAllTimers();
    if (m_tooltipWindow)
        DestroyWindow(m_tooltipWindow);
    // The surfaces and the DC go only after the tree and the native windows are gone.
    DeleteSurfaces();
    ReleasePaintDC();
    CPointerArray &managers = ManagerProcessState::Get().managers;
    // Last of all, the manager leaves the process list, so TranslateMessage can no longer find it.
    RemoveFirst(managers, this);
}

// The destroy listeners of the tree run while it is whole, children before their parent as
// the tree is destroyed, and not again: a listener may use its control's container and
// siblings. A control that an earlier listener took away goes its own way, listeners and all.
void CWindowManagerUI::InvokeTreeDestroyListeners()
{
    if (!m_root)
        return;
    // The whole tree is gathered first (flags 0, and a visitor that returns null, so no control
    // stops the walk), because listeners may change the tree while they run.
    std::vector<CControlUI *> tree;
    m_root->FindControl(
        [](CControlUI *visited, void *data) -> CControlUI * {
            static_cast<std::vector<CControlUI *> *>(data)->push_back(visited);
            return nullptr;
        },
        &tree, 0);
    for (CControlUI *control : tree) {
        // Skips a control that an earlier listener took out of the manager or queued for deletion.
        if (Holds(control))
            control->InvokeDestroyListeners();
    }
}

// The native windows registered when the manager began to go, and those still registered, go
// before it when controls laid them over this window (they are its child windows, which its
// window would take with it), and those whose final message is still to come no longer reach
// it. Any other window registered (this window itself, one elsewhere) is left to its owner:
// destroying this window here would end its object while the object deletes the manager.
void CWindowManagerUI::EndNativeWindows(const CPointerArray &registered)
{
    // Every Reference and HeldControl that points here is cleared, so their owners see the manager
    // and the control as gone instead of using stale pointers.
    for (int i = 0; i < m_references.GetCount(); ++i)
        static_cast<Reference *>(m_references[i])->m_manager = nullptr;
    m_references.Empty();
    for (int i = 0; i < m_heldControls.GetCount(); ++i)
        static_cast<HeldControl *>(m_heldControls[i])->m_control = nullptr;
    m_heldControls.Empty();
    // The union of the snapshot and the current registrations, with each window only once.
    CPointerArray windows(registered);
    for (int i = 0; i < m_nativeWindows.GetCount(); ++i) {
        if (windows.Find(m_nativeWindows[i]) < 0)
            windows.Add(m_nativeWindows[i]);
    }
    // Emptied before any DestroyWindow, so handlers that run while a window is destroyed find no
    // registrations left.
    m_nativeWindows.Empty();
    m_nativeWindowControls.Empty();
    for (int i = 0; i < windows.GetCount(); ++i) {
        auto window = static_cast<HWND>(windows[i]);
        // IsChild holds for any descendant of the paint window; a window already destroyed, or one
        // outside this window, is left alone.
        if (IsWindow(window) && IsChild(m_paintWindow, window))
            DestroyWindow(window);
    }
}

void CWindowManagerUI::DeleteSurfaces()
{
    // Each DC is deleted before its bitmap, so no bitmap is still selected into a live DC when it
    // is deleted.
    if (m_offscreenDC)
        DeleteDC(m_offscreenDC);
    if (m_backgroundDC)
        DeleteDC(m_backgroundDC);
    if (m_offscreenBitmap)
        DeleteObject(m_offscreenBitmap);
    if (m_backgroundBitmap)
        DeleteObject(m_backgroundBitmap);
    // Everything is reset to null, so a later call or Dismantle finds nothing left to free.
    m_offscreenDC = m_backgroundDC = nullptr;
    m_offscreenBitmap = m_backgroundBitmap = nullptr;
    m_offscreenBits = m_backgroundBits = nullptr;
}

void CWindowManagerUI::DeleteCustomAttributes()
{
    DeleteTexts(m_customAttributes);
}

void CWindowManagerUI::DeleteOptionGroups()
{
    // Each value is a CPointerArray allocated by AddOptionGroup and owned by the map; RemoveAll
    // drops only the pointers, so the arrays are deleted first.
    for (int i = 0; i < m_optionGroups.GetSize(); ++i)
        delete static_cast<CPointerArray *>(m_optionGroups.Find(m_optionGroups.GetKeyAt(i), false));
    m_optionGroups.RemoveAll();
}

void CWindowManagerUI::DeleteTexts(CStringKeyedMap &texts)
{
    // The values are CWideString copies allocated in AddWindowCustomAttribute.
    for (int i = 0; i < texts.GetSize(); ++i)
        delete static_cast<CWideString *>(texts.Find(texts.GetKeyAt(i), false));
    texts.RemoveAll();
}

// ---- Tree ----

// A root that a container or another window holds is refused: held twice, it would be
// deleted twice. Attaching the present root again keeps it (and what its controls
// registered) and lays it out anew.
bool CWindowManagerUI::AttachRootControl(CControlUI *root)
{
    FrameScope frames;
    // A root already held elsewhere is refused before anything changes.
    if (root && root != m_root && root->IsHeld())
        return false;
    // Attaching the present root again sets the three pending flags, so it is initialised, laid
    // out and focused anew, and registers names added since.
    if (root && root == m_root) {
        m_windowInitPending = m_layoutNeeded = m_focusNeeded = true;
        RegisterNames(root);
        return true;
    }
    if (m_focus && ::GetFocus() != m_paintWindow && !m_noActivate)
        ::SetFocus(m_paintWindow);
    if (m_focus) {
        CControlUI *losing = m_focus;
        // The losing control gets its kill-focus event and notification while m_focus still names
        // it; it is cleared only afterwards.
        SendEvent(losing, EventKillFocus);
        SendNotify(losing, L"killfocus");
        m_focus = nullptr;
    }
    // The handlers of the losing control may have attached the root already, or taken it
    // elsewhere, or deleted it.
    if (root && root == m_root)
        return AttachRootControl(root);
    if (root && root->IsHeld())
        return false;
    // These pointers would otherwise point into the old tree.
    m_keyDown = m_hover = m_pressed = nullptr;
    // The old root is queued for delayed cleanup, not deleted here, and the lists that index its
    // controls are emptied now.
    if (m_root) {
        DeleteDelayedCleanups();
        DeleteQueuedNotifications();
        m_controlsByName.RemoveAll();
        m_postPaintControls.Empty();
        m_nativeWindows.Empty();
        m_nativeWindowControls.Empty();
        AddDelayedCleanup(m_root);
    }
    m_root = root;
    m_windowInitPending = true;
    m_layoutNeeded = true;
    m_focusNeeded = true;
    // Detaching with a null root still resets the state, but reports false.
    if (!root)
        return false;
    root->SetManager(this, root->GetParent(), true);
    RegisterNames(root);
    return true;
}

// A control is accepted only when it is the root, or when it is held by a holder that this manager
// holds (the given parent, or else the control's own parent).
bool CWindowManagerUI::InitControls(CControlUI *control, CControlUI *parent)
{
    FrameScope frames;
    if (!control)
        return false;
    CControlUI *holder = parent ? parent : control->GetParent();
    if (control != m_root && !(Holds(holder) && IsHeldBy(control, holder)))
        return false;
    control->SetManager(this, holder, true);
    RegisterNames(control);
    return true;
}

void CWindowManagerUI::RegisterNames(CControlUI *control)
{
    // Flags 0 and a visitor that always returns null, so every control in the subtree is visited.
    control->FindControl(
        [](CControlUI *visited, void *data) -> CControlUI * {
            auto *manager = static_cast<CWindowManagerUI *>(data);
            const CWideString &name = visited->GetName();
            // A combo box's items lent to its open drop-down belong to the drop-down's window,
            // and a control an init listener queued for deletion to none.
            if (!name.IsEmpty() && manager->Holds(visited))
                manager->m_controlsByName.Set(name.GetData(), visited);
            return nullptr;
        },
        this, 0);
}

CControlUI *CWindowManagerUI::FindControlByName(const wchar_t *name) const
{
    if (!name)
        return nullptr;
    return static_cast<CControlUI *>(m_controlsByName.Find(name, true));
}

CControlUI *CWindowManagerUI::FindControlAtPoint(POINT point) const
{
    if (!m_root)
        return nullptr;
    // The visitor takes the first control offered; with these flags that is the topmost visible
    // control that passes the hit test at the point, which goes to the search as its data.
    return m_root->FindControl([](CControlUI *visited, void *) { return visited; }, &point,
                               FindVisibleOnly | FindHitTest | FindTopFirst);
}

// Keeps the count and the index in step with the control's name. For example, a control counted as
// "ok" and renamed "save": the count for "save" goes up by one and "ok" down by one, the "ok"
// entry is dropped if it named this control and another bound "ok" is indexed in its place, and
// then "save" names this control.
void CWindowManagerUI::IndexName(CControlUI *control, const wchar_t *oldName)
{
    if (!Holds(control))
        return;
    const CWideString &name = control->GetName();
    // Copied by value, since the next line overwrites the field while the old counted name is
    // still needed.
    const CWideString counted = control->m_countedName;
    if (counted != name.GetData()) {
        control->m_countedName = name;
        if (!name.IsEmpty())
            CountName(name.GetData(), +1);
        if (!counted.IsEmpty()) {
            CountName(counted.GetData(), -1);
            ForgetNameOf(control, counted.GetData());
        }
    }
    if (oldName && *oldName && name != oldName)
        ForgetNameOf(control, oldName);
    if (!name.IsEmpty())
        m_controlsByName.Set(name.GetData(), control);
}

void CWindowManagerUI::ForgetNameOf(CControlUI *control, const wchar_t *name)
{
    // Leaves the entry alone when it names another control.
    if (m_controlsByName.Find(name, false) != control)
        return;
    m_controlsByName.Remove(name);
    // The control is passed as the exception so that it is not picked again for the name it is
    // leaving.
    ReindexName(name, control);
}

bool CWindowManagerUI::Holds(const CControlUI *control) const
{
    // All four must hold: not null, owned by this manager, still bound, and not queued for
    // deletion.
    return control != nullptr && control->m_manager == this && control->m_boundSlot >= 0 &&
           !control->m_deleteLater;
}

void CWindowManagerUI::BindControl(CControlUI *control)
{
    if (control->m_boundSlot >= 0)
        return;
    // The slot is the control's index in m_boundControls, which lets UnbindControl remove it
    // without a search.
    control->m_boundSlot = static_cast<int>(m_boundControls.size());
    m_boundControls.push_back(control);
    IndexName(control, nullptr);
}

void CWindowManagerUI::TakeOffCleanup(CControlUI *control)
{
    RemoveFirst(m_delayedCleanup, control);
    control->m_cleanupQueue = nullptr;
}

// The control is no more bound to the window, and everything the window keeps of it goes.
// Unbound first: what runs while the window forgets it (a capture given back reaches the
// message filters) can no longer register it.
void CWindowManagerUI::ReleaseControl(CControlUI *control)
{
    UnbindControl(control);
    ForgetControl(control);
    if (m_root == control)
        m_root = nullptr;
}

void CWindowManagerUI::UnbindControl(CControlUI *control)
{
    const int slot = control->m_boundSlot;
    if (slot < 0)
        return;
    // Swap-remove: the last control moves into the freed slot. For example, bound [a, b, c] with a
    // unbound from slot 0 gives [c, b] and c's slot 0. When the control is itself the last, it is
    // written over itself and popped; the line after that still sets its slot to -1.
    CControlUI *last = m_boundControls.back();
    m_boundControls[slot] = last;
    last->m_boundSlot = slot;
    m_boundControls.pop_back();
    control->m_boundSlot = -1;
    const CWideString name = control->m_countedName;
    control->m_countedName.Empty();
    if (name.IsEmpty())
        return;
    CountName(name.GetData(), -1);
    // Only when the name has no entry left is another bound control with that name looked for.
    if (m_controlsByName.Find(name.GetData(), false) == nullptr)
        ReindexName(name.GetData());
}

void CWindowManagerUI::CountName(const wchar_t *name, int change)
{
    // Counts are kept as pointer-sized integers in the map's values; a missing name reads as null,
    // that is 0. A count that drops to 0 or below removes the entry, so any name present has a
    // count of at least 1.
    auto count = reinterpret_cast<intptr_t>(m_nameCounts.Find(name, false)) + change;
    if (count <= 0)
        m_nameCounts.Remove(name);
    else
        m_nameCounts.Set(name, reinterpret_cast<void *>(count));
}

void CWindowManagerUI::ReindexName(const wchar_t *name, const CControlUI *except)
{
    // No count means no bound control carries the name, so the scan is skipped.
    if (!m_nameCounts.Find(name, false))
        return;
    // A linear scan; the first match in vector order wins, and that order shifts as UnbindControl
    // swaps controls.
    for (CControlUI *control : m_boundControls) {
        if (control != except && control->GetName() == name) {
            m_controlsByName.Set(name, control);
            return;
        }
    }
}

// Whatever path forgot to release a control, none keeps a pointer to a window that went.
void CWindowManagerUI::ReleaseBoundControls()
{
    // The member is swapped empty first, so no control is left listed while its fields are
    // cleared.
    std::vector<CControlUI *> bound;
    bound.swap(m_boundControls);
    for (CControlUI *control : bound) {
        control->m_boundSlot = -1;
        control->m_countedName.Empty();
        control->m_manager = nullptr;
    }
    m_nameCounts.RemoveAll();
}

bool CWindowManagerUI::RenameControl(CControlUI *control, const wchar_t *name)
{
    // Refuses a control that is not held, and a null or empty name.
    if (!Holds(control) || !name || !*name)
        return false;
    if (control->GetName() == name)
        return true;
    // Refuses a name that the index already gives to another control.
    if (m_controlsByName.Find(name, false))
        return false;
    // The control re-keys the index itself (IndexName).
    control->SetName(name);
    // Success means the index now gives the name to this control.
    return m_controlsByName.Find(name, false) == control;
}

// Keeps the control only if the manager holds it, and registers itself so that EndNativeWindows
// can null the pointer if the manager is taken apart.
CWindowManagerUI::HeldControl::HeldControl(CWindowManagerUI &manager, CControlUI *control)
    : m_control(manager.Holds(control) ? control : nullptr)
{
    m_manager.Reset(&manager);
    manager.m_heldControls.Add(this);
}

CWindowManagerUI::HeldControl::~HeldControl()
{
    // Once the manager has gone, m_manager was cleared, so there is no list left to leave.
    if (m_manager)
        RemoveFirst(m_manager->m_heldControls, this);
}

// Moves this reference's registration from the old manager's list to the new one; a reset to the
// same manager changes nothing.
void CWindowManagerUI::Reference::Reset(CWindowManagerUI *manager)
{
    if (m_manager == manager)
        return;
    if (m_manager)
        RemoveFirst(m_manager->m_references, this);
    m_manager = manager;
    if (m_manager)
        m_manager->m_references.Add(this);
}

// ---- Registration lists ----

bool CWindowManagerUI::AddNotifier(INotifyUI *notifier)
{
    // No duplicate check: a notifier added twice is listed twice, and each removal takes out one.
    return notifier && m_notifiers.Add(notifier);
}

bool CWindowManagerUI::RemoveNotifier(INotifyUI *notifier)
{
    return RemoveFirst(m_notifiers, notifier);
}

bool CWindowManagerUI::AddMessageFilter(IMessageFilterUI *filter)
{
    return filter && m_messageFilters.Add(filter);
}

bool CWindowManagerUI::RemoveMessageFilter(IMessageFilterUI *filter)
{
    return RemoveFirst(m_messageFilters, filter);
}

bool CWindowManagerUI::AddPreMessageFilter(IMessageFilterUI *filter)
{
    return filter && m_preMessageFilters.Add(filter);
}

bool CWindowManagerUI::RemovePreMessageFilter(IMessageFilterUI *filter)
{
    return RemoveFirst(m_preMessageFilters, filter);
}

bool CWindowManagerUI::AddTranslateAccelerator(ITranslateAccelerator *accelerator)
{
    return m_accelerators.Add(accelerator);
}

bool CWindowManagerUI::RemoveTranslateAccelerator(ITranslateAccelerator *accelerator)
{
    return RemoveFirst(m_accelerators, accelerator);
}

bool CWindowManagerUI::AddPostPaint(CControlUI *control)
{
    return Holds(control) && m_postPaintControls.Add(control);
}

bool CWindowManagerUI::RemovePostPaint(CControlUI *control)
{
    return RemoveFirst(m_postPaintControls, control);
}

bool CWindowManagerUI::AddMouseLeaveListener(CControlUI *control)
{
    // A control is listed at most once.
    if (!Holds(control) || m_mouseLeaveListeners.Find(control) >= 0)
        return false;
    return m_mouseLeaveListeners.Add(control);
}

bool CWindowManagerUI::RemoveMouseLeaveListener(CControlUI *control)
{
    return RemoveFirst(m_mouseLeaveListeners, control);
}

bool CWindowManagerUI::AddNativeWindow(CControlUI *control, HWND window)
{
    if (!Holds(control) || !window)
        return false;
    // The window's area is invalidated even when the window is already registered.
    RECT rect = GetNativeWindowRect(window);
    Invalidate(rect);
    if (m_nativeWindows.Find(window) >= 0)
        return false;
    if (!m_nativeWindows.Add(window))
        return false;
    // The two arrays stay parallel by index, so a failed second Add undoes the first.
    if (!m_nativeWindowControls.Add(control)) {
        m_nativeWindows.Remove(m_nativeWindows.GetCount() - 1);
        return false;
    }
    return true;
}

bool CWindowManagerUI::RemoveNativeWindow(HWND window)
{
    int index = m_nativeWindows.Find(window);
    if (index < 0)
        return false;
    m_nativeWindows.Remove(index);
    m_nativeWindowControls.Remove(index);
    return true;
}

RECT CWindowManagerUI::GetNativeWindowRect(HWND window) const
{
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    // A RECT holds left/top and right/bottom as two POINTs, each converted into client coordinates
    // of the paint window.
    ScreenToClient(m_paintWindow, reinterpret_cast<POINT *>(&rect.left));
    ScreenToClient(m_paintWindow, reinterpret_cast<POINT *>(&rect.right));
    return rect;
}

bool CWindowManagerUI::AddOptionGroup(const wchar_t *group, CControlUI *control)
{
    if (!group || !Holds(control))
        return false;
    auto *members = static_cast<CPointerArray *>(m_optionGroups.Find(group, true));
    if (members) {
        // A control appears in a group at most once.
        if (members->Find(control) >= 0)
            return false;
        return members->Add(control);
    }
    members = new CPointerArray(6);
    // On failure the new array is freed, so nothing leaks.
    if (!members->Add(control) || !m_optionGroups.Insert(group, members)) {
        delete members;
        return false;
    }
    return true;
}

CPointerArray *CWindowManagerUI::GetOptionGroup(const wchar_t *group) const
{
    if (!group)
        return nullptr;
    return static_cast<CPointerArray *>(m_optionGroups.Find(group, true));
}

bool CWindowManagerUI::RemoveOptionGroup(const wchar_t *group, CControlUI *control)
{
    if (!group || !control)
        return false;
    auto *members = static_cast<CPointerArray *>(m_optionGroups.Find(group, true));
    if (!members || !RemoveFirst(*members, control))
        return false;
    // An emptied group is removed and freed, so GetOptionGroup gives null for it afterwards.
    if (members->IsEmpty()) {
        m_optionGroups.Remove(group);
        delete members;
    }
    return true;
}

// ---- Window attributes ----

bool CWindowManagerUI::AddWindowCustomAttribute(const wchar_t *name, const wchar_t *value)
{
    // The first value for a name stands; a later one, or an empty name or value, is refused.
    if (!name || !*name || !value || !*value || m_customAttributes.Find(name, false))
        return false;
    auto *copy = new CWideString(value);
    if (!m_customAttributes.Insert(name, copy)) {
        delete copy;
        return false;
    }
    return true;
}

const wchar_t *CWindowManagerUI::GetWindowCustomAttribute(const wchar_t *name) const
{
    if (!name || !*name)
        return nullptr;
    auto *value = static_cast<CWideString *>(m_customAttributes.Find(name, false));
    return value ? value->GetData() : nullptr;
}

SIZE CWindowManagerUI::WithinScreens(SIZE size)
{
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Clamps to the bounding box of all monitors; for example, 4000x900 on a 1920x1080 virtual
    // screen gives 1920x900. A zero metric leaves that side as it is.
    if (width > 0 && size.cx > width)
        size.cx = width;
    if (height > 0 && size.cy > height)
        size.cy = height;
    return size;
}

void CWindowManagerUI::SetWindowAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    // Names are compared without regard to case, except noactivate, layeredopacity and
    // layeredimage, which must match exactly.
    auto is = [name](const wchar_t *known) { return _wcsicmp(name, known) == 0; };
    if (is(L"size")) {
        m_initialSize = ReadSize(value);
        // The window is resized at once only while no root is attached.
        if (!m_root && m_paintWindow) {
            const SIZE size = WithinScreens(m_initialSize);
            SetWindowPos(m_paintWindow, nullptr, 0, 0, size.cx, size.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    } else if (is(L"sizebox")) {
        m_sizeBox = ReadRect(value);
    } else if (is(L"caption")) {
        m_caption = ReadRect(value);
    } else if (is(L"roundcorner")) {
        m_roundCorner = ReadSize(value);
    } else if (is(L"mininfo")) {
        m_minInfo = ReadSize(value);
    } else if (is(L"maxinfo")) {
        m_maxInfo = ReadSize(value);
    } else if (is(L"showdirty")) {
        m_showDirty = _wcsicmp(value, L"true") == 0;
    } else if (wcscmp(name, L"noactivate") == 0) {
        m_noActivate = ValueText::IsTrue(value);
    } else if (is(L"opacity")) {
        // The integer is cut to a byte: "300" gives 44.
        SetOpacity(static_cast<BYTE>(_wtoi(value)));
    } else if (wcscmp(name, L"layeredopacity") == 0) {
        SetLayeredOpacity(static_cast<BYTE>(_wtoi(value)));
    } else if (wcscmp(name, L"layeredimage") == 0) {
        // Layered mode is switched on before the image is given to it.
        SetLayered(true);
        SetLayeredImage(value);
    } else if (is(L"disabledfontcolor")) {
        m_defaultColors.disabled = ValueText::ReadHexColor(value);
    } else if (is(L"defaultfontcolor")) {
        m_defaultColors.text = ValueText::ReadHexColor(value);
    } else if (is(L"linkfontcolor")) {
        m_defaultColors.link = ValueText::ReadHexColor(value);
    } else if (is(L"linkhoverfontcolor")) {
        m_defaultColors.linkHover = ValueText::ReadHexColor(value);
    } else if (is(L"selectedcolor")) {
        m_defaultColors.selectedBackground = ValueText::ReadHexColor(value);
    } else {
        // Any other name goes to the custom attributes, where a name that is already present is
        // refused.
        AddWindowCustomAttribute(name, value);
    }
}

void CWindowManagerUI::SetLayered(bool layered)
{
    // Does nothing without a window or when the state is unchanged; child windows, and systems
    // without UpdateLayeredWindow, stay unlayered.
    if (!m_paintWindow || m_layered == layered)
        return;
    if (GetWindowLongPtrW(m_paintWindow, GWL_STYLE) & WS_CHILD)
        return;
    if (!HasUpdateLayeredWindow())
        return;
    // The timer runs only while the window is layered.
    if (layered)
        ::SetTimer(m_paintWindow, kLayeredTimerId, kLayeredTimerPeriod, nullptr);
    else
        ::KillTimer(m_paintWindow, kLayeredTimerId);
    SetExtendedStyleBit(m_paintWindow, WS_EX_LAYERED, layered);
    m_layered = layered;
    // The layout and the whole window are redone for the new painting mode.
    if (m_root)
        m_root->MarkNeedsLayout();
    InvalidateAll();
}

void CWindowManagerUI::SetLayeredOpacity(BYTE opacity)
{
    m_layeredOpacity = opacity;
    // The next layered update redraws the whole window, not just the dirty part.
    m_layeredFullUpdate = true;
    InvalidateAll();
}

void CWindowManagerUI::SetOpacity(BYTE opacity)
{
    // The value is stored even when no window is bound yet.
    m_layeredOpacity = opacity;
    if (!m_paintWindow)
        return;
    SetLayeredWindowAttributesProc setAttributes = SetLayeredWindowAttributesEntry();
    if (!setAttributes)
        return;
    SetExtendedStyleBit(m_paintWindow, WS_EX_LAYERED, true);
    setAttributes(m_paintWindow, 0, opacity, LWA_ALPHA);
    // The window keeps WS_EX_LAYERED for the system's whole-window alpha, while the manager leaves
    // its own layered mode.
    m_layered = false;
    InvalidateAll();
}

CPointerArray &CWindowManagerUI::GetControlFactories()
{
    // One list for the process, shared by every manager.
    return ManagerProcessState::Get().controlFactories;
}

} // namespace SkinUI
