// The rich edit control on Wine's rich-text services (msftedit): what a user sees and does.
#include "ContainerUI.h"
#include "DialogBuilder.h"
#include "ProbeControl.h"
#include "RichEditUI.h"
#include "ScrollBarUI.h"
#include "TestWindow.h"
#include "TxtWinHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace SkinUI;
using SkinUI::Testing::Pixels;
using SkinUI::Testing::ProbeControl;
using SkinUI::Testing::TestWindow;

namespace {

// Name-value pairs handed to SetAttribute in order; the pointers are to string literals.
typedef std::vector<std::pair<const wchar_t *, const wchar_t *>> Attributes;

// The column and scroll-bar checks below compare against these sizes.
const int kWidth = 300;
const int kHeight = 200;

// Holds a modifier key down in the thread's key state for a scope.
class HeldKey
{
public:
    // Bit 0x80 marks a key as down in the thread's key-state array, which the key handling reads
    // while the message is processed.
    explicit HeldKey(int key) : m_key(key) { Set(0x80); }
    // Clears the whole byte, so the key reads as up and untoggled after the scope.
    ~HeldKey() { Set(0); }

private:
    void Set(BYTE state)
    {
        // The array covers all 256 virtual keys and only this thread's view of them, not the
        // physical keyboard.
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[m_key] = state;
        SetKeyboardState(keys);
    }
    int m_key;
};

class RichEditTest : public ::testing::Test
{
protected:
    // Once the window's manager holds root as its tree, root is left to the window; a root never
    // attached is deleted here.
    void TearDown() override
    {
        if (window->Manager().GetRoot() != root)
            delete root;
    }

    // A rich edit over the root's client area with the attributes given, in the window.
    CRichEditUI *Edit(const Attributes &attributes)
    {
        // Attributes are applied before the box joins the tree. Only the first call attaches root;
        // later boxes join a tree already in the window, whose text services come with the
        // attachment.
        auto *edit = new CRichEditUI;
        for (const auto &attribute : attributes)
            edit->SetAttribute(attribute.first, attribute.second);
        root->Add(edit);
        if (window->Manager().GetRoot() != root)
            window->Attach(root);
        return edit;
    }

    // Starts again in a new window (for tables of cases).
    void FreshWindow()
    {
        // Same ownership rule as TearDown. Replacing the window destroys the old TestWindow
        // together with any tree it holds.
        if (window->Manager().GetRoot() != root)
            delete root;
        window = std::make_unique<TestWindow>(kWidth, kHeight);
        root = new CContainerUI;
    }

    static std::wstring Text(CRichEditUI *edit) { return edit->GetText().GetData(); }

    // TxSendMessage's own return is dropped; the message's answer comes back through result, which
    // stays 0 when nothing writes it.
    static LRESULT Send(CRichEditUI *edit, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        LRESULT result = 0;
        edit->TxSendMessage(message, wParam, lParam, &result);
        return result;
    }

