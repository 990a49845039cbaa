/*
 * Checks CWindowManagerUI's registries and resources. These cover the lists of notifiers, filters,
 * native windows and option groups, window attributes parsed from text, fonts per window and
 * shared ones, language strings that replace %{id} tokens, default attribute lists and the skin
 * resource paths. Some of this state is static or shared between managers, so tests build a second
 * CWindowManagerUI to tell per-window state from shared state. Tests clear the static tables, such
 * as language strings, shared fonts and shared attribute lists, before they end. The language and
 * font tests also bound CPU time and sizes for extreme input.
 */
#include "ProbeControl.h"
#include "TestWindow.h"
#include "ThreadCpuTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

using namespace SkinUI;
using namespace SkinUI::Testing;

namespace {

// Ignores every message; only its address matters for registration.
struct FakeNotifier : INotifyUI
{
    void Notify(NotifyMessage &) override {}
};

struct FakeFilter : IMessageFilterUI
{
    // Handles only handledMessage and returns 99 for it, so the window's result shows whether the
    // filter took the message.
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool &handled) override
    {
        if (message == handledMessage) {
            handled = true;
            return 99;
        }
        return 0;
    }
    UINT handledMessage = 0;
};

// Joins times copies of piece; times of 0 or less gives an empty text.
std::wstring Repeated(const wchar_t *piece, int times)
{
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(WindowManagerRegistration, ListsRefuseNullsAndDuplicatesAsEachListSays)
{
    TestWindow window;
    CWindowManagerUI &manager = window.Manager();
    FakeNotifier notifier;
    FakeFilter filter;
    // The window's root: a window registers only a control it holds.
    auto *control = new ProbeControl(L"probe");
    window.Attach(control);

    // Each Add refuses a null item with false. AddNativeWindow also needs both a control and a
    // window handle, and AddOptionGroup needs a group name.
    EXPECT_FALSE(manager.AddNotifier(nullptr));
    EXPECT_FALSE(manager.AddMessageFilter(nullptr));
    EXPECT_FALSE(manager.AddPreMessageFilter(nullptr));
    EXPECT_FALSE(manager.AddPostPaint(nullptr));
    EXPECT_FALSE(manager.AddMouseLeaveListener(nullptr));
    EXPECT_FALSE(manager.AddNativeWindow(nullptr, window.Handle()));
    EXPECT_FALSE(manager.AddNativeWindow(control, nullptr));
    EXPECT_FALSE(manager.AddOptionGroup(nullptr, control));

    EXPECT_TRUE(manager.AddNotifier(&notifier));
    EXPECT_TRUE(manager.RemoveNotifier(&notifier));
    EXPECT_FALSE(manager.RemoveNotifier(&notifier));

    // A real child window gives AddNativeWindow a valid handle to register.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, window.Handle(),
                                 nullptr, nullptr, nullptr);
    EXPECT_TRUE(manager.AddNativeWindow(control, child));
    EXPECT_FALSE(manager.AddNativeWindow(control, child)) << "registered before";
    EXPECT_TRUE(manager.RemoveNativeWindow(child));
    EXPECT_FALSE(manager.RemoveNativeWindow(child));

    EXPECT_TRUE(manager.AddOptionGroup(L"group", control));
    // The same control cannot join the same group twice, so the group counts it once.
    EXPECT_FALSE(manager.AddOptionGroup(L"group", control));
    ASSERT_NE(nullptr, manager.GetOptionGroup(L"group"));
    EXPECT_EQ(1, manager.GetOptionGroup(L"group")->GetCount());
    EXPECT_TRUE(manager.RemoveOptionGroup(L"group", control));
    EXPECT_EQ(nullptr, manager.GetOptionGroup(L"group")) << "the last member takes the group";

    // A message filter that handles a mouse message still moves the manager's mouse point.
    filter.handledMessage = WM_LBUTTONDOWN;
    EXPECT_TRUE(manager.AddMessageFilter(&filter));
    // The filter's 99 goes back to the sender, and MAKELPARAM(12, 34) packs x = 12 and y = 34.
    EXPECT_EQ(99, window.Send(WM_LBUTTONDOWN, 0, MAKELPARAM(12, 34)));
    EXPECT_EQ(12, manager.GetMousePos().x);
    EXPECT_EQ(34, manager.GetMousePos().y);
    manager.RemoveMessageFilter(&filter);
}

