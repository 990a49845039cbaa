/*
 * Tests the label control's attribute parsing, size estimates, estimate caching and painting. Most
 * cases put one label under a ProbeParent root in a TestWindow through LabelWindow, then paint the
 * tree into a DibSurface filled white. They judge the result by the rectangle of non-white pixels
 * or by counting pixels in which one colour channel clearly leads. Size cases compare
 * GetDesiredSize against the manager's default font height and GDI text widths. Two cases bound
 * the CPU time spent on very long texts with ThreadCpuTimeOf, and protected effect settings are
 * read through the Label subclass.
 */
#include "LabelUI.h"

#include "DibSurface.h"
#include "GdiPainter.h"
#include "ProbeControl.h"
#include "TestWindow.h"
#include "ThreadCpuTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace SkinUI;
using namespace SkinUI::Testing;

namespace {

// A label whose settings the tests read.
class Label : public CLabelUI
{
public:
    using CLabelUI::m_luminousFuzzy;
    using CLabelUI::m_shadowOffsetX;
    using CLabelUI::m_shadowOffsetY;
};

// White in 0xRRGGBB form, the form in which Rgb reads surface pixels.
const uint32_t kWhite = 0xFFFFFF;

// A window whose root places one label over the given rectangle.
struct LabelWindow
{
    // The label and the root are created with new and handed to the tree, which the window then
    // holds. The label pointer is valid only while the window lives.
    LabelWindow(int width, int height, RECT place, const wchar_t *attributes)
        : window(width, height), label(new Label)
    {
        // Attributes are applied before the label joins the root, which places it over the given
        // rectangle.
        label->SetAttributeList(attributes);
        auto *root = new ProbeParent(L"root");
        root->Add(label, place);
        window.Attach(root);
    }

    // The tree painted over white.
    void Paint(DibSurface &surface)
    {
        // The fill sets every channel, so untouched pixels read back as kWhite.
        surface.Fill(0xFFFFFFFF);
        // The root is painted straight onto the surface's DC across the whole surface, not through
        // the window's own paint.
        window.Manager().GetRoot()->Paint(surface.Dc(), surface.Bounds(), nullptr);
    }

    // Height of the manager's default font, id -1, which is the height a single line of label text
    // takes.
    int FontHeight() { return window.Manager().GetFontInfo(-1)->metrics.tmHeight; }

    TestWindow window;
    Label *label;
};

// Counts the pixels whose RGB value passes the test, scanning every row and column of the surface.
int CountWhere(const DibSurface &surface, const std::function<bool(uint32_t)> &test)
{
    int count = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            count += test(surface.Rgb(x, y)) ? 1 : 0;
    return count;
}

int Red(uint32_t rgb)
{
    return (rgb >> 16) & 0xFF;
}
int Green(uint32_t rgb)
{
    return (rgb >> 8) & 0xFF;
}
int Blue(uint32_t rgb)
{
    return rgb & 0xFF;
}

// Pixels where one channel clearly leads the other two.
bool Reddish(uint32_t rgb)
{
    return Red(rgb) > 160 && Green(rgb) < 100 && Blue(rgb) < 100;
}
bool Greenish(uint32_t rgb)
{
    return Green(rgb) > 100 && Red(rgb) < 80 && Blue(rgb) < 80;
}
bool Bluish(uint32_t rgb)
{
    return Blue(rgb) > 160 && Red(rgb) < 100 && Green(rgb) < 100;
}

} // namespace