    static CHARRANGE Selection(CRichEditUI *edit)
    {
        // Starts at {-1, -1} so an unanswered request shows as an impossible range.
        CHARRANGE range = {-1, -1};
        Send(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        return range;
    }

    static void Select(CRichEditUI *edit, LONG from, LONG to)
    {
        CHARRANGE range = {from, to};
        Send(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    }

    // A key as the keyboard gives it: posted, translated (WM_CHAR follows) and dispatched
    // through the framework's pre-translation.
    void Type(WPARAM virtualKey)
    {
        const UINT scan = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
        // lParam carries a repeat count of 1 in bits 0-15 and the scan code from bit 16, as a real
        // keystroke would. Pumping lets translation add the WM_CHAR.
        PostMessageW(window->Handle(), WM_KEYDOWN, virtualKey, 1 | (scan << 16));
        window->PumpPending();
    }

    std::unique_ptr<TestWindow> window = std::make_unique<TestWindow>(kWidth, kHeight);
    // A fresh root for each test; TearDown or FreshWindow decides whether it must be deleted.
    CContainerUI *root = new CContainerUI;
};

// A channel counts as dark below 0x70 and as strong above 0xC0. Black glyphs pass IsDark, while
// the white background and full red (0xFF in the top channel) do not.
bool IsDark(DWORD rgb)
{
    return ((rgb >> 16) & 0xFF) < 0x70 && ((rgb >> 8) & 0xFF) < 0x70 && (rgb & 0xFF) < 0x70;
}

bool IsRed(DWORD rgb)
{
    return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x50 && (rgb & 0xFF) < 0x50;
}

bool IsBlue(DWORD rgb)
{
    return ((rgb >> 16) & 0xFF) < 0x50 && ((rgb >> 8) & 0xFF) < 0x50 && (rgb & 0xFF) > 0xC0;
}

// The leftmost and rightmost columns holding a pixel that passes the test; (-1, -1) for none.
std::pair<int, int> ColumnsOf(const Pixels &pixels, const std::function<bool(DWORD)> &test)
{
    // second starts at -1 so any matching x raises it. first is set on the first match and only
    // lowered after that. A match at x = 12 and x = 40 gives {12, 40}.
    std::pair<int, int> columns = {-1, -1};
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (!test(pixels.RgbAt(x, y)))
                continue;
            if (columns.first < 0 || x < columns.first)
                columns.first = x;
            if (x > columns.second)
                columns.second = x;
        }
    }
    return columns;
}

// Text set before the window is stored but unreadable: without text services, TxSendMessage
// reports S_FALSE and GetText gives nothing until attachment.
TEST_F(RichEditTest, TextIsSetAndReadBack)
{
    auto *edit = new CRichEditUI;
    edit->SetText(L"before the window");
    EXPECT_EQ(edit->TxSendMessage(EM_GETLINECOUNT, 0, 0, nullptr), S_FALSE)
        << "no text services before initialisation";
    EXPECT_EQ(Text(edit), L"");
    root->Add(edit);
    window->Attach(root);
    ASSERT_NE(edit->GetTextHost(), nullptr) << "Wine's msftedit gives the text services";
    EXPECT_EQ(Text(edit), L"before the window") << "the stored text is the initial text";

    edit->SetText(L"温馨提示: uninstall");
    EXPECT_EQ(Text(edit), L"温馨提示: uninstall");
    // A lone \r is a paragraph break for the text services, so this text has two lines.
    edit->SetText(L"first\rsecond");
    EXPECT_EQ(Text(edit), L"first\rsecond");
    EXPECT_EQ(Send(edit, EM_GETLINECOUNT), 2);
    edit->SetText(L"");
    EXPECT_EQ(Text(edit), L"");
}

TEST_F(RichEditTest, TypingReplacesTheSelectionOnlyWhileFocused)
{
    CRichEditUI *edit = Edit({});
    edit->SetText(L"Hello world");
    // Without this event mask the text services send no change or selection notifications, so
    // neither WM_NOTIFY nor textchanged would appear.
    Send(edit, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);

    // Nothing has focus yet, so the character reaches no control.
    window->Char(L'x');
    EXPECT_EQ(Text(edit), L"Hello world") << "keys go to the focused control only";

    window->Click(100, 100);
    EXPECT_TRUE(edit->IsFocused());
    Select(edit, 0, 5);
    // Room for "Hello" and its terminator.
    wchar_t selected[16] = {};
    Send(edit, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(selected));
    EXPECT_STREQ(selected, L"Hello");
    EXPECT_NE(std::find(window->seenMessages.begin(), window->seenMessages.end(),
                        static_cast<UINT>(WM_NOTIFY)),
              window->seenMessages.end())
        << "a selection change reaches the window as WM_NOTIFY";

    // Typing replaces the selected "Hello", leaving the caret after the one inserted character.
    window->Char(L'J');
    EXPECT_EQ(Text(edit), L"J world");
    const CHARRANGE caret = Selection(edit);
    EXPECT_EQ(caret.cpMin, 1);
    EXPECT_EQ(caret.cpMax, 1);
    EXPECT_GE(window->Notifications().Count(L"textchanged"), 1);

    window->KeyDown(VK_END);
    window->Char(L'!');
    EXPECT_EQ(Text(edit), L"J world!");
}

TEST_F(RichEditTest, FormatRunsAndTextColourChangeThePaintedText)
{
    // Padding of 4 on every side puts the first dark column at 4 or more; the white background
    // keeps the dark and red tests apart.
    CRichEditUI *edit = Edit({{L"bkcolor", L"#FFFFFFFF"}, {L"textpadding", L"4,4,4,4"}});
    edit->SetText(L"MMMMMMMM");
    Pixels before = window->PaintTree();
    const auto dark = ColumnsOf(before, IsDark);
    ASSERT_GE(dark.first, 4) << "the text is drawn inside its padding";
    EXPECT_EQ(ColumnsOf(before, IsRed).first, -1);

    // cbSize tells the services which format structure this is. With only CFM_COLOR in the mask,
    // the colour alone is applied to the selection.
    CHARFORMAT2W red = {};
    red.cbSize = sizeof(red);
    red.dwMask = CFM_COLOR;
    red.crTextColor = RGB(255, 0, 0);
    Select(edit, 0, 4);
    Send(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&red));
    Pixels after = window->PaintTree();
    const auto redColumns = ColumnsOf(after, IsRed);
    const auto darkColumns = ColumnsOf(after, IsDark);
    ASSERT_GE(redColumns.first, 0) << "the format run is painted red";
    ASSERT_GE(darkColumns.first, 0);
    // "MMMMMMMM" is split into a red run followed by a dark run, so every red column lies left of
    // the first dark column.
    EXPECT_LT(redColumns.second, darkColumns.first) << "the first four letters are the red ones";
}

