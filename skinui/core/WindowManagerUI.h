#pragma once

#include "ControlEvent.h"
#include "FontEntry.h"
#include "ImageDescriptor.h"
#include "NotifyMessage.h"
#include "PointerArray.h"
#include "StringKeyedMap.h"
#include "TimerEntry.h"
#include "WideString.h"
#include "WindowInterfaces.h"

#include <windows.h>

#include <commctrl.h>

#include <vector>

namespace SkinUI {

class CControlUI;
struct ImageEntry;

// A control factory asked by the dialog builder for class names it does not know itself.
typedef CControlUI *(*ControlFactoryFunction)(const wchar_t *className);

// The per-window heart of the framework: owns the control tree of one native window, its
// drawing surfaces, fonts, images, default attribute lists, option groups, timers and
// registration lists, and turns window messages into control events and notifications.
// Process-wide state (all managers, shared resources, the skin source, language strings)
// lives in static members.
class CWindowManagerUI
{
public:
    static const UINT kLayeredTimerId = 0x2000;
    static const UINT kLayeredTimerPeriod = 10;
    static const UINT kDrainMessage = WM_APP + 1;
    static const int kMapBuckets = 83;

    CWindowManagerUI();
    CWindowManagerUI(const CWindowManagerUI &) = delete;
    CWindowManagerUI &operator=(const CWindowManagerUI &) = delete;
    ~CWindowManagerUI();

    // ---- Life cycle and tree ----
    void Init(HWND window, const wchar_t *name = nullptr);
    bool AttachRootControl(CControlUI *root);
    // Binds a control that its parent (the one given, or its own) holds already, as a child or
    // a cover, and the parent is held here; false, binding nothing, for any other control.
    bool InitControls(CControlUI *control, CControlUI *parent = nullptr);
    CControlUI *FindControlByName(const wchar_t *name) const;
    CControlUI *FindControlAtPoint(POINT point) const;
    // False for a control this window does not hold.
    bool RenameControl(CControlUI *control, const wchar_t *name);
    // Keeps the name index in step with a control this window holds: the entry of its old
    // name goes when it is the control's, and its present name leads to it.
    void IndexName(CControlUI *control, const wchar_t *oldName);
    void ForgetControl(CControlUI *control);

    // Whether this window's tree holds the control: it is bound here (it joined the window's
    // tree, or a tree the dialog builder builds for the window) and is not on its way to
    // deletion. Every function of the window that keeps a pointer to a control asks this, and
    // takes no other control (one of another window, one handed back, queued for deletion or
    // not yet added): a control that leaves or goes is released from everything its window
    // keeps of it, so the window then keeps nothing of it.
    bool Holds(const CControlUI *control) const;

    // A pointer to a manager, held by what may outlive it: a native child window that a
    // control lays over the manager's window gets its final message once its own messages are
    // handled, which may be after the manager went. It becomes null when the manager goes.
    class Reference
    {
    public:
        Reference() = default;
        Reference(const Reference &) = delete;
        Reference &operator=(const Reference &) = delete;
        ~Reference() { Reset(nullptr); }
        void Reset(CWindowManagerUI *manager);
        CWindowManagerUI *Get() const { return m_manager; }
        CWindowManagerUI *operator->() const { return m_manager; }
        explicit operator bool() const { return m_manager != nullptr; }

    private:
        friend class CWindowManagerUI;
        CWindowManagerUI *m_manager = nullptr;
    };

    // A control the manager's code goes on with after calling it: forgetting the control
    // (it is deleted, taken out or moved by a handler) makes the reference null, and so is
    // a reference to a control this window does not hold.
    class HeldControl
    {
    public:
        HeldControl(CWindowManagerUI &manager, CControlUI *control);
        HeldControl(const HeldControl &) = delete;
        HeldControl &operator=(const HeldControl &) = delete;
        ~HeldControl();
        CControlUI *Get() const { return m_control; }
        CControlUI *operator->() const { return m_control; }
        explicit operator bool() const { return m_control != nullptr; }

