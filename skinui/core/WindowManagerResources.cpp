/*
 * Manages fonts, default attribute lists, language strings and the skin resource source, splitting
 * each between per-manager maps and process-wide state reached through ManagerProcessState and
 * SkinResourceSource. Fonts are built from the stock GUI font with a face, size and style applied,
 * and stored under their decimal id. Their metrics are measured lazily against the paint DC, a
 * zero tmHeight meaning not yet measured. Lookups try the manager's own map, then the shared one,
 * then the default font. The resource package is process-wide: a memory block, an owned copy of
 * one, or a file under the resource path, which is opened at once only when kept open.
 */
#include "WindowManagerUI.h"

#include "LanguageTokens.h"
#include "ManagerProcessState.h"
#include "ResourcePackage.h"
#include "SkinResourceSource.h"

#include <commctrl.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace SkinUI {

namespace {

const DWORD kDefaultColors[5] = {0xFFA7A6AA, 0xFF000000, 0xFF0000FF, 0xFFD3215F, 0xFFBAE4FF};

// The struct starts zeroed, so if GetObjectW fails the caller gets an all-zero LOGFONTW.
LOGFONTW DefaultGuiLogFont()
{
    LOGFONTW logFont = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    return logFont;
}

// Formats an id as the key used by the font and language maps, e.g. 12 gives "12" and -3 gives
// "-3"; sixteen characters hold any 32-bit int with its sign and terminator.
CWideString DecimalKey(int id)
{
    wchar_t key[16];
    swprintf(key, 16, L"%d", id);
    return CWideString(key);
}

// Lets callers walk a map by position: takes the key at the index and returns what is stored under
// it.
FontEntry *FontAt(const CStringKeyedMap &map, int index)
{
    return static_cast<FontEntry *>(map.Find(map.GetKeyAt(index), false));
}

} // namespace

// ---- Process defaults ----

bool CWindowManagerUI::IsFirstManager()
{
    // The shared default face name stays empty until InitProcessDefaults or a shared
    // SetDefaultFont fills it; InitProcessDefaults itself never leaves it empty.
    return ManagerProcessState::Get().sharedDefaultFont.faceName.IsEmpty();
}

void CWindowManagerUI::InitProcessDefaults()
{
    ManagerProcessState &process = ManagerProcessState::Get();
    // Overwrites the process colors on every call, not only on the first.
    for (int i = 0; i < 5; ++i)
        process.sharedColors[i] = kDefaultColors[i];

    LOGFONTW logFont = DefaultGuiLogFont();
    FontEntry &font = process.sharedDefaultFont;
    // Releasing the earlier handle first lets this run again without leaking a GDI font.
    if (font.font)
        DeleteObject(font.font);
    font.font = CreateFontIndirectW(&logFont);
    font.faceName = logFont.lfFaceName;
    if (font.faceName.IsEmpty())
        font.faceName = L"MS Shell Dlg";
    // The stock lfHeight is negative for a character height, so negating it gives the positive
    // size that BuildFont turns negative again.
    font.size = -logFont.lfHeight;
    font.bold = logFont.lfWeight >= FW_BOLD;
    font.underline = logFont.lfUnderline == 1;
    font.italic = logFont.lfItalic == 1;
    // Cleared so that GetDefaultFontInfo measures this font on first use.
    font.metrics = TEXTMETRICW{};

    // Created once per process and kept across later calls.
    if (!process.updatePen)
        process.updatePen = CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
    InitCommonControls();
    LoadLibraryW(L"msimg32.dll");
}

// ---- Fonts ----

