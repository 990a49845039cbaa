#pragma once

#include "ControlEvent.h"
#include "Delegate.h"
#include "ImageDescriptor.h"
#include "StringKeyedMap.h"
#include "WideString.h"

#include <windows.h>

namespace SkinUI {

class CWindowManagerUI;
class CControlUI;

// Visitor of CControlUI::FindControl: a non-null answer ends the search with it. A visitor
// may delete controls (with Delete or the delete operator) or move them: the search goes on
// over what is left of the tree below the control it started at, visits no control after it
// went, and a control moved meanwhile may be visited twice or not at all.
typedef CControlUI *(*FindControlProc)(CControlUI *control, void *data);

// Flag bits of CControlUI::FindControl.
enum FindControlFlags : UINT
{
    FindVisibleOnly = 0x00000001,
    FindEnabledOnly = 0x00000002,
    FindHitTest = 0x00000004, // data points at a POINT
    FindPrune = 0x00000008,   // a non-null visitor answer skips the control and its subtree
    FindTopFirst = 0x00000010,
    FindSelfFirst = 0x80000000,
};

// Bits of CControlUI::GetBehaviorFlags.
enum ControlBehaviorFlags : UINT
{
    BehaviorTabStop = 0x01,
    BehaviorSetCursor = 0x02, // the control sets its own cursor
    BehaviorListItem = 0x04,
};

// Fractions of the parent's width and height added to a floating control's position.
struct FloatRatios
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The root class of every element of a SkinUI window: a rectangle in the client area that
// belongs to one window manager, sits in a tree under a parent, is laid out, painted,
// hit-tested and given input events by the manager, and sends notifications through it.
// Subclasses keep the order of the virtual operations and append their own after them.
class CControlUI
{
public:
    static const wchar_t *const kClassName;

    CControlUI();
    CControlUI(const CControlUI &) = delete;
    CControlUI &operator=(const CControlUI &) = delete;

    // ---- Identity and tree ----
    // Deletes the control, and with it its subtree. Called while any of the framework's code
    // is running (from a handler, say), it takes the control out of its parent and its window
    // at once, so that nothing reaches it any more, and frees it once that code has returned:
    // a handler may delete its own control or any other one. The delete operator does the same
    // for the memory, but destroys the control at once: code of the control that is still
    // running then finds only that it is gone (LifeCheck). Delete is the way to delete a control
    // from inside one of its own calls; a window's root goes with its window or through
    // AttachRootControl.
    virtual void Delete();
    virtual ~CControlUI();
    static void *operator new(size_t size);
    static void operator delete(void *storage);
    virtual const CWideString &GetName() const;
    virtual void SetName(const wchar_t *name);
    virtual const wchar_t *GetClass() const;
    virtual void *GetInterface(const wchar_t *name);
    virtual UINT GetBehaviorFlags() const;
    virtual HWND GetNativeWindow() const;
    virtual bool Activate();
    virtual CWindowManagerUI *GetManager() const;
    virtual void SetManager(CWindowManagerUI *manager, CControlUI *parent, bool initialise = true);
    virtual CControlUI *GetParent() const;
    // Whether a parent or a window holds the control (as a child, a cover, a scroll bar or a
    // root), or it is on its way to deletion (queued by a deferred Remove, deleted while code
    // of the framework runs, or being deleted, its destroy listeners running): held twice, it
    // would be deleted twice, so containers and windows refuse it, and one a container hands
    // back meanwhile is not the caller's.
    bool IsHeld() const;
    virtual CControlUI *GetCover() const;
    // The control holds its cover from here on, and deletes the one it replaces. A cover held
    // elsewhere (IsHeld) is refused: nothing changes.
    virtual void SetCover(CControlUI *cover);
    virtual const CWideString &GetText() const;
    virtual void SetText(const wchar_t *text);