    private:
        friend class CWindowManagerUI;
        // The window may go while the control is held (a handler destroys it).
        Reference m_manager;
        CControlUI *m_control;
    };

    const CWideString &GetName() const { return m_name; }
    CControlUI *GetRoot() const { return m_root; }
    CControlUI *GetFocus() const { return m_focus; }
    HWND GetPaintWindow() const { return m_paintWindow; }
    // The window's DC; null once the window is gone, as the system has then taken it back
    // and may have handed it to another window.
    HDC GetPaintDC() const;
    HBITMAP GetOffscreenBitmap() const { return m_offscreenBitmap; }
    POINT GetMousePos() const { return m_mousePoint; }
    bool IsLayered() const { return m_layered; }
    bool IsNoActivate() const { return m_noActivate; }
    bool IsShowDirty() const { return m_showDirty; }
    bool IsPainting() const { return m_painting; }
    bool IsCaptured() const { return m_captured; }
    bool IsOffscreen() const { return m_offscreen; }
    void SetOffscreen(bool offscreen) { m_offscreen = offscreen; }
    SIZE GetInitSize() const { return m_initialSize; }
    SIZE GetMinInfo() const { return m_minInfo; }
    SIZE GetMaxInfo() const { return m_maxInfo; }
    RECT GetSizeBox() const { return m_sizeBox; }
    SIZE GetRoundCorner() const { return m_roundCorner; }
    RECT GetCaptionRect() const { return m_caption; }
    BYTE GetLayeredOpacity() const { return m_layeredOpacity; }
    const ImageDescriptor &GetLayeredImage() const { return m_layeredImage; }

    // ---- Registration lists (registrations stay owned by the caller) ----
    // The registrations of a control (post-paint, mouse-leave, native window, option group)
    // refuse, with false, a control this window does not hold (Holds); they go when it leaves.
    bool AddNotifier(INotifyUI *notifier);
    bool RemoveNotifier(INotifyUI *notifier);
    bool AddMessageFilter(IMessageFilterUI *filter);
    bool RemoveMessageFilter(IMessageFilterUI *filter);
    bool AddPreMessageFilter(IMessageFilterUI *filter);
    bool RemovePreMessageFilter(IMessageFilterUI *filter);
    bool AddTranslateAccelerator(ITranslateAccelerator *accelerator);
    bool RemoveTranslateAccelerator(ITranslateAccelerator *accelerator);
    bool AddPostPaint(CControlUI *control);
    bool RemovePostPaint(CControlUI *control);
    bool AddMouseLeaveListener(CControlUI *control);
    bool RemoveMouseLeaveListener(CControlUI *control);
    // A native window registered when the manager begins to go is destroyed before it ends
    // when it is a child window of the manager's window (at any depth), as the window itself
    // would destroy it, even though its control's going takes the registration; any other
    // (the manager's window itself, a window elsewhere) stays with whoever registered it.
    bool AddNativeWindow(CControlUI *control, HWND window);
    bool RemoveNativeWindow(HWND window);
    RECT GetNativeWindowRect(HWND window) const;
    bool AddOptionGroup(const wchar_t *group, CControlUI *control);
    CPointerArray *GetOptionGroup(const wchar_t *group) const;
    bool RemoveOptionGroup(const wchar_t *group, CControlUI *control);

    // ---- Window attributes ----
    void SetWindowAttribute(const wchar_t *name, const wchar_t *value);
    bool AddWindowCustomAttribute(const wchar_t *name, const wchar_t *value);
    const wchar_t *GetWindowCustomAttribute(const wchar_t *name) const;
    void SetLayered(bool layered);
    void SetLayeredImage(const wchar_t *descriptor);
    void SetLayeredOpacity(BYTE opacity);
    void SetOpacity(BYTE opacity);
    void SetUseVirtualWindows(bool use) { m_useVirtualWindows = use; }
    bool IsUsingVirtualWindows() const { return m_useVirtualWindows; }
    void MarkNeedsLayout() { m_layoutNeeded = true; }
    bool IsLayoutNeeded() const { return m_layoutNeeded; }