FontEntry *CWindowManagerUI::BuildFont(const wchar_t *face, int requestedSize, bool bold,
                                       bool underline, bool italic)
{
    // The adjusted size is both requested and stored, so FindFont, which adjusts its argument the
    // same way, can match it.
    const int size = SaneFontSize(requestedSize);
    LOGFONTW logFont = DefaultGuiLogFont();
    // A null face keeps the stock face; a longer one is cut to LF_FACESIZE - 1 characters with the
    // terminator forced.
    if (face) {
        wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
        logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    }
    logFont.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for character height, e.g. size 12 becomes -12.
    logFont.lfHeight = -size;
    if (bold)
        logFont.lfWeight += FW_BOLD;
    if (underline)
        logFont.lfUnderline = 1;
    if (italic)
        logFont.lfItalic = 1;
    HFONT handle = CreateFontIndirectW(&logFont);
    // On failure nothing is allocated and the caller gets null.
    if (!handle)
        return nullptr;
    auto *entry = new FontEntry;
    entry->font = handle;
    // Records the face as requested, not the stock face used in its place when it was null.
    entry->faceName = face;
    entry->size = size;
    entry->bold = bold;
    entry->underline = underline;
    entry->italic = italic;
    // The caller owns the entry and its handle and releases both through DeleteFont.
    return entry;
}

void CWindowManagerUI::DeleteFont(FontEntry *entry)
{
    if (!entry)
        return;
    if (entry->font)
        DeleteObject(entry->font);
    delete entry;
}

void CWindowManagerUI::DeleteFonts(CStringKeyedMap &fonts)
{
    for (int i = 0; i < fonts.GetSize(); ++i)
        DeleteFont(FontAt(fonts, i));
    fonts.RemoveAll();
}

void CWindowManagerUI::MeasureFont(FontEntry *entry)
{
    HDC dc = GetPaintDC();
    // Without a paint DC the metrics stay zero, so the next lookup tries to measure again.
    if (!entry || !dc || !entry->font)
        return;
    HGDIOBJ previous = SelectObject(dc, entry->font);
    GetTextMetricsW(dc, &entry->metrics);
    SelectObject(dc, previous);
}

CStringKeyedMap &CWindowManagerUI::FontMapFor(bool shared)
{
    // m_alwaysShareResources sends even non-shared requests to the process-wide maps.
    return shared || m_alwaysShareResources ? ManagerProcessState::Get().sharedFonts : m_fonts;
}

CStringKeyedMap &CWindowManagerUI::ImageMapFor(bool shared)
{
    return shared || m_alwaysShareResources ? ManagerProcessState::Get().sharedImages : m_images;
}

CStringKeyedMap &CWindowManagerUI::AttributeListMapFor(bool shared)
{
    return shared || m_alwaysShareResources ? ManagerProcessState::Get().sharedAttributeLists
                                            : m_defaultAttributeLists;
}

HFONT CWindowManagerUI::AddFont(int id, const wchar_t *face, int size, bool bold, bool underline,
                                bool italic, bool shared)
{
    FontEntry *entry = BuildFont(face, size, bold, underline, italic);
    if (!entry)
        return nullptr;
    MeasureFont(entry);
    CWideString key = DecimalKey(id);
    CStringKeyedMap &map = FontMapFor(shared);
    // The older font under this id is deleted, so any HFONT handed out for it earlier is no longer
    // valid.
    if (auto *older = static_cast<FontEntry *>(map.Find(key.GetData(), false))) {
        map.Remove(key.GetData());
        DeleteFont(older);
    }
    // If the insert fails the new font is deleted too, and the id is left with no font at all.
    if (!map.Insert(key.GetData(), entry)) {
        DeleteFont(entry);
        return nullptr;
    }
    return entry->font;
}

void CWindowManagerUI::SetDefaultFont(const wchar_t *face, int size, bool bold, bool underline,
                                      bool italic, bool shared)
{
    FontEntry *built = BuildFont(face, size, bold, underline, italic);
    if (!built)
        return;
    FontEntry &target = shared ? ManagerProcessState::Get().sharedDefaultFont : m_defaultFont;
    if (target.font)
        DeleteObject(target.font);
    // The struct copy hands the handle to the target; clearing it in the built entry keeps
    // deleting that entry from freeing the handle the target now owns.
    target = *built;
    target.metrics = TEXTMETRICW{};
    built->font = nullptr;
    delete built;
    MeasureFont(&target);
}