TEST_F(RichEditTest, TextColourIsTheDefaultFormatsColour)
{
    // Colours are written as AARRGGBB: alpha FF with blue FF paints blue text and no dark pixels.
    CRichEditUI *rich = Edit({{L"bkcolor", L"#FFFFFFFF"}, {L"textcolor", L"#FF0000FF"}});
    rich->SetText(L"MMMM");
    Pixels blue = window->PaintTree();
    EXPECT_GE(ColumnsOf(blue, IsBlue).first, 0);
    EXPECT_EQ(ColumnsOf(blue, IsDark).first, -1);

    // A later colour and font become the host's default format for the text services.
    rich->SetTextColor(0x80FF0000);
    // The flags given to this font come out below as bold and italic without underline.
    window->Manager().AddFont(7, L"Courier New", 20, true, false, true);
    rich->SetFont(7);
    const CHARFORMATW *format = nullptr;
    rich->GetTextHost()->TxGetCharFormat(&format);
    ASSERT_NE(format, nullptr);
    // 0x80FF0000 has alpha 0x80 and red FF; the default format keeps only the RGB part.
    EXPECT_EQ(format->crTextColor, RGB(255, 0, 0)) << "the alpha is dropped";
    EXPECT_STREQ(format->szFaceName, L"Courier New");
    EXPECT_EQ(format->dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE),
              static_cast<DWORD>(CFE_BOLD | CFE_ITALIC));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW font = {};
    GetObjectW(window->Manager().GetFont(7), sizeof(font), &font);
    // A negative lfHeight is a character height in pixels; 1440 twips per inch turns it into
    // twips. lfHeight -20 at 96 dpi gives 20 * 1440 / 96 = 300.
    EXPECT_EQ(format->yHeight, font.lfHeight * -1440 / dpi) << "the height in twips";
}

TEST_F(RichEditTest, AlignmentPlacesTheText)
{
    // The last word of "center right" wins.
    CRichEditUI *edit = Edit({{L"bkcolor", L"#FFFFFFFF"}, {L"align", L"center right"}});
    edit->SetText(L"MM");
    const auto columns = ColumnsOf(window->PaintTree(), IsDark);
    ASSERT_GE(columns.first, 0);
    // The text begins past column 225 and ends within 4 pixels of column 300.
    EXPECT_GT(columns.first, kWidth * 3 / 4) << "center and right end right-aligned";
    EXPECT_GE(columns.second, kWidth - 4);
    EXPECT_EQ(edit->GetStyle() & (ES_CENTER | ES_RIGHT), static_cast<DWORD>(ES_RIGHT));
}

TEST_F(RichEditTest, LongTextScrollsThroughTheContainersBar)
{
    // The vscrollbar attribute makes the container's bar, and the white background lets painting
    // run as usual.
    CRichEditUI *edit = Edit({{L"vscrollbar", L"true"}, {L"bkcolor", L"#FFFFFFFF"}});
    edit->SetText(L"short");
    // Lays out the short text first, so the long text below arrives as a change to an existing
    // layout.
    window->PaintWindow();
    std::wstring text;
    // Sixty paragraphs, far more than 200 pixels can show.
    for (int line = 0; line < 60; ++line)
        text += L"line " + std::to_wstring(line) + L"\r";
    edit->SetText(text.c_str());
    window->PaintWindow();

    CScrollBarUI *bar = edit->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_GT(bar->GetScrollRange(), kHeight);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    const RECT barRect = bar->GetPos();
    EXPECT_EQ(barRect.right, kWidth) << "the bar stands at the right edge";
    EXPECT_EQ(barRect.left, kWidth - bar->GetFixedWidth());
    // The host's client area gives way to the bar, so the two never overlap.
    EXPECT_EQ(edit->GetTextHost()->GetClientRect().right, barRect.left)
        << "the text area ends where the bar begins";

    // A negative wheel delta is one notch toward the user, which scrolls the text down.
    window->Wheel(100, 100, -WHEEL_DELTA);
    const int afterWheel = bar->GetScrollPos();
    EXPECT_GT(afterWheel, 0) << "a wheel turn scrolls down";
    EXPECT_GT(Send(edit, EM_GETFIRSTVISIBLELINE), 0);

    edit->ScrollToBottom();
    EXPECT_EQ(bar->GetScrollPos(), bar->GetScrollRange());
    // At the bottom, at least 40 of the 60 lines are above the view.
    EXPECT_GE(Send(edit, EM_GETFIRSTVISIBLELINE), 40);

    // Dragging the thumb moves the bar first; the text follows it.
    edit->SetScrollPos(SIZE{0, 0});
    // Setting the position moves both the bar and the text services' first visible line back to
    // the top.
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(Send(edit, EM_GETFIRSTVISIBLELINE), 0);
    edit->PageDown();
    EXPECT_GT(bar->GetScrollPos(), afterWheel);

    // Short text again: the bar goes, and the text area takes the whole width.
    edit->SetText(L"short");
    // The layout after painting is what hides the bar again.
    window->PaintWindow();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(edit->GetTextHost()->GetClientRect().right, kWidth);
}