    // ---- Fonts ----
    HFONT AddFont(int id, const wchar_t *face, int size, bool bold, bool underline, bool italic,
                  bool shared = false);
    void SetDefaultFont(const wchar_t *face, int size, bool bold, bool underline, bool italic,
                        bool shared = false);
    HFONT GetFont(int id);
    FontEntry *GetFontInfo(int id);
    FontEntry *GetFontInfo(HFONT font);
    HFONT FindFont(const wchar_t *face, int size, bool bold, bool underline, bool italic) const;
    FontEntry *GetDefaultFontInfo();
    void RemoveAllFonts(bool shared = false);

    // ---- Images ----
    ImageEntry *AddImage(const wchar_t *name, const wchar_t *resourceType = nullptr, DWORD mask = 0,
                         bool keepPixels = false, bool shared = false);
    ImageEntry *GetImage(const wchar_t *name) const;
    ImageEntry *GetOrLoadImage(const wchar_t *name, const wchar_t *resourceType = nullptr,
                               DWORD mask = 0, bool keepPixels = false);
    void RemoveAllImages(bool shared = false);

    // ---- Default attribute lists ----
    void AddDefaultAttributeList(const wchar_t *className, const wchar_t *list,
                                 bool shared = false);
    const wchar_t *GetDefaultAttributeList(const wchar_t *className) const;
    void RemoveAllDefaultAttributeLists(bool shared = false);
    void SetAlwaysShareResources(bool always) { m_alwaysShareResources = always; }

    // ---- Default colours (0xAARRGGBB) ----
    DWORD GetDefaultDisabledColor() const { return m_defaultColors.disabled; }
    DWORD GetDefaultFontColor() const { return m_defaultColors.text; }
    DWORD GetDefaultLinkFontColor() const { return m_defaultColors.link; }
    DWORD GetDefaultLinkHoverFontColor() const { return m_defaultColors.linkHover; }
    DWORD GetDefaultSelectedBkColor() const { return m_defaultColors.selectedBackground; }

    // ---- Language strings ----
    static void AddLanguageString(int id, const wchar_t *text);
    static const wchar_t *GetLanguageString(int id);
    static void RemoveAllLanguageStrings();
    static void ReplaceLanguageTokens(CWideString &text);

    // ---- Skin resource source ----
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    static HINSTANCE GetResourceInstance();
    static CWideString GetInstancePath();
    static void SetResourcePath(const wchar_t *path);
    static const CWideString &GetResourcePath();
    static void SetSevenZipPackage(bool sevenZip);
    static bool IsSevenZipPackage();
    static void SetResourcePackageMemory(const void *data, DWORD length);
    // Reads the package from a copy of the block that the process keeps until the package
    // closes. A package in memory that is open already is kept, and nothing is copied.
    static void SetResourcePackageCopy(const void *data, DWORD length);
    static void SetResourcePackageFile(const wchar_t *name, bool keepOpen = true);
    static const CWideString &GetResourcePackageName();
    static void *GetResourcePackageHandle();
    static bool IsResourcePackageCached();
    static void CloseResourcePackage();
    static bool GetHsl(short *hue, short *saturation, short *lightness);
    static CPointerArray &GetControlFactories();

    // ---- Message dispatch and painting ----
    bool MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    bool PreMessageHandler(UINT message, WPARAM wParam, LPARAM lParam);
    static bool TranslateMessage(const MSG *message);
    bool TranslateAccelerator(MSG *message);
    void Invalidate(const RECT &rect);
    void InvalidateAll();
    void SetCapture();
    void ReleaseCapture();
    static WORD GetModifierKeyState();

