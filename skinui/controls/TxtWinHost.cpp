/*
 * Hosts the platform's windowless rich-text services for one rich edit control, implementing
 * ITextHost on the control's window manager instead of a window of its own. NewTextHost fills
 * default character and paragraph formats from the control, loads msftedit.dll and creates the
 * services with this host. The services then call the Tx methods for client rectangle, formats and
 * property bits, and to drive DC, caret, timers, capture and scroll bars, which go to the manager
 * and the control's bars. UpdateClientRect, ApplyFont and SetTextColor change stored state and
 * tell the services through OnTxPropertyBitsChange; m_flags holds the shared boolean state.
 */
#include "TxtWinHost.h"

#include "FrameScope.h"
#include "ColorRef.h"
#include "RichEditUI.h"
#include "ScrollBarUI.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

// {8D33F740-CF58-11CE-A89D-00AA006CADC5}
const IID kIidTextServices = {
    0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
// {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}
const IID kIidTextHost = {
    0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace {

// Used only until Init replaces it with the control's GetMaxChars.
const LONG kDefaultMaxLength = 32767;
// Character heights are in twips, 1440 per inch, and the extent in HIMETRIC, 2540 per inch.
const LONG kTwipsPerInch = 1440;
const LONG kHimetricPerInch = 2540;
// One default tab stop of 720 twips, half an inch.
const LONG kDefaultTab = 720;
// The only style bits TxGetScrollBars passes on.
const DWORD kScrollBarStyles =
    WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

} // namespace

// The reference count starts at 0 and Init makes it 1; an accelerator position of -1 means no
// accelerator character.
CTxtWinHost::CTxtWinHost(CRichEditUI *owner)
    : m_owner(owner), m_refCount(0), m_services(nullptr), m_style(ES_MULTILINE), m_flags(0),
      m_caretWidth(0), m_caretHeight(0), m_lastCaretWidth(0), m_lastCaretHeight(0),
      m_selectionBarWidth(0), m_maxLength(kDefaultMaxLength),
      m_clientRect{0, 0, 0, 0}, m_extent{0, 0}, m_charFormat{}, m_paraFormat{},
      m_acceleratorPos(-1), m_passwordChar(0), m_library(nullptr), m_screenDC(nullptr)
{
}

CTxtWinHost::~CTxtWinHost()
{
    // The services are deactivated and released before FreeLibrary, since their code lives in the
    // library it unloads.
    if (m_services != nullptr) {
        m_services->OnTxInPlaceDeactivate();
        m_services->Release();
    }
    if (m_library != nullptr)
        FreeLibrary(m_library);
}

void CTxtWinHost::NewTextHost(CRichEditUI *owner, const TextHostCreation *creation,
                              CTxtWinHost **out)
{
    if (out == nullptr)
        return;
    *out = nullptr;
    // A failed Init deletes the host directly, without going through Release, and out stays null.
    auto *host = new CTxtWinHost(owner);
    if (host->Init(creation))
        *out = host;
    else
        delete host;
}

bool CTxtWinHost::Init(const TextHostCreation *creation)
{
    FrameScope frames;
    // The one reference the control holds.
    m_refCount = 1;
    // Formats and flags are set before CreateServices, so they are in place when the services are
    // created with this host.
    FillDefaultCharFormat();
    FillDefaultParaFormat();
    SetFlag(FlagRichText, m_owner->IsRichText());
    m_maxLength = m_owner->GetMaxChars();
    if (creation != nullptr) {
        m_style = creation->style;
        // Word wrap only when the style has no horizontal scrolling; without creation data m_style
        // stays ES_MULTILINE and word wrap stays off.
        SetFlag(FlagWordWrap, (m_style & (WS_HSCROLL | ES_AUTOHSCROLL)) == 0);
    }
    // ES_CENTER wins when both alignment bits are set; otherwise the default left alignment stays.
    if (m_style & ES_CENTER)
        m_paraFormat.wAlignment = PFA_CENTER;
    else if (m_style & ES_RIGHT)
        m_paraFormat.wAlignment = PFA_RIGHT;
    SetFlag(FlagInPlaceActive, true);

    if (!CreateServices())
        return false;
    // Refused initial text fails Init, and NewTextHost then deletes the host and with it the
    // services.
    if (creation != nullptr && creation->text != nullptr &&
        FAILED(m_services->TxSetText(creation->text)))
        return false;
    return true;
}

bool CTxtWinHost::CreateServices()
{
    // On any failure below, the library stays in m_library and the destructor frees it.
    m_library = LoadLibraryW(L"msftedit.dll");
    if (m_library == nullptr)
        return false;
    auto create = reinterpret_cast<PCreateTextServices>(
        reinterpret_cast<void (*)()>(GetProcAddress(m_library, "CreateTextServices")));
    if (create == nullptr)
        return false;
    IUnknown *unknown = nullptr;
    // No outer unknown and this host as the text host; the IUnknown is released once ITextServices
    // is queried, leaving m_services with its own reference.
    if (FAILED(create(nullptr, this, &unknown)) || unknown == nullptr)
        return false;
    const HRESULT result =
        unknown->QueryInterface(kIidTextServices, reinterpret_cast<void **>(&m_services));
    unknown->Release();
    if (FAILED(result))
        m_services = nullptr;
    return m_services != nullptr;
}

HWND CTxtWinHost::Window() const
{
    CWindowManagerUI *manager = m_owner->GetManager();
    // Null while the control has no manager, so caret and coordinate calls then get a null window.
    return manager != nullptr ? manager->GetPaintWindow() : nullptr;
}

HDC CTxtWinHost::MeasuringDC() const
{
    CWindowManagerUI *manager = m_owner->GetManager();
    HDC windowDC = manager != nullptr ? manager->GetPaintDC() : nullptr;
    return windowDC != nullptr ? windowDC : m_screenDC.Get();
}

int CTxtWinHost::PixelsPerInchY() const
{
    HDC dc = MeasuringDC();
    const int pixels = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    // Falls back to 96 when there is no DC or it reports nothing.
    return pixels > 0 ? pixels : 96;
}

void CTxtWinHost::SetFlag(DWORD flag, bool on)
{
    if (on)
        m_flags |= flag;
    else
        m_flags &= ~flag;
}

// ---- Formats ----

void CTxtWinHost::FillDefaultCharFormat()
{
    m_charFormat = CHARFORMAT2W{};
    m_charFormat.cbSize = sizeof(m_charFormat);
    m_charFormat.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD |
                          CFM_ITALIC | CFM_UNDERLINE;
    m_charFormat.crTextColor = ToColorRef(m_owner->GetTextColor());
    CWindowManagerUI *manager = m_owner->GetManager();
    LOGFONTW font = {};
    // Without a manager or a readable font only the text colour is filled; height and face stay
    // zero.
    if (manager == nullptr ||
        !GetObjectW(manager->GetFont(m_owner->GetFont()), sizeof(font), &font))
        return;
    // A negative lfHeight is a character height in pixels, so the sign flip gives positive twips:
    // -16 at 96 dpi gives (-16 × -1440) / 96 = 240 twips, 12 points.
    m_charFormat.yHeight = font.lfHeight * -kTwipsPerInch / PixelsPerInchY();
    m_charFormat.yOffset = 0;
    m_charFormat.dwEffects = 0;
    if (font.lfWeight >= FW_BOLD)
        m_charFormat.dwEffects |= CFE_BOLD;
    if (font.lfItalic)
        m_charFormat.dwEffects |= CFE_ITALIC;
    if (font.lfUnderline)
        m_charFormat.dwEffects |= CFE_UNDERLINE;
    m_charFormat.bCharSet = font.lfCharSet;
    m_charFormat.bPitchAndFamily = font.lfPitchAndFamily;
    // The structure was zeroed above, so the last face-name character stays the terminator.
    wcsncpy(m_charFormat.szFaceName, font.lfFaceName, LF_FACESIZE - 1);
}

void CTxtWinHost::FillDefaultParaFormat()
{
    m_paraFormat = PARAFORMAT2{};
    m_paraFormat.cbSize = sizeof(m_paraFormat);
    // Init may change the alignment after this.
    m_paraFormat.dwMask = PFM_ALL;
    m_paraFormat.wAlignment = PFA_LEFT;
    m_paraFormat.cTabCount = 1;
    m_paraFormat.rgxTabs[0] = kDefaultTab;
}

void CTxtWinHost::ApplyFont(HFONT font)
{
    LOGFONTW logFont = {};
    if (font == nullptr || !GetObjectW(font, sizeof(logFont), &logFont))
        return;
    // Same pixel-to-twip conversion as in FillDefaultCharFormat.
    m_charFormat.yHeight = logFont.lfHeight * -kTwipsPerInch / PixelsPerInchY();
    // Only these three effects are cleared and set again; colour, offset and other effects stay as
    // they were.
    m_charFormat.dwEffects &= ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
    if (logFont.lfWeight >= FW_BOLD)
        m_charFormat.dwEffects |= CFE_BOLD;
    if (logFont.lfItalic)
        m_charFormat.dwEffects |= CFE_ITALIC;
    if (logFont.lfUnderline)
        m_charFormat.dwEffects |= CFE_UNDERLINE;
    m_charFormat.bCharSet = logFont.lfCharSet;
    m_charFormat.bPitchAndFamily = logFont.lfPitchAndFamily;
    wcsncpy(m_charFormat.szFaceName, logFont.lfFaceName, LF_FACESIZE - 1);
    // The structure is not zeroed here, so the terminator is written explicitly.
    m_charFormat.szFaceName[LF_FACESIZE - 1] = L'\0';
    // Tells the services the character format changed; without services the new format is only
    // stored.
    if (m_services != nullptr)
        m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetTextColor(COLORREF color)
{
    m_charFormat.crTextColor = color;
    if (m_services != nullptr)
        m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

// ---- Own operations ----

void CTxtWinHost::UpdateClientRect(const RECT &rect)
{
    m_clientRect = rect;
    HDC dc = MeasuringDC();
    if (dc != nullptr) {
        // The extent is the rectangle size in HIMETRIC: 200 pixels at 96 dpi gives MulDiv(200,
        // 2540, 96) = 5292. With no DC the previous extent stays.
        m_extent.cx =
            MulDiv(rect.right - rect.left, kHimetricPerInch, GetDeviceCaps(dc, LOGPIXELSX));
        m_extent.cy =
            MulDiv(rect.bottom - rect.top, kHimetricPerInch, GetDeviceCaps(dc, LOGPIXELSY));
    }
    if (m_services != nullptr)
        m_services->OnTxPropertyBitsChange(TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE,
                                           TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE);
}

bool CTxtWinHost::HandleSetCursor(const RECT *rect, POINT point)
{
    const RECT area = rect != nullptr ? *rect : m_clientRect;
    if (!PtInRect(&area, point) || m_services == nullptr)
        return false;
    // The services get a null client rectangle only when none was passed and the host is in-place
    // active; otherwise they get the hit-tested area.
    const RECT *client = rect == nullptr && HasFlag(FlagInPlaceActive) ? nullptr : &area;
    m_services->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, MeasuringDC(), nullptr,
                              client, point.x, point.y);
    return true;
}

void CTxtWinHost::ActivateInPlace()
{
    // Set before asking the services and cleared again when there are none or activation fails.
    SetFlag(FlagInPlaceActive, true);
    if (m_services == nullptr || FAILED(m_services->OnTxInPlaceActivate(nullptr)))
        SetFlag(FlagInPlaceActive, false);
}

// ---- IUnknown ----

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID iid, void **object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Only IUnknown and ITextHost are answered, both with the ITextHost pointer, and each success
    // adds a reference.
    if (iid != IID_IUnknown && iid != kIidTextHost)
        return E_NOINTERFACE;
    *object = static_cast<ITextHost *>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef()
{
    return static_cast<ULONG>(++m_refCount);
}

ULONG STDMETHODCALLTYPE CTxtWinHost::Release()
{
    // The new count is kept in a local before delete, so nothing of the object is read after it is
    // gone.
    const LONG count = --m_refCount;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

// ---- Device context ----

HDC CTxtWinHost::TxGetDC()
{
    return MeasuringDC();
}

// The window's DC stays with its manager, the screen's with the host.
INT CTxtWinHost::TxReleaseDC(HDC)
{
    return 1;
}

// ---- Scroll bars: the container's own ----

void CTxtWinHost::ShowBar(bool vertical, bool show)
{
    CScrollBarUI *bar =
        vertical ? m_owner->GetVerticalScrollBar() : m_owner->GetHorizontalScrollBar();
    if (bar != nullptr)
        bar->SetVisible(show);
}

BOOL CTxtWinHost::TxShowScrollBar(INT bar, BOOL show)
{
    // SB_BOTH reaches both branches; only a show value of TRUE shows a bar.
    if (bar == SB_VERT || bar == SB_BOTH)
        ShowBar(true, show == TRUE);
    if (bar == SB_HORZ || bar == SB_BOTH)
        ShowBar(false, show == TRUE);
    return TRUE;
}

BOOL CTxtWinHost::TxEnableScrollBar(INT bars, INT arrows)
{
    // Only ESB_DISABLE_BOTH hides the bar; any other arrow state shows it.
    const bool shown = arrows != ESB_DISABLE_BOTH;
    switch (bars) {
    case SB_VERT:
        // The named bar is enabled on the control, and the other stays enabled only if the control
        // already has it; other bar values do nothing.
        m_owner->EnableScrollBar(true, m_owner->GetHorizontalScrollBar() != nullptr);
        ShowBar(true, shown);
        break;
    case SB_HORZ:
        m_owner->EnableScrollBar(m_owner->GetVerticalScrollBar() != nullptr, true);
        ShowBar(false, shown);
        break;
    case SB_BOTH:
        m_owner->EnableScrollBar(true, true);
        ShowBar(true, shown);
        ShowBar(false, shown);
        break;
    default:
        break;
    }
    return TRUE;
}

// The bar scrolls what the text area cannot show: the range beyond the client size.
BOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minimum, INT maximum, BOOL)
{
    const bool vertical = bar == SB_VERT;
    if (!vertical && bar != SB_HORZ)
        return TRUE;
    CScrollBarUI *scrollBar =
        vertical ? m_owner->GetVerticalScrollBar() : m_owner->GetHorizontalScrollBar();
    if (scrollBar == nullptr)
        return TRUE;
    const LONG client =
        vertical ? m_clientRect.bottom - m_clientRect.top : m_clientRect.right - m_clientRect.left;
    // Example: a vertical range 0 to 500 in a client 300 high gives 200, so the bar shows with
    // range 200; a range no taller than the client hides the bar. SB_BOTH is ignored.
    const LONG overflow = (maximum - minimum) - client;
    if (overflow > 0) {
        scrollBar->SetVisible(true);
        scrollBar->SetScrollRange(overflow);
    } else {
        scrollBar->SetVisible(false);
    }
    return TRUE;
}

BOOL CTxtWinHost::TxSetScrollPos(INT bar, INT position, BOOL)
{
    // Only SB_VERT and SB_HORZ map to a bar; any other value does nothing.
    CScrollBarUI *scrollBar = bar == SB_VERT   ? m_owner->GetVerticalScrollBar()
                              : bar == SB_HORZ ? m_owner->GetHorizontalScrollBar()
                                               : nullptr;
    if (scrollBar != nullptr)
        scrollBar->SetScrollPos(position, true);
    return TRUE;
}

// ---- Painting ----

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, BOOL)
{
    CWindowManagerUI *manager = m_owner->GetManager();
    if (manager != nullptr)
        manager->Invalidate(rect != nullptr ? *rect : m_clientRect);
}

void CTxtWinHost::TxViewChange(BOOL)
{
    // The control decides by its return value whether the change needs a repaint.
    if (m_owner->OnTxViewChanged())
        m_owner->Invalidate();
}

// ---- Caret ----

BOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height)
{
    // The size is kept for TxSetCaretPos, which repaints caret areas of this size.
    m_caretWidth = width;
    m_caretHeight = height;
    return ::CreateCaret(Window(), bitmap, width, height);
}

BOOL CTxtWinHost::TxShowCaret(BOOL show)
{
    // The flag records the last request, whatever ShowCaret or HideCaret returns.
    SetFlag(FlagCaretShown, show != FALSE);
    return show ? ::ShowCaret(Window()) : ::HideCaret(Window());
}

void CTxtWinHost::InvalidateCaretArea(const RECT &area)
{
    CWindowManagerUI *manager = m_owner->GetManager();
    if (manager != nullptr)
        manager->Invalidate(area);
}

// A layered window shows no system caret: the control draws it, so both the old and the new
// caret places are repainted. After a window resize the old place is repainted once.
BOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    CWindowManagerUI *manager = m_owner->GetManager();
    const bool layered = manager != nullptr && manager->IsLayered();
    POINT old = {0, 0};
    ::GetCaretPos(&old);
    const RECT oldArea = {old.x, old.y, old.x + m_lastCaretWidth, old.y + m_lastCaretHeight};
    if (layered) {
        InvalidateCaretArea(oldArea);
    } else if (HasFlag(FlagCaretMovedByResize)) {
        InvalidateCaretArea(oldArea);
        SetFlag(FlagCaretMovedByResize, false);
    }
    if (layered)
        InvalidateCaretArea(RECT{x, y, x + m_caretWidth, y + m_caretHeight});
    // The current size becomes the old size for the next move. Example: a layered window moving a
    // 1×16 caret from (10, 20) to (30, 20) repaints {10, 20, 11, 36} and {30, 20, 31, 36}.
    m_lastCaretWidth = m_caretWidth;
    m_lastCaretHeight = m_caretHeight;
    return ::SetCaretPos(x, y);
}