TEST_F(RichEditTest, ReturnIsTypedOrReportedAsTheBoxWantsIt)
{
    struct Case
    {
        Attributes attributes;
        bool controlHeld;
        bool inserted;
        bool reported;
    };
    // Default: multiline with Return wanted, so Return is typed. With wantreturn false, Return is
    // reported instead, with or without Control. wantctrlreturn false reports only Control+Return.
    // A single-line box neither types nor reports Return unless wantreturn is false.
    const Case cases[] = {
        {{}, false, true, false},
        {{{L"wantreturn", L"false"}}, false, false, true},
        {{{L"wantreturn", L"false"}}, true, false, true},
        {{{L"wantctrlreturn", L"false"}}, true, false, true},
        {{{L"wantctrlreturn", L"false"}}, false, true, false},
        {{{L"multiline", L"false"}}, false, false, false},
        {{{L"multiline", L"false"}, {L"wantreturn", L"false"}}, false, false, true},
    };
    for (const Case &test : cases) {
        // The case's index in the table, from pointer subtraction.
        SCOPED_TRACE(testing::Message() << "case " << (&test - cases));
        FreshWindow();
        CRichEditUI *edit = Edit(test.attributes);
        edit->SetText(L"ab");
        window->Click(100, 100);
        ASSERT_TRUE(edit->IsFocused());
        // The caret sits between "a" and "b", so an inserted break gives "a\rb".
        Select(edit, 1, 1);
        {
            // The key is held only for the cases that ask for it and is released when the block
            // ends, before the checks and the next case.
            std::unique_ptr<HeldKey> control(test.controlHeld ? new HeldKey(VK_CONTROL) : nullptr);
            Type(VK_RETURN);
        }
        EXPECT_EQ(Text(edit), test.inserted ? L"a\rb" : L"ab");
        EXPECT_EQ(window->Notifications().Count(L"return"), test.reported ? 1 : 0);
    }
}

TEST_F(RichEditTest, TabIsTypedWhenWantedElseMovesTheFocus)
{
    // A 10-by-10 floating tab stop that takes focus once the box gives Tab away; the box's left
    // padding of 20 keeps the text away from it.
    auto *next = new ProbeControl(L"next");
    next->behaviorFlags = BehaviorTabStop;
    next->SetFloat(true);
    next->SetFixedWidth(10);
    next->SetFixedHeight(10);
    root->Add(next);
    CRichEditUI *edit = Edit({{L"textpadding", L"20,0,0,0"}});
    // The window's first focus move waits for its first layout.
    window->PaintWindow();
    window->PumpPending();
    // wanttab is on by default, so the first Tab is typed and focus stays.
    EXPECT_EQ(edit->GetAttribute(L"wanttab"), L"true");
    window->Click(100, 100);
    ASSERT_TRUE(edit->IsFocused());
    Type(VK_TAB);
    EXPECT_EQ(Text(edit), L"\t");
    EXPECT_TRUE(edit->IsFocused());

    edit->SetAttribute(L"wanttab", L"false");
    EXPECT_EQ(edit->GetAttribute(L"wanttab"), L"false");
    // With wanttab off, the second Tab moves focus to the next tab stop and leaves the text as it
    // was.
    Type(VK_TAB);
    EXPECT_EQ(Text(edit), L"\t");
    EXPECT_EQ(window->Manager().GetFocus(), next);
}