HFONT CWindowManagerUI::GetFont(int id)
{
    // A negative id skips both maps and yields the default font; the lookup ignores
    // m_alwaysShareResources.
    if (id >= 0) {
        CWideString key = DecimalKey(id);
        if (auto *entry = static_cast<FontEntry *>(m_fonts.Find(key.GetData(), false)))
            return entry->font;
        auto *shared = static_cast<FontEntry *>(
            ManagerProcessState::Get().sharedFonts.Find(key.GetData(), false));
        if (shared)
            return shared->font;
    }
    return GetDefaultFontInfo()->font;
}

FontEntry *CWindowManagerUI::GetFontInfo(int id)
{
    CWideString key = DecimalKey(id);
    auto *entry = static_cast<FontEntry *>(m_fonts.Find(key.GetData(), false));
    // Unlike GetFont, a negative id is looked up as its text key before falling back to the
    // default.
    if (!entry)
        entry = static_cast<FontEntry *>(
            ManagerProcessState::Get().sharedFonts.Find(key.GetData(), false));
    if (!entry)
        return GetDefaultFontInfo();
    if (entry->metrics.tmHeight == 0)
        MeasureFont(entry);
    return entry;
}

FontEntry *CWindowManagerUI::GetFontInfo(HFONT font)
{
    // A linear search by handle over both maps; an unknown handle yields the default entry, never
    // null.
    const CStringKeyedMap *maps[] = {&m_fonts, &ManagerProcessState::Get().sharedFonts};
    for (const CStringKeyedMap *map : maps) {
        for (int i = 0; i < map->GetSize(); ++i) {
            FontEntry *entry = FontAt(*map, i);
            if (entry && entry->font == font) {
                if (entry->metrics.tmHeight == 0)
                    MeasureFont(entry);
                return entry;
            }
        }
    }
    return GetDefaultFontInfo();
}

HFONT CWindowManagerUI::FindFont(const wchar_t *face, int size, bool bold, bool underline,
                                 bool italic) const
{
    if (!face)
        return nullptr;
    const CStringKeyedMap *maps[] = {&m_fonts, &ManagerProcessState::Get().sharedFonts};
    for (const CStringKeyedMap *map : maps) {
        for (int i = 0; i < map->GetSize(); ++i) {
            FontEntry *entry = FontAt(*map, i);
            // Matches face, adjusted size and all three styles exactly; the manager's own map is
            // searched before the shared one.
            if (entry && entry->faceName == face && entry->size == SaneFontSize(size) &&
                entry->bold == bold && entry->underline == underline && entry->italic == italic)
                return entry->font;
        }
    }
    return nullptr;
}

FontEntry *CWindowManagerUI::GetDefaultFontInfo()
{
    // The manager's own default wins once it has a face name; otherwise the process-wide default
    // is used.
    FontEntry *entry = m_defaultFont.faceName.IsEmpty()
                           ? &ManagerProcessState::Get().sharedDefaultFont
                           : &m_defaultFont;
    if (entry->metrics.tmHeight == 0)
        MeasureFont(entry);
    return entry;
}

void CWindowManagerUI::RemoveAllFonts(bool shared)
{
    // Clears only the chosen map; m_alwaysShareResources is not consulted here.
    DeleteFonts(shared ? ManagerProcessState::Get().sharedFonts : m_fonts);
}

// ---- Default attribute lists ----

void CWindowManagerUI::AddDefaultAttributeList(const wchar_t *className, const wchar_t *list,
                                               bool shared)
{
    // A null class name is ignored; the list text is copied into a new heap string that the map
    // owns.
    if (!className)
        return;
    auto *copy = new CWideString(list);
    // Set hands back the older text, or the new one when it could not be stored.
    delete static_cast<CWideString *>(AttributeListMapFor(shared).Set(className, copy));
}