// ---- Timers, capture, focus, cursor ----

BOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout)
{
    // The flag is set even when no manager takes the timer.
    SetFlag(FlagTimer, true);
    CWindowManagerUI *manager = m_owner->GetManager();
    // Timers are set through the manager, keyed to the control.
    return manager != nullptr && manager->SetTimer(m_owner, id, timeout) ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT id)
{
    CWindowManagerUI *manager = m_owner->GetManager();
    if (manager != nullptr)
        manager->KillTimer(m_owner, id);
    // One bit for all timers, cleared by any kill whatever its id.
    SetFlag(FlagTimer, false);
}

// The control repaints through invalidation.
void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(BOOL capture)
{
    CWindowManagerUI *manager = m_owner->GetManager();
    if (manager != nullptr) {
        if (capture)
            manager->SetCapture();
        else
            manager->ReleaseCapture();
    }
    // Recorded even without a manager.
    SetFlag(FlagCaptured, capture != FALSE);
}

void CTxtWinHost::TxSetFocus()
{
    // Focus goes to the control itself, not to a window.
    m_owner->SetFocus();
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, BOOL)
{
    ::SetCursor(cursor);
}

BOOL CTxtWinHost::TxScreenToClient(LPPOINT point)
{
    // Coordinates are relative to the paint window.
    return ::ScreenToClient(Window(), point);
}