TEST(WindowManagerAttributes, WindowAttributesSetTheirFieldsOrBecomeCustom)
{
    TestWindow window;
    CWindowManagerUI &manager = window.Manager();
    // The names mix cases. "CAPTION" still sets the caption rectangle, while "NOACTIVATE" does not
    // match noactivate and is kept as a custom attribute. Colors are read with and without a
    // leading '#'. "showshadow" comes twice to show which value a custom attribute keeps.
    struct Case
    {
        const wchar_t *name;
        const wchar_t *value;
    } attributes[] = {{L"sizebox", L"4,5,6,7"},        {L"CAPTION", L"0,0,0,30"},
                      {L"roundcorner", L"8,9"},        {L"mininfo", L"300"},
                      {L"maxinfo", L"800,600"},        {L"showdirty", L"TRUE"},
                      {L"NOACTIVATE", L"true"},        {L"defaultfontcolor", L"#FF112233"},
                      {L"linkfontcolor", L"FF445566"}, {L"selectedcolor", L"#80FFFFFF"},
                      {L"showshadow", L"true"},        {L"showshadow", L"false"}};
    for (const Case &c : attributes)
        manager.SetWindowAttribute(c.name, c.value);

    EXPECT_EQ(4, manager.GetSizeBox().left);
    EXPECT_EQ(7, manager.GetSizeBox().bottom);
    EXPECT_EQ(30, manager.GetCaptionRect().bottom);
    EXPECT_EQ(9, manager.GetRoundCorner().cy);
    EXPECT_EQ(300, manager.GetMinInfo().cx);
    EXPECT_EQ(0, manager.GetMinInfo().cy) << "a short list leaves the rest 0";
    EXPECT_EQ(600, manager.GetMaxInfo().cy);
    EXPECT_TRUE(manager.IsShowDirty());
    EXPECT_FALSE(manager.IsNoActivate()) << "noactivate is compared exactly";
    EXPECT_STREQ(L"true", manager.GetWindowCustomAttribute(L"NOACTIVATE"));
    EXPECT_STREQ(L"true", manager.GetWindowCustomAttribute(L"showshadow")) << "first value stays";
    EXPECT_EQ(0xFF112233u, manager.GetDefaultFontColor());
    EXPECT_EQ(0xFF445566u, manager.GetDefaultLinkFontColor());
    EXPECT_EQ(0x80FFFFFFu, manager.GetDefaultSelectedBkColor());
    // An empty name finds no custom attribute.
    EXPECT_EQ(nullptr, manager.GetWindowCustomAttribute(L""));

    // Another manager keeps the process defaults.
    CWindowManagerUI other;
    EXPECT_EQ(0xFF000000u, other.GetDefaultFontColor());
    EXPECT_EQ(0xFFA7A6AAu, other.GetDefaultDisabledColor());

    // "size" resizes the window only while no tree is attached.
    manager.SetWindowAttribute(L"size", L"320,240");
    RECT rect;
    GetWindowRect(window.Handle(), &rect);
    EXPECT_EQ(320, rect.right - rect.left);
    // Once a tree is attached, "size" only records the initial size and leaves the window alone.
    window.Attach(new ProbeControl);
    manager.SetWindowAttribute(L"size", L"100,100");
    GetWindowRect(window.Handle(), &rect);
    EXPECT_EQ(320, rect.right - rect.left);
    EXPECT_EQ(100, manager.GetInitSize().cx);

    manager.SetWindowAttribute(L"noactivate", L"true");
    // The exact lowercase name sets the flag, after which the manager answers WM_MOUSEACTIVATE
    // with MA_NOACTIVATE.
    EXPECT_TRUE(manager.IsNoActivate());
    EXPECT_EQ(MA_NOACTIVATE, window.Send(WM_MOUSEACTIVATE));
}