TEST(LabelUI, AttributesSetStyleBitsAndEffectSettings)
{
    struct StyleCase
    {
        const wchar_t *attributes;
        UINT style;
    };
    // The default style is single-line and vertically centred. When an attribute is repeated, the
    // later align or valign wins. multiline=false after true restores DT_SINGLELINE but keeps
    // DT_WORDBREAK.
    const StyleCase cases[] = {
        {L"", DT_VCENTER | DT_SINGLELINE},
        {L"align=\"center\"", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {L"align=\"center right\"", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
        {L"align=\"center\" align=\"left\"", DT_VCENTER | DT_SINGLELINE},
        {L"valign=\"bottom\"", DT_BOTTOM | DT_SINGLELINE},
        {L"valign=\"bottom\" valign=\"top\"", DT_SINGLELINE},
        {L"endellipsis=\"true\"", DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE},
        {L"multiline=\"true\"", DT_WORDBREAK | DT_VCENTER},
        {L"multiline=\"true\" multiline=\"false\"", DT_WORDBREAK | DT_VCENTER | DT_SINGLELINE},
    };
    for (const StyleCase &c : cases) {
        Label label;
        label.SetAttributeList(c.attributes);
        EXPECT_EQ(c.style, label.GetTextStyle()) << c.attributes;
    }

    // The shadow offset goes by the angle while the label is still unplaced; X takes the
    // vertical displacement and Y the horizontal one.
    struct OffsetCase
    {
        const wchar_t *value;
        float x;
        float y;
    };
    // These rows use a distance of 2. An angle of 200 leaves both offsets at 0, 45 gives (-2, -2),
    // -90 gives (2, 0), and -45 gives (2, -2). 180 and -180 give different results, (-2, 2) and
    // (0, 2).
    const OffsetCase offsets[] = {
        {L"2,200", 0, 0},  {L"2,45", -2, -2}, {L"2,-90", 2, 0},
        {L"2,180", -2, 2}, {L"2,-180", 0, 2}, {L"2,-45", 2, -2},
    };
    for (const OffsetCase &c : offsets) {
        Label label;
        label.SetAttribute(L"shadowoffset", c.value);
        EXPECT_EQ(c.x, label.m_shadowOffsetX) << c.value;
        EXPECT_EQ(c.y, label.m_shadowOffsetY) << c.value;
    }

    Label label;
    // Zero is not kept and reads back as 3, while 1.5 is stored as given.
    label.SetAttribute(L"luminousfuzzy", L"0");
    EXPECT_FLOAT_EQ(3.0f, label.m_luminousFuzzy);
    label.SetAttribute(L"luminousfuzzy", L"1.5");
    EXPECT_FLOAT_EQ(1.5f, label.m_luminousFuzzy);
    label.SetAttribute(L"textpadding", L"1,2,3,4");
    // textpadding is read as left, top, right, bottom, so its fourth value is the bottom.
    EXPECT_EQ(4, label.GetTextPadding().bottom);
    EXPECT_STREQ(L"Label", label.GetClass());
    // GetInterface answers for the label's own name and for Control, but not for an unrelated
    // class.
    EXPECT_EQ(&label, label.GetInterface(L"Label"));
    EXPECT_EQ(&label, label.GetInterface(L"Control"));
    EXPECT_EQ(nullptr, label.GetInterface(L"Button"));
}

TEST(LabelUI, SizeEstimatesFollowFontPaddingFixedSizeAndWrapping)
{
    // Padding 3,4,5,6 is left 3, top 4, right 5, bottom 6.
    LabelWindow host(300, 100, RECT{0, 0, 300, 100}, L"text=\"Hello\" textpadding=\"3,4,5,6\"");
    CWindowManagerUI &manager = host.window.Manager();
    const int fontHeight = host.FontHeight();
    ASSERT_GT(fontHeight, 0);
    const int textWidth =
        CGdiPainter::GetTextSize(manager.GetPaintDC(), &manager, L"Hello", -1, 0).cx;
    ASSERT_GT(textWidth, 0);

    Label &label = *host.label;
    // Width is the text's GDI width plus 3 + 5 of padding. Height is the font height plus 8 plus 4
    // + 6 of padding; for a 16-pixel font that gives 34.
    SIZE size = label.GetDesiredSize(SIZE{300, 100});
    EXPECT_EQ(textWidth + 3 + 5, size.cx);
    EXPECT_EQ(fontHeight + 8 + 4 + 6, size.cy);

    // Empty text keeps one line's height but has no width, which leaves only the 3 + 5 of padding.
    label.SetText(L"");
    EXPECT_EQ(fontHeight + 8 + 4 + 6, label.GetDesiredSize(SIZE{300, 100}).cy)
        << "a single line is as tall as the font whatever its text";
    EXPECT_EQ(3 + 5, label.GetDesiredSize(SIZE{300, 100}).cx);

    // A fixed width replaces the measured width, while the height is still the font height plus
    // 18, that is 8 plus 4 + 6.
    label.SetFixedWidth(120);
    size = label.GetDesiredSize(SIZE{300, 100});
    EXPECT_EQ(120, size.cx);
    EXPECT_EQ(fontHeight + 18, size.cy);

    label.SetFixedHeight(25);
    label.SetText(L"a text far wider than the label could ever show in 120 pixels");
    size = label.GetDesiredSize(SIZE{300, 100});
    EXPECT_EQ(120, size.cx) << "a fixed size is never measured";
    EXPECT_EQ(25, size.cy);

    // Wrapped text takes the available width and grows with the lines it needs.
    LabelWindow wrappedHost(300, 100, RECT{0, 0, 300, 100},
                            L"multiline=\"true\" textpadding=\"0,2,0,2\" "
                            L"text=\"one two three four five six seven eight nine ten\"");
    Label &wrapped = *wrappedHost.label;
    // With 1000 pixels the ten words fit on one line. The wrapped estimate takes the whole
    // available width, and its height adds only the 2 + 2 of padding, without the 8 that the
    // single-line estimate adds.
    const SIZE wide = wrapped.GetDesiredSize(SIZE{1000, 100});
    EXPECT_EQ(1000, wide.cx);
    EXPECT_EQ(fontHeight + 4, wide.cy) << "one line";
    // At 60 pixels the text needs at least three lines, so the estimate must be measured again for
    // the new width rather than reused.
    const SIZE narrow = wrapped.GetDesiredSize(SIZE{60, 100});
    EXPECT_EQ(60, narrow.cx);
    EXPECT_GE(narrow.cy, 3 * fontHeight + 4) << "measured again for the new width";
}

TEST(LabelUI, TheEstimateIsCachedUntilTextFontPaddingOrSizeChange)
{
    LabelWindow host(300, 100, RECT{0, 0, 300, 100}, L"text=\"Cached\" font=\"1\"");
    CWindowManagerUI &manager = host.window.Manager();
    // Font 1 is registered after the label names it, and the first estimate is measured with the
    // size-12 font.
    manager.AddFont(1, L"Tahoma", 12, false, false, false);
    Label &label = *host.label;
    const SIZE small = label.GetDesiredSize(SIZE{300, 100});

    // The same font id now names a larger font: the label does not know until it must
    // measure again.
    manager.AddFont(1, L"Tahoma", 30, false, false, false);
    // Neither the font's new size nor a different available size invalidates the cached estimate.
    EXPECT_EQ(small.cx, label.GetDesiredSize(SIZE{200, 50}).cx);
    EXPECT_EQ(small.cy, label.GetDesiredSize(SIZE{200, 50}).cy);

    // Setting the text, even to the same text, forces a measurement with the size-30 font.
    label.SetText(L"Cached");
    const SIZE large = label.GetDesiredSize(SIZE{300, 100});
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);

    // Each change must force a new measurement. Before each one, font 1 swaps between 12 and 30,
    // so only a fresh measurement can differ in height. Example: at index 0 the cache holds the
    // size-30 measure and the font becomes 12, so re-setting the font gives the smaller height.
    const std::function<void()> changes[] = {
        [&] { label.SetAttribute(L"font", L"1"); },
        [&] { label.SetTextPadding(RECT{10, 0, 10, 0}); },
        [&] { label.SetShowHtml(true); },
        [&] { label.SetMultiLine(false); },
        [&] { label.SetFixedHeight(0); },
    };
    int index = 0;
    for (const std::function<void()> &change : changes) {
        manager.AddFont(1, L"Tahoma", index % 2 == 0 ? 12 : 30, false, false, false);
        const SIZE before = label.GetDesiredSize(SIZE{300, 100});
        change();
        const SIZE after = label.GetDesiredSize(SIZE{300, 100});
        EXPECT_NE(before.cy, after.cy) << "change " << index << " measures again";
        ++index;
    }
}

TEST(LabelUI, PaintsTextByAlignmentPaddingAndState)
{
    DibSurface surface(200, 60);
    struct PlaceCase
    {
        const wchar_t *attributes;
        std::function<void(const RECT &)> check;
    };
    // #FF0000FF draws the text blue, which the Bluish count confirms. The limits, such as under 6
    // pixels from an edge or within 3 of the centre, leave room for glyph bearings and
    // antialiasing.
    const PlaceCase cases[] = {
        {L"align=\"left\"", [](const RECT &r) { EXPECT_LT(r.left, 6); }},
        {L"align=\"left\" textpadding=\"40,0,0,0\"",
         [](const RECT &r) {
             EXPECT_GE(r.left, 40);
             EXPECT_LT(r.left, 46);
         }},
        {L"align=\"center\"", [](const RECT &r) { EXPECT_NEAR(100, (r.left + r.right) / 2, 3); }},
        {L"align=\"right\"", [](const RECT &r) { EXPECT_GT(r.right, 194); }},
        {L"valign=\"top\"", [](const RECT &r) { EXPECT_LT(r.top, 6); }},
        {L"valign=\"bottom\"", [](const RECT &r) { EXPECT_GT(r.bottom, 52); }},
        {L"valign=\"vcenter\"", [](const RECT &r) { EXPECT_NEAR(30, (r.top + r.bottom) / 2, 4); }},
    };
    for (const PlaceCase &c : cases) {
        std::wstring attributes =
            std::wstring(L"text=\"Wide\" textcolor=\"#FF0000FF\" ") + c.attributes;
        LabelWindow host(200, 60, RECT{0, 0, 200, 60}, attributes.c_str());
        host.Paint(surface);
        // The rectangle of all non-white pixels stands for the painted text.
        RECT bounds = surface.BoundsOfOtherThan(kWhite);
        ASSERT_FALSE(IsRectEmpty(&bounds)) << c.attributes;
        EXPECT_GT(CountWhere(surface, Bluish), 0) << c.attributes;
        SCOPED_TRACE(testing::Message() << c.attributes);
        c.check(bounds);
    }

    LabelWindow host(200, 60, RECT{0, 0, 200, 60},
                     L"text=\"Wide\" textcolor=\"#FF0000FF\" disabledtextcolor=\"#FFFF0000\"");
    // When disabled, the label paints in its disabledtextcolor, red, and none of its blue text
    // colour.
    host.label->SetEnabled(false);
    host.Paint(surface);
    EXPECT_GT(CountWhere(surface, Reddish), 0) << "the disabled colour";
    EXPECT_EQ(0, CountWhere(surface, Bluish));

    // With empty text every pixel stays white.
    host.label->SetText(L"");
    host.Paint(surface);
    EXPECT_EQ(0, surface.CountOtherThan(surface.Bounds(), kWhite)) << "no text, nothing drawn";
}

TEST(LabelUI, WrappedTextIsPlacedVerticallyByItsMeasuredHeight)
{
    DibSurface surface(100, 200);
    const wchar_t *text = L"text=\"one two three four five six seven eight\" multiline=\"true\" ";
    struct WrapCase
    {
        const wchar_t *valign;
        std::function<void(const RECT &)> check;
    };
    // vcenter requires the blank space above the text to match the space below within 8 pixels,
    // which holds only if all the wrapped lines are centred as one block.
    const WrapCase cases[] = {
        {L"valign=\"top\"", [](const RECT &r) { EXPECT_LT(r.top, 6); }},
        {L"valign=\"vcenter\"", [](const RECT &r) { EXPECT_NEAR(200 - r.bottom, r.top, 8); }},
        {L"valign=\"bottom\"", [](const RECT &r) { EXPECT_GT(r.bottom, 190); }},
    };
    for (const WrapCase &c : cases) {
        LabelWindow host(100, 200, RECT{0, 0, 100, 200}, (std::wstring(text) + c.valign).c_str());
        host.Paint(surface);
        const RECT bounds = surface.BoundsOfOtherThan(kWhite);
        ASSERT_FALSE(IsRectEmpty(&bounds)) << c.valign;
        // Being taller than one line plus 4 pixels shows that the text really wrapped within 100
        // pixels.
        EXPECT_GT(bounds.bottom - bounds.top, host.FontHeight() + 4) << "wrapped";
        SCOPED_TRACE(testing::Message() << c.valign);
        c.check(bounds);
    }
}

// A wrapped label with no room for a character, given no width or one narrower than its
// text's first character, measures and paints its text at once, however long the text: its
// one line holds nothing and ends it. The text costs what its first few characters cost, where
// laying out every character on a line of its own cost a second.
TEST(LabelUI, ALabelWithNoRoomForACharacterEndsItsTextAtOnce)
{
    // Builds text from repeated "a " pairs up to at least the given length, giving many one-letter
    // words to wrap.
    auto words = [](size_t length) {
        std::wstring text;
        while (text.size() < length)
            text += L"a ";
        return text;
    };
    const wchar_t *const markup = L"showhtml=\"true\" multiline=\"true\"";
    const wchar_t *const plain = L"multiline=\"true\"";
    struct Case
    {
        const char *what;
        const wchar_t *attributes;
        std::wstring text;
        int width;
        bool measuresOneLine; // markup measured in no width leaves the rectangle as it was
    } cases[] = {
        {"a 20,000-character word in markup, no width", markup, std::wstring(20000, L'a'), 0,
         false},
        {"a 20,000-character word in markup, one pixel", markup, std::wstring(20000, L'a'), 1,
         true},
        {"20,000 characters of words in markup, one pixel", markup, words(20000), 1, true},
        {"5,000 characters of plain text", plain, words(5000), 0, true},
        {"10,000 characters of plain text", plain, words(10000), 0, true},
        {"20,000 characters of plain text", plain, words(20000), 0, true},
        {"20,000 characters of plain text, one pixel", plain, words(20000), 1, true},
        {"20,000 characters of plain text, two pixels", plain, words(20000), 2, true},
    };
    DibSurface surface(40, 40);
    struct Measured
    {
        std::chrono::milliseconds spent; // CPU time
        SIZE size;
        int fontHeight;
    };
    // Each run builds a fresh window with the label placed c.width pixels wide. Only the estimate
    // and the paint are timed, in CPU time, so building the window is not counted.
    auto measureAndPaint = [&surface](const Case &c, const std::wstring &text) {
        LabelWindow host(40, 40, RECT{0, 0, c.width, 40}, c.attributes);
        host.label->SetText(text.c_str());
        Measured measured = {};
        measured.spent = ThreadCpuTimeOf([&] {
            measured.size = host.label->GetDesiredSize(SIZE{c.width, 40});
            host.Paint(surface);
        });
        measured.fontHeight = host.FontHeight();
        return measured;
    };
    for (const Case &c : cases) {
        // The first 20 characters give the reference cost. The full text may take at most three
        // times that plus kCpuTimeSlack, so its cost must not grow with its length.
        const Measured firstCharacters = measureAndPaint(c, c.text.substr(0, 20));
        const Measured measured = measureAndPaint(c, c.text);
        EXPECT_LE(measured.spent.count(), 3 * firstCharacters.spent.count() + kCpuTimeSlack.count())
            << "milliseconds of CPU time, against the text's first 20 characters: " << c.what;
        if (c.measuresOneLine) {
            // Where the text is measured, it stays within two font heights rather than one line
            // per character.
            EXPECT_LE(measured.size.cy, 2 * measured.fontHeight) << c.what;
        }
        // Nothing fits in a label at most two pixels wide, so the surface stays white.
        EXPECT_EQ(0, surface.CountOtherThan(surface.Bounds(), kWhite)) << c.what;
    }
}

// A skin of one language string of 10,000 characters and a label of 10,000 tokens of it: the
// label's own tokens bring the string in only until its text has grown by 32,768 characters,
// where they made 100 million characters at every paint.
TEST(LabelUI, ALabelOfManyTokensOfALongLanguageStringPaintsAtOnce)
{
    std::wstring tokens;
    for (int i = 0; i < 10000; ++i)
        tokens += L"%{1}";
    // The MultiLanguage element defines string 1 as the skin loads, and the label's text is the
    // 10,000 tokens that name it, in black on white.
    const std::wstring skin = L"<Window size=\"200,40\"><MultiLanguage id=\"1\" value=\"" +
                              std::wstring(10000, L'q') + L"\" /><Label text=\"" + tokens +
                              L"\" textcolor=\"#FF000000\" bkcolor=\"#FFFFFFFF\" /></Window>";
    TestWindow window(200, 40);
    ASSERT_NE(nullptr, window.AttachSkin(skin.c_str()));
    Pixels pixels;
    const std::chrono::milliseconds spent = ThreadCpuTimeOf([&] { pixels = window.PaintWindow(); });
    // The whole paint, layout included, must stay under one second of CPU time.
    EXPECT_LE(spent.count(), 1000) << "milliseconds of CPU time";
    ASSERT_EQ(200, pixels.width);
    EXPECT_GT(pixels.CountRgb(0x000000, RECT{0, 0, 200, 40}), 0) << "the string is drawn";
    // Language strings are kept by a static of CWindowManagerUI, so they are cleared for the tests
    // that follow.
    CWindowManagerUI::RemoveAllLanguageStrings();
}

TEST(LabelUI, MarkupIsDrawnOnlyWithShowHtml)
{
    DibSurface surface(200, 40);
    // The text wraps "Red" in a colour tag, and the label's own text colour is blue.
    const wchar_t *text = L"text=\"{c #FF0000}Red{/c}\" textcolor=\"#FF0000FF\"";
    LabelWindow plain(200, 40, RECT{0, 0, 200, 40}, text);
    plain.Paint(surface);
    // Without showhtml the tag is drawn as literal text in blue, so no red appears. Its right edge
    // is kept as the plain width.
    EXPECT_EQ(0, CountWhere(surface, Reddish));
    const int plainWidth = surface.BoundsOfOtherThan(kWhite).right;

    LabelWindow html(200, 40, RECT{0, 0, 200, 40}, text);
    html.label->SetShowHtml(true);
    html.Paint(surface);
    EXPECT_GT(CountWhere(surface, Reddish), 0);
    EXPECT_EQ(0, CountWhere(surface, Bluish));
    // With showhtml only "Red" is drawn, in the tag's colour, so the text ends further left than
    // the literal tags did.
    EXPECT_LT(surface.BoundsOfOtherThan(kWhite).right, plainWidth) << "the tags are not shown";
}

TEST(LabelUI, TextEffectsDrawThroughGdiplus)
{
    DibSurface surface(200, 50);
    const RECT place = {10, 5, 190, 45};
    const std::wstring base = L"text=\"Effect\" font=\"1\" textcolor=\"#FFFF0000\" "
                              L"enabledeffect=\"true\" ";
    // Each paint builds a fresh label from base plus extra, registers font 1 as a size-28 bold
    // Tahoma, and refills the surface before drawing.
    auto paint = [&](const std::wstring &extra, bool enabled = true) {
        LabelWindow host(200, 50, place, (base + extra).c_str());
        host.window.Manager().AddFont(1, L"Tahoma", 28, true, false, false);
        host.label->SetEnabled(enabled);
        host.Paint(surface);
    };

    paint(L"");
    // The number of non-white pixels of the plain effect text, the baseline for the shadow and
    // glow checks.
    const int plain = surface.CountOtherThan(surface.Bounds(), kWhite);
    EXPECT_GT(CountWhere(surface, Reddish), 20) << "the text in its colour";
    RECT bounds = surface.BoundsOfOtherThan(kWhite);
    EXPECT_GE(bounds.left, place.left);
    EXPECT_LE(bounds.right, place.right);

    // Disabled with a blue disabled colour, the text is still red, because the effect path paints
    // with textcolor.
    paint(L"disabledtextcolor=\"#FF0000FF\"", false);
    EXPECT_GT(CountWhere(surface, Reddish), 20) << "the effect ignores the enabled state";
    EXPECT_EQ(0, CountWhere(surface, Bluish));

    // A second colour with a gradient length gives a gradient from red to blue.
    paint(L"textcolor1=\"#FF0000FF\" gradientlength=\"20\"");
    EXPECT_GT(CountWhere(surface, Reddish), 0);
    EXPECT_GT(CountWhere(surface, Bluish), 0) << "a gradient from red to blue";
    paint(L"textcolor1=\"#FFFFFFFF\"");
    EXPECT_EQ(0, CountWhere(surface, Bluish)) << "white as second colour means flat";

    paint(L"enabledstroke=\"true\" strokecolor=\"#FF00C000\"");
    EXPECT_GT(CountWhere(surface, Greenish), 20) << "the outline";
    // With stroke enabled but no stroke colour, no green outline is drawn.
    paint(L"enabledstroke=\"true\"");
    EXPECT_EQ(0, CountWhere(surface, Greenish)) << "no outline colour, no outline";

    // Angle -90 puts the offset along x, as in the 2,-90 attribute case that gives an x of 2 and a
    // y of 0.
    paint(L"enabledshadow=\"true\" textshadowcolora=\"#FF0000FF\" shadowoffset=\"4,-90\"");
    EXPECT_GT(CountWhere(surface, Bluish), 20) << "the shadow, 4 pixels to the right";
    // Zero shadow colours leave exactly the plain pixel count, so no shadow is drawn.
    paint(L"enabledshadow=\"true\" textshadowcolora=\"0\" textshadowcolorb=\"0\"");
    EXPECT_EQ(plain, surface.CountOtherThan(surface.Bounds(), kWhite)) << "no shadow colour";

    // The glow adds pixels beyond those of the plain text.
    paint(L"enabledluminous=\"true\" luminousfuzzy=\"4\"");
    EXPECT_GT(surface.CountOtherThan(surface.Bounds(), kWhite), plain) << "the glow spreads";
}