BOOL CTxtWinHost::TxClientToScreen(LPPOINT point)
{
    return ::ClientToScreen(Window(), point);
}

HRESULT CTxtWinHost::TxActivate(LONG *)
{
    // Activation and deactivation need no work here and always succeed.
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG)
{
    return S_OK;
}

// ---- Geometry and formats ----

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rect)
{
    *rect = m_clientRect;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT inset)
{
    *inset = RECT{0, 0, 0, 0};
    // Zero insets: the text fills the whole client rectangle.
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW **format)
{
    *format = reinterpret_cast<const CHARFORMATW *>(&m_charFormat);
    // CHARFORMAT2W starts with the CHARFORMATW fields and its cbSize gives the larger size; the
    // pointer is to a member, so later changes are seen through it.
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT **format)
{
    *format = reinterpret_cast<const PARAFORMAT *>(&m_paraFormat);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index)
{
    return ::GetSysColor(index);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE *style)
{
    *style = HasFlag(FlagTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD *length)
{
    *length = static_cast<DWORD>(m_maxLength);
    // The control's GetMaxChars, set in Init.
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD *bars)
{
    *bars = m_style & kScrollBarStyles;
    // Only the scroll-related style bits: ES_MULTILINE | WS_VSCROLL gives WS_VSCROLL.
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR *character)
{
    *character = m_passwordChar;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG *position)
{
    *position = m_acceleratorPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent)
{
    *extent = m_extent;
    // The HIMETRIC extent from the last UpdateClientRect, zero before any.
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW *)
{
    // Format changes from the services are accepted without being stored.
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT *)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD *bits)
{
    DWORD properties = 0;
    if (HasFlag(FlagRichText))
        properties |= TXTBIT_RICHTEXT;
    if (m_style & ES_MULTILINE)
        properties |= TXTBIT_MULTILINE;
    if (m_style & ES_READONLY)
        properties |= TXTBIT_READONLY;
    if (m_style & ES_PASSWORD)
        properties |= TXTBIT_USEPASSWORD;
    // The selection is hidden unless ES_NOHIDESEL is set.
    if (!(m_style & ES_NOHIDESEL))
        properties |= TXTBIT_HIDESELECTION;
    if (HasFlag(FlagWordWrap))
        properties |= TXTBIT_WORDWRAP;
    *bits = properties & mask;
    // Only bits in mask are returned: a read-only style with word wrap and mask TXTBIT_READONLY |
    // TXTBIT_WORDWRAP gives exactly those two.
    return S_OK;
}

// ---- Notifications ----

HRESULT CTxtWinHost::TxNotify(DWORD code, void *data)
{
    // Resize requests stay in the host and never reach the control; left and top are kept and the
    // request's right and bottom become the new width and height.
    if (code == EN_REQUESTRESIZE) {
        const auto *request = static_cast<const REQRESIZE *>(data);
        if (request != nullptr) {
            RECT resized = m_clientRect;
            resized.right = resized.left + request->rc.right;
            resized.bottom = resized.top + request->rc.bottom;
            UpdateClientRect(resized);
        }
        return S_OK;
    }
    // Every other notification goes to the control.
    m_owner->OnTxNotify(code, data);
    return S_OK;
}

// The control places the input method's window itself.
HIMC CTxtWinHost::TxImmGetContext()
{
    return nullptr;
}

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG *width)
{
    *width = m_selectionBarWidth;
    // m_selectionBarWidth starts at 0 and this host never changes it, so there is no selection
    // bar.
    return S_OK;
}

} // namespace SkinUI