TEST(WindowManagerFonts, FontsByIdPerWindowAndShared)
{
    TestWindow window;
    CWindowManagerUI &manager = window.Manager();
    // Id -1 asks for the default font.
    HFONT defaultFont = manager.GetFont(-1);
    ASSERT_NE(nullptr, defaultFont);
    EXPECT_EQ(defaultFont, manager.GetFont(12345)) << "unknown ids give the default font";
    EXPECT_EQ(manager.GetDefaultFontInfo(), manager.GetFontInfo(12345));

    HFONT first = manager.AddFont(1, L"Arial", 14, false, false, false);
    ASSERT_NE(nullptr, first);
    // A second AddFont with id 1 replaces the first font.
    HFONT second = manager.AddFont(1, L"Arial", 20, true, false, false);
    EXPECT_EQ(second, manager.GetFont(1));
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(0u, GetObjectType(first)) << "the replaced font is deleted";
    FontEntry *info = manager.GetFontInfo(1);
    EXPECT_EQ(20, info->size);
    EXPECT_TRUE(info->bold);
    EXPECT_GT(info->metrics.tmHeight, 0);
    // The same entry is found by id and by HFONT.
    EXPECT_EQ(info, manager.GetFontInfo(second));
    EXPECT_EQ(second, manager.FindFont(L"Arial", 20, true, false, false));
    // FindFont compares every attribute, so asking for non-bold Arial 20 finds nothing.
    EXPECT_EQ(nullptr, manager.FindFont(L"Arial", 20, false, false, false));

    // The last argument, true, makes font 2 shared between managers.
    HFONT shared = manager.AddFont(2, L"Arial", 11, false, true, false, true);
    CWindowManagerUI other;
    EXPECT_EQ(shared, other.GetFont(2)) << "shared fonts serve every manager";
    EXPECT_EQ(other.GetFont(-1), other.GetFont(1)) << "window fonts stay with their window";
    // true also drops the shared fonts, so id 2 falls back to the default font. At this point that
    // default is the same handle in both managers.
    manager.RemoveAllFonts(true);
    EXPECT_EQ(manager.GetFont(-1), other.GetFont(2));

    // SetDefaultFont changes only this manager's default, as other shows.
    manager.SetDefaultFont(L"Arial", 30, false, false, false);
    EXPECT_EQ(30, manager.GetDefaultFontInfo()->size);
    EXPECT_NE(30, other.GetDefaultFontInfo()->size);
}

// Measuring text in a font of tens of thousands of pixels takes GDI minutes: every way a
// font is made keeps its height within 500 pixels, either sign.
TEST(WindowManagerFonts, AbsurdFontSizesAreBroughtWithinBounds)
{
    TestWindow window;
    CWindowManagerUI &manager = window.Manager();
    struct Case
    {
        int size;
        int kept;
    } cases[] = {{-66233, -500}, {99999, 500}, {501, 500}, {500, 500},
                 {14, 14},       {0, 0},       {-12, -12}, {INT_MIN, -500}};
    for (const Case &c : cases) {
        HFONT font = manager.AddFont(7, L"Tahoma", c.size, false, false, false);
        ASSERT_NE(nullptr, font) << c.size;
        LOGFONTW logFont = {};
        GetObjectW(font, sizeof(logFont), &logFont);
        EXPECT_EQ(-c.kept, logFont.lfHeight) << c.size;
        EXPECT_EQ(c.kept, manager.GetFontInfo(7)->size) << c.size;
        // FindFont still matches the size as it was asked for, for example -66233, not the clamped
        // -500.
        EXPECT_EQ(font, manager.FindFont(L"Tahoma", c.size, false, false, false))
            << "looked up by the size asked for: " << c.size;
    }
    manager.SetDefaultFont(L"Tahoma", -66233, false, false, false);
    // SetDefaultFont clamps the same way.
    EXPECT_EQ(-500, manager.GetDefaultFontInfo()->size);
}

TEST(WindowManagerLanguage, TokensAreReplacedAndNestedOnesAreBounded)
{
    // Language strings are static: every manager shares them, and the test removes them at its
    // end.
    CWindowManagerUI::AddLanguageString(1, L"Quorvane");
    CWindowManagerUI::AddLanguageString(2, L"卸载 %{1}");
    CWindowManagerUI::AddLanguageString(3, L"a%{3}"); // holds its own token
    // Id 0 is what an empty token, %{}, refers to.
    CWindowManagerUI::AddLanguageString(0, L"zero");
    struct Case
    {
        // Replaced strings have their own tokens replaced too, so %{2} brings in string 2 with its
        // %{1} filled in. Unknown ids and unterminated tokens stay as written.
        const wchar_t *text;
        const wchar_t *expected;
    } cases[] = {{L"%{1}", L"Quorvane"},
                 {L"卸载 %{1} and %{1}", L"卸载 Quorvane and Quorvane"},
                 {L"%{2}!", L"卸载 Quorvane!"},
                 {L"%{9} stays", L"%{9} stays"},
                 {L"%{} is zero", L"zero is zero"},
                 {L"%{1 and % and %", L"%{1 and % and %"}};
    for (const Case &c : cases) {
        CWideString text(c.text);
        CWindowManagerUI::ReplaceLanguageTokens(text);
        EXPECT_STREQ(c.expected, text.GetData()) << c.text;
    }
    CWideString endless(L"%{3}");
    CWindowManagerUI::ReplaceLanguageTokens(endless);
    // %{3} keeps expanding into a%{3}, and the cut-off keeps the result under 1,000 characters,
    // starting with 'a'.
    EXPECT_LT(endless.GetLength(), 1000) << "self-reference is cut off";
    EXPECT_EQ(L'a', endless.GetAt(0));

    // The bound is on what the replacements add: texts that hold hundreds of tokens, or are
    // long, are replaced whole.
    struct Honest
    {
        std::wstring text;
        std::wstring expected;
    } honest[] = {
        {Repeated(L"%{1}", 300) + L"%{2}", Repeated(L"Quorvane", 300) + L"卸载 Quorvane"},
        {Repeated(L"%{2}", 300), Repeated(L"卸载 Quorvane", 300)},
        {std::wstring(33000, L'x') + L"%{1}", std::wstring(33000, L'x') + L"Quorvane"},
        {L"%{3}" + Repeated(L"%{1}", 300), L""},
    };
    for (const Honest &c : honest) {
        CWideString text(c.text.c_str());
        CWindowManagerUI::ReplaceLanguageTokens(text);
        const std::wstring replaced = text.GetData();
        if (c.expected.empty())
            EXPECT_EQ(std::wstring::npos, replaced.find(L"%{1}")) << "beside an endless token";
        else
            EXPECT_TRUE(replaced == c.expected) << c.text.substr(0, 20).c_str();
    }
    // Clears the static table so that it is empty after this test.
    CWindowManagerUI::RemoveAllLanguageStrings();
}