// A layered window shows no system caret: the control draws it as a black line and blinks
// it by its own timer; a normal window leaves the caret to the system.
TEST_F(RichEditTest, LayeredWindowGetsAHandDrawnBlinkingCaret)
{
    for (bool layered : {true, false}) {
        SCOPED_TRACE(layered ? "layered" : "normal");
        FreshWindow();
        if (layered)
            window->Manager().SetLayered(true);
        ASSERT_EQ(window->Manager().IsLayered(), layered);
        // The left padding of 30 puts the caret at x = 30 in the empty box.
        CRichEditUI *edit = Edit({{L"bkcolor", L"#FFFFFFFF"}, {L"textpadding", L"30,30,0,0"}});
        window->Click(100, 100);
        ASSERT_TRUE(edit->IsFocused());
        ASSERT_EQ(GetFocus(), window->Handle());
        ASSERT_TRUE(edit->GetTextHost()->IsCaretShown());
        POINT caret = {};
        GetCaretPos(&caret);
        EXPECT_EQ(caret.x, 30);

        // The top 8 pixels of a one-pixel column where the caret stands.
        const RECT caretColumn = {caret.x, caret.y, caret.x + 1, caret.y + 8};
        // Painted over white, the hand-drawn caret gives 8 black pixels in a layered window. A
        // normal window's system caret is not part of the painted tree, so it gives none.
        EXPECT_EQ(window->PaintTree(0xFFFFFFFF).CountRgb(0, caretColumn), layered ? 8 : 0);

        // The timer event is delivered directly, so each blink phase is reached without waiting on
        // a real timer.
        ControlEvent tick;
        tick.type = EventTimer;
        tick.wParam = CRichEditUI::kCaretTimerId;
        edit->Event(tick);
        EXPECT_EQ(window->PaintTree(0xFFFFFFFF).CountRgb(0, caretColumn), 0)
            << "the caret's off phase";
        edit->Event(tick);
        EXPECT_EQ(window->PaintTree(0xFFFFFFFF).CountRgb(0, caretColumn), layered ? 8 : 0);
        // KillTimer succeeds only for a timer that was running.
        EXPECT_EQ(window->Manager().KillTimer(edit, CRichEditUI::kCaretTimerId), layered)
            << "the blink timer runs in layered windows only";
    }
}

TEST_F(RichEditTest, ReadOnlyBoxKeepsItsText)
{
    CRichEditUI *edit = Edit({{L"readonly", L"true"}});
    edit->SetText(L"fixed");
    window->Click(100, 100);
    window->Char(L'x');
    // Neither a typed character nor Return changes a read-only box.
    Type(VK_RETURN);
    EXPECT_EQ(Text(edit), L"fixed");
    EXPECT_TRUE(edit->IsReadOnly());
}

TEST_F(RichEditTest, ControlOverTheTextKeepsTheClickFromIt)
{
    auto *edit = new CRichEditUI;
    root->Add(edit);
    auto *cover = new ProbeControl(L"cover"); // added later, it lies above the edit
    cover->SetFloat(true);
    cover->SetFixedWidth(100);
    cover->SetFixedHeight(100);
    root->Add(cover);
    window->Attach(root);
    edit->SetText(L"under the cover");
    Select(edit, 3, 3);

    // The point falls on the cover, so the box neither takes focus nor sees the click.
    window->Click(50, 50);
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_EQ(Selection(edit).cpMin, 3) << "the click did not reach the text services";
    // Outside the cover the click reaches the box.
    window->Click(200, 150);
    EXPECT_TRUE(edit->IsFocused());
}

TEST_F(RichEditTest, WordsWrapUnlessTheBoxScrollsSideways)
{
    // Two 80-letter words joined by a space: far wider than the 300-pixel box, with one place to
    // break.
    const std::wstring longLine(80, L'w');
    for (const wchar_t *scroll : {L"", L"autohscroll", L"hscrollbar"}) {
        SCOPED_TRACE(testing::Message()
                     << "scroll attribute " << std::string(scroll, scroll + wcslen(scroll)));
        FreshWindow();
        // The empty entry applies no attribute and stands for the default box.
        CRichEditUI *edit = *scroll ? Edit({{scroll, L"true"}}) : Edit({});
        edit->SetText((longLine + L" " + longLine).c_str());
        const bool wraps = *scroll == L'\0';
        EXPECT_EQ(edit->GetTextHost()->IsWordWrap(), wraps);
        EXPECT_EQ(Send(edit, EM_GETLINECOUNT) > 1, wraps);
    }
}