const wchar_t *CWindowManagerUI::GetDefaultAttributeList(const wchar_t *className) const
{
    if (!className)
        return nullptr;
    // The returned text stays valid until its entry is replaced or removed.
    auto *text = static_cast<CWideString *>(m_defaultAttributeLists.Find(className, false));
    if (!text)
        text = static_cast<CWideString *>(
            ManagerProcessState::Get().sharedAttributeLists.Find(className, false));
    return text ? text->GetData() : nullptr;
}

void CWindowManagerUI::RemoveAllDefaultAttributeLists(bool shared)
{
    DeleteTexts(shared ? ManagerProcessState::Get().sharedAttributeLists : m_defaultAttributeLists);
}

// ---- Language strings ----

void CWindowManagerUI::AddLanguageString(int id, const wchar_t *text)
{
    // Language strings exist only process-wide; a new text for an existing id replaces and frees
    // the older one.
    auto *copy = new CWideString(text);
    CWideString key = DecimalKey(id);
    delete static_cast<CWideString *>(
        ManagerProcessState::Get().languageStrings.Set(key.GetData(), copy));
}

const wchar_t *CWindowManagerUI::GetLanguageString(int id)
{
    CWideString key = DecimalKey(id);
    auto *text = static_cast<CWideString *>(
        ManagerProcessState::Get().languageStrings.Find(key.GetData(), false));
    return text ? text->GetData() : nullptr;
}

void CWindowManagerUI::RemoveAllLanguageStrings()
{
    DeleteTexts(ManagerProcessState::Get().languageStrings);
}

void CWindowManagerUI::ReplaceLanguageTokens(CWideString &text)
{
    std::wstring expanded;
    // The text changes only when Expand reports success; otherwise it is left as it was.
    if (LanguageTokens::Expand(text.GetData(), expanded))
        text.Assign(expanded.c_str(), static_cast<int>(expanded.size()));
}

// ---- Skin resource source ----

void CWindowManagerUI::SetInstance(HINSTANCE instance)
{
    ManagerProcessState::Get().instance = instance;
}

HINSTANCE CWindowManagerUI::GetInstance()
{
    return ManagerProcessState::Get().instance;
}
HINSTANCE CWindowManagerUI::GetResourceInstance()
{
    return GetInstance();
}

CWideString CWindowManagerUI::GetInstancePath()
{
    HINSTANCE instance = GetInstance();
    if (!instance)
        return CWideString();
    // One slot more than passed to GetModuleFileNameW, and zeroed, so the path is always
    // terminated even when truncated.
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(instance, path, MAX_PATH);
    wchar_t *lastSlash = wcsrchr(path, L'\\');
    // Cuts after the last backslash, e.g. "C:\\app\\run.exe" becomes "C:\\app\\"; a path without
    // one is returned whole.
    if (lastSlash)
        lastSlash[1] = L'\0';
    return CWideString(path);
}

void CWindowManagerUI::SetResourcePath(const wchar_t *path)
{
    CWideString &stored = SkinResourceSource::Process().resourcePath;
    stored = path;
    int length = stored.GetLength();
    // Appends a backslash unless the path already ends in either slash, e.g. "skin" becomes
    // "skin\\"; an empty path stays empty.
    if (length > 0 && stored.GetAt(length - 1) != L'\\' && stored.GetAt(length - 1) != L'/')
        stored += L'\\';
}

const CWideString &CWindowManagerUI::GetResourcePath()
{
    return SkinResourceSource::Process().resourcePath;
}

void CWindowManagerUI::SetSevenZipPackage(bool sevenZip)
{
    SkinResourceSource::Process().sevenZip = sevenZip;
}

