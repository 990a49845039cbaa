/*
 * Draws, measures and sizes texts for the GDI painter. Each call first replaces language tokens in
 * a copy of the text, then selects the manager's font and, for drawing, a transparent background
 * and the colour, and restores all three afterwards. Before a word-wrapped text goes to DrawTextW,
 * the code checks whether the area can hold even the text's first character; if it cannot, drawing
 * writes nothing and measuring reports one empty line of the font's height.
 */
#include "GdiPainter.h"

#include "ColorRef.h"
#include "WindowManagerUI.h"

namespace SkinUI {

namespace {

// A wrapped line narrower than the text's first character holds nothing, and ends the text at
// once: the platform's routine would give every word a line of its own. The dc holds the
// text's font.
bool HoldsNothing(HDC dc, const RECT &area, const CWideString &text, UINT format)
{
    if ((format & DT_WORDBREAK) == 0 || (format & DT_SINGLELINE) != 0)
        return false;
    // Computed in long long so that extreme rectangle edges cannot overflow the subtraction.
    const long long width = static_cast<long long>(area.right) - area.left;
    if (width <= 0)
        return true;
    const wchar_t first = text.GetAt(0);
    // A high surrogate starts a pair, so both units are measured and a character outside the basic
    // plane is not judged by half of itself.
    const int firstLength = first >= 0xD800 && first <= 0xDBFF && text.GetLength() >= 2 ? 2 : 1;
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(dc, text.GetData(), firstLength, &extent);
    return extent.cx > width;
}

// What measuring such a text gives: the one line that held nothing.
void MeasureEmptyLine(HDC dc, RECT &area, UINT format)
{
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    area.right = area.left;
    // Example: a font 16 high with external leading 3 gives a box 0 wide and 19 tall under
    // DT_EXTERNALLEADING, and 16 tall without it.
    area.bottom = area.top + metrics.tmHeight +
                  ((format & DT_EXTERNALLEADING) != 0 ? metrics.tmExternalLeading : 0);
}

void DrawTextIn(HDC dc, CWindowManagerUI *manager, RECT &area, const wchar_t *text, uint32_t color,
                int font, UINT format)
{
    CWideString replaced(text);
    CWindowManagerUI::ReplaceLanguageTokens(replaced);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = SetTextColor(dc, ToColorRef(color));
    HGDIOBJ previousFont = SelectObject(dc, manager->GetFont(font));
    // An empty text skips the check, which would read its first character.
    if (replaced.IsEmpty() || !HoldsNothing(dc, area, replaced, format))
        ::DrawTextW(dc, replaced.GetData(), -1, &area, format | DT_NOPREFIX);
    else if ((format & DT_CALCRECT) != 0)
        MeasureEmptyLine(dc, area, format);
    SelectObject(dc, previousFont);
    SetTextColor(dc, previousColor);
    SetBkMode(dc, previousMode);
}

} // namespace

void CGdiPainter::DrawText(HDC dc, CWindowManagerUI *manager, const RECT &rect, const wchar_t *text,
                           uint32_t color, int font, UINT format)
{
    if (dc == nullptr || manager == nullptr || text == nullptr)
        return;
    RECT area = rect;
    DrawTextIn(dc, manager, area, text, color, font, format);
}

RECT CGdiPainter::CalcTextRect(HDC dc, CWindowManagerUI *manager, const RECT &rect,
                               const wchar_t *text, int font, UINT format)
{
    RECT area = rect;
    if (dc == nullptr || manager == nullptr || text == nullptr)
        return area;
    // Colour 0 is never seen, since DT_CALCRECT only measures and writes the result back into
    // area.
    DrawTextIn(dc, manager, area, text, 0, font, format | DT_CALCRECT);
    return area;
}

CExtent CGdiPainter::GetTextSize(HDC dc, CWindowManagerUI *manager, const wchar_t *text, int font,
                                 UINT)
{
    if (dc == nullptr || manager == nullptr || text == nullptr)
        return CExtent();
    CWideString replaced(text);
    CWindowManagerUI::ReplaceLanguageTokens(replaced);
    HGDIOBJ previousFont = SelectObject(dc, manager->GetFont(font));
    SIZE size = {0, 0};
    // Measures one unwrapped line; the format argument is ignored.
    GetTextExtentPoint32W(dc, replaced.GetData(), replaced.GetLength(), &size);
    SelectObject(dc, previousFont);
    return CExtent(size.cx, size.cy);
}

} // namespace SkinUI