    // ---- Notifications, timers, focus and delayed clean-up ----
    // A queued notification keeps its sender only while this window holds it: from a sender
    // it does not hold, or one that leaves before the queue is drained, it comes without one.
    void SendNotify(CControlUI *sender, const wchar_t *type, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool async = false);
    void SendNotify(NotifyMessage &message, bool async = false);
    // False for a control this window does not hold.
    bool SetTimer(CControlUI *control, UINT localId, UINT elapse);
    bool KillTimer(CControlUI *control, UINT localId);
    int KillControlTimers(CControlUI *control);
    void RemoveAllTimers();
    // A control this window does not hold gets no focus: as for none, the focused control
    // loses it; deferred, nothing changes.
    void SetFocus(CControlUI *control, bool focusWindow = true);
    void SetFocusDeferred(CControlUI *control);
    bool MoveFocusToNextTabStop(bool forward = true);
    // Queues a control for deletion after the current message: one this window holds, that
    // its holder has just let go (any other is left as it is). The control is released from
    // the window at once (its names, focus, timers, registrations go) and keeps only its
    // pointer to the window that deletes it; a queued control is refused by every container
    // and window (AttachRootControl as well) until it is deleted.
    void AddDelayedCleanup(CControlUI *control);

private:
    friend class CControlUI;

    // A control is bound to a window exactly while the window's tree holds it: it joins with
    // BindControl and leaves with ReleaseControl.
    void BindControl(CControlUI *control);
    void ReleaseControl(CControlUI *control);
    void UnbindControl(CControlUI *control);
    void TakeOffCleanup(CControlUI *control);
    void ReleaseBoundControls();
    void InvokeTreeDestroyListeners();
    void CountName(const wchar_t *name, int change);
    // Gives the name back to a control of the window that still bears it (but the one
    // excepted), when the index holds nobody under it.
    void ReindexName(const wchar_t *name, const CControlUI *except = nullptr);
    // The index entry of the name goes when it is the control's, to another bearer if any.
    void ForgetNameOf(CControlUI *control, const wchar_t *name);

    // A window size a skin asks for, no larger than all the screens together: a window wider
    // than any screen shows nothing more, and painting it costs in proportion to its size.
    static SIZE WithinScreens(SIZE size);

    struct DefaultColors
    {
        DWORD disabled;
        DWORD text;
        DWORD link;
        DWORD linkHover;
        DWORD selectedBackground;
    };

    static bool IsFirstManager();
    static void InitProcessDefaults();
    static FontEntry *BuildFont(const wchar_t *face, int size, bool bold, bool underline,
                                bool italic);
    static void DeleteFont(FontEntry *entry);
    static void DeleteFonts(CStringKeyedMap &fonts);
    static void DeleteImages(CStringKeyedMap &images);
    static void DeleteTexts(CStringKeyedMap &texts);
    void MeasureFont(FontEntry *entry);
    CStringKeyedMap &FontMapFor(bool shared);
    CStringKeyedMap &ImageMapFor(bool shared);
    CStringKeyedMap &AttributeListMapFor(bool shared);