    // ---- Geometry ----
    virtual const RECT &GetPos() const;
    virtual RECT GetRelativePos() const;
    virtual RECT GetClientPos() const;
    virtual void SetPos(RECT rect, bool invalidate = true);
    virtual void Move(int dx, int dy, bool invalidate = true);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT padding);
    virtual POINT GetFloatOffset() const;
    virtual void SetFloatOffset(POINT offset);
    virtual FloatRatios GetFloatRatios() const;
    virtual void SetFloatRatios(FloatRatios ratios);
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int width);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int height);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int width);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int width);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int height);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int height);

    // ---- Tooltip, shortcut, menu, user data ----
    virtual const CWideString &GetToolTip() const;
    virtual void SetToolTip(const wchar_t *text);
    virtual void SetToolTipWidth(int width);
    virtual int GetToolTipWidth() const;
    virtual wchar_t GetShortcut() const;
    virtual void SetShortcut(wchar_t shortcut);
    virtual bool IsMenuEnabled() const;
    virtual void SetMenuEnabled(bool enabled);
    virtual const CWideString &GetUserData() const;
    virtual void SetUserData(const wchar_t *text);
    virtual UINT_PTR GetTag() const;
    virtual void SetTag(UINT_PTR tag);

    // ---- State ----
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible = true);
    virtual void SetInheritedVisible(bool visible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool enabled = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool enabled = true);
    virtual bool IsFocused() const;
    // Takes the focus in the window that holds the control; a control no window holds (handed
    // back, queued for deletion) gets none.
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool floating = true);

    // ---- Search, life cycle, events ----
    virtual CControlUI *FindControl(FindControlProc visitor, void *data, UINT flags);
    virtual void Init();
    virtual void DoInit();
    virtual void Event(ControlEvent &event);
    virtual void DoEvent(ControlEvent &event);

    // ---- Attributes ----
    virtual CWideString GetAttribute(const wchar_t *name);
    virtual void SetAttribute(const wchar_t *name, const wchar_t *value);
    virtual CWideString GetAttributeList(bool ignoreDefault = true);
    virtual void SetAttributeList(const wchar_t *list);

    // ---- Size and painting ----
    virtual SIZE GetDesiredSize(SIZE available);
    // False stops all further painting (the stop control was reached).
    virtual bool Paint(HDC dc, const RECT &paintArea, CControlUI *stopControl);
    virtual bool DoPaint(HDC dc, const RECT &paintArea, CControlUI *stopControl);
    virtual void PaintBkColor(HDC dc);
    virtual void PaintBkImage(HDC dc);
    virtual void PaintStateImage(HDC dc);
    virtual void PaintText(HDC dc);
    virtual void PaintBorder(HDC dc);
    virtual void PostPaint(HDC dc, const RECT &paintArea);

    // ---- Not virtual ----
    void SetVirtualWnd(const wchar_t *name);
    CWideString GetVirtualWnd() const;
    void StoreCustomAttribute(const wchar_t *name, const wchar_t *value);
    const wchar_t *GetCustomAttribute(const wchar_t *name) const;

    void Invalidate();
    bool NeedsLayout() const { return m_needsLayout; }
    void MarkNeedsLayout();
    void MarkParentNeedsLayout();
    // Draws a descriptor over the item rectangle, clipped to the paint rectangle; false
    // when nothing was drawn.
    bool DrawImage(HDC dc, ImageDescriptor &descriptor);
    // The same at a destination relative to the item rectangle, which takes the place of
    // the descriptor's own "dest".
    bool DrawImageAt(HDC dc, ImageDescriptor &descriptor, const RECT &destination);
    DWORD HslAdjustedColor(DWORD color) const;

    DWORD GetBkColor() const { return m_bkColor1; }
    void SetBkColor(DWORD color);
    DWORD GetBkColor2() const { return m_bkColor2; }
    void SetBkColor2(DWORD color);
    DWORD GetBkColor3() const { return m_bkColor3; }
    void SetBkColor3(DWORD color);
    DWORD GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(DWORD color);
    DWORD GetFocusBorderColor() const { return m_focusBorderColor; }
    void SetFocusBorderColor(DWORD color);
    bool IsColorHsl() const { return m_colorHsl; }
    void SetColorHsl(bool colorHsl);
    RECT GetBorderSize() const { return m_borderSize; }
    void SetBorderSize(int size);
    void SetBorderSize(RECT sizes);
    int GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);
    SIZE GetBorderRound() const { return m_borderRound; }
    void SetBorderRound(SIZE round);
    const CWideString &GetBkImage() const { return m_bkImage.text; }
    void SetBkImage(const wchar_t *descriptor);
    const RECT &GetPaintRect() const { return m_paintRect; }

    // Listener lists. Parameters: the control for init, destroy, size, paint and post-paint;
    // the ControlEvent for event; the NotifyMessage for notify. Destroy listeners run once:
    // when a window goes, those of its tree run first, while the whole tree is there (a
    // listener may use its control's container and siblings); otherwise before the control is
    // destroyed, or, for the delete operator, as it is. A destroy listener may delete its own
    // control, with Delete or, unless the delete operator is destroying it already, with the
    // delete operator: the control goes once. Once its destroy listeners start, or Delete is
    // called, no other listener of the control runs. Init listeners run as the control joins a
    // window's tree; one that removes, moves or deletes its own control takes it out of the
    // container that was adding it, whose Add or AddAt then gives false. The control is then
    // the caller's only when it is neither gone (LifeCheck) nor held (IsHeld): one a deferred
    // Remove took away is held, queued for deletion by the window, which it still names as its
    // manager until then.
    CDelegateList InitListeners;
    CDelegateList DestroyListeners;
    CDelegateList SizeListeners;
    CDelegateList EventListeners;
    CDelegateList NotifyListeners;
    CDelegateList PaintListeners;
    CDelegateList PostPaintListeners;

    // Code of a control that goes on after an event or a notification asks one of these
    // whether the control is still there: deleting the control clears every one alive.
    class LifeCheck
    {
    public:
        explicit LifeCheck(CControlUI *control);
        LifeCheck(const LifeCheck &) = delete;
        LifeCheck &operator=(const LifeCheck &) = delete;
        ~LifeCheck();
        bool IsGone() const { return m_control == nullptr; }

    private:
        friend class CControlUI;
        CControlUI *m_control;
        LifeCheck *m_next;
    };

    // Sends the notification synchronously through the manager; true when the control is
    // still there and in the same window afterwards, so that the code that sent it may go
    // on. Without a manager nothing is sent, and true.
    bool NotifyAndStay(const wchar_t *type, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    // Intersects rect with the item rectangle of every ancestor; false when an ancestor is
    // hidden (with checkVisible) or the intersection becomes empty.
    bool ClipToAncestors(RECT &rect, bool checkVisible) const;
    void InvalidateClipped(RECT area);
    // Replaces an image property's descriptor text; nothing when the same text is already
    // loaded.
    void SetImageText(ImageDescriptor &descriptor, const wchar_t *text);
    // Sets or clears StateHot in state on a mouse enter or leave. A leave while the mouse is
    // still over the item (over a child) waits for the real leave: true when it took the event.
    bool TrackHotState(const ControlEvent &event, UINT &state);
    // A control that takes no mouse hands mouse events on to its parent (without a parent
    // only the basic handling of every control sees them); true when it did.
    bool PassOnMouseWhenDisabled(ControlEvent &event);
    void PlaceCover();
    // Whether SetManager with this manager takes the control out of the window it belongs
    // to: to another window, or out of any (a null manager releases it).
    bool IsLeaving(const CWindowManagerUI *manager) const;

    CWindowManagerUI *m_manager;
    CControlUI *m_parent;
    CControlUI *m_cover;
    CWideString m_virtualWnd;
    CWideString m_name;
    bool m_needsLayout;
    bool m_menuEnabled;
    RECT m_itemRect;
    RECT m_padding;
    POINT m_floatOffset;
    SIZE m_fixedSize;
    SIZE m_minSize;
    SIZE m_maxSize;
    bool m_visible;
    bool m_inheritedVisible;
    bool m_enabled;
    bool m_mouseEnabled;
    bool m_keyboardEnabled;
    bool m_focused;
    bool m_float;
    FloatRatios m_floatRatios;
    bool m_firingSizeListeners;
    CWideString m_text;
    CWideString m_toolTip;
    wchar_t m_shortcut;
    CWideString m_userData;
    UINT_PTR m_tag;
    DWORD m_bkColor1;
    DWORD m_bkColor2;
    DWORD m_bkColor3;
    ImageDescriptor m_bkImage;
    ImageDescriptor m_foreImage;
    DWORD m_borderColor;
    DWORD m_focusBorderColor;
    bool m_colorHsl;
    int m_borderStyle;
    int m_toolTipWidth;
    SIZE m_borderRound;
    RECT m_paintRect;
    RECT m_borderSize;
    CStringKeyedMap m_customAttributes;

    // Takes the control out of its parent (container or cover) and releases it and its
    // subtree from its window. A subclass whose holder keeps an account of it calls it first
    // in its destructor, while the control is still whole.
    void ReleaseFromTree();

private:
    friend class CWindowManagerUI;
    friend class CContainerUI;
    friend class FrameScope;

    void ClearLifeChecks();
    void DeleteNow();
    // Runs the destroy listeners, once: at its window's end, before anything of the window's
    // tree is destroyed, or else as the control is destroyed.
    void InvokeDestroyListeners();
    void CloseListenersButDestroy();

    LifeCheck *m_lifeChecks = nullptr;
    // Delete came while the framework's code ran: detached, freed once that code returned.
    bool m_deleteLater = false;
    // The window whose delayed clean-up list holds the control.
    CWindowManagerUI *m_cleanupQueue = nullptr;
    // Place in the list of controls bound to its window.
    int m_boundSlot = -1;
    // The name its window counts it under, while bound: a rename told to the window twice
    // (SetName, then IndexName) is counted once.
    CWideString m_countedName;
    bool m_destroyListenersRan = false;
    // Its deletion has begun (its destroy listeners run, or have run and it waits to be freed):
    // it is the deletion's, whoever takes it out of its container meanwhile.
    bool m_deleting = false;
    // Its destruction runs: Delete only takes it out of its parent and window.
    bool m_destroying = false;
};

} // namespace SkinUI