TEST_F(RichEditTest, HostAnswersForTheWindow)
{
    CRichEditUI *edit = Edit({{L"vscrollbar", L"true"}});
    CTxtWinHost *host = edit->GetTextHost();
    ASSERT_NE(host, nullptr);
    CScrollBarUI *bar = edit->GetVerticalScrollBar();
    const RECT client = host->GetClientRect();
    const int height = client.bottom - client.top;
    // The range spans the client height plus one pixel, so the bar appears with a scroll range of
    // 1: (10 + height + 1) - 10 - height.
    host->TxSetScrollRange(SB_VERT, 10, 10 + height + 1, TRUE);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 1);
    // A span equal to the client height needs no scrolling, so the bar hides.
    host->TxSetScrollRange(SB_VERT, 10, 10 + height, TRUE);
    EXPECT_FALSE(bar->IsVisible());
    // The box has no horizontal bar; the call still succeeds and creates none.
    EXPECT_TRUE(host->TxSetScrollRange(SB_HORZ, 0, 5000, TRUE)) << "a missing bar is skipped";
    EXPECT_EQ(edit->GetHorizontalScrollBar(), nullptr);

    wchar_t password = L'*';
    host->TxGetPasswordChar(&password);
    // No password character is reported for a box without the password style.
    EXPECT_EQ(password, L'\0');
    RECT inset = {1, 1, 1, 1};
    host->TxGetViewInset(&inset);
    EXPECT_TRUE(IsRectEmpty(&inset) && inset.left == 0 && inset.bottom == 0);
    // Releasing reports 1. The DC handed out is the manager's paint DC, so the host neither owns
    // nor frees it.
    EXPECT_EQ(host->TxReleaseDC(host->TxGetDC()), 1);
    EXPECT_EQ(host->TxGetDC(), window->Manager().GetPaintDC());
    DWORD bars = 0;
    host->TxGetScrollBars(&bars);
    // The vscrollbar attribute gives these bits.
    EXPECT_EQ(bars, static_cast<DWORD>(WS_VSCROLL | ES_DISABLENOSCROLL));
    DWORD bits = 0;
    // Asking for every bit returns only those the default box sets.
    host->TxGetPropertyBits(0xFFFFFFFF, &bits);
    EXPECT_EQ(bits, static_cast<DWORD>(TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_HIDESELECTION |
                                       TXTBIT_WORDWRAP));
    void *object = nullptr;
    EXPECT_EQ(host->QueryInterface(kIidTextHost, &object), S_OK);
    EXPECT_EQ(object, static_cast<ITextHost *>(host));
    // Balances the reference QueryInterface added.
    host->Release();
    // An interface the host does not have leaves the out pointer null.
    EXPECT_EQ(host->QueryInterface(IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

// A handler that closes the window while its tree is laid out leaves the tree to the manager
// until the window object goes; a box taken out of its window waits for the next one. The
// text services measure every layout of them on the DC the host gives: one whose device caps
// are real, as a window gone or none has not. On caps of zero Wine measures a tab at no width
// and wraps a line holding one for ever.
TEST_F(RichEditTest, ABoxWithoutAWindowIsLaidOutOnARealDC)
{
    for (const char *without : {"window destroyed", "taken out of the window"}) {
        SCOPED_TRACE(without);
        FreshWindow();
        CRichEditUI *edit = Edit({{L"wanttab", L"true"}, {L"wantreturn", L"true"}});
        edit->SetText(L" \t\r\n");
        window->PaintWindow();
        if (std::string(without) == "window destroyed") {
            // The window goes while the window object and its manager, which hold the tree,
            // remain.
            DestroyWindow(window->Handle());
        } else {
            // Passing true leaves the box alive outside any window; the test deletes it at the end
            // of the case.
            ASSERT_TRUE(root->Remove(edit, true));
        }
        CTxtWinHost *host = edit->GetTextHost();
        ASSERT_NE(nullptr, host);
        // Nonzero device caps show the host's DC is a real one in both cases.
        ASSERT_GT(GetDeviceCaps(host->TxGetDC(), LOGPIXELSX), 0);
        ASSERT_GT(GetDeviceCaps(host->TxGetDC(), LOGPIXELSY), 0);
        // Setting a position lays the box out again on that DC.
        edit->SetPos(RECT{0, 0, 150, 100});
        SIZEL extent = {};
        host->TxGetExtent(&extent);
        EXPECT_GT(extent.cx, 0);
        EXPECT_GT(extent.cy, 0);
        // A tab followed by text must lay out and keep its text; on zero caps, layout of this text
        // would never end.
        edit->SetText(L"\tx\r\n\t");
        EXPECT_NE(std::wstring::npos, Text(edit).find(L"\tx"));
        // After DestroyWindow the box is still in the tree, which goes with its window object.
        if (std::string(without) != "window destroyed")
            delete edit;
    }
}

// A window may go before its manager: the window object is deleted later, or the manager is
// moved to another window. The system takes the DC of a window it destroys back itself and
// hands it to the next window that asks; a manager that released it once more then took it
// from that window, whose rich edit divided by the zero device caps of a DC given back.
TEST_F(RichEditTest, AWindowGoneBeforeItsManagerLeavesItsDCToTheNextWindow)
{
    for (const char *manager : {"deleted", "moved to another window"}) {
        SCOPED_TRACE(manager);
        auto gone = std::make_unique<TestWindow>(kWidth, kHeight);
        // The destroyed window's DC handle, compared by value once the system hands it out again.
        HDC given = gone->Manager().GetPaintDC();
        ASSERT_NE(nullptr, given);
        DestroyWindow(gone->Handle());
        EXPECT_EQ(nullptr, gone->Manager().GetPaintDC()) << "the DC is no longer the window's";

        // The windows that ask next get the DCs given back, in an order of the system's own.
        std::vector<std::unique_ptr<TestWindow>> next;
        // Windows are made until one is given the same DC handle, at most 200 of them. The
        // assertion after the loop fails if none was.
        const size_t kEnoughWindows = 200;
        while (next.size() < kEnoughWindows &&
               (next.empty() || next.back()->Manager().GetPaintDC() != given))
            next.push_back(std::make_unique<TestWindow>(kWidth, kHeight));
        ASSERT_EQ(given, next.back()->Manager().GetPaintDC());
        TestWindow &holder = *next.back();

        TestWindow elsewhere(kWidth, kHeight);
        // Deleting the manager or moving it to another window is where the old window's DC could
        // be released a second time. The DC must still have real caps afterwards.
        if (std::string(manager) == "deleted")
            gone.reset();
        else
            gone->Manager().Init(elsewhere.Handle(), L"elsewhere");
        ASSERT_GT(GetDeviceCaps(given, LOGPIXELSY), 0);

        auto *box = new CContainerUI;
        auto *edit = new CRichEditUI;
        box->Add(edit);
        // The holding window's rich edit measures on the shared DC; a click and a typed character
        // must work there.
        holder.Attach(box);
        ASSERT_NE(nullptr, edit->GetTextHost());
        holder.Click(kWidth / 2, kHeight / 2);
        holder.Char(L'x');
        EXPECT_EQ(Text(edit), L"x");
        // In the moved case this destroys the first window object while the window its manager now
        // names still exists. In the deleted case the pointer is already empty.
        gone.reset();
    }
}

// Clicked twice where it was clicked before, past a lone tab, Wine's text services select a
// "word" beyond the end of the text, and the caret moved from there reads a null pointer:
// whether the clicks come through the window or the application hands them to TxSendMessage.
TEST_F(RichEditTest, ClickingTwicePastALoneTabKeepsTheSelectionInTheText)
{
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "TxSendMessage" : "the window's input");
        CRichEditUI *edit = Edit({{L"wanttab", L"true"}});
        // A small box around (155, 50), so the click lands in it and a lone tab fills little of
        // it.
        edit->SetPos(RECT{120, 30, 190, 70});
        window->Click(155, 50);
        // KeyDown alone is not translated; the Char that follows types the single tab.
        window->KeyDown(VK_TAB);
        window->Char(L'\t');
        if (handedOver) {
            const LPARAM point = MAKELPARAM(155, 50);
            // A double click arrives as WM_LBUTTONDBLCLK with the button flag and then
            // WM_LBUTTONUP with none.
            for (UINT message : {WM_LBUTTONDBLCLK, WM_LBUTTONUP})
                edit->TxSendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, point,
                                    nullptr);
        } else {
            window->Click(155, 50);
        }
        ASSERT_EQ(Text(edit), L"\t");
        const CHARRANGE clicked = Selection(edit);
        // The text holds one character, so a selection may start at 0 or 1 but no further.
        ASSERT_LE(clicked.cpMin, 1) << "the selection starts within the text";
        window->KeyDown(VK_RIGHT);
        window->Char(L'x');
        EXPECT_EQ(Text(edit), L"\tx");
        // Each case needs its own window and root, because Edit attaches only a root not yet in
        // the window.
        FreshWindow();
    }
}