bool CWindowManagerUI::IsSevenZipPackage()
{
    return SkinResourceSource::Process().sevenZip;
}

namespace {

void CloseCachedPackage(SkinResourceSource &source)
{
    // Closed with the source's current sevenZip flag, and before the owned copy is released, since
    // the handle may read from that copy.
    if (source.packageHandle)
        ResourcePackage::Close(source.packageHandle, source.sevenZip);
    source.packageHandle = nullptr;
    source.packageCopy.reset();
}

void OpenMemoryPackage(SkinResourceSource &source, const void *data, DWORD length)
{
    CloseCachedPackage(source);
    source.packageName = SkinResourceSource::kMemoryPackageName;
    // A memory package is always treated as kept open, under the marker name.
    source.keepPackageOpen = true;
    source.packageHandle = ResourcePackage::OpenMemory(data, length, source.sevenZip);
}

} // namespace

void CWindowManagerUI::SetResourcePackageMemory(const void *data, DWORD length)
{
    SkinResourceSource &source = SkinResourceSource::Process();
    // Once the marker name is set, later calls are ignored even when the earlier open returned no
    // handle.
    if (source.packageName == SkinResourceSource::kMemoryPackageName)
        return;
    OpenMemoryPackage(source, data, length);
}

void CWindowManagerUI::SetResourcePackageCopy(const void *data, DWORD length)
{
    SkinResourceSource &source = SkinResourceSource::Process();
    // Refuses only while a memory package is actually open, so a failed memory open can still be
    // replaced by a copy.
    if (source.packageName == SkinResourceSource::kMemoryPackageName && source.packageHandle)
        return;
    if (!data || length == 0)
        return;
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[length]);
    // The nothrow allocation fails quietly and leaves the current package untouched.
    if (!copy)
        return;
    memcpy(copy.get(), data, length);
    OpenMemoryPackage(source, copy.get(), length);
    // Stored only after opening, because OpenMemoryPackage resets packageCopy and would otherwise
    // free the new buffer.
    source.packageCopy = std::move(copy);
}

void CWindowManagerUI::SetResourcePackageFile(const wchar_t *name, bool keepOpen)
{
    SkinResourceSource &source = SkinResourceSource::Process();
    // A null name compares as empty; the same name in the same mode changes nothing.
    if (source.packageName == (name ? name : L"") && source.keepPackageOpen == keepOpen)
        return;
    CloseCachedPackage(source);
    source.packageName = name;
    source.keepPackageOpen = keepOpen;
    // A package that is not kept open only has its name recorded; it is opened from the resource
    // path plus that name only in keep-open mode.
    if (keepOpen) {
        CWideString path = source.resourcePath + source.packageName.GetData();
        source.packageHandle = ResourcePackage::OpenFile(path.GetData(), source.sevenZip);
    }
}

const CWideString &CWindowManagerUI::GetResourcePackageName()
{
    return SkinResourceSource::Process().packageName;
}

void *CWindowManagerUI::GetResourcePackageHandle()
{
    return SkinResourceSource::Process().packageHandle;
}

bool CWindowManagerUI::IsResourcePackageCached()
{
    return SkinResourceSource::Process().keepPackageOpen;
}

void CWindowManagerUI::CloseResourcePackage()
{
    SkinResourceSource &source = SkinResourceSource::Process();
    // Only a kept-open package is closed; its name and mode stay recorded.
    if (source.keepPackageOpen)
        CloseCachedPackage(source);
}

bool CWindowManagerUI::GetHsl(short *hue, short *saturation, short *lightness)
{
    ManagerProcessState &process = ManagerProcessState::Get();
    // Null pointers are skipped; the result tells whether the HSL adjustment is on.
    if (hue)
        *hue = process.hue;
    if (saturation)
        *saturation = process.saturation;
    if (lightness)
        *lightness = process.lightness;
    return process.hslOn;
}

} // namespace SkinUI