    void RegisterNames(CControlUI *control);
    void DeleteOptionGroups();
    void DeleteCustomAttributes();
    void DeleteQueuedNotifications();
    void DeleteDelayedCleanups();
    // What the destructor does, under a frame of its own: the controls wait for its end.
    void Dismantle();
    void ReleasePaintDC();
    void EndNativeWindows(const CPointerArray &registered);
    void ForgetFromLists(CControlUI *control);
    void ForgetFromOptionGroups(CControlUI *control);
    void PostDrainMessage();
    void DrainQueue();
    void DeliverNotify(NotifyMessage &message);
    bool StoreMouseFromFilter(UINT message, LPARAM lParam);
    bool HandleMouseMove(WPARAM wParam, LPARAM lParam);
    bool HandleMouseHover(LPARAM lParam);
    bool HandleMouseLeave();
    bool HandleSetCursor(LPARAM lParam, LRESULT &result);
    void HandleTimer(WPARAM wParam, LPARAM lParam);
    void HandlePrintClient(HDC dc, LPARAM flags);
    void HandleKillFocus(HWND gaining);
    void HandleClose();
    bool HandlePaint();
    bool LayOutForPaint(const RECT &client);
    void PaintOffscreen(const RECT &client, const RECT &paint);
    void PaintNativeChildren(const RECT &paint);
    void PaintLayeredBackground(const RECT &client, const RECT &paint);
    void CreateOffscreenSurface(const RECT &client);
    void DeleteSurfaces();
    bool HandleSysChar(WPARAM wParam);
    void SendEvent(CControlUI *control, int type, WPARAM wParam = 0, LPARAM lParam = 0,
                   WORD keyState = 0xFFFF, wchar_t key = 0);
    CControlUI *FindTabStop(CControlUI *from, bool forward) const;
    CControlUI *ControlAtPointOfThisManager(POINT point) const;
    TimerEntry *FindTimer(CControlUI *control, UINT localId) const;
    bool IsWindowsTimerIdInUse(UINT id) const;
    void ClampPendingUpdate(RECT &rect) const;

    // Fields in the order of the manager's record.
    CWideString m_name;
    HWND m_paintWindow;
    HDC m_paintDC;
    HDC m_offscreenDC;
    HDC m_backgroundDC;
    HBITMAP m_offscreenBitmap;
    DWORD *m_offscreenBits;
    HBITMAP m_backgroundBitmap;
    DWORD *m_backgroundBits;
    int m_tooltipWidth;
    HWND m_tooltipWindow;
    TOOLINFOW m_toolInfo;
    UINT m_hoverTime;
    bool m_noActivate;
    bool m_showDirty;
    CControlUI *m_root;
    CControlUI *m_focus;
    CControlUI *m_hover;
    CControlUI *m_pressed;
    CControlUI *m_keyDown;
    POINT m_mousePoint;
    SIZE m_minInfo;
    SIZE m_maxInfo;
    SIZE m_initialSize;
    RECT m_sizeBox;
    SIZE m_roundCorner;
    RECT m_caption;
    UINT m_timerCounter;
    bool m_windowInitPending;
    bool m_layoutNeeded;
    bool m_focusNeeded;
    bool m_offscreen;
    BYTE m_layeredOpacity;
    bool m_layered;
    bool m_layeredFullUpdate;
    RECT m_pendingUpdate;
    ImageDescriptor m_layeredImage;
    bool m_mouseTracking;
    bool m_captured;
    bool m_painting;
    bool m_useVirtualWindows;
    bool m_notifyPosted;
    CPointerArray m_notifiers;
    CPointerArray m_timers;
    CPointerArray m_preMessageFilters;
    CPointerArray m_messageFilters;
    CPointerArray m_postPaintControls;
    CPointerArray m_nativeWindows;
    CPointerArray m_nativeWindowControls;
    CPointerArray m_delayedCleanup;
    CPointerArray m_notifyQueue;
    CPointerArray m_layoutScratch;
    CPointerArray m_mouseLeaveListeners;
    CStringKeyedMap m_controlsByName;
    CStringKeyedMap m_customAttributes;
    CStringKeyedMap m_optionGroups;
    bool m_alwaysShareResources;
    DefaultColors m_defaultColors;
    FontEntry m_defaultFont;
    CStringKeyedMap m_fonts;
    CStringKeyedMap m_images;
    CStringKeyedMap m_defaultAttributeLists;
    CPointerArray m_accelerators;
    // Images replaced while controls may still draw them; freed with the manager.
    CPointerArray m_retiredImages;
    // The HeldControl references alive on the stack.
    CPointerArray m_heldControls;
    // The references to this manager, made null when it goes.
    CPointerArray m_references;
    // Every control bound to this window, each at the place it keeps.
    std::vector<CControlUI *> m_boundControls;
    // How many bound controls bear each name.
    CStringKeyedMap m_nameCounts;
};

} // namespace SkinUI