TEST_F(RichEditTest, SkinElementMakesABoxWithItsAttributes)
{
    // The built tree replaces root. Reassigning root below lets TearDown apply its ownership rule
    // to the new tree.
    delete root;
    CDialogBuilder builder;
    root = static_cast<CContainerUI *>(
        builder.CreateFromSource(L"<Window><VerticalLayout>"
                                 L"<RichEdit name=\"notes\" text=\"from the skin\" "
                                 L"vscrollbar=\"true\" wanttab=\"false\" />"
                                 L"</VerticalLayout></Window>",
                                 nullptr, nullptr, &window->Manager()));
    ASSERT_NE(root, nullptr);
    window->Attach(root);
    // Finds the box by its skin name, then asks it for its RichEdit interface.
    auto *edit = static_cast<CRichEditUI *>(
        window->Manager().FindControlByName(L"notes")->GetInterface(L"RichEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Text(edit), L"from the skin");
    EXPECT_NE(edit->GetVerticalScrollBar(), nullptr);
    EXPECT_FALSE(edit->IsWantTab());
}

TEST_F(RichEditTest, AttributesSetTheStyleAndProperties)
{
    struct Case
    {
        const wchar_t *name;
        const wchar_t *value;
        DWORD style;
    };
    // A new box starts multiline. "multiline" is cleared only by "false", so "no" leaves it on.
    // "align left" and "vscrollbar false" add nothing.
    const Case cases[] = {
        {L"vscrollbar", L"true", ES_MULTILINE | WS_VSCROLL | ES_DISABLENOSCROLL},
        {L"hscrollbar", L"true", ES_MULTILINE | WS_HSCROLL | ES_DISABLENOSCROLL},
        {L"autovscroll", L"true", ES_MULTILINE | ES_AUTOVSCROLL},
        {L"autohscroll", L"true", ES_MULTILINE | ES_AUTOHSCROLL},
        {L"multiline", L"true", ES_MULTILINE},
        {L"multiline", L"no", ES_MULTILINE},
        {L"multiline", L"false", 0},
        {L"readonly", L"true", ES_MULTILINE | ES_READONLY},
        {L"readonly", L"false", ES_MULTILINE},
        {L"password", L"true", ES_MULTILINE | ES_PASSWORD},
        {L"align", L"center", ES_MULTILINE | ES_CENTER},
        {L"align", L"right", ES_MULTILINE | ES_RIGHT},
        {L"align", L"left", ES_MULTILINE},
        {L"vscrollbar", L"false", ES_MULTILINE},
    };
    for (const Case &test : cases) {
        // A box with no window: only its stored style is read.
        CRichEditUI edit;
        edit.SetAttribute(test.name, test.value);
        EXPECT_EQ(edit.GetStyle(), test.style)
            << std::string(test.name, test.name + wcslen(test.name));
    }

    CRichEditUI edit;
    edit.SetAttribute(L"vscrollbar", L"true");
    EXPECT_NE(edit.GetVerticalScrollBar(), nullptr) << "the container makes its bar too";
    // Leading spaces are skipped, and the alpha byte is kept in the stored colour.
    edit.SetAttribute(L"textcolor", L"  #FF112233");
    EXPECT_EQ(edit.GetTextColor(), 0xFF112233u);
    edit.SetAttribute(L"font", L"3");
    EXPECT_EQ(edit.GetFont(), 3);
    edit.SetAttribute(L"textpadding", L"1,2,3,4");
    const RECT padding = edit.GetTextPadding();
    EXPECT_TRUE(padding.left == 1 && padding.top == 2 && padding.right == 3 && padding.bottom == 4);
    // A value other than "true" reads as false for wantreturn, unlike multiline above.
    edit.SetAttribute(L"wantreturn", L"yes");
    EXPECT_FALSE(edit.IsWantReturn());
    edit.SetAttribute(L"rich", L"false");
    EXPECT_FALSE(edit.IsRichText());
    edit.SetAttribute(L"transparent", L"false");
    EXPECT_FALSE(edit.IsTransparent());

    EXPECT_STREQ(edit.GetClass(), L"RichEdit");
    EXPECT_EQ(edit.GetInterface(L"RichEdit"), &edit);
    EXPECT_EQ(edit.GetInterface(L"Container"), static_cast<CContainerUI *>(&edit));
    // An enabled box is a tab stop and sets the cursor; disabling it clears both flags.
    EXPECT_EQ(edit.GetBehaviorFlags(), static_cast<UINT>(BehaviorTabStop | BehaviorSetCursor));
    edit.SetEnabled(false);
    EXPECT_EQ(edit.GetBehaviorFlags(), 0u);
}

TEST_F(RichEditTest, RemovedBoxLeavesNoFilterBehind)
{
    CRichEditUI *edit = Edit({});
    // Kept for comparison only; the filter is never called through after the box is removed.
    IMessageFilterUI *filter = edit;
    edit->SetText(L"going");
    window->Click(100, 100);
    root->Remove(edit);
    window->PumpPending();
    // Removing a filter that is no longer registered reports false, so the box unregistered itself
    // when it left the tree.
    EXPECT_FALSE(window->Manager().RemoveMessageFilter(filter));
    // With no box left, a click and a typed character must go through the window without reaching
    // it.
    window->Click(100, 100);
    window->Char(L'x');
}

} // namespace