// Texts made of thousands of tokens are replaced in one pass over the text, in a time that
// grows with the text only: a text costs what ten times a tenth of it costs, measured in the
// same run, with room for a busier machine and the costlier memory of a larger text. Replacing
// token by token, which rebuilt the whole text for each, took seconds for 30,000 tokens. The
// text's own tokens count towards the bound on what the replacements add, as those of the
// strings do: 10,000 tokens of a string of 10,000 characters made 100 million of them.
TEST(WindowManagerLanguage, TextsOfThousandsOfTokensAreReplacedAtOnce)
{
    CWindowManagerUI::AddLanguageString(1, L"Quorvane");
    const std::wstring longString(10000, L'q');
    // String 5 is 10,000 characters long, so each of its 4-character tokens adds 9,996.
    CWindowManagerUI::AddLanguageString(5, longString.c_str());
    CWindowManagerUI::AddLanguageString(4, L"100%"); // a percent sign that starts no token
    // A five-digit id makes "%{12345}" 8 characters long, and it becomes 2 characters.
    CWindowManagerUI::AddLanguageString(12345, L"卸载");
    std::wstring distinct;
    std::wstring distinctTenth;
    std::wstring distinctReplaced;
    // Adds 8,192 strings "s<id>" and builds, in one pass, their token text, its first 819 tokens
    // as the tenth and the expected result. Each 8-character token becomes 6 characters, so the
    // text shrinks and no bound is reached.
    for (int id = 20000; id < 20000 + 8192; ++id) {
        CWindowManagerUI::AddLanguageString(id, (L"s" + std::to_wstring(id)).c_str());
        distinct += L"%{" + std::to_wstring(id) + L"}";
        if (id < 20000 + 819)
            distinctTenth += L"%{" + std::to_wstring(id) + L"}";
        distinctReplaced += L"s" + std::to_wstring(id);
    }
    // Strings that each bring their next one twice.
    for (int id = 40; id < 80; ++id) {
        const std::wstring next = L"%{" + std::to_wstring(id + 1) + L"}";
        // Each string from 40 to 79 brings in two tokens of the next one, and 80 has no string.
        // Expanded in full, %{40} would hold 2^40 copies of %{80}, so only its length is bounded.
        CWindowManagerUI::AddLanguageString(id, (L"x" + next + next).c_str());
    }
    struct Case
    {
        const char *what;
        std::wstring text;
        // For %{5}, three replacements add 29,988 characters, which is under 32,768, and the
        // fourth reaches 39,984. That is why four whole strings appear before the remaining
        // tokens.
        std::wstring expected; // empty: only the length is bounded
        std::wstring tenth;    // the text with a tenth of its tokens; empty: none
    } cases[] = {
        // Each makes the text 4 characters longer: the 8,192nd reaches 32,768.
        {"30,000 tokens", Repeated(L"%{1}", 30000),
         Repeated(L"Quorvane", 8192) + Repeated(L"%{1}", 30000 - 8192), Repeated(L"%{1}", 3000)},
        // The fourth string passes the bound, and is still brought in whole.
        {"10,000 tokens of a long string", Repeated(L"%{5}", 10000),
         Repeated(longString.c_str(), 4) + Repeated(L"%{5}", 10000 - 4), Repeated(L"%{5}", 1000)},
        {"8,192 tokens of 8 characters", Repeated(L"%{12345}", 8192), Repeated(L"卸载", 8192),
         Repeated(L"%{12345}", 819)},
        {"8,192 different tokens", distinct, distinctReplaced, distinctTenth},
        {"strings with a percent sign", Repeated(L"%{4}", 30000), Repeated(L"100%", 30000),
         Repeated(L"%{4}", 3000)},
        {"percent signs of the text", Repeated(L"100% %{", 30000), Repeated(L"100% %{", 30000),
         Repeated(L"100% %{", 3000)},
        {"strings that double", L"%{40}", L"", L""},
    };
    auto replaceIn = [](const std::wstring &tokens) {
        // Builds a fresh CWideString on each run, so every timed run replaces the same input.
        CWideString text(tokens.c_str());
        CWindowManagerUI::ReplaceLanguageTokens(text);
    };
    for (const Case &c : cases) {
        CWideString text(c.text.c_str());
        const std::chrono::milliseconds spent =
            ThreadCpuTimeOf([&text] { CWindowManagerUI::ReplaceLanguageTokens(text); });
        EXPECT_LE(spent.count(), kCpuTimeSlack.count()) << "milliseconds of CPU time: " << c.what;
        if (c.expected.empty())
            EXPECT_LT(text.GetLength(), 100000) << c.what;
        else
            EXPECT_TRUE(text.GetData() == c.expected) << c.what;
        if (!c.tenth.empty()) {
            const double all = CpuTimePerRun([&] { replaceIn(c.text); });
            const double tenth = CpuTimePerRun([&] { replaceIn(c.tenth); });
            // As in the test of Replace: linear work makes all about ten times tenth, and the
            // factor of 3 and the slack absorb noise and memory effects.
            EXPECT_LE(all, 3 * 10 * tenth + kCpuTimeSlack.count())
                << "milliseconds of CPU time a run, against a tenth of the tokens: " << c.what;
        }
    }
    // Clears every string added above, the long and chained ones included.
    CWindowManagerUI::RemoveAllLanguageStrings();
}

TEST(WindowManagerResources, DefaultAttributeListsAndTheSkinSource)
{
    TestWindow window;
    CWindowManagerUI &manager = window.Manager();
    manager.AddDefaultAttributeList(L"Button", L"width=\"10\"");
    // A second list for the same class replaces the first.
    manager.AddDefaultAttributeList(L"Button", L"width=\"20\"");
    // true makes the Label list shared, so a fresh manager sees it while the Button list stays
    // with this window.
    manager.AddDefaultAttributeList(L"Label", L"shared=\"1\"", true);
    EXPECT_STREQ(L"width=\"20\"", manager.GetDefaultAttributeList(L"Button"));
    CWindowManagerUI other;
    EXPECT_EQ(nullptr, other.GetDefaultAttributeList(L"Button"));
    EXPECT_STREQ(L"shared=\"1\"", other.GetDefaultAttributeList(L"Label"));
    // true also removes the shared Label list.
    manager.RemoveAllDefaultAttributeLists(true);

    CWindowManagerUI::SetResourcePath(L"C:\\skin");
    // A path without a trailing separator gets a backslash. One that ends in '/' is kept as given,
    // and an empty path stays empty.
    EXPECT_STREQ(L"C:\\skin\\", CWindowManagerUI::GetResourcePath().GetData());
    CWindowManagerUI::SetResourcePath(L"C:/skin/");
    EXPECT_STREQ(L"C:/skin/", CWindowManagerUI::GetResourcePath().GetData());
    CWindowManagerUI::SetResourcePath(L"");
    EXPECT_TRUE(CWindowManagerUI::GetResourcePath().IsEmpty());

    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    CWideString folder = CWindowManagerUI::GetInstancePath();
    // The test executable's folder path ends in a backslash.
    EXPECT_EQ(L'\\', folder.GetAt(folder.GetLength() - 1));

    // A package that cannot be opened leaves no handle; closing is then harmless.
    CWindowManagerUI::SetResourcePackageFile(L"missing.zip", true);
    EXPECT_STREQ(L"missing.zip", CWindowManagerUI::GetResourcePackageName().GetData());
    EXPECT_EQ(nullptr, CWindowManagerUI::GetResourcePackageHandle());
    CWindowManagerUI::CloseResourcePackage();
    // Leaves the package name empty again once the test ends.
    CWindowManagerUI::SetResourcePackageFile(L"", false);
}
